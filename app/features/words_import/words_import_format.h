#pragma once
// The term export file and the import forms: the export row and its CSV text, and the way
// back from file bytes or typed text to WordDraft records (a CSV file with Study Term /
// Native Term or Front / Back columns, or plain lines of two texts).
//
// Cells that a spreadsheet would run as a formula (starting "=", "+", "-", "@", tab or CR)
// are written with a leading "'", which the reader strips again, so a round trip is exact.
// Items of the list cells (synonyms, word lists, alternatives, transcriptions) escape their
// joiner and the backslash with a backslash.
#include "base/errors/app_error.h"
#include "base/time/instant.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavirol {

// A failure of reading an import: `text()` is what the wizard shows ("<kind>: <message>").
class WordsImportError : public AppError {
public:
    enum class Kind { plain, format };
    explicit WordsImportError(const QString& message, Kind kind = Kind::plain)
        : AppError(message), kind_(kind), message_(message) {}
    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    // "Exception: <message>" or "FormatException: <message>".
    QString text() const {
        return (kind_ == Kind::format ? QStringLiteral("FormatException: ") : QStringLiteral("Exception: ")) + message_;
    }

private:
    Kind kind_;
    QString message_;
};

// The largest import the reader takes.
inline constexpr qsizetype kMaxImportBytes = 20 * 1024 * 1024;
inline constexpr qsizetype kMaxImportRows = 100000;
// The longest texts of a term that sync takes, in bytes of UTF-8: study and native text, and
// definition and example.
inline constexpr qsizetype kMaxTermTextBytes = 1000;
inline constexpr qsizetype kMaxTermLongTextBytes = 5000;

namespace ExportHeaders {
// The 22 column headers of the export, in order.
const QStringList& tavirolHeaders();
}  // namespace ExportHeaders

namespace WordsExportCsvHeaders {
inline const QString front = QStringLiteral("studyterm");
inline const QString back = QStringLiteral("nativeterm");
// The older header names of the two required columns.
inline const QStringList frontBackwardCompatibility{QStringLiteral("front")};
inline const QStringList backBackwardCompatibility{QStringLiteral("back")};
}  // namespace WordsExportCsvHeaders

enum class ImportFormat { tavirol, unknown };

namespace WordsCsv {
// The process's local time zone over one export or import: the offset is looked up once per
// UTC day without a change of clocks, and exactly (as QDateTime does) on a day with one and
// for wall times next to one. Meant to live for one operation: a change of the process's
// zone meanwhile is not seen.
class LocalZone {
public:
    // Seconds east of UTC of the local time at `utcMs`.
    int offsetAt(std::int64_t utcMs);
    // The UTC time of the local wall time `localMs` (milliseconds of a naive local clock since
    // 1970-01-01T00:00); none when the wall time is skipped, repeated or near a change of
    // clocks, or out of the years the cache covers: the caller asks QDateTime then.
    std::optional<std::int64_t> utcOf(std::int64_t localMs);

private:
    std::unordered_map<std::int64_t, int> byDay_;  // UTC day → its offset, or kVaries
    std::int64_t lastDay_ = std::numeric_limits<std::int64_t>::min();
    int lastOffset_ = 0;
};
}  // namespace WordsCsv

// One exported term: the 22 cells, each optional.
struct UserWordExportRow {
    std::optional<QString> studyTerm, nativeTerm, languagePair, lexicalCategory, definition, example, transcription,
        repetitions, synonyms, antonyms, collocations, createdAt, lastRepetitionDate, wordLists, source, proficiency,
        nextRepetitionDate, translationAlternatives, definitionTranslation, exampleTranslation, prefix, transcriptions;

    // Every column but "Word Lists"; the term comes with its details and course loaded.
    static UserWordExportRow fromWordIsar(const WordIsar& term, WordsCsv::LocalZone* zone = nullptr);
    // The 22 cells in column order; the history goes through `scramble` when not empty.
    QStringList toTavirolRow(const std::function<QString(const QString&)>& scramble) const;
};

// One data row of an import: the cells of the columns it reads, by normalised header.
class UserWordImportRow {
public:
    enum Field {
        studyTermField, frontField, nativeTermField, backField, languagePairField, lexicalCategoryField,
        definitionField, exampleField, transcriptionField, repetitionsField, synonymsField, antonymsField,
        collocationsField, createdAtField, lastRepetitionDateField, wordListsField, sourceField, proficiencyField,
        nextRepetitionDateField, translationAlternativesField, definitionTranslationField, exampleTranslationField,
        prefixField, transcriptionsField, fieldCount
    };
    // Each field's column in a table, or -1: where two columns have one header, the later.
    using Columns = std::array<qsizetype, fieldCount>;
    static Columns columnsOf(const QStringList& normalizedHeaders);

    // Normalised header → cell; headers that are no field are left out.
    explicit UserWordImportRow(const QHash<QString, QString>& cells);
    // The cells of one row of a table whose headers gave `columns`; a row shorter than its
    // header lacks the missing columns.
    UserWordImportRow(const Columns& columns, const QStringList& cells);
    QString front() const { return has_[studyTermField] ? values_[studyTermField] : values_[frontField]; }
    QString back() const { return has_[nativeTermField] ? values_[nativeTermField] : values_[backField]; }
    QString languagePair() const { return values_[languagePairField]; }
    QString lexicalCategory() const { return values_[lexicalCategoryField]; }
    QString definition() const { return values_[definitionField]; }
    QString example() const { return values_[exampleField]; }
    QString transcription() const { return values_[transcriptionField]; }
    QString repetitions() const { return values_[repetitionsField]; }
    QString synonyms() const { return values_[synonymsField]; }
    QString antonyms() const { return values_[antonymsField]; }
    QString collocations() const { return values_[collocationsField]; }
    QString createdAt() const { return values_[createdAtField]; }
    QString lastRepetitionDate() const { return values_[lastRepetitionDateField]; }
    QString wordLists() const { return values_[wordListsField]; }
    QString source() const { return values_[sourceField]; }
    QString proficiency() const { return values_[proficiencyField]; }
    QString nextRepetitionDate() const { return values_[nextRepetitionDateField]; }
    QString translationAlternatives() const { return values_[translationAlternativesField]; }
    QString definitionTranslation() const { return values_[definitionTranslationField]; }
    QString exampleTranslation() const { return values_[exampleTranslationField]; }
    QString prefix() const { return values_[prefixField]; }
    QString transcriptions() const { return values_[transcriptionsField]; }

private:
    std::array<QString, fieldCount> values_;
    std::array<bool, fieldCount> has_{};
};

// One term read from a row or a line, before it is stored.
struct WordDraft {
    QString studyTerm;
    QString nativeTerm;
    std::optional<LanguagePair> languagePair;
    std::optional<QString> example, definition, transcription;
    TermLexicalCategory lexicalCategory = TermLexicalCategory::unknown;
    TermProficiency proficiency = TermProficiency::unknown;
    std::vector<QString> synonyms, antonyms, collocations;
    WordIsarSource source = WordIsarSource::imported;
    std::optional<QString> repetitions;
    std::optional<Instant> createdAt, lastRepetitionDate, nextRepetitionDate;
    std::vector<QString> wordLists;
    std::vector<QString> translationAlternatives;
    std::optional<QString> definitionTranslation, exampleTranslation, prefix;
    std::vector<TermTranscription> transcriptions;

    static WordDraft fromCsvRow(const UserWordImportRow& row, WordsCsv::LocalZone* zone = nullptr);
    static WordDraft fromTxtLine(const QString& studyTerm, const QString& nativeTerm);
    WordDraft copyWithLanguagePair(std::optional<LanguagePair> pair) const;
    bool hasMinimalData() const { return !studyTerm.isEmpty() && !nativeTerm.isEmpty(); }
    // Why the draft cannot become a term that syncs (a text longer than sync takes), or none.
    std::optional<QString> tooLongReason() const;

    bool operator==(const WordDraft&) const = default;
};

// A row of a file or a line of text that gives no draft, and why.
struct WordsImportLeftOut {
    enum class Reason {
        noNativeTerm,  // a row of a file with an empty Native Term
        oneWord,       // a line with one word only
        tooLong,       // a text longer than sync takes (WordDraft::tooLongReason)
    };
    int number = 0;  // rows from 2, the header being 1; lines from 1
    Reason reason = Reason::noNativeTerm;

    bool operator==(const WordsImportLeftOut&) const = default;
};

struct UserWordsImportParseResult {
    std::vector<WordDraft> drafts;
    bool hasWordLists = false;
    // Rows (numbered from 2, the header being 1) left out for an empty Native Term.
    std::vector<int> skippedRows{};
    // Every row or line left out, in order (those of skippedRows too).
    std::vector<WordsImportLeftOut> leftOut{};
    // Whether the numbers of leftOut are a file's rows (else lines of text).
    bool rows = false;
};

struct WordPairComponents {
    QString studyTerm;
    QString nativeTerm;
};

namespace WordPairParser {
WordPairComponents parseLineToComponents(const QString& line);
}

// Removes the first U+FEFF, lower-cases, trims, drops white space and "_".
QString normalizeCsvHeader(const QString& header);

namespace WordsCsv {
// A CSV text in the written dialect: "," between fields, CR LF between rows, none after the
// last; quotes only where needed; formula-like cells guarded by "'".
QString write(const std::vector<QStringList>& rows);
// Appends one row of `write` (without a line end) to `out`.
void appendRow(QString& out, const QStringList& row);
// Whether the cell, past any leading "'", starts like a formula: such a cell is written with
// one more "'", and read back with one fewer.
bool startsFormulaAfterQuotes(QStringView cell);
// Reads `text` with `separator`: quotes may hold separators and line breaks, LF, CR and
// CR LF end a row outside quotes. Throws WordsImportError on a quote open at the end.
std::vector<QStringList> read(const QString& text, QChar separator);
// Local ISO-8601 without zone, milliseconds, microseconds when not zero. `zone`, when given,
// spares the zone look-up of every call.
QString formatTime(Instant t, LocalZone* zone = nullptr);
// A date or date-time in ISO-8601 (see the reader); none when it is not one. A time without
// a zone is local (through `zone` when given).
std::optional<Instant> parseTime(const QString& text, LocalZone* zone = nullptr);
// The history scrambling of the "Repetitions" column.
QString scrambleHistory(const QString& history);
std::optional<QString> unscrambleHistory(const QString& cell);
}  // namespace WordsCsv

// Stateless; `instance()` serves everywhere.
class UserWordsImportParser {
public:
    static const UserWordsImportParser& instance();

    // Throws WordsImportError (format) when the bytes are no UTF-8, UTF-16 (with its mark)
    // or Cyrillic Windows-1251 text, hold NUL, or exceed the size limit.
    QString decodeFileBytes(const QByteArray& bytes) const;
    UserWordsImportParseResult parseContent(const QString& text, std::optional<LanguagePair> pair = {}) const;
    bool looksLikeCsv(const QString& text) const;
    ImportFormat detectCsvFormat(const QStringList& headerCells) const;
    std::vector<QStringList> parseCsvWithAutoDetection(const QString& text) const;
    UserWordsImportParseResult parseCsvToDrafts(const QString& text, std::optional<LanguagePair> pair = {}) const;
    std::vector<WordDraft> parseTxtToDrafts(const QString& text, std::optional<LanguagePair> pair = {}) const;
    // As parseTxtToDrafts, with the lines left out.
    UserWordsImportParseResult parseTxt(const QString& text, std::optional<LanguagePair> pair = {}) const;
    // Trimmed, control characters but tab, LF and CR removed, a formula guard "'" dropped.
    QString sanitizeCell(const std::optional<QString>& cell) const;
};

}  // namespace tavirol
