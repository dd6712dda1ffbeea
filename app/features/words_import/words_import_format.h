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
#include <optional>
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

// One exported term: the 22 cells, each optional.
struct UserWordExportRow {
    std::optional<QString> studyTerm, nativeTerm, languagePair, lexicalCategory, definition, example, transcription,
        repetitions, synonyms, antonyms, collocations, createdAt, lastRepetitionDate, wordLists, source, proficiency,
        nextRepetitionDate, translationAlternatives, definitionTranslation, exampleTranslation, prefix, transcriptions;

    // Every column but "Word Lists"; the term comes with its details and course loaded.
    static UserWordExportRow fromWordIsar(const WordIsar& term);
    // The 22 cells in column order; the history goes through `scramble` when not empty.
    QStringList toTavirolRow(const std::function<QString(const QString&)>& scramble) const;
};

// One data row of an import: normalised header → cell.
class UserWordImportRow {
public:
    explicit UserWordImportRow(QHash<QString, QString> cells) : cells_(std::move(cells)) {}
    QString front() const;
    QString back() const;
    QString languagePair() const { return get(QStringLiteral("languagepair")); }
    QString lexicalCategory() const { return get(QStringLiteral("lexicalcategory")); }
    QString definition() const { return get(QStringLiteral("definition")); }
    QString example() const { return get(QStringLiteral("example")); }
    QString transcription() const { return get(QStringLiteral("transcription")); }
    QString repetitions() const { return get(QStringLiteral("repetitions")); }
    QString synonyms() const { return get(QStringLiteral("synonyms")); }
    QString antonyms() const { return get(QStringLiteral("antonyms")); }
    QString collocations() const { return get(QStringLiteral("collocations")); }
    QString createdAt() const { return get(QStringLiteral("createdat")); }
    QString lastRepetitionDate() const { return get(QStringLiteral("lastrepetitiondate")); }
    QString wordLists() const { return get(QStringLiteral("wordlists")); }
    QString source() const { return get(QStringLiteral("source")); }
    QString proficiency() const { return get(QStringLiteral("proficiency")); }
    QString nextRepetitionDate() const { return get(QStringLiteral("nextrepetitiondate")); }
    QString translationAlternatives() const { return get(QStringLiteral("translationalternatives")); }
    QString definitionTranslation() const { return get(QStringLiteral("definitiontranslation")); }
    QString exampleTranslation() const { return get(QStringLiteral("exampletranslation")); }
    QString prefix() const { return get(QStringLiteral("prefix")); }
    QString transcriptions() const { return get(QStringLiteral("transcriptions")); }

private:
    QString get(const QString& key) const { return cells_.value(key); }
    QHash<QString, QString> cells_;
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

    static WordDraft fromCsvRow(const UserWordImportRow& row);
    static WordDraft fromTxtLine(const QString& studyTerm, const QString& nativeTerm);
    WordDraft copyWithLanguagePair(std::optional<LanguagePair> pair) const;
    bool hasMinimalData() const { return !studyTerm.isEmpty() && !nativeTerm.isEmpty(); }

    bool operator==(const WordDraft&) const = default;
};

struct UserWordsImportParseResult {
    std::vector<WordDraft> drafts;
    bool hasWordLists = false;
    // Rows (numbered from 2, the header being 1) left out for an empty Native Term.
    std::vector<int> skippedRows{};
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
// Reads `text` with `separator`: quotes may hold separators and line breaks, LF, CR and
// CR LF end a row outside quotes. Throws WordsImportError on a quote open at the end.
std::vector<QStringList> read(const QString& text, QChar separator);
// Local ISO-8601 without zone, milliseconds, microseconds when not zero.
QString formatTime(Instant t);
// A date or date-time in ISO-8601 (see the reader); none when it is not one.
std::optional<Instant> parseTime(const QString& text);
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
    // Trimmed, control characters but tab, LF and CR removed, a formula guard "'" dropped.
    QString sanitizeCell(const std::optional<QString>& cell) const;
};

}  // namespace tavirol
