/*
 * Runs a step-by-step wizard that turns typed text or a picked csv or txt file into word drafts
 * and stores them for the signed-in user. Typed text reaches parseContentToDrafts through a
 * debounce timer, a file through pickFileTask. Both put their text into state_ first, because the
 * parse reads it from there. The parsed drafts, the chosen language pair and the chosen word list
 * then decide which steps appear and when executeImportTask may run. Changes mostly go through a
 * copy of the state handed to setState, which emits changed(). The coroutines can outlive the view
 * model, so after an await they test a QPointer before touching members.
 */
#include "words_import_view_model.h"

#include "base/async/in_background.h"
#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "platform/clipboard.h"
#include "platform/file_picker.h"
#include "platform/share_sheet.h"
#include "services/file_system/file_system_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/profile_service.h"
#include "shared/services/words_service.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

namespace tavirol {

namespace {

// textFormOf adds this text and withoutExceptionPrefix takes it off again, so both must use the
// same constant.
const QString kExceptionPrefix = QStringLiteral("Exception: ");

// The text a failure shows: the import reader's own form, else "Exception: " and the text.
QString textFormOf(const std::exception& e) {
    if (const auto* import = dynamic_cast<const WordsImportError*>(&e)) return import->text();
    return kExceptionPrefix + QString::fromUtf8(e.what());
}

// Removes one leading prefix and leaves other texts as they are. Parse failures pass through here
// before they are shown; failures of picking, importing and the template keep the form textFormOf
// gives them.
QString withoutExceptionPrefix(QString text) {
    if (text.startsWith(kExceptionPrefix)) text.remove(0, kExceptionPrefix.size());
    return text;
}

// Drafts without a pair are not counted, so the counts can add up to less than the number of
// drafts, and the map is empty when no draft has one.
QMap<QString, int> countPairs(const std::vector<WordDraft>& drafts) {
    QMap<QString, int> counts;
    for (const auto& d : drafts) {
        if (d.languagePair) ++counts[LanguagePairX::stringValue(*d.languagePair)];
    }
    return counts;
}

// Whether typed text is worth parsing: two non-blank lines, or one with "|", a tab or a
// line break, or of at least 10 characters.
bool typedTextIsParsable(const QString& text) {
    if (text.trimmed().isEmpty()) return false;
    int lines = 0;
    for (const auto& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty()) ++lines;
    }
    if (lines == 0) return false;
    if (lines >= 2) return true;
    // Reached with exactly one non-blank line. A comma is no sign of a pair here: "Hi, Hola" has 8
    // characters and is not parsed, but the same text followed by a line break is. The length
    // counts surrounding spaces too.
    return text.contains(u'\n') || text.contains(u'|') || text.contains(u'\t') || text.size() >= 10;
}

}  // namespace

// Duplicates and refusals each add a part only when there are some. With 40 imported, 2 duplicates
// and 1 refused the text is "Imported 40 words, 2 already in your words, 1 refused (reason)",
// where the reason is the first entry of errors and is dropped with its brackets when errors is
// empty.
QString WordsImportViewModel::importReport(const ImportResult& result) {
    if (result.duplicateCount == 0 && result.refusedCount == 0) {
        return QStringLiteral("Successfully imported %1 words").arg(result.importedCount);
    }
    QStringList parts{QStringLiteral("Imported %1 words").arg(result.importedCount)};
    if (result.duplicateCount > 0) parts << QStringLiteral("%1 already in your words").arg(result.duplicateCount);
    if (result.refusedCount > 0) {
        QString refused = QStringLiteral("%1 refused").arg(result.refusedCount);
        if (!result.errors.isEmpty()) refused += QStringLiteral(" (") + result.errors.first() + u')';
        parts << refused;
    }
    return parts.join(QStringLiteral(", "));
}

// ---- state ---------------------------------------------------------------------------------

const std::vector<WordDraft>& WordsImportViewModelState::drafts() const {
    // A static empty list lets the method return a reference even before a parse. Otherwise the
    // reference points into the shared list and lasts only while something holds that list, so
    // don't keep it across a setState.
    static const std::vector<WordDraft> none;
    return wordDrafts ? *wordDrafts : none;
}

// Must agree with stepAt, since nextStep takes the last index from here. A file import has method,
// file and confirmation, plus a pair step when its drafts name no pair and a list step when the
// data brings no word lists: 3 to 5 steps.
int WordsImportViewModelState::stepCount() const {
    if (!isFileImport) return 5;
    return 3 + (needsLanguagePairSelection ? 1 : 0) + (hasWordListsInData ? 0 : 1);
}

// Maps an index to a step for the current mode and flags; an index outside the range falls back to
// method. For files, the layout after index 1 depends on what the parse found, so the same index
// can mean another step after a new parse.
WordsImportStep WordsImportViewModelState::stepAt(int index) const {
    using S = WordsImportStep;
    if (!isFileImport) {
        static constexpr S text[] = {S::method, S::languagePair, S::text, S::wordList, S::confirmation};
        return index >= 0 && index < 5 ? text[index] : S::method;
    }
    switch (index) {
        case 0: return S::method;
        case 1: return S::file;
        case 2:
            if (needsLanguagePairSelection) return S::languagePair;
            return hasWordListsInData ? S::confirmation : S::wordList;
        // With both optional steps the order is pair (2), list (3), confirmation (4). With only
        // one of them, that one sits at 2 and confirmation at 3.
        case 3: return needsLanguagePairSelection && !hasWordListsInData ? S::wordList : S::confirmation;
        case 4: return S::confirmation;
        default: return S::method;
    }
}

// Step 1 is the pair step for typed text and the file step for a file, so the condition differs by
// mode. A file needs both content and at least one draft from it.
bool WordsImportViewModelState::canProceedFromStep1() const {
    if (!isFileImport) return selectedLanguagePair.has_value();
    return !importContent.trimmed().isEmpty() && !drafts().empty();
}

// Step 2 is the text step in text mode. In file mode it asks for a pair only if the drafts need
// one; when it is the list step nothing is required here, and a missing list is caught by
// isReadyForImport.
bool WordsImportViewModelState::canProceedFromStep2() const {
    if (!isFileImport) return !importContent.trimmed().isEmpty() && !drafts().empty();
    return needsLanguagePairSelection ? selectedLanguagePair.has_value() : true;
}

// The last gate before storing, tested again by executeImportTask. A pair is required only if the
// drafts lack one, and a chosen list only if the data names none.
bool WordsImportViewModelState::isReadyForImport() const {
    return !drafts().empty() && (selectedLanguagePair || !needsLanguagePairSelection) &&
           (hasWordListsInData || selectedWordListId);
}

// ---- view model ------------------------------------------------------------------------------

WordsImportViewModel::WordsImportViewModel(QObject* parent) : QObject(parent) {
    // Each setup step is guarded on its own, so they don't depend on one another. textTimer_ can
    // stay null after this one, which is why its users test it; without a timer, typed text is
    // kept but not parsed on its own.
    guarded(log_, QStringLiteral("Creating the text timer"), [&] { textTimer_ = debounceTimersPod().create(); });
    guarded(log_, QStringLiteral("Following the profile"), [&] {
        // Passes the profile's signal straight on as changed(), so that bindings read
        // availableLanguagePairs again when the user's courses change.
        connect(profileServicePod.get().get(), &ProfileService::changed, this, &WordsImportViewModel::changed);
    });
    // The hint follows the dictionaries as they load.
    guarded(log_, QStringLiteral("Following the dictionaries"), [&] {
        connect(collectionProvider.get().get(), &CollectionNotifier::changed, this, &WordsImportViewModel::changed);
    });
}

const QString WordsImportViewModel::kDefaultTextHint = QStringLiteral("Hello, hallo\nBye, Tschuss\nThank you, Gracias");

// Uses the first three entries only: one that is null or gives no line is not replaced by a later
// one, so the hint may have fewer than three lines.
QString WordsImportViewModel::textHintFor(const std::optional<LanguagePair>& pair, const LoadedDictionary* dictionary) {
    if (!pair || !dictionary) return kDefaultTextHint;
    const QString study = LocaleCode::canonicalLanguage(pair->originLanguage.languageCode);
    const QString native = LocaleCode::canonicalLanguage(pair->translationLanguage.languageCode);
    auto side = [](const DictionaryTerm& term, const QString& code) {
        // English is read from englishText, and a missing translation falls back to it as well. A
        // row that lacks the needed translation for a pair with English therefore gets two equal
        // sides, for example "house" and "house", and is dropped by the test a != b below.
        if (code == QLatin1String("en")) return term.englishText();
        return term.getTranslation(code).value_or(term.englishText());
    };
    QStringList lines;
    const std::size_t rows = std::min<std::size_t>(3, dictionary->ordered.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const auto& term = dictionary->ordered[i];
        if (!term) continue;
        const QString a = side(*term, study);
        const QString b = side(*term, native);
        if (!a.isEmpty() && !b.isEmpty() && a != b) lines << a + QStringLiteral(", ") + b;
    }
    return lines.isEmpty() ? kDefaultTextHint : lines.join(u'\n');
}

QString WordsImportViewModel::textHint() const {
    return guarded(
        log_, QStringLiteral("Making the text hint"),
        [&] {
            // The local keeps hold of the dictionary while textHintFor works on the raw pointer. A
            // null pointer leads to the default hint.
            const auto words = collectionProvider().words();
            return textHintFor(state_.selectedLanguagePair, words.get());
        },
        kDefaultTextHint);
}

QStringList WordsImportViewModel::availableLanguagePairs() const {
    return guarded(
        log_, QStringLiteral("Reading the language pairs"),
        [] {
            QStringList out;
            auto& profile = profileServicePod();
            for (const auto& p : profile.languagePairs()) out << LanguagePairX::stringValue(p);
            // A profile without courses yet (a new account) still learns its current pair:
            // the import adds it to the profile.
            if (out.isEmpty()) out << LanguagePairX::stringValue(profile.currentLanguagePair());
            return out;
        },
        QStringList{});
}

// Moving the pointer into the task lets the worker drop it. The drafts are freed there only if no
// other holder of the shared list remains; otherwise the last holder frees them.
WordsImportViewModel::~WordsImportViewModel() {
    // A large file's drafts are freed by a worker: their many small texts take a while to free.
    if (state_.wordDrafts) QThreadPool::globalInstance()->start([gone = std::move(state_.wordDrafts)] {});
}

void WordsImportViewModel::setLoading(bool loading) {
    // In place: a copy of the state (and its comparison) costs as much as its drafts.
    if (state_.isLoading == loading) return;
    state_.isLoading = loading;
    emit changed();
}

// An equal state is dropped without a signal, so callers needn't check whether they changed
// something. Draft lists compare by pointer, not by content: a newly built list counts as a change
// even if its drafts are the same.
void WordsImportViewModel::setState(WordsImportViewModelState next) {
    if (next == state_) return;
    state_ = std::move(next);
    emit changed();
}

QString WordsImportViewModel::stepName() const {
    switch (state_.stepAt(state_.currentStep)) {
        case WordsImportStep::method: return QStringLiteral("method");
        case WordsImportStep::file: return QStringLiteral("file");
        case WordsImportStep::text: return QStringLiteral("text");
        case WordsImportStep::languagePair: return QStringLiteral("languagePair");
        case WordsImportStep::wordList: return QStringLiteral("wordList");
        case WordsImportStep::confirmation: return QStringLiteral("confirmation");
    }
    return QStringLiteral("method");
}

// Shows at most kPreviewLimit drafts; draftCount still gives the full number. A draft without a
// pair gets an empty "pair" text.
QVariantList WordsImportViewModel::previewDrafts() const {
    QVariantList out;
    const auto& drafts = state_.drafts();
    const std::size_t shown = std::min<std::size_t>(drafts.size(), kPreviewLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        const WordDraft& d = drafts[i];
        out << QVariantMap{{QStringLiteral("studyTerm"), d.studyTerm},
                           {QStringLiteral("nativeTerm"), d.nativeTerm},
                           {QStringLiteral("pair"), d.languagePair ? LanguagePairX::stringValue(*d.languagePair) : QString()}};
    }
    return out;
}

// QMap iterates in key order, so the entries come sorted by the pair's text, whatever the order of
// the drafts.
QVariantList WordsImportViewModel::languagePairCounts() const {
    QVariantList out;
    for (auto it = state_.languagePairCounts.cbegin(); it != state_.languagePairCounts.cend(); ++it) {
        out << QVariantMap{{QStringLiteral("pair"), it.key()}, {QStringLiteral("count"), it.value()}};
    }
    return out;
}

QString WordsImportViewModel::selectedLanguagePair() const {
    return state_.selectedLanguagePair ? LanguagePairX::stringValue(*state_.selectedLanguagePair) : QString();
}

// Goes through leftOut once per reason, so groups come in the table's order and numbers in the
// order of leftOut. With 3 too long, 5 without a native term and 9 too long, the result is a group
// "5" followed by a group "3, 9". A reason that isn't in the table would not be shown.
QVariantList WordsImportViewModel::leftOutGroups() const {
    using R = WordsImportLeftOut::Reason;
    const bool rows = state_.leftOutAreRows;
    const struct {
        R reason;
        QString key;
    } groups[] = {
        {R::noNativeTerm, QStringLiteral("words_import.fileUploadStep.skippedRows")},
        {R::oneWord, QStringLiteral("words_import.leftOut.oneWordLines")},
        {R::tooLong, rows ? QStringLiteral("words_import.leftOut.tooLongRows") : QStringLiteral("words_import.leftOut.tooLongLines")},
    };
    QVariantList out;
    for (const auto& g : groups) {
        QStringList numbers;
        for (const auto& l : state_.leftOut) {
            if (l.reason == g.reason) numbers << QString::number(l.number);
        }
        if (numbers.isEmpty()) continue;
        out << QVariantMap{{QStringLiteral("key"), g.key}, {QStringLiteral("numbers"), numbers.join(QStringLiteral(", "))}};
    }
    return out;
}

// Gives the same result when applied to its own output: a cut line is kFieldLineChars characters
// plus "…", and a second pass cuts it at the same place and adds the mark again. pasteText counts
// on this when it puts shown text back into the content.
QString WordsImportViewModel::shortenedForField(const QString& text) {
    // Most texts have no such line: they are given back as they are, without a copy.
    qsizetype lineStart = 0;
    bool any = false;
    // Runs up to and including text.size(), so that the last line, which has no break after it, is
    // measured too. The size test comes first in the condition and keeps text[i] from being read
    // past the end.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
            if (i - lineStart > kFieldLineChars) {
                any = true;
                break;
            }
            lineStart = i + 1;
        }
    }
    if (!any) return text;
    QString out;
    // The cut text may be far shorter than the input, so at most 1,048,576 characters are reserved
    // up front; the string grows beyond that if needed.
    out.reserve(std::min<qsizetype>(text.size(), 1 << 20));
    lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
            const qsizetype length = i - lineStart;
            // A line of exactly kFieldLineChars stays whole; one character more and it is cut.
            if (length > kFieldLineChars) {
                out += QStringView(text).mid(lineStart, kFieldLineChars);
                out += QChar(0x2026);
            } else {
                out += QStringView(text).mid(lineStart, length);
            }
            // Breaks are copied as they were. In "\r\n" the "\r" ends the line and the "\n" ends
            // an empty one, so both survive.
            if (i < text.size()) out += text[i];
            lineStart = i + 1;
        }
    }
    return out;
}

QString WordsImportViewModel::fieldText() const { return shortenedForField(state_.importContent); }

int WordsImportViewModel::pasteText(int start, int end) {
    const QString pasted = guarded(log_, QStringLiteral("Reading the clipboard"), [] { return clipboardPod().text(); }, QString());
    // The positions are the field's, which shows fieldText.
    const QString shown = fieldText();
    // The selection may arrive in either order and is limited to the shown text. For "abcdef" with
    // start 4 and end 1, from is 1 and to is 4; pasting "XY" gives "aXYef" and returns 3.
    const qsizetype from = std::clamp<qsizetype>(std::min(start, end), 0, shown.size());
    const qsizetype to = std::clamp<qsizetype>(std::max(start, end), 0, shown.size());
    // An empty clipboard, or one that could not be read, changes nothing and puts the cursor at
    // the end of the selection.
    if (pasted.isEmpty()) return static_cast<int>(to);
    setTextContent(shown.left(from) + pasted + shown.mid(to));
    // The paste can produce lines that the field shows cut, so the position is limited to the
    // length of the new fieldText.
    return static_cast<int>(std::min(from + pasted.size(), fieldText().size()));
}

QString WordsImportViewModel::skippedRowsText() const {
    QStringList rows;
    for (int r : state_.skippedRows) rows << QString::number(r);
    return rows.join(QStringLiteral(", "));
}

// Sets the mode but doesn't move the wizard on; that is left to nextStep. Drafts of an earlier
// parse are not touched here, since previousStep drops them on the way back to the method step.
void WordsImportViewModel::selectTextImportMode() {
    auto s = state_;
    s.importContent.clear();
    s.errorMessage.reset();
    s.modeSelected = true;
    s.isFileImport = s.showFileInput = false;
    setState(std::move(s));
}

void WordsImportViewModel::selectFileImportMode() {
    auto s = state_;
    s.importContent.clear();
    s.errorMessage.reset();
    s.modeSelected = true;
    s.isFileImport = s.showFileInput = true;
    setState(std::move(s));
}

// Stops at the last step of the current layout. It doesn't test canProceedFromStep1 or
// canProceedFromStep2, so the caller has to.
void WordsImportViewModel::nextStep() {
    if (state_.currentStep >= state_.stepCount() - 1) return;
    auto s = state_;
    ++s.currentStep;
    setState(std::move(s));
}

void WordsImportViewModel::previousStep() {
    if (state_.currentStep <= 0) return;
    auto s = state_;
    // `from` is the step being left; s.currentStep already holds the one before it. The branches
    // below go by the step being left.
    const int from = s.currentStep--;
    // Resetting the two flags also changes the file layout from index 2 on. In file mode this runs
    // only when landing on index 0 or 1, which mean the same step in each layout.
    const auto clearParse = [&s] {
        s.wordDrafts.reset();
        s.languagePairCounts.clear();
        s.skippedRows.clear();
        s.leftOut.clear();
        s.errorMessage.reset();
        s.needsLanguagePairSelection = false;
        s.hasWordListsInData = false;
    };
    // Back at the method step, the wizard forgets the input, the parse and the choices, so another
    // mode starts empty.
    if (from == 1) {
        clearParse();
        s.importContent.clear();
        s.selectedWordListName.clear();
        s.selectedLanguagePair.reset();
        s.selectedWordListId.reset();
    } else if (from == 2) {
        clearParse();
        s.importContent.clear();
    } else if (from == 3 && !s.isFileImport) {
        clearParse();
    }
    // Without this, a parse still waiting for the timer would run after the step was left and
    // bring drafts back.
    if (textTimer_) textTimer_->cancel();
    setState(std::move(s));
}

// Typing also switches the wizard to text mode. The state is set before the timer starts, because
// the parse reads the content from state_ when the timer fires, not from this call's argument.
void WordsImportViewModel::setTextContent(const QString& text) {
    auto s = state_;
    s.importContent = text;
    s.isFileImport = false;
    s.modeSelected = true;
    s.errorMessage.reset();
    setState(std::move(s));
    if (!typedTextIsParsable(text)) {
        if (textTimer_) textTimer_->cancel();
        return;
    }
    if (!textTimer_) return;
    QPointer<WordsImportViewModel> self(this);
    textTimer_->start(kTextDebounceMs, [self] {
        if (!self) return;
        auto task = self->parseTypedText();
        Q_UNUSED(task);
    });
}

QCoro::Task<void> WordsImportViewModel::parseTypedText() {
    // Tested again because the content may have changed between starting the timer and this call.
    if (!typedTextIsParsable(state_.importContent)) co_return;
    auto parsing = parseContentToDrafts();
    co_await parsing;
}

QCoro::Task<void> WordsImportViewModel::parseContentToDrafts() {
    QPointer<WordsImportViewModel> self(this);
    setLoading(true);
    // Content and pair are copied here, so the worker gets its own values and never reads state_,
    // which belongs to this object's thread.
    const QString content = state_.importContent;
    const auto pair = state_.selectedLanguagePair;
    std::optional<UserWordsImportParseResult> result;
    QMap<QString, int> counts;
    QString failure;
    try {
        // The pair counts are made on the worker too: a large file has many drafts.
        auto parsing = inBackground([content, pair] {
            auto parsed = UserWordsImportParser::instance().parseContent(content, pair);
            // std::move is only a cast: both arguments are evaluated before the pair's constructor
            // moves `parsed`, so countPairs still sees the full drafts.
            return std::pair(std::move(parsed), countPairs(parsed.drafts));
        });
        auto parsed = co_await parsing;
        result = std::move(parsed.first);
        counts = std::move(parsed.second);
        if (result->drafts.empty()) throw AppError(QStringLiteral("No valid word pairs found"));
        const auto withPair = std::count_if(result->drafts.begin(), result->drafts.end(),
                                            [](const WordDraft& d) { return d.languagePair.has_value(); });
        const auto without = static_cast<qsizetype>(result->drafts.size()) - withPair;
        // Either every draft names a pair or none does. With 7 that do and 3 that don't, the whole
        // parse fails and the message gives both numbers. updateDraftsLanguagePair relies on this
        // rule.
        if (withPair > 0 && without > 0) {
            throw AppError(QStringLiteral("Mixed language pairs detected. CSV file must contain language pairs for all "
                                          "words or none. Found %1 words with language pairs and %2 words without.")
                               .arg(withPair)
                               .arg(without));
        }
    } catch (const std::exception& e) {
        failure = withoutExceptionPrefix(textFormOf(e));
        result.reset();
    }
    if (!self) co_return;
    // The state is copied after the await, not before, so that changes made while the worker ran
    // are kept.
    auto s = self->state_;
    s.isLoading = false;
    if (result) {
        s.wordDrafts = std::make_shared<const std::vector<WordDraft>>(std::move(result->drafts));
        s.languagePairCounts = std::move(counts);
        s.skippedRows = std::move(result->skippedRows);
        s.leftOut = std::move(result->leftOut);
        s.leftOutAreRows = result->rows;
        // Looks at the list just stored in s, as result->drafts has been moved out. Mixed files
        // were refused above, so true here means that no draft has a pair.
        s.needsLanguagePairSelection = std::any_of(s.drafts().begin(), s.drafts().end(),
                                                   [](const WordDraft& d) { return !d.languagePair; });
        s.hasWordListsInData = result->hasWordLists;
        s.errorMessage.reset();
    } else {
        s.errorMessage = failure;
        s.wordDrafts.reset();
        s.languagePairCounts.clear();
        s.skippedRows.clear();
        s.leftOut.clear();
    }
    self->setState(std::move(s));
}

void WordsImportViewModel::pickFile() {
    // QCoro starts the coroutine at once and lets it run to its end after this handle is gone, so
    // the caller doesn't wait. The outcome reaches the interface through the state and its
    // signals.
    auto task = pickFileTask();
    Q_UNUSED(task);
}

QCoro::Task<void> WordsImportViewModel::pickFileTask() {
    QPointer<WordsImportViewModel> self(this);
    std::optional<QString> decoded;
    QString failure;
    bool cancelled = false;
    try {
        // The sheet's loading cover goes up once a path is back: while the chooser is open
        // nothing may lie over it.
        auto picking = filePickerPod().pickFile({QStringLiteral("csv"), QStringLiteral("txt")});
        const auto path = co_await picking;
        // No path means the user closed the chooser, which is no error; an empty path counts as a
        // failure.
        if (!path) {
            cancelled = true;
        } else {
            if (path->isEmpty()) throw AppError(QStringLiteral("Could not access selected file"));
            if (self) self->setLoading(true);
            auto reading = inBackground([file = *path] {
                QFile f(file);
                if (!f.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("Could not read the file: ") + f.errorString());
                // Checked before readAll, so a file that is too large is never loaded into memory.
                // The WordsImportError type makes textFormOf use the error's own text, without the
                // "Exception: " prefix.
                if (f.size() > kMaxImportBytes) {
                    throw WordsImportError(QStringLiteral("The file is larger than 20 MB. Split it into smaller files."),
                                           WordsImportError::Kind::format);
                }
                return UserWordsImportParser::instance().decodeFileBytes(f.readAll());
            });
            decoded = co_await reading;
        }
    } catch (const std::exception& e) {
        failure = textFormOf(e);
    }
    if (!self) co_return;
    auto s = self->state_;
    // After a cancel the earlier content, drafts and error message stay as they were. After a
    // failure only the message changes, along with the loading flag.
    if (cancelled || !decoded) {
        s.isLoading = false;
        if (!cancelled) s.errorMessage = failure;
        self->setState(std::move(s));
        co_return;
    }
    s.importContent = *decoded;
    s.isFileImport = s.modeSelected = true;
    s.errorMessage.reset();
    // The content must be in state_ before the parse starts. isLoading stays true in this copy, so
    // the loading state lasts from reading through parsing without a gap.
    self->setState(std::move(s));
    auto parsing = self->parseContentToDrafts();
    co_await parsing;
    // A file that parsed moves the wizard on by itself.
    if (self && !self->state_.drafts().empty() && self->state_.stepAt(self->state_.currentStep) == WordsImportStep::file) {
        self->nextStep();
    }
}

void WordsImportViewModel::selectLanguagePair(const QString& pair) {
    guarded(log_, QStringLiteral("Choosing the language pair"), [&] {
        // Parsed before the state is copied, so a text that makes this throw leaves the earlier
        // choice and the drafts unchanged.
        const auto parsed = LanguagePair::fromCanonicalString(pair);
        auto s = state_;
        s.selectedLanguagePair = parsed;
        setState(std::move(s));
        // Must follow setState: it works on a new copy of state_, and in the other order the older
        // copy `s` would overwrite the updated drafts.
        updateDraftsLanguagePair(parsed);
    });
}

void WordsImportViewModel::updateDraftsLanguagePair(const LanguagePair& pair) {
    auto s = state_;
    // Drafts without a pair take the current choice, also after an earlier choice; drafts
    // whose file named a pair keep it.
    auto drafts = std::make_shared<std::vector<WordDraft>>(s.drafts());
    if (s.isFileImport) {
        for (auto& d : *drafts) {
            // needsLanguagePairSelection stays true after the first choice, which is what lets a
            // second choice replace the pair set by the first. It is false when the file named the
            // pairs, and those are kept.
            if (!d.languagePair || s.needsLanguagePairSelection) d = d.copyWithLanguagePair(pair);
        }
    } else {
        for (auto& d : *drafts) d = d.copyWithLanguagePair(pair);
    }
    // Counted before the list is moved into the state on the next line. With 120 drafts that all
    // take "en-US_es-ES", the map holds that one key with 120.
    s.languagePairCounts = countPairs(*drafts);
    s.wordDrafts = std::move(drafts);
    setState(std::move(s));
}

void WordsImportViewModel::selectWordList(const QString& id, const QString& name) {
    auto s = state_;
    s.selectedWordListId = id;
    s.selectedWordListName = name;
    setState(std::move(s));
}

void WordsImportViewModel::executeImport() {
    auto task = executeImportTask();
    Q_UNUSED(task);
}

QCoro::Task<void> WordsImportViewModel::executeImportTask() {
    QPointer<WordsImportViewModel> self(this);
    // An import that isn't ready ends here without a loading state, a toast or finished().
    if (!state_.isReadyForImport()) co_return;
    setLoading(true);
    std::optional<QString> failure;
    try {
        const auto uid = currentUserPod().uid();
        if (!uid) throw AppError(QStringLiteral("User not authenticated"));
        auto importing = service_.importWordDrafts(state_.wordDrafts, *uid, state_.selectedWordListId);
        // From this await to the test of self below, the code uses only locals, static functions
        // and the shared services, and touches the object only behind a check. The deck reload,
        // the toast and the profile update thus still happen if the sheet is closed during the
        // import.
        const ImportResult result = co_await importing;
        // value(0) gives an empty text when the service reports a failure without a reason, where
        // first() would need a non-empty list.
        if (!result.success) throw AppError(result.errors.value(0));
        // The deck shown everywhere takes the new terms before the sheet closes.
        if (result.importedCount > 0) {
            // Has its own try, so a failed reload is logged and the report toast still follows
            // instead of "Import failed".
            try {
                auto reloading = wordsServicePod().reloadDeck();
                co_await reloading;
            } catch (const std::exception& e) {
                if (self) self->log_.error(QStringLiteral("Reloading the deck after the import failed"), e);
            }
        }
        // A single refusal turns the report into an error toast, even if other words were stored.
        // Duplicates alone still count as success.
        if (result.refusedCount > 0) {
            toastServicePod().showErrorToast(importReport(result));
        } else {
            toastServicePod().showSuccessToast(importReport(result));
        }
        if (!result.languagePairs.empty()) {
            // The terms are stored by now: a failure here is logged, not shown as a failed
            // import.
            try {
                auto adding = profileServicePod().addLanguagePairs(result.languagePairs);
                const auto added = co_await adding;
                if (self && added > 0) {
                    self->log_.info(QStringLiteral("Added %1 new language pairs to user profile").arg(added));
                }
            } catch (const std::exception& e) {
                if (self) self->log_.error(QStringLiteral("Adding the imported language pairs failed"), e);
            }
        }
    } catch (const std::exception& e) {
        failure = textFormOf(e);
    }
    if (!self) co_return;
    if (failure) {
        guarded(self->log_, QStringLiteral("Showing the import failure"),
                [&] { toastServicePod().showErrorToast(QStringLiteral("Import failed: ") + *failure); });
        self->state_.errorMessage = failure;
    }
    // In place, as setLoading: the state holds every draft.
    self->state_.isLoading = false;
    // Sent before finished(), so that whoever reacts to the end already sees isLoading false and
    // the error message, if there is one.
    emit self->changed();
    emit self->finished();
}

// One header row and one sample row, whose ten cells must stay in the same order. Several cells
// contain commas, such as "Hi, Hey", so they go to WordsCsv::write as whole cells instead of being
// joined here.
QString WordsImportViewModel::templateCsv() {
    return WordsCsv::write(
        {{QStringLiteral("Study Term"), QStringLiteral("Native Term"), QStringLiteral("Definition"),
          QStringLiteral("Example"), QStringLiteral("Lexical Category"), QStringLiteral("Transcription"),
          QStringLiteral("Synonyms"), QStringLiteral("Antonyms"), QStringLiteral("Collocations"),
          QStringLiteral("Word Lists")},
         {QStringLiteral("Hello"), QStringLiteral("Hola"), QStringLiteral("A greeting word"),
          QStringLiteral("Hello there, how are you?"), QStringLiteral("interjection"), QStringLiteral("/həˈloʊ/"),
          QStringLiteral("Hi, Hey"), QStringLiteral("Goodbye, Bye"), QStringLiteral("Say hello, Hello world"),
          QStringLiteral("Favorites, Daily Words")}});
}

// Many spreadsheet programs recognise UTF-8 in a CSV file by this mark; without it the
// transcription "/həˈloʊ/" could show as garbled characters.
QByteArray WordsImportViewModel::templateFileBytes() {
    return QByteArrayLiteral("\xEF\xBB\xBF") + templateCsv().toUtf8();
}

void WordsImportViewModel::downloadTemplate() {
    auto task = downloadTemplateTask();
    Q_UNUSED(task);
}

QCoro::Task<void> WordsImportViewModel::downloadTemplateTask() {
    QPointer<WordsImportViewModel> self(this);
    {
        // Loading and the cleared error go out as one change, so bindings update once.
        auto s = state_;
        s.isLoading = true;
        s.errorMessage.reset();
        setState(std::move(s));
    }
    std::optional<QString> failure;
    try {
        auto folderTask = fileSystemServicePod().getAppTemporaryDirectory();
        const QString folder = co_await folderTask;
        const QString path = QDir(folder).filePath(QStringLiteral("tavirol_import_template.csv"));
        // QSaveFile writes to a temporary file and puts it at `path` only in commit(). commit()
        // also fails if an earlier write failed, so the result of write() needs no test of its
        // own. It has to succeed before the file is shared.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) throw AppError(file.errorString());
        file.write(templateFileBytes());
        if (!file.commit()) throw AppError(file.errorString());
        auto sharing = fileSystemServicePod().shareFile(path, QStringLiteral("Tavirol Words Import Template"));
        co_await sharing;
        const QStringList delivered = shareSheetPod().lastDelivered();
        toastServicePod().showSuccessToast(
            delivered.isEmpty() ? QStringLiteral("Template downloaded successfully!")
                                : QStringLiteral("Template downloaded successfully! Saved to ") + delivered.first());
    } catch (const std::exception& e) {
        failure = QStringLiteral("Failed to download template: ") + textFormOf(e);
    }
    if (!self) co_return;
    auto s = self->state_;
    s.isLoading = false;
    // Assigned in both cases: on success `failure` is empty and leaves no error message behind.
    s.errorMessage = failure;
    self->setState(std::move(s));
}

QCoro::Task<void> WordsImportModal::openModal() {
    auto opening = appNavigationPod().openDynamicHeightModal(
        PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/features/words_import/WordsImportModal.qml")), {}},
        ModalRouteName::wordsImport, DynamicModalOptions{});
    co_await opening;
}

}  // namespace tavirol
