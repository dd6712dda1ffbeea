#pragma once
// The sheet with the full dictionary details of one sense met outside the deck: the user's
// stored details when they are complete, else the dictionary's; the add button, and the
// answer history when the deck holds the term.
#include "features/term_view/term_in_deck_state.h"
#include "features/term_view/term_view_grid.h"
#include "features/word_report/word_report_sender.h"
#include "services/logger/logger_service.h"
#include "shared/models/explore_collection_word.h"
#include "shared/models/language_pair.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

namespace ExploreSenseDetailsSheet {
// Opens the sheet (modal "termView", 0.7 of the screen, at most 0.9); `onTermAdded`
// receives a term saved from it.
void openModal(const ExploreCollectionWordViewData& word, const LanguagePair& pair, std::int64_t senseId,
               std::function<void(const WordIsar&)> onTermAdded = {});
}  // namespace ExploreSenseDetailsSheet

class ExploreSenseDetailsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "shown" or "failed".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(tavirol::TermViewGridModel* grid READ grid CONSTANT)
    Q_PROPERTY(tavirol::TermInDeckStateButtonModel* addButton READ addButton CONSTANT)
    Q_PROPERTY(bool inDeck READ inDeck NOTIFY changed)
    // The answer history of the deck's term; empty when the deck lacks the term or it has none.
    Q_PROPERTY(QString history READ history NOTIFY changed)
    // The shown details can be reported from the generated-content line.
    Q_PROPERTY(bool canReport READ canReport NOTIFY changed)
public:
    explicit ExploreSenseDetailsViewModel(QObject* parent = nullptr);
    ~ExploreSenseDetailsViewModel() override;

    // Starts the first load.
    void start(ExploreCollectionWordViewData word, LanguagePair pair, std::int64_t senseId,
               std::function<void(const WordIsar&)> onTermAdded);

    QString state() const;
    std::int64_t senseId() const { return senseId_; }
    TermViewGridModel* grid() { return &grid_; }
    TermInDeckStateButtonModel* addButton() { return &addButton_; }
    // The current deck holds the shown term.
    bool inDeck() const;
    const std::optional<TermInformation>& details() const { return details_; }
    QString history() const;
    // What a report from the sheet is about: the details, with the sheet's sense id when
    // they carry none. None while nothing is shown.
    std::optional<WordReportTarget> reportTarget() const;
    bool canReport() const;

    Q_INVOKABLE void refresh();
    // Opens the report sheet for the shown details.
    Q_INVOKABLE void openReport();

signals:
    void changed();

private:
    QCoro::Task<void> load();
    ExploreCollectionWordViewData word_;
    LanguagePair pair_;
    std::int64_t senseId_ = 0;
    std::function<void(const WordIsar&)> onTermAdded_;
    bool loading_ = true;
    std::optional<TermInformation> details_;
    QString error_;
    TermViewGridModel grid_;
    TermInDeckStateButtonModel addButton_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("explore-sense-details")};
};

}  // namespace tavirol
