#pragma once
// What the pick-terms views bind to: the grid's cells, the empty state, the progress and
// the submit bar of one flow's view model (reached by the flow's parameters, so the grid,
// the progress bar and the submit bar of one page share it). Holding the controller keeps
// the view model; closing the screen lets it go.
#include "dictionary_pick_terms_view_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

enum class PickTermsCell { card, placeholder, spacer };

namespace PickTermsGrid {
// n cards, then f placeholders (f = 3 - n mod 3 until everything is shown, then 0), then
// 3 spacers under which the floating submit bar sits.
std::vector<PickTermsCell> cells(int suggestionCount, bool allSuggestionsShown);
}  // namespace PickTermsGrid

class DictionaryPickTermsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Empty: search over the whole dictionary.
    Q_PROPERTY(QString collectionId MEMBER collectionId_ NOTIFY paramsChanged)
    Q_PROPERTY(int targetCount MEMBER targetCount_ NOTIFY paramsChanged)
    Q_PROPERTY(bool onboarding MEMBER onboarding_ NOTIFY paramsChanged)
    // Each cell: kind ("card", "placeholder", "spacer"), and for a card key, word, prefix,
    // transliteration, translation, imageUrl, picked, blocked; the first placeholder has
    // trigger true and its index.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY stateChanged)
    Q_PROPERTY(bool showSkeleton READ showSkeleton NOTIFY stateChanged)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY stateChanged)
    Q_PROPERTY(QString emptyTitleKey READ emptyTitleKey NOTIFY stateChanged)
    Q_PROPERTY(QString emptySubtitleKey READ emptySubtitleKey NOTIFY stateChanged)
    Q_PROPERTY(bool emptyRefresh READ emptyRefresh NOTIFY stateChanged)
    Q_PROPERTY(int pickedCount READ pickedCount NOTIFY stateChanged)
    Q_PROPERTY(int requiredPickCount READ requiredPickCount NOTIFY stateChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY stateChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY stateChanged)
    // "idle", "loading" or "success"
    Q_PROPERTY(QString submitStatus READ submitStatus NOTIFY stateChanged)
    Q_PROPERTY(QString learningLocale READ learningLocale NOTIFY stateChanged)
    // The screen's main bottom space, kept below the submit button.
    Q_PROPERTY(double bottomPadding READ bottomPadding CONSTANT)
public:
    explicit DictionaryPickTermsController(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    DictionaryPickTermsParams params() const;
    // Opens the flow of these parameters in place of those the properties make (the
    // onboarding's pick, with its levels, languages and preloaded suggestions).
    void useParams(DictionaryPickTermsParams params);
    std::shared_ptr<DictionaryPickTermsViewModel> viewModel() const { return viewModel_; }

    QVariantList cells() const;
    bool showSkeleton() const;
    bool showEmpty() const;
    QString emptyTitleKey() const;
    QString emptySubtitleKey() const;
    bool emptyRefresh() const;
    int pickedCount() const;
    int requiredPickCount() const;
    bool completed() const;
    QString progressLabel() const;
    QString submitStatus() const { return submitStatus_; }
    QString learningLocale() const;
    double bottomPadding() const;

    // True when the tap picked the word. A tap plays the select sound, a pick also speaks
    // the word in the learning language; a blocked card shows the limit toast instead.
    Q_INVOKABLE bool toggle(const QString& key);
    Q_INVOKABLE void loadMore();
    // Reloads the catalogue's dictionaries (not the flow).
    Q_INVOKABLE void refresh();
    // Saves the picks; `done` follows a success after a short pause.
    Q_INVOKABLE void submit(bool successToast = true);
    QCoro::Task<void> runSubmit(bool successToast);

signals:
    void paramsChanged();
    void stateChanged();
    void done();

private:
    void attach();
    bool dictionariesLoading() const;
    bool dictionariesLoaded() const;

    QString collectionId_;
    int targetCount_ = 15;
    bool onboarding_ = false;
    std::optional<DictionaryPickTermsParams> givenParams_;
    bool complete_ = false;
    std::shared_ptr<DictionaryPickTermsViewModel> viewModel_;
    QString submitStatus_ = QStringLiteral("idle");
    QTimer doneTimer_;
};

}  // namespace tavirol
