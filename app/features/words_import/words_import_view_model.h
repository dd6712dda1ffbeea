#pragma once
// The import wizard: WordsImportViewModelState (the step, the input, the parsed drafts and
// the choices) and WordsImportViewModel, which carries out every action of the wizard's
// steps. Parsing runs on a worker; typed text is parsed 300 ms after the last change.
#include "features/words_import/user_words_export_service.h"
#include "features/words_import/words_import_format.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/debounce_timer.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

enum class WordsImportStep { method, file, text, languagePair, wordList, confirmation };

struct WordsImportViewModelState {
    int currentStep = 0;
    QString importContent;
    // Shared and never changed in place: a copy of the state (every step) and the import
    // take the drafts without copying them; an edit puts in a new list.
    std::shared_ptr<const std::vector<WordDraft>> wordDrafts;
    QMap<QString, int> languagePairCounts;  // pair's stored text → drafts
    std::optional<LanguagePair> selectedLanguagePair;
    std::optional<QString> selectedWordListId;
    QString selectedWordListName;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    bool needsLanguagePairSelection = false;
    bool showFileInput = false;
    bool isFileImport = false;
    bool modeSelected = false;
    bool hasWordListsInData = false;
    std::vector<int> skippedRows;  // rows of the file left out for an empty Native Term
    std::vector<WordsImportLeftOut> leftOut;  // every row or line left out
    bool leftOutAreRows = false;              // of a file's table, else lines of text

    // The drafts (none before a parse).
    const std::vector<WordDraft>& drafts() const;
    int stepCount() const;
    WordsImportStep stepAt(int index) const;
    bool canProceedFromStep1() const;
    bool canProceedFromStep2() const;
    bool isReadyForImport() const;

    bool operator==(const WordsImportViewModelState&) const = default;
};

class FilePicker;
struct LoadedDictionary;

class WordsImportViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentStep READ currentStep NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount NOTIFY changed)
    // "method", "file", "text", "languagePair", "wordList" or "confirmation"
    Q_PROPERTY(QString stepName READ stepName NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool isFileImport READ isFileImport NOTIFY changed)
    Q_PROPERTY(QString importContent READ importContent NOTIFY changed)
    Q_PROPERTY(int draftCount READ draftCount NOTIFY changed)
    // [{studyTerm, nativeTerm, pair}] of the first kPreviewLimit drafts
    Q_PROPERTY(QVariantList previewDrafts READ previewDrafts NOTIFY changed)
    // [{pair, count}] by pair text
    Q_PROPERTY(QVariantList languagePairCounts READ languagePairCounts NOTIFY changed)
    Q_PROPERTY(QString selectedLanguagePair READ selectedLanguagePair NOTIFY changed)
    Q_PROPERTY(QString selectedWordListId READ selectedWordListId NOTIFY changed)
    Q_PROPERTY(QString selectedWordListName READ selectedWordListName NOTIFY changed)
    Q_PROPERTY(bool needsLanguagePairSelection READ needsLanguagePairSelection NOTIFY changed)
    Q_PROPERTY(bool hasWordListsInData READ hasWordListsInData NOTIFY changed)
    Q_PROPERTY(bool canProceedFromStep1 READ canProceedFromStep1 NOTIFY changed)
    Q_PROPERTY(bool canProceedFromStep2 READ canProceedFromStep2 NOTIFY changed)
    Q_PROPERTY(bool isReadyForImport READ isReadyForImport NOTIFY changed)
    Q_PROPERTY(QString skippedRowsText READ skippedRowsText NOTIFY changed)
    // [{key, numbers}]: a text key per reason ("{}" for the numbers) and the numbers of the
    // rows or lines left out for it, joined by ", ".
    Q_PROPERTY(QVariantList leftOutGroups READ leftOutGroups NOTIFY changed)
    // What the text field shows: the typed text, lines longer than kFieldLineChars cut.
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)
    // The stored texts of the user's language pairs, in the profile's order; the current
    // pair when the profile has none yet.
    Q_PROPERTY(QStringList availableLanguagePairs READ availableLanguagePairs NOTIFY changed)
    // The text field's hint: sample lines of the chosen pair from the loaded dictionaries.
    Q_PROPERTY(QString textHint READ textHint NOTIFY changed)

public:
    static constexpr int kTextDebounceMs = 300;
    static constexpr std::size_t kPreviewLimit = 500;
    // No line longer than this can give a term that syncs (two texts of kMaxTermTextBytes
    // and a separator): the field shows such a line cut, so that it never lays it out whole.
    static constexpr qsizetype kFieldLineChars = 2 * kMaxTermTextBytes + 100;

    explicit WordsImportViewModel(QObject* parent = nullptr);
    ~WordsImportViewModel() override;

    const WordsImportViewModelState& state() const { return state_; }

    int currentStep() const { return state_.currentStep; }
    int stepCount() const { return state_.stepCount(); }
    QString stepName() const;
    bool isLoading() const { return state_.isLoading; }
    QString errorMessage() const { return state_.errorMessage.value_or(QString()); }
    bool isFileImport() const { return state_.isFileImport; }
    QString importContent() const { return state_.importContent; }
    int draftCount() const { return static_cast<int>(state_.drafts().size()); }
    QVariantList previewDrafts() const;
    QVariantList languagePairCounts() const;
    QString selectedLanguagePair() const;
    QString selectedWordListId() const { return state_.selectedWordListId.value_or(QString()); }
    QString selectedWordListName() const { return state_.selectedWordListName; }
    bool needsLanguagePairSelection() const { return state_.needsLanguagePairSelection; }
    bool hasWordListsInData() const { return state_.hasWordListsInData; }
    bool canProceedFromStep1() const { return state_.canProceedFromStep1(); }
    bool canProceedFromStep2() const { return state_.canProceedFromStep2(); }
    bool isReadyForImport() const { return state_.isReadyForImport(); }
    QString skippedRowsText() const;
    QVariantList leftOutGroups() const;
    QString fieldText() const;
    QStringList availableLanguagePairs() const;
    QString textHint() const;

    Q_INVOKABLE void selectTextImportMode();
    Q_INVOKABLE void selectFileImportMode();
    Q_INVOKABLE void nextStep();
    Q_INVOKABLE void previousStep();
    // Every change of the text field; parsed 300 ms after the last one.
    Q_INVOKABLE void setTextContent(const QString& text);
    // A paste into the text field over its selection [start, end): the clipboard's text goes
    // into the typed text here, and the field shows it as fieldText. Gives the field's
    // cursor position after the pasted text.
    Q_INVOKABLE int pasteText(int start, int end);
    // The text with every line longer than kFieldLineChars cut there, followed by "…".
    static QString shortenedForField(const QString& text);
    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void downloadTemplate();
    // The pair's stored text ("en-US_es-ES").
    Q_INVOKABLE void selectLanguagePair(const QString& pair);
    Q_INVOKABLE void selectWordList(const QString& id, const QString& name);
    // Ends with finished() whatever the outcome.
    Q_INVOKABLE void executeImport();

    // The steps behind the invokables, for tests to await.
    QCoro::Task<void> parseTypedText();
    QCoro::Task<void> pickFileTask();
    QCoro::Task<void> executeImportTask();
    QCoro::Task<void> downloadTemplateTask();
    QCoro::Task<void> parseContentToDrafts();

    // The toast after an import: how many terms were stored, how many were in the user's
    // words already, and how many were refused, with the first reason.
    static QString importReport(const ImportResult& result);

    // The template file's text (without its byte-order mark).
    static QString templateCsv();
    // The template file's bytes as written: the UTF-8 byte-order mark, then the text.
    static QByteArray templateFileBytes();

    // The hint without a pair or sample lines.
    static const QString kDefaultTextHint;
    // Up to three lines "study, native" from the first three entries of `dictionary` for
    // `pair`; rows whose sides are empty or equal give none; kDefaultTextHint when no line
    // results or there is no pair.
    static QString textHintFor(const std::optional<LanguagePair>& pair, const LoadedDictionary* dictionary);

signals:
    void changed();
    void finished();

private:
    void setState(WordsImportViewModelState next);
    void setLoading(bool loading);
    void updateDraftsLanguagePair(const LanguagePair& pair);

    WordsImportViewModelState state_;
    UserWordsExportService service_;
    std::unique_ptr<DebounceTimer> textTimer_;
    DevLogger log_{QStringLiteral("words_import_view_model")};
};

namespace WordsImportModal {
// Opens the wizard's sheet; completes when it is closed.
QCoro::Task<void> openModal();
}  // namespace WordsImportModal

}  // namespace tavirol
