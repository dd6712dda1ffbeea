#include "user_words_export_service.h"

#include "base/async/in_background.h"
#include "base/time/clock.h"
#include "shared/managers/spaced_repetition.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <QCoroTimer>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>

namespace tavirol {

namespace {

// A block of an export needs at least this many terms to go to a worker of its own.
constexpr std::size_t kWordsExportBlockTerms = 4000;
// About the characters of one exported term, to size a block's text ahead.
constexpr qsizetype kWordsExportTermChars = 320;

// The user's lists, read while the terms are: each one's escaped name and the ids its
// "words" link holds, in link order.
struct WordsExportLists {
    std::vector<QString> names;
    std::vector<std::vector<std::int64_t>> members;
};

struct WordsExportInput {
    std::vector<WordIsar> terms;
    std::vector<QString> listNames;  // escaped, one per list
    // Term i is in the lists listNames[listOf[k]] for k in [listStart[i], listStart[i + 1]),
    // in the order of the lists: once per list, however often the list links it.
    std::vector<std::uint32_t> listStart;
    std::vector<std::uint32_t> listOf;
};

WordsExportInput wordsExportInput(std::vector<WordIsar> terms, WordsExportLists lists) {
    WordsExportInput input{std::move(terms), std::move(lists.names), {}, {}};
    const std::size_t count = input.terms.size();
    // Term id → its index, sorted by id (the terms come in id order, else they are sorted).
    std::vector<std::pair<std::int64_t, std::uint32_t>> byId(count);
    for (std::size_t i = 0; i < count; ++i) byId[i] = {input.terms[i].id, static_cast<std::uint32_t>(i)};
    if (!std::is_sorted(byId.begin(), byId.end())) std::sort(byId.begin(), byId.end());
    // (term index, list) of every membership, in list order; counted per term, then laid out
    // by term in that order.
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> lastList(count, kNone);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
    input.listStart.assign(count + 1, 0);
    for (std::size_t l = 0; l < lists.members.size(); ++l) {
        const auto list = static_cast<std::uint32_t>(l);
        for (const std::int64_t id : lists.members[l]) {
            const auto it = std::lower_bound(byId.begin(), byId.end(), std::pair{id, std::uint32_t{0}});
            if (it == byId.end() || it->first != id || lastList[it->second] == list) continue;
            lastList[it->second] = list;
            links.emplace_back(it->second, list);
            ++input.listStart[it->second + 1];
        }
    }
    for (std::size_t i = 0; i < count; ++i) input.listStart[i + 1] += input.listStart[i];
    input.listOf.resize(links.size());
    std::vector<std::uint32_t> next(input.listStart.begin(), input.listStart.end() - 1);
    for (const auto& [term, list] : links) input.listOf[next[term]++] = list;
    return input;
}

// The byte the history's UTF-8 is combined with before Base64, read once from the
// service's own scrambling of "0".
char wordsExportHistoryKey() {
    static const char key = [] {
        const QByteArray scrambled =
            QByteArray::fromBase64(UserWordsExportService::encryptRepetitions(QStringLiteral("0")).toLatin1());
        return static_cast<char>(scrambled.isEmpty() ? 0 : scrambled[0] ^ '0');
    }();
    return key;
}

// An export's CSV text written straight into one buffer, as WordsCsv::appendRow writes its
// rows: a cell's text goes in as it is made, then is quoted in place when it holds a quote, a
// comma or a line break (its quotes doubled), with the formula guard "'" first where its
// text, past any "'", starts like a formula.
class WordsExportText {
public:
    explicit WordsExportText(qsizetype reserve) { resizeTo(std::max<qsizetype>(reserve, 64)); }

    void lineEnd() { put(u"\r\n"); }
    void startRow() { firstCell_ = true; }
    void beginCell() {
        if (!firstCell_) putChar(u',');
        firstCell_ = false;
        cellStart_ = size_;
    }
    void endCell();
    void cell(QStringView text) {
        beginCell();
        put(text);
        endCell();
    }

    void put(QStringView text) {
        const qsizetype n = text.size();
        reserveMore(n);
        std::copy_n(text.utf16(), n, data_ + size_);
        size_ += n;
    }
    void putChar(char16_t c) {
        reserveMore(1);
        data_[size_++] = c;
    }
    // `item` with a backslash before each backslash and each `joiner`.
    void putEscaped(QStringView item, char16_t joiner) {
        reserveMore(2 * item.size());
        for (const QChar q : item) {
            const char16_t c = q.unicode();
            if (c == u'\\' || c == joiner) data_[size_++] = u'\\';
            data_[size_++] = c;
        }
    }
    // encryptRepetitions of a non-empty history: its UTF-8 bytes combined with the key, in
    // Base64 with padding; written here for ASCII histories.
    void putScrambledHistory(const QString& history);
    // A cell of WordsCsv::formatTime(t, &zone): written here digit by digit for the years 1 to
    // 9999 (a text that is never quoted), else taken from it.
    void timeCell(Instant t, WordsCsv::LocalZone& zone);

    QString take() {
        text_.resize(size_);
        return std::move(text_);
    }

private:
    void putDigits(std::int64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            data_[size_ + i] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        }
        size_ += width;
    }
    void reserveMore(qsizetype n) {
        if (size_ + n > capacity_) resizeTo(std::max(2 * capacity_, size_ + n));
    }
    void resizeTo(qsizetype capacity) {
        text_.reserve(capacity);  // exactly: a resize alone would round a large size up
        text_.resize(capacity);
        capacity_ = capacity;
        data_ = reinterpret_cast<char16_t*>(text_.data());
    }

    QString text_;
    char16_t* data_ = nullptr;
    qsizetype size_ = 0, capacity_ = 0, cellStart_ = 0;
    bool firstCell_ = true;
};

void WordsExportText::endCell() {
    const char16_t* cell = data_ + cellStart_;
    const qsizetype length = size_ - cellStart_;
    const bool formula = WordsCsv::startsFormulaAfterQuotes(QStringView(cell, length));
    qsizetype quotes = 0;
    bool breaks = false;  // a comma or a line break
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = cell[i];
        quotes += c == u'"';
        breaks |= (c == u',') | (c == u'\r') | (c == u'\n');
    }
    const bool quoted = breaks || quotes > 0;
    if (!quoted && !formula) return;
    const qsizetype extra = (quoted ? 2 : 0) + (formula ? 1 : 0) + quotes;
    reserveMore(extra);
    // Moved up from the end, each quote doubled on the way.
    const char16_t* const begin = data_ + cellStart_;
    const char16_t* from = data_ + size_;
    char16_t* to = data_ + size_ + extra;
    if (quoted) *--to = u'"';
    while (from != begin) {
        const char16_t c = *--from;
        *--to = c;
        if (c == u'"') *--to = u'"';
    }
    if (formula) *--to = u'\'';
    if (quoted) *--to = u'"';
    size_ += extra;
}

void WordsExportText::putScrambledHistory(const QString& history) {
    const qsizetype n = history.size();
    const char16_t* text = QStringView(history).utf16();
    if (std::any_of(text, text + n, [](char16_t c) { return c >= 0x80; })) {
        put(UserWordsExportService::encryptRepetitions(history));
        return;
    }
    static constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto key = static_cast<unsigned char>(wordsExportHistoryKey());
    const auto byte = [&](qsizetype i) -> std::uint32_t { return static_cast<unsigned char>(text[i]) ^ key; };
    reserveMore((n + 2) / 3 * 4);
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        data_[size_++] = kAlphabet[v >> 18];
        data_[size_++] = kAlphabet[v >> 12 & 63];
        data_[size_++] = kAlphabet[v >> 6 & 63];
        data_[size_++] = kAlphabet[v & 63];
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const std::uint32_t v = byte(i) << 16 | (two ? byte(i + 1) << 8 : 0);
        data_[size_++] = kAlphabet[v >> 18];
        data_[size_++] = kAlphabet[v >> 12 & 63];
        data_[size_++] = two ? kAlphabet[v >> 6 & 63] : u'=';
        data_[size_++] = u'=';
    }
}

void WordsExportText::timeCell(Instant t, WordsCsv::LocalZone& zone) {
    constexpr std::int64_t kDayMs = 86'400'000;
    const std::int64_t localMs = t.millis() + std::int64_t(zone.offsetAt(t.millis())) * 1000;
    const std::int64_t days = localMs >= 0 ? localMs / kDayMs : -((-localMs + kDayMs - 1) / kDayMs);
    const std::int64_t inDay = localMs - days * kDayMs;
    // The proleptic Gregorian date of the day (as QDate gives it for the years from 1 on).
    const std::int64_t z = days + 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t dayOfEra = z - era * 146'097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // from March
    const std::int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2);
    if (year < 1 || year > 9999) {
        cell(WordsCsv::formatTime(t, &zone));
        return;
    }
    const std::int64_t micros = ((t.micros % 1000) + 1000) % 1000;
    beginCell();
    reserveMore(26);
    putDigits(year, 4);
    data_[size_++] = u'-';
    putDigits(month, 2);
    data_[size_++] = u'-';
    putDigits(day, 2);
    data_[size_++] = u'T';
    putDigits(inDay / 3'600'000, 2);
    data_[size_++] = u':';
    putDigits(inDay / 60'000 % 60, 2);
    data_[size_++] = u':';
    putDigits(inDay / 1000 % 60, 2);
    data_[size_++] = u'.';
    putDigits(inDay % 1000, 3);
    if (micros != 0) putDigits(micros, 3);
}

// The cell texts that many terms share, made once for each run of terms that have the same.
class WordsExportSharedTexts {
public:
    WordsCsv::LocalZone zone;

    // The "Language Pair" cell: the course's key, else the term's pair text normalised.
    QStringView languagePair(const WordIsar& t) {
        if (t.course) {
            if (t.course.shared().get() != course_) {
                course_ = t.course.shared().get();
                courseKey_ = t.course->courseKeyValue();
            }
            return courseKey_;
        }
        if (t.languagePairString.isEmpty()) {
            made_ = LegacyLanguagePairNormalizer::normalize(LanguagePairX::stringValue(WordIsarX::languagePair(t)));
            return made_;
        }
        if (!pairRead_ || pairString_ != t.languagePairString) {
            pairRead_ = true;
            pairString_ = t.languagePairString;
            pairKey_ = LegacyLanguagePairNormalizer::normalize(pairString_);
        }
        return pairKey_;
    }
    QStringView category(TermLexicalCategory c) {
        if (category_ != c) {
            category_ = c;
            categoryName_ = TermLexicalCategories::displayName(c);
        }
        return categoryName_;
    }
    QStringView proficiency(TermProficiency p) {
        if (proficiency_ != p) {
            proficiency_ = p;
            proficiencyName_ = TermProficiencies::name(p);
        }
        return proficiencyName_;
    }

private:
    const LearningCourse* course_ = nullptr;
    QString courseKey_, pairString_, pairKey_, made_;
    bool pairRead_ = false;
    std::optional<TermLexicalCategory> category_;
    QString categoryName_;
    std::optional<TermProficiency> proficiency_;
    QString proficiencyName_;
};

// The row of term i: the cells of UserWordExportRow::fromWordIsar with its word lists, as
// toTavirolRow lays them out.
void wordsExportRow(WordsExportText& out, const WordsExportInput& input, std::size_t i, WordsExportSharedTexts& shared) {
    const WordIsar& t = input.terms[i];
    const TermInformation* info = t.information ? &*t.information : nullptr;
    // A detail's text when it has more than white space, else the term's own; trimmed.
    const auto detailOr = [](const QString* detail, const QString& own) {
        if (detail) {
            const QStringView trimmed = QStringView(*detail).trimmed();
            if (!trimmed.isEmpty()) return trimmed;
        }
        return QStringView(own).trimmed();
    };
    // An optional detail's text, or none.
    const auto optional = [](const auto& text) { return text ? QStringView(*text) : QStringView(); };
    // A list detail's items, each escaped, joined by the joiner and a space.
    const auto joined = [&out, info](const auto TermInformation::*items, char16_t joiner) {
        out.beginCell();
        if (info) {
            const std::vector<QString>& list = info->*items;
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (k > 0) out.put(joiner == u',' ? QStringView(u", ") : QStringView(u"; "));
                out.putEscaped(list[k], joiner);
            }
        }
        out.endCell();
    };
    out.startRow();
    out.cell(detailOr(info ? &info->text : nullptr, t.text));
    out.cell(detailOr(info ? &info->translation : nullptr, t.translation));
    out.cell(shared.languagePair(t));
    out.cell(info ? shared.category(info->lexicalCategory) : QStringView());
    out.cell(info ? QStringView(info->definition) : QStringView());
    out.cell(info ? QStringView(info->example) : QStringView());
    out.cell(info ? optional(info->transcription) : QStringView());
    out.beginCell();
    if (!t.repetitions.isEmpty()) out.putScrambledHistory(t.repetitions);
    out.endCell();
    joined(&TermInformation::synonyms, u',');
    joined(&TermInformation::antonyms, u',');
    joined(&TermInformation::collocations, u',');
    out.timeCell(t.createdAt, shared.zone);
    out.timeCell(t.lastRepetitionDate, shared.zone);
    out.beginCell();
    for (std::uint32_t k = input.listStart[i]; k < input.listStart[i + 1]; ++k) {
        if (k > input.listStart[i]) out.put(u", ");
        out.put(input.listNames[input.listOf[k]]);
    }
    out.endCell();
    out.cell(t.source == WordIsarSource::manual ? QStringView(u"manual") : QStringView(u"imported"));
    out.cell(info && info->proficiency != TermProficiency::unknown ? shared.proficiency(info->proficiency) : QStringView());
    out.timeCell(t.nextRepetitionDate, shared.zone);
    joined(&TermInformation::translationAlternatives, u';');
    out.cell(info ? optional(info->definitionTranslation) : QStringView());
    out.cell(info ? optional(info->exampleTranslation) : QStringView());
    out.cell(info ? optional(info->prefix) : QStringView());
    out.beginCell();
    if (info) {
        bool first = true;
        const std::vector<TermTranscription>& transcriptions = info->transcriptions;
        for (const auto& transcription : transcriptions) {
            const QStringView value = QStringView(transcription.value).trimmed();
            if (value.isEmpty()) continue;
            if (!first) out.put(u"; ");
            first = false;
            out.putEscaped(transcription.type, u';');
            out.putChar(u'=');
            out.putEscaped(value, u';');
        }
    }
    out.endCell();
}

// The CSV rows of terms [begin, end), joined by line ends.
void wordsExportRows(WordsExportText& out, const WordsExportInput& input, std::size_t begin, std::size_t end) {
    WordsExportSharedTexts shared;
    for (std::size_t i = begin; i < end; ++i) {
        if (i != begin) out.lineEnd();
        wordsExportRow(out, input, i, shared);
    }
}

QString wordsExportBlockText(const WordsExportInput& input, std::size_t begin, std::size_t end) {
    WordsExportText out(static_cast<qsizetype>(end - begin) * kWordsExportTermChars);
    wordsExportRows(out, input, begin, end);
    return out.take();
}

// The texts an import works out once per language pair rather than once per term.
// The list cache's key of a list name: the pair's text, a line end and the trimmed name in
// lower case (`prefix` from wordsImportListKeyPrefix).
QString wordsImportListKeyPrefix(const LanguagePair& p) { return LanguagePairX::stringValue(p) + u'\n'; }
QString wordsImportListKey(const QString& prefix, const QString& name) { return prefix + name.trimmed().toLower(); }

// Lets go of `value` on a worker of the shared pool: a large import's many small texts take a
// while to free.
template <class T>
void wordsImportFreeOnWorker(T&& value) {
    // Below the interface thread's priority, once no other deck work waits.
    deckWorkWhenIdle([gone = std::make_shared<std::decay_t<T>>(std::forward<T>(value))] {});
}

struct WordsImportPairTexts {
    std::optional<LanguagePair> pair;
    QString originCode, translationCode;  // full language codes
    QString courseKey;                    // the normalised pair text of the duplicate key
    QString listKeyPrefix;                // the pair's text and a line end

    const WordsImportPairTexts& of(const LanguagePair& p) {
        if (pair != p) {
            pair = p;
            originCode = LocaleX::fullLanguageCode(p.originLanguage);
            translationCode = LocaleX::fullLanguageCode(p.translationLanguage);
            courseKey = LegacyLanguagePairNormalizer::normalize(LanguagePairX::stringValue(p));
            listKeyPrefix = wordsImportListKeyPrefix(p);
        }
        return *this;
    }
};

WordIsar wordsImportTerm(const WordDraft& draft, const QString& userId, const WordsImportPairTexts& texts, Instant now);

// The key of a term's texts in its pair whatever its lexical category: the texts trimmed and
// case folded. A draft without a category that meets a stored term of the same texts is that
// term, which the backend's matching by text and translation would also find.
QString wordsImportTextKey(const QString& userId, const QString& courseKey, const QString& text,
                           const QString& translation) {
    return WordsRepository::duplicateKey(userId, courseKey, text.trimmed().toCaseFolded(),
                                         translation.trimmed().toCaseFolded(), TermLexicalCategory::unknown);
}

// A draft worked out ahead of the checks, in order, that decide whether it is stored: its
// duplicate keys and its term. Each failure is kept to be raised where the checks reach it.
struct WordsImportConvertedDraft {
    QString key;                    // the duplicate key
    QString textKey;                // the duplicate key of its texts alone (wordsImportTextKey)
    std::exception_ptr keyError;    // why the keys could not be made
    std::optional<WordIsar> term;
    QString error;  // why it could not be turned into one
    // The list cache's key of each of the draft's list names (the draft's pair text, a line
    // end and the trimmed name in lower case).
    std::optional<std::vector<QString>> listKeys;
    // The column values of the term's information record, made from it as it is stored.
    std::optional<isar::EncodedRow> informationRow;
    // The term's own row, the columns prepareList sets left to the write.
    std::optional<isar::EncodedRow> termRow;
};

// Drafts are worked out a window at a time, in blocks on workers; the next window is worked
// out while the chunks of the one before are stored.
constexpr std::size_t kWordsImportConvertWindow = 2000;
constexpr std::size_t kWordsImportConvertBlock = 500;
static_assert(kWordsImportConvertWindow % UserWordsExportService::kImportChunk == 0);

void wordsImportConvertBlock(const std::vector<WordDraft>& drafts, std::size_t from, std::size_t to,
                             WordsImportConvertedDraft* out, const QString& userId, Instant now) {
    WordsImportPairTexts texts;
    for (std::size_t i = from; i < to; ++i, ++out) {
        const WordDraft& draft = drafts[i];
        if (!draft.hasMinimalData()) continue;
        try {
            const QString& courseKey = texts.of(*draft.languagePair).courseKey;
            out->key = WordsRepository::duplicateKey(userId, courseKey, draft.studyTerm, draft.nativeTerm,
                                                     draft.lexicalCategory);
            out->textKey = wordsImportTextKey(userId, courseKey, draft.studyTerm, draft.nativeTerm);
        } catch (...) {
            out->keyError = std::current_exception();
            continue;
        }
        if (auto tooLong = draft.tooLongReason()) {
            out->error = *tooLong;
            continue;
        }
        try {
            out->term = wordsImportTerm(draft, userId, texts.of(*draft.languagePair), now);
        } catch (const std::exception& e) {
            out->error = QString::fromUtf8(e.what());
            continue;
        }
        if (out->term->information) out->informationRow = TermInformation::isarSchema().encode(*out->term->information);
        out->termRow = WordIsar::isarSchema().encode(*out->term, WordsRepository::preparedColumns());
        std::vector<QString> listKeys;
        listKeys.reserve(draft.wordLists.size());
        const QString& prefix = texts.of(*draft.languagePair).listKeyPrefix;
        for (const auto& name : draft.wordLists) listKeys.push_back(wordsImportListKey(prefix, name));
        out->listKeys = std::move(listKeys);
    }
}

// Drafts [begin, end) worked out on workers; the caller waits for the window before it reads
// it, and before `drafts` goes.
class WordsImportConvertWindow {
public:
    WordsImportConvertWindow() = default;
    WordsImportConvertWindow(const WordsImportConvertWindow&) = delete;
    WordsImportConvertWindow& operator=(const WordsImportConvertWindow&) = delete;
    ~WordsImportConvertWindow() { wait(); }

    void start(const std::vector<WordDraft>& drafts, std::size_t begin, std::size_t end, const QString& userId,
               Instant now) {
        wait();
        begin_ = begin;
        // The window before is freed by a worker: its keys, texts and rows take a while to free.
        if (!drafts_.empty()) wordsImportFreeOnWorker(std::move(drafts_));
        drafts_ = std::vector<WordsImportConvertedDraft>(end - begin);
        workers_.clear();
        for (std::size_t from = begin; from < end; from += kWordsImportConvertBlock) {
            const std::size_t to = std::min(end, from + kWordsImportConvertBlock);
            // On the deck pool, below the interface thread's priority: the interface thread
            // writes the chunks meanwhile and must not wait for a core.
            workers_.push_back(deckWork([&drafts, from, to, out = drafts_.data() + (from - begin), userId, now] {
                wordsImportConvertBlock(drafts, from, to, out, userId, now);
            }));
        }
    }
    void wait() {
        for (auto& worker : workers_) worker.waitForFinished();
        workers_.clear();
    }
    // The same, with the event loop turning meanwhile.
    QCoro::Task<void> ready() {
        for (auto& worker : workers_) {
            QFuture<void> running = worker;
            co_await running;
        }
        workers_.clear();
    }
    // Waits for the window's workers, then hands its drafts to a worker to free.
    void release() {
        wait();
        if (!drafts_.empty()) wordsImportFreeOnWorker(std::move(drafts_));
        drafts_.clear();
    }
    std::size_t begin() const { return begin_; }
    std::vector<WordsImportConvertedDraft>& drafts() { return drafts_; }
    void swap(WordsImportConvertWindow& other) noexcept {
        std::swap(begin_, other.begin_);
        drafts_.swap(other.drafts_);
        workers_.swap(other.workers_);
    }

private:
    std::size_t begin_ = 0;
    std::vector<WordsImportConvertedDraft> drafts_;
    std::vector<QFuture<void>> workers_;
};

}  // namespace

WordIsar WordDrafts::toWordIsar(const WordDraft& draft, const QString& userId) {
    if (!draft.languagePair) throw AppError(QStringLiteral("Language pair must be provided to create WordIsar"));
    WordsImportPairTexts texts;
    return wordsImportTerm(draft, userId, texts.of(*draft.languagePair), clockPod().now());
}

namespace {

WordIsar wordsImportTerm(const WordDraft& draft, const QString& userId, const WordsImportPairTexts& texts, Instant now) {
    if (!draft.languagePair) throw AppError(QStringLiteral("Language pair must be provided to create WordIsar"));
    const LanguagePair& pair = *draft.languagePair;
    TermInformationDetails details;
    details.lexicalCategory = draft.lexicalCategory;
    details.proficiency = draft.proficiency;
    details.transcription = draft.transcription;
    details.transcriptionEntries = draft.transcriptions;
    details.definition = draft.definition.value_or(QString());
    details.example = draft.example.value_or(QString());
    details.definitionTranslation = draft.definitionTranslation;
    details.exampleTranslation = draft.exampleTranslation;
    details.prefix = draft.prefix;
    details.synonyms = draft.synonyms;
    details.antonyms = draft.antonyms;
    details.collocations = draft.collocations;
    details.translationAlternatives = draft.translationAlternatives;
    TermInformation info = TermInformation::create(texts.originCode, draft.studyTerm, draft.nativeTerm,
                                                   texts.translationCode, std::move(details));

    WordIsar term = WordIsar::create(
        userId, {.languagePair = pair, .repetitions = draft.repetitions.value_or(QString()), .source = draft.source});
    term.createdAt = draft.createdAt.value_or(now);
    term.lastRepetitionDate = draft.lastRepetitionDate.value_or(now);
    if (draft.nextRepetitionDate) {
        term.nextRepetitionDate = *draft.nextRepetitionDate;
    } else if (!term.repetitions.isEmpty()) {
        term.nextRepetitionDate =
            SpacedRepetition::calculateNextRepetitionDate(term.lastRepetitionDate, WordIsarX::repetitionsScore(term));
    } else {
        term.nextRepetitionDate = now;
    }
    term.information = std::move(info);
    return term;
}

}  // namespace

UserWordsExportService::UserWordsExportService() = default;

UserWordsExportService::UserWordsExportService(WordsRepository words, WordListsRepository lists)
    : words_(std::move(words)), lists_(std::move(lists)) {}

QString UserWordsExportService::encryptRepetitions(const QString& history) { return WordsCsv::scrambleHistory(history); }

QString UserWordsExportService::generateTavirolCSV(const std::vector<UserWordExportRow>& rows) {
    std::vector<QStringList> table;
    table.reserve(rows.size() + 1);
    table.push_back(ExportHeaders::tavirolHeaders());
    for (const auto& row : rows) table.push_back(row.toTavirolRow(&UserWordsExportService::encryptRepetitions));
    return WordsCsv::write(table);
}

QCoro::Task<ExportResult> UserWordsExportService::exportUserWords(QString userId) const {
    if (userId.isEmpty()) co_return ExportResult::error();
    try {
        // The terms' details are read by workers: the user's lists are read meanwhile.
        auto reading = words_.getAllWordsByUserWithInfoPreloaded(userId);
        WordsExportLists lists;
        std::exception_ptr listsFailure;
        try {
            auto opening = lists_.database();
            const auto db = co_await opening;
            auto listCollection = db->collection<WordList>();
            for (const auto& list : listCollection.filter(WordListQuery::userIdEqualTo(userId)).findAll()) {
                lists.names.push_back(
                    QString(list.wordListName).replace(u'\\', QStringLiteral("\\\\")).replace(u',', QStringLiteral("\\,")));
                lists.members.push_back(listCollection.linkedIds(list.id, "words"));
            }
        } catch (...) {
            listsFailure = std::current_exception();  // raised once the terms' read is over
        }
        auto terms = co_await reading;
        if (terms.empty()) co_return ExportResult::makeSuccess(QString(), 0);
        if (listsFailure) std::rethrow_exception(listsFailure);
        // The rows are built and written in blocks, by workers and by this thread, and the
        // blocks joined in order.
        auto shared = std::make_shared<const WordsExportInput>(wordsExportInput(std::move(terms), std::move(lists)));
        const std::size_t count = shared->terms.size();
        const std::size_t blocks =
            std::clamp<std::size_t>(count / kWordsExportBlockTerms, 1, std::max(2, QThread::idealThreadCount()));
        const auto boundary = [&](std::size_t b) { return count * b / blocks; };
        std::vector<QCoro::Task<QString>> workers;
        for (std::size_t b = 1; b < blocks; ++b) {
            workers.push_back(inBackground([shared, begin = boundary(b), end = boundary(b + 1)] {
                return wordsExportBlockText(*shared, begin, end);
            }));
        }
        // The header and the first block go into the text of the whole export, sized for it;
        // the workers' blocks follow.
        QString header;
        WordsCsv::appendRow(header, ExportHeaders::tavirolHeaders());
        WordsExportText text(header.size() + static_cast<qsizetype>(count) * kWordsExportTermChars);
        text.put(header);
        text.lineEnd();
        wordsExportRows(text, *shared, 0, boundary(1));
        for (auto& worker : workers) {
            const QString block = co_await worker;
            text.lineEnd();
            text.put(block);
        }
        // The terms are freed below the interface thread's priority: their many small texts
        // take a while to free.
        deckWorkWhenIdle([gone = std::move(shared)] {});
        QString content = text.take();
        co_return ExportResult::makeSuccess(std::move(content), static_cast<int>(count));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Export failed: ") + QString::fromUtf8(e.what()), e);
        co_return ExportResult::error();
    }
}

QCoro::Task<ImportResult> UserWordsExportService::importWordDrafts(std::vector<WordDraft> drafts, QString userId,
                                                                   std::optional<QString> wordListId) const {
    return importWordDrafts(std::make_shared<const std::vector<WordDraft>>(std::move(drafts)), std::move(userId),
                            std::move(wordListId));
}

QCoro::Task<ImportResult> UserWordsExportService::importWordDrafts(std::shared_ptr<const std::vector<WordDraft>> shared,
                                                                   QString userId,
                                                                   std::optional<QString> wordListId) const {
    static const std::vector<WordDraft> none;
    const std::vector<WordDraft>& drafts = shared ? *shared : none;
    if (userId.trimmed().isEmpty()) co_return ImportResult::error(QStringLiteral("User ID is required"));
    if (drafts.empty()) co_return ImportResult::error(QStringLiteral("No drafts to import"));
    const auto missing = std::count_if(drafts.begin(), drafts.end(), [](const WordDraft& d) { return !d.languagePair; });
    if (missing > 0) {
        co_return ImportResult::error(
            QStringLiteral("Some drafts missing language pairs: %1 out of %2").arg(missing).arg(drafts.size()));
    }
    int imported = 0, duplicates = 0, refused = 0;
    QStringList errors;
    std::vector<LanguagePair> pairs;
    ListCache listCache;
    try {
        // The duplicate keys of the stored terms, and the keys of their texts alone: read and
        // made by workers, while the event loop turns.
        QSet<QString> keys, textKeys;
        {
            auto reading = words_.getAllWordsByUserOnDeckWorker(userId);
            auto stored = co_await reading;
            auto making = inBackground([stored = std::move(stored), expected = drafts.size()]() mutable {
                std::pair<QSet<QString>, QSet<QString>> made;
                auto& [keys, textKeys] = made;
                keys.reserve(static_cast<qsizetype>(stored.size() + expected));
                textKeys.reserve(static_cast<qsizetype>(stored.size() + expected));
                for (const auto& t : stored) {
                    const auto parts = WordsRepository::duplicatePartsOf(t);
                    if (!parts) continue;
                    keys.insert(WordsRepository::duplicateKey(t.userId, parts->courseKey, parts->text, parts->translation,
                                                              parts->lexicalCategory));
                    textKeys.insert(wordsImportTextKey(t.userId, parts->courseKey, parts->text, parts->translation));
                }
                std::vector<WordIsar>().swap(stored);
                return made;
            });
            auto made = co_await making;
            keys = std::move(made.first);
            textKeys = std::move(made.second);
        }
        auto opening = words_.database();
        const auto db = co_await opening;
        const Instant now = clockPod().now();
        // Declared here, so that their workers end before the drafts they read go.
        WordsImportConvertWindow converted, upcoming;
        const auto windowEnd = [&](std::size_t begin) { return std::min(drafts.size(), begin + kWordsImportConvertWindow); };
        for (std::size_t start = 0; start < drafts.size(); start += kImportChunk) {
            const std::size_t end = std::min(drafts.size(), start + kImportChunk);
            if (start % kWordsImportConvertWindow == 0) {
                if (start == 0) converted.start(drafts, 0, windowEnd(0), userId, now);
                else converted.swap(upcoming);
                auto converting = converted.ready();
                co_await converting;
                const std::size_t next = start + kWordsImportConvertWindow;
                if (next < drafts.size()) upcoming.start(drafts, next, windowEnd(next), userId, now);
            }
            std::vector<WordIsar> terms;
            std::vector<const WordDraft*> sources;
            std::vector<const std::vector<QString>*> listKeys;
            std::vector<const isar::EncodedRow*> informationRows, termRows;
            terms.reserve(end - start);
            termRows.reserve(end - start);
            informationRows.reserve(end - start);
            sources.reserve(end - start);
            listKeys.reserve(end - start);
            for (std::size_t i = start; i < end; ++i) {
                const WordDraft& draft = drafts[i];
                const std::size_t number = i + 1;
                try {
                    if (!draft.hasMinimalData()) {
                        ++refused;
                        continue;
                    }
                    WordsImportConvertedDraft& ready = converted.drafts()[i - converted.begin()];
                    if (ready.keyError) std::rethrow_exception(ready.keyError);
                    // A draft without a category is also a duplicate of a stored term with
                    // its texts in any category.
                    const bool withoutCategory = draft.lexicalCategory == TermLexicalCategory::unknown;
                    if (keys.contains(ready.key) || (withoutCategory && textKeys.contains(ready.textKey))) {
                        ++duplicates;
                        continue;
                    }
                    if (!ready.term) throw AppError(ready.error);
                    keys.insert(ready.key);
                    textKeys.insert(ready.textKey);
                    if (std::find(pairs.begin(), pairs.end(), *draft.languagePair) == pairs.end()) {
                        pairs.push_back(*draft.languagePair);
                    }
                    terms.push_back(std::move(*ready.term));
                    sources.push_back(&draft);
                    listKeys.push_back(ready.listKeys ? &*ready.listKeys : nullptr);
                    informationRows.push_back(ready.informationRow ? &*ready.informationRow : nullptr);
                    termRows.push_back(ready.termRow ? &*ready.termRow : nullptr);
                    ++imported;
                } catch (const std::exception& e) {
                    const QString text = QString::fromUtf8(e.what());
                    errors << QStringLiteral("Draft %1: %2").arg(number).arg(text);
                    log_.error(QStringLiteral("Failed to convert draft %1: %2").arg(number).arg(text), e);
                    ++refused;
                }
            }
            if (terms.empty()) continue;
            // A list made by name takes the draft's pair as the file gave it, not the term's
            // pair read back (which adds default countries).
            std::vector<LanguagePair> termPairs;
            termPairs.reserve(terms.size());
            for (const WordDraft* source : sources) termPairs.push_back(*source->languagePair);
            auto resolving = listsFor(std::move(sources), std::move(listKeys), std::move(termPairs), wordListId, listCache);
            const auto listIds = co_await resolving;
            // The chunk's terms and their list memberships in one transaction.
            WordsRepository::prepareList(*db, terms);
            db->writeTxn([&] {
                const auto ids = WordsRepository::writeListKeeping(*db, terms, informationRows, termRows);
                QHash<std::int64_t, std::vector<std::int64_t>> added;
                for (std::size_t k = 0; k < ids.size() && k < listIds.size(); ++k) {
                    for (const auto listId : listIds[k]) {
                        CachedList& list = listCache.byId[listId];
                        if (list.members.contains(ids[k])) continue;
                        list.members.insert(ids[k]);
                        ++list.assigned;
                        added[listId].push_back(ids[k]);
                    }
                }
                try {
                    WordListsRepository::addWordIdsWithin(*db, added);
                } catch (const std::exception& e) {
                    log_.error(QStringLiteral("Failed to assign words to word lists: ") + QString::fromUtf8(e.what()), e);
                }
            });
            WordsSyncRepository::notifyLocalChange();
            // The stored terms are freed by a worker, as the drafts are.
            wordsImportFreeOnWorker(std::move(terms));
            // The event loop turns between chunks: a large import does not hold the screen.
            auto turning = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turning;
            // A long log is copied by the database's worker while the event loop turns, before
            // the next chunk: else a commit would copy it itself, holding the screen.
            if (db->logIsLong()) {
                auto settling = inBackground([db] {
                    db->waitForLogCopied();
                    return true;
                });
                co_await settling;
            }
        }
        // The keys and the last windows are freed by a worker too: a large import's many
        // small texts take a while to free.
        wordsImportFreeOnWorker(std::move(keys));
        wordsImportFreeOnWorker(std::move(textKeys));
        converted.release();
        upcoming.release();
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Draft import failed: ") + QString::fromUtf8(e.what());
        log_.error(text, e);
        co_return ImportResult::error(text);
    }
    // One log line per list: a line per term (or per chunk) would cost more than storing it.
    for (auto it = listCache.byId.cbegin(); it != listCache.byId.cend(); ++it) {
        if (it->assigned > 0) {
            log_.info(QStringLiteral("Assigned %1 words to word list: %2").arg(it->assigned).arg(it->name));
        }
    }
    // The drafts are freed by a worker (when no one else holds them): their many small texts
    // take a while to free.
    wordsImportFreeOnWorker(std::move(shared));
    co_return ImportResult::makeSuccess(imported, duplicates, refused, errors, pairs);
}

QCoro::Task<std::vector<std::vector<std::int64_t>>> UserWordsExportService::listsFor(
    std::vector<const WordDraft*> drafts, std::vector<const std::vector<QString>*> keys, std::vector<LanguagePair> pairs,
    std::optional<QString> wordListId, ListCache& cache) const {
    // A list is looked up once per import (by name or id) and kept with the ids of its
    // members.
    std::vector<std::vector<std::int64_t>> out(drafts.size());
    try {
        auto opening = lists_.database();
        const auto db = co_await opening;
        const auto membersOf = [&](std::int64_t listId) {
            const auto ids = db->collection<WordList>().linkedIds(listId, "words");
            return QSet<std::int64_t>(ids.begin(), ids.end());
        };
        if (wordListId && !cache.chosenLooked) {
            cache.chosenLooked = true;
            bool ok = false;
            const qint64 id = wordListId->toLongLong(&ok);
            if (!ok) {
                log_.error(QStringLiteral("Invalid word list ID format: ") + *wordListId);
            } else {
                auto getting = lists_.getById(id);
                auto list = co_await getting;
                if (!list) {
                    log_.error(QStringLiteral("Word list not found with ID: ") + *wordListId);
                } else {
                    cache.chosenId = list->id;
                    cache.byId.insert(list->id, CachedList{list->wordListName, membersOf(list->id)});
                }
            }
        }
        WordsImportPairTexts pairTexts;
        for (std::size_t k = 0; k < drafts.size(); ++k) {
            const WordDraft& draft = *drafts[k];
            if (draft.wordLists.empty()) {
                if (cache.chosenId) out[k].push_back(*cache.chosenId);
                continue;
            }
            const LanguagePair& pair = pairs[k];
            const std::vector<QString>* ready = keys[k];
            for (std::size_t n = 0; n < draft.wordLists.size(); ++n) {
                const QString& rawName = draft.wordLists[n];
                QString made;
                if (!ready) made = wordsImportListKey(pairTexts.of(pair).listKeyPrefix, rawName);
                const QString& cacheKey = ready ? (*ready)[n] : made;
                try {
                    auto known = cache.idsByName.constFind(cacheKey);
                    if (known == cache.idsByName.constEnd()) {
                        const bool favourites =
                            rawName.trimmed().compare(WordListsRepository::kFavorites, Qt::CaseInsensitive) == 0;
                        std::optional<WordList> found;
                        if (favourites) {
                            auto getting = lists_.getOrCreateFavouriteList(std::nullopt, pair);
                            found = co_await getting;
                        } else {
                            auto looking = lists_.getWordListByName(pair, rawName.trimmed());
                            found = co_await looking;
                        }
                        if (!found) {
                            // The name as the file gives it: the rules of names typed in
                            // the app do not apply, and a name they refuse keeps its terms.
                            const QString name = rawName.trimmed();
                            WordList list =
                                WordList::create(name, {.languagePair = pair, .source = WordListSource::createdByUser});
                            auto saving = lists_.save(list);
                            list.id = co_await saving;
                            log_.info(QStringLiteral("Created new word list: ") + name);
                            found = std::move(list);
                        }
                        const std::int64_t id = found->id;
                        known = cache.idsByName.insert(cacheKey, id);
                        if (!cache.byId.contains(id)) cache.byId.insert(id, CachedList{found->wordListName, membersOf(id)});
                    }
                    out[k].push_back(*known);
                } catch (const std::exception& e) {
                    log_.error(QStringLiteral("Failed to assign word to list \"%1\": %2")
                                   .arg(rawName, QString::fromUtf8(e.what())),
                               e);
                }
            }
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to assign words from drafts: ") + QString::fromUtf8(e.what()), e);
    }
    co_return out;
}

}  // namespace tavirol
