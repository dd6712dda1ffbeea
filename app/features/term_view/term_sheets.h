#pragma once
// The two term sheets and how they open. TermViewSheetModel looks a word up and shows the
// main record with the other senses below it; TermInformationViewSheetModel shows stored
// details (and the saved term, found when not given) and has missing details completed.
// Adding from a sheet reports the saved term to whoever opened it; the sheet stays open.
#include "features/term_view/term_in_deck_state.h"
#include "features/term_view/term_view_grid.h"
#include "features/word_report/word_report_sender.h"
#include "shared/components/open_term_view_sheet.h"
#include "shared/components/term_actions.h"
#include "shared/services/term_information/term_information_provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <memory>

namespace tavirol {

// Completes a stored record's missing dictionary details in place and stores it. Defaults to
// the shared completion of the record (singleTermInformationEnchancingProvider).
class TermInformationCompletion {
public:
    virtual ~TermInformationCompletion() = default;
    // True when the record changed.
    virtual QCoro::Task<bool> complete(std::shared_ptr<TermInformation> record) = 0;
};
extern const Pod<TermInformationCompletion> termInformationCompletionPod;

using OnSuccessAddition = std::function<void(const WordIsar&)>;

// What a sheet is opened with, handed over by key (QML properties carry no C++ values).
struct TermSheetRequest {
    QString text;
    std::optional<QString> translation;
    std::optional<TermLexicalCategory> lexicalCategory;
    std::optional<TermInformation> information;  // the stored-details sheet
    std::optional<WordIsar> term;
    OnSuccessAddition onSuccessAddition;
};

class TermSheetRequests {
public:
    int put(TermSheetRequest request);
    std::optional<TermSheetRequest> take(int key);

private:
    int last_ = 0;
    std::map<int, TermSheetRequest> requests_;
};
extern const Pod<TermSheetRequests> termSheetRequestsPod;

// One alternative sense of a looked-up word, in its collapsible card.
class TermAlternativeCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the term sheet")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(tavirol::TermViewGridModel* grid READ grid CONSTANT)
    Q_PROPERTY(tavirol::TermInDeckStateButtonModel* button READ button CONSTANT)
public:
    TermAlternativeCard(const TermInformation& record, bool isLoading, OnSuccessAddition onAdded, QObject* parent);
    QString key() const { return key_; }
    TermViewGridModel* grid() { return &grid_; }
    TermInDeckStateButtonModel* button() { return &button_; }

private:
    QString key_;
    TermViewGridModel grid_;
    TermInDeckStateButtonModel button_;
};

class TermViewSheetModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The key of a TermSheetRequest (set by the opener), or the text alone.
    Q_PROPERTY(int requestKey READ requestKey WRITE setRequestKey NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(tavirol::TermViewGridModel* grid READ grid CONSTANT)
    Q_PROPERTY(tavirol::TermInDeckStateButtonModel* button READ button CONSTANT)
    Q_PROPERTY(bool hasMain READ hasMain NOTIFY changed)
    Q_PROPERTY(QString validationTitle READ validationTitle NOTIFY changed)
    Q_PROPERTY(QString validationDescription READ validationDescription NOTIFY changed)
    Q_PROPERTY(bool showAlternativesBlock READ showAlternativesBlock NOTIFY changed)
    Q_PROPERTY(bool alternativesLoading READ alternativesLoading NOTIFY changed)
    Q_PROPERTY(QVariantList alternatives READ alternatives NOTIFY changed)
    Q_PROPERTY(QString selectedKey READ selectedKey WRITE selectCard NOTIFY changed)
    Q_PROPERTY(bool canReport READ canReport NOTIFY changed)

public:
    explicit TermViewSheetModel(QObject* parent = nullptr);

    int requestKey() const { return requestKey_; }
    void setRequestKey(int key);
    QString text() const { return request_.text; }
    void setText(const QString& text);
    void setRequest(TermSheetRequest request);

    TermViewGridModel* grid() { return &grid_; }
    TermInDeckStateButtonModel* button() { return &button_; }
    bool hasMain() const { return main_.has_value(); }
    QString validationTitle() const { return validationTitle_; }
    QString validationDescription() const { return validationDescription_; }
    bool showAlternativesBlock() const;
    bool alternativesLoading() const { return fetching_; }
    QVariantList alternatives() const;
    QString selectedKey() const { return selectedKey_; }
    Q_INVOKABLE void selectCard(const QString& key);

    // What the report note reports: the main record once found; before that the text and
    // translation in the current pair's languages, without a sense.
    WordReportTarget reportTarget() const;
    bool canReport() const { return canOpenWordReport(reportTarget()); }
    Q_INVOKABLE void openReport();

    // Starts the lookup (at component completion; C++ callers after setRequest).
    void start();

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void changed();

private:
    void apply(const TermLookupUpdate& update);
    void showPlainGrid(bool loading);
    void added(const WordIsar& term);

    int requestKey_ = 0;
    TermSheetRequest request_;
    std::shared_ptr<TermLookupStream> stream_;
    std::optional<TermInformation> main_;
    std::vector<std::unique_ptr<TermAlternativeCard>> cards_;
    bool fetching_ = false;
    QString validationTitle_, validationDescription_;
    QString selectedKey_;
    TermViewGridModel grid_;
    TermInDeckStateButtonModel button_;
};

class TermInformationViewSheetModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int requestKey READ requestKey WRITE setRequestKey NOTIFY changed)
    Q_PROPERTY(tavirol::TermViewGridModel* grid READ grid CONSTANT)
    Q_PROPERTY(tavirol::TermInDeckStateButtonModel* button READ button CONSTANT)
    Q_PROPERTY(bool hasTerm READ hasTerm NOTIFY changed)
    Q_PROPERTY(bool completing READ completing NOTIFY changed)
    Q_PROPERTY(bool canReport READ canReport NOTIFY changed)

public:
    explicit TermInformationViewSheetModel(QObject* parent = nullptr);

    int requestKey() const { return requestKey_; }
    void setRequestKey(int key);
    void setRequest(TermSheetRequest request);
    QCoro::Task<void> start();

    TermViewGridModel* grid() { return &grid_; }
    TermInDeckStateButtonModel* button() { return &button_; }
    bool hasTerm() const { return term_.has_value(); }
    bool completing() const { return completing_; }
    const TermInformation& activeInformation() const;

    // The report note reports the shown record.
    WordReportTarget reportTarget() const {
        return information_ ? WordReportTarget::fromTermInformation(activeInformation()) : WordReportTarget{};
    }
    bool canReport() const { return canOpenWordReport(reportTarget()); }
    Q_INVOKABLE void openReport();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    void rebuild();
    QCoro::Task<void> loadTerm();
    QCoro::Task<void> completeDetails();

    int requestKey_ = 0;
    TermSheetRequest request_;
    std::shared_ptr<TermInformation> information_;
    std::optional<WordIsar> term_;
    bool completing_ = false;
    TermViewGridModel grid_;
    TermInDeckStateButtonModel button_;
};

// Opens the sheets on the root navigator (modal "termView", 0.7 of the screen, at most 0.9).
// A request of another screen (openTermViewSheet) goes through openTermViewSheetProvider.
class TermSheets final : public TermViewSheet, public RelatedWordOpener, public TermSheetPresenter {
public:
    void openInformationSheet(QObject* context, const WordIsar& term, const TermInformation& information,
                              OnSuccessAddition onSuccessAddition) override;
    void openSheetForDictionaryTerm(QObject* context, const LanguagePair& pair, OnSuccessAddition onSuccessAddition,
                                    const DictionaryTerm& row) override;
    void openSheet(QObject* context, OnSuccessAddition onSuccessAddition, const QString& text) override;

    static void openSheet(const QString& text, OnSuccessAddition onSuccessAddition = {});
    static void openSheetForInformation(const TermInformation& information, std::optional<WordIsar> term,
                                        OnSuccessAddition onSuccessAddition = {});

    void openTermViewSheet(OpenTermViewSheetParams params) override;
    void closeTermViewSheet() override;
    void openRelatedWord(const QString& word) override { openSheet(word); }
};

}  // namespace tavirol
