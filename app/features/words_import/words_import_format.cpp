/*
 * Converts stored terms into the text cells of a CSV table, and turns CSV tables or plain lines of
 * word pairs back into unsaved drafts. On the way out, a term becomes an export row, the row
 * becomes cells, and the CSV writer quotes and guards them. On the way in, bytes are decoded to
 * text, parseContent chooses between the table path and the pair-per-line path, and both end in
 * drafts plus a report of the rows left out. The two directions mirror each other: escaping of
 * list items, the apostrophe before formulas, the scrambled history and the time format are each
 * undone by a counterpart here, so one side cannot change alone. Large tables are parsed in blocks
 * on several threads, which is why caches are made per block.
 */
#include "words_import_format.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>

namespace tavirol {

namespace {

// XORed over each byte of a repetition history, both when writing and when reading. Files already
// exported depend on it: with another value their history cells would no longer come back as the
// digits that were stored.
constexpr char kHistoryScrambleByte = 0x5A;
const QString kDecodeMessage = QStringLiteral("Could not decode file. Save it as UTF-8 CSV/TXT and try again.");

// The characters on which a spreadsheet may treat a cell as a formula. Writing and reading both
// reach this test through startsFormulaAfterQuotes, so an apostrophe added for one of these
// characters is also recognised and taken off again.
bool isFormulaTrigger(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Puts a backslash before the joiner and before a backslash itself: with a comma as joiner, "a,b"
// becomes "a\,b". The backslash must be escaped too, or an item that ends in one would swallow the
// joiner after it. wordsImportSplitTrimmed undoes this.
QString escapeItem(const QString& item, QChar joiner) {
    QString out;
    out.reserve(item.size());
    for (QChar c : item) {
        if (c == u'\\' || c == joiner) out += u'\\';
        out += c;
    }
    return out;
}

// The glue has to begin with the joiner, as in ", " for a comma. The reader splits at the bare
// joiner and trims the parts, so the space is for readability and spaces at the ends of an item do
// not survive a round trip.
QString joinEscaped(const std::vector<QString>& items, QChar joiner, const QString& glue) {
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) parts << escapeItem(item, joiner);
    return parts.join(glue);
}

// A repetition history consists of the digits 0, 1, 2, 3 and 9. Empty text is not a history, so an
// empty cell ends up as no history instead of an empty one.
bool isHistory(QStringView text) {
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        if (c != u'0' && c != u'1' && c != u'2' && c != u'3' && c != u'9') return false;
    }
    return true;
}

// Indexed by the byte minus 0x80. The bytes from 0xC0 up are computed in decodeWindows1251, so the
// lookups stay within the 64 values written here and the zero-filled rest of the array is not
// reached. A zero marks an unassigned byte.
const std::array<char16_t, 128> kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Windows-1251 text, or none when a byte is unassigned.
std::optional<QString> decodeWindows1251(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += QChar(b);
        } else if (b >= 0xC0) {
            // The upper 64 bytes map to one unbroken run of Unicode, so an addition replaces the
            // table: 0xC0 gives 0x0410 and 0xFF gives 0x0410 + 0x3F = 0x044F.
            out += QChar(char16_t(0x0410 + (b - 0xC0)));
        } else {
            const char16_t cp = kWindows1251[b - 0x80];
            // One unassigned byte rejects the whole file, since it shows that the bytes were not
            // written in this encoding.
            if (cp == 0) return std::nullopt;
            out += QChar(cp);
        }
    }
    return out;
}

bool isCyrillic(QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x052F; }

// Whether a decoding as Windows-1251 reads as Cyrillic text: at least 60 % of the
// characters above 127 are Cyrillic, and no word mixes Latin and Cyrillic letters (a Latin-1
// file's "café" would read "cafй").
bool looksCyrillic(const QString& text) {
    // high counts the characters above 127 and cyrillic those of them in the Cyrillic range. The
    // two word flags remember which scripts the current run of letters has shown so far.
    qsizetype high = 0, cyrillic = 0;
    bool wordLatin = false, wordCyrillic = false;
    for (QChar c : text) {
        if (c.unicode() > 127) {
            ++high;
            if (isCyrillic(c)) ++cyrillic;
        }
        if (c.isLetter()) {
            if (isCyrillic(c)) wordCyrillic = true;
            else if (c.script() == QChar::Script_Latin) wordLatin = true;
            if (wordLatin && wordCyrillic) return false;
        } else {
            // Anything that is not a letter ends the word, so "house дом" is accepted as two words
            // of one script each, while a mix inside a single run of letters has already returned
            // false.
            wordLatin = wordCyrillic = false;
        }
    }
    // The share is compared in whole numbers: 6 Cyrillic out of 10 gives 60 >= 60 and passes, 5
    // out of 9 gives 50 >= 54 and fails. Text without a character above 127 gives no evidence and
    // is refused.
    return high > 0 && cyrillic * 10 >= high * 6;
}

std::optional<QString> strictDecode(QStringConverter::Encoding encoding, const QByteArray& bytes) {
    // Stateless makes the decoder treat a character cut off at the end of the bytes as an error.
    // Otherwise it would hold the incomplete bytes back for a next call, and a truncated file
    // would pass as valid.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QStringList splitLines(const QString& text) {
    // CR LF has to come first among the alternatives. With a lone CR tried before it, a Windows
    // line end would count as two, adding a blank line after every line and shifting the line
    // numbers parseTxt reports.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnd);
}

QStringList nonBlankLines(const QString& text) {
    QStringList out;
    for (const auto& line : splitLines(text)) {
        if (!line.trimmed().isEmpty()) out << line;
    }
    return out;
}

// The first line (ended by CR LF, CR or LF) that is not blank, or none.
std::optional<QString> wordsImportFirstNonBlankLine(const QString& text) {
    // Walks line by line and stops at the first hit, so looking at the head of a large text does
    // not split all of it.
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (!line.trimmed().isEmpty()) return line.toString();
        // The last line has no line end to step over, and reading text[end] below would run past
        // the text.
        if (end >= text.size()) break;
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    return std::nullopt;
}

// The order in which separators are tried. The first one that yields a header row with the two
// required columns wins, so the comma goes before the semicolon and the tab.
const std::array<QChar, 3> kSeparators = {u',', u';', u'\t'};

// A block of an import's rows needs at least this many to go to a worker of its own.
constexpr std::size_t kWordsImportParseBlockRows = 4000;

// A row of separators alone, such as ",,", counts as blank, because the cells are judged and not
// the raw line. A row without cells is blank as well.
bool rowIsBlank(const QStringList& row) {
    for (const auto& c : row) {
        if (!c.trimmed().isEmpty()) return false;
    }
    return true;
}

QString invalidFormatMessage() {
    return QStringLiteral("Invalid CSV format. Expected CSV with Study Term/Native Term columns");
}

// Expects the number of data rows: the CSV path subtracts the header first, the text path passes
// its non-blank lines. A count equal to the limit is still accepted.
void refuseTooManyRows(qsizetype rows) {
    if (rows > kMaxImportRows) {
        throw WordsImportError(QStringLiteral("The file has more than 100,000 rows. Split it into smaller files."));
    }
}

}  // namespace

// ---- headers ---------------------------------------------------------------------------

const QStringList& ExportHeaders::tavirolHeaders() {
    // The order here is the order of the cells in toTavirolRow, and the two must change together
    // or values land under the wrong heading. The import finds columns by normalised name, so it
    // does not depend on this order.
    static const QStringList headers{
        QStringLiteral("Study Term"),         QStringLiteral("Native Term"),
        QStringLiteral("Language Pair"),      QStringLiteral("Lexical Category"),
        QStringLiteral("Definition"),         QStringLiteral("Example"),
        QStringLiteral("Transcription"),      QStringLiteral("Repetitions"),
        QStringLiteral("Synonyms"),           QStringLiteral("Antonyms"),
        QStringLiteral("Collocations"),       QStringLiteral("Created At"),
        QStringLiteral("Last Repetition Date"), QStringLiteral("Word Lists"),
        QStringLiteral("Source"),             QStringLiteral("Proficiency"),
        QStringLiteral("Next Repetition Date"), QStringLiteral("Translation Alternatives"),
        QStringLiteral("Definition Translation"), QStringLiteral("Example Translation"),
        QStringLiteral("Prefix"),             QStringLiteral("Transcriptions")};
    return headers;
}

// Reduces a heading to the form used for comparison: "Study Term", "study_term" and " STUDY TERM "
// all become "studyterm". Both sides of a comparison must be in this form.
QString normalizeCsvHeader(const QString& header) {
    QString h = header;
    // A byte order mark can still sit at the start of pasted text, which has not been through
    // decodeFileBytes. It is not white space, so the removal below would leave it in the first
    // heading and that column would not be recognised.
    const qsizetype bom = h.indexOf(QChar(0xFEFF));
    if (bom >= 0) h.remove(bom, 1);
    // White space of every kind (no-break and ideographic spaces too), not only ASCII's.
    h.removeIf([](QChar c) { return c.isSpace() || c == u'_'; });
    return h.toLower();
}

// ---- export row ------------------------------------------------------------------------

UserWordExportRow UserWordExportRow::fromWordIsar(const WordIsar& term, WordsCsv::LocalZone* zone) {
    // Fills the row from the term and, where it is linked, its detail record. Fields left unset
    // are written as empty cells later. The word lists are not set here, so that cell stays empty
    // unless the caller fills it. With a null zone each time is converted by its own zone look-up.
    UserWordExportRow row;
    const TermInformation* info = term.information ? &*term.information : nullptr;
    // Takes the detail record's text when it holds more than white space, else the term's own
    // text, trimmed in both cases. A detail text of " " therefore does not blank out the term.
    const auto detailOr = [](const TermInformation* i, QString TermInformation::*field, const QString& own) {
        if (i && !(i->*field).trimmed().isEmpty()) return (i->*field).trimmed();
        return own.trimmed();
    };
    row.studyTerm = detailOr(info, &TermInformation::text, term.text);
    row.nativeTerm = detailOr(info, &TermInformation::translation, term.translation);
    // The pair comes from the course if there is one, then from the stored pair text, then from
    // the pair derived from the term. The last two go through the normaliser so that older
    // spellings are exported in the current form.
    if (term.course) {
        row.languagePair = term.course->courseKeyValue();
    } else {
        const QString pair =
            term.languagePairString.isEmpty() ? LanguagePairX::stringValue(WordIsarX::languagePair(term)) : term.languagePairString;
        row.languagePair = LegacyLanguagePairNormalizer::normalize(pair);
    }
    if (!term.repetitions.isEmpty()) row.repetitions = term.repetitions;
    row.createdAt = WordsCsv::formatTime(term.createdAt, zone);
    row.lastRepetitionDate = WordsCsv::formatTime(term.lastRepetitionDate, zone);
    row.nextRepetitionDate = WordsCsv::formatTime(term.nextRepetitionDate, zone);
    row.source = term.source == WordIsarSource::manual ? QStringLiteral("manual") : QStringLiteral("imported");
    // Without a detail record the remaining columns have no source, so they stay unset and the row
    // is already complete.
    if (!info) return row;
    row.lexicalCategory = TermLexicalCategories::displayName(info->lexicalCategory);
    row.definition = info->definition;
    row.example = info->example;
    row.transcription = info->transcription;
    row.synonyms = joinEscaped(info->synonyms, u',', QStringLiteral(", "));
    row.antonyms = joinEscaped(info->antonyms, u',', QStringLiteral(", "));
    row.collocations = joinEscaped(info->collocations, u',', QStringLiteral(", "));
    // An unknown level is left unset, so its cell is empty and the import keeps the draft's
    // default instead of having to match a name.
    if (info->proficiency != TermProficiency::unknown) row.proficiency = TermProficiencies::name(info->proficiency);
    row.translationAlternatives = joinEscaped(info->translationAlternatives, u';', QStringLiteral("; "));
    row.definitionTranslation = info->definitionTranslation;
    row.exampleTranslation = info->exampleTranslation;
    row.prefix = info->prefix;
    QStringList entries;
    // Writes entries as "type=value" joined by "; ", for example "UK=a; US=b". Semicolons inside a
    // type or value are escaped. An equals sign in a value needs no escape, because the reader
    // cuts at the first one. Entries without a value are dropped, as the reader would refuse them.
    for (const auto& t : info->transcriptions) {
        if (t.hasValue()) entries << escapeItem(t.type, u';') + u'=' + escapeItem(t.trimmedValue(), u';');
    }
    row.transcriptions = entries.join(QStringLiteral("; "));
    return row;
}

// Returns the cells in the order of tavirolHeaders, with an unset field as empty text. The
// scramble function is passed in and is called only for a history that is not empty, so it need
// not deal with empty input.
QStringList UserWordExportRow::toTavirolRow(const std::function<QString(const QString&)>& scramble) const {
    const auto v = [](const std::optional<QString>& cell) { return cell.value_or(QString()); };
    const QString history = v(repetitions);
    return {v(studyTerm),
            v(nativeTerm),
            v(languagePair),
            v(lexicalCategory),
            v(definition),
            v(example),
            v(transcription),
            history.isEmpty() ? QString() : scramble(history),
            v(synonyms),
            v(antonyms),
            v(collocations),
            v(createdAt),
            v(lastRepetitionDate),
            v(wordLists),
            v(source),
            v(proficiency),
            v(nextRepetitionDate),
            v(translationAlternatives),
            v(definitionTranslation),
            v(exampleTranslation),
            v(prefix),
            v(transcriptions)};
}

// ---- import row and draft --------------------------------------------------------------

namespace {

// The normalised header of each field of UserWordImportRow, in the order of its fields.
const std::array<QString, UserWordImportRow::fieldCount>& wordsImportRowHeaders() {
    // The position in this array is the field's number, shared with Columns, WordsImportCells and
    // the array built in fromCsvRow. A new field has to be added at the same place in all of them.
    // The current and the older name of each required column are separate fields, so a file may
    // use either.
    static const std::array<QString, UserWordImportRow::fieldCount> headers{
        WordsExportCsvHeaders::front,
        QStringLiteral("front"),
        WordsExportCsvHeaders::back,
        QStringLiteral("back"),
        QStringLiteral("languagepair"),
        QStringLiteral("lexicalcategory"),
        QStringLiteral("definition"),
        QStringLiteral("example"),
        QStringLiteral("transcription"),
        QStringLiteral("repetitions"),
        QStringLiteral("synonyms"),
        QStringLiteral("antonyms"),
        QStringLiteral("collocations"),
        QStringLiteral("createdat"),
        QStringLiteral("lastrepetitiondate"),
        QStringLiteral("wordlists"),
        QStringLiteral("source"),
        QStringLiteral("proficiency"),
        QStringLiteral("nextrepetitiondate"),
        QStringLiteral("translationalternatives"),
        QStringLiteral("definitiontranslation"),
        QStringLiteral("exampletranslation"),
        QStringLiteral("prefix"),
        QStringLiteral("transcriptions")};
    return headers;
}

}  // namespace

UserWordImportRow::Columns UserWordImportRow::columnsOf(const QStringList& normalizedHeaders) {
    Columns columns;
    // -1 means that the file lacks the column. Later checks for columns[f] >= 0 rely on it.
    columns.fill(-1);
    const auto& headers = wordsImportRowHeaders();
    for (qsizetype i = 0; i < normalizedHeaders.size(); ++i) {
        for (int f = 0; f < fieldCount; ++f) {
            // There is no early exit, so when a heading occurs twice the later column wins.
            // Headings that match no field are passed over.
            if (normalizedHeaders[i] == headers[f]) columns[f] = i;
        }
    }
    return columns;
}

UserWordImportRow::UserWordImportRow(const QHash<QString, QString>& cells) {
    const auto& headers = wordsImportRowHeaders();
    for (int f = 0; f < fieldCount; ++f) {
        if (const auto it = cells.constFind(headers[f]); it != cells.constEnd()) {
            values_[f] = *it;
            // Recorded separately from the text, so that a column which is present but empty can
            // be told from one that is absent.
            has_[f] = true;
        }
    }
}

UserWordImportRow::UserWordImportRow(const Columns& columns, const QStringList& cells) {
    for (int f = 0; f < fieldCount; ++f) {
        // A row may have fewer cells than the header. A column beyond its end is treated as
        // missing for this row instead of being read out of range.
        if (columns[f] >= 0 && columns[f] < cells.size()) {
            values_[f] = cells[columns[f]];
            has_[f] = true;
        }
    }
}

namespace {

// Defined further down. Unnamed namespace blocks in one source file are a single namespace, so
// these declarations refer to those definitions.
std::optional<Instant> wordsCsvParseTime(QStringView text, WordsCsv::LocalZone* localZone);
std::optional<QString> wordsCsvUnscrambleHistory(QStringView cell);

// The cells of one import row by field, as views into the row's text; a field whose column
// the row lacks is empty and not `has`.
struct WordsImportCells {
    // The views own nothing: the row's text, and the cells that hold rewritten text, must stay
    // alive and unchanged while this is in use.
    std::array<QStringView, UserWordImportRow::fieldCount> values{};
    std::array<bool, UserWordImportRow::fieldCount> has{};
    QStringView operator[](UserWordImportRow::Field f) const { return values[f]; }
    // Chosen by whether the cell exists, not by whether it holds text. If a row has both columns
    // and "Study Term" is empty, the older "front" cell does not step in, and the row counts as
    // lacking its study term.
    QStringView front() const {
        return has[UserWordImportRow::studyTermField] ? values[UserWordImportRow::studyTermField]
                                                      : values[UserWordImportRow::frontField];
    }
    QStringView back() const {
        return has[UserWordImportRow::nativeTermField] ? values[UserWordImportRow::nativeTermField]
                                                       : values[UserWordImportRow::backField];
    }
};

// Texts that recur over rows (list names, transcription types): one QString each, shared
// by every draft that has it, up to a few dozen different ones.
class WordsImportSharedTexts {
public:
    QString of(QStringView text) {
        for (const auto& known : texts_) {
            if (known.size() == text.size() && known == text) return known;
        }
        QString made = text.toString();
        // The search is linear, so the list is capped at 64 to keep each look-up short. Once it is
        // full, known texts are still shared and new ones are returned as separate strings.
        if (texts_.size() < 64) texts_.push_back(made);
        return made;
    }

private:
    std::vector<QString> texts_;
};

// What one reader of rows keeps between rows: the local zone, the last language pair and
// lexical category read (an export has the same few on every row), and recurring texts.
struct WordsImportDraftCache {
    // Changes with every row read and has no lock, so each thread needs its own, with a zone of
    // its own.
    WordsImportSharedTexts shared;
    WordsCsv::LocalZone* zone = nullptr;
    QString pairText;
    // Holds no value when pairText could not be read as a pair. That outcome is remembered too, so
    // a bad text repeated on thousands of rows is parsed once.
    std::optional<LanguagePair> pair;
    QString categoryText;
    TermLexicalCategory category = TermLexicalCategory::unknown;
};

bool wordsImportIsAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether `text`, lower-cased, is `lower` (an ASCII lower-case word).
bool wordsImportLowerEquals(QStringView text, QLatin1StringView lower) {
    // ASCII text is compared in place, without making a string for each cell. Other text is
    // lower-cased first.
    if (wordsImportIsAscii(text)) return text.compare(lower, Qt::CaseInsensitive) == 0;
    return text.toString().toLower() == lower;
}

// The parts of `text` split at each `joiner` that no backslash escapes ("\\" and "\<joiner>"
// stand for the character, any other backslash stays), each trimmed, added to `out`; with
// `dropEmpty`, blank parts are left out. A part without an escape is made from the text
// directly.
void wordsImportSplitTrimmed(QStringView text, QChar joiner, bool dropEmpty, std::vector<QString>& out,
                             WordsImportSharedTexts* shared = nullptr) {
    // Takes runs of text instead of single characters. For "a\,b,c" split at commas: the backslash
    // at 1 puts "a" into current and sets run to 2, the comma at 4 appends ",b" and yields "a,b",
    // and the end of the text yields "c".
    QString current;
    bool escaped = false;   // `current` holds the part so far
    qsizetype part = 0;     // start of the part
    qsizetype run = 0;      // start of the text not yet added to `current`
    const auto finish = [&](qsizetype end) {
        QStringView t;
        if (escaped) {
            current.append(text.mid(run, end - run));
            t = QStringView(current).trimmed();
        } else {
            t = text.mid(part, end - part).trimmed();
        }
        // Blank parts are kept unless dropEmpty is set: "a,,b" gives three items without it and
        // two with it.
        if (!dropEmpty || !t.isEmpty()) out.push_back(shared ? shared->of(t) : t.toString());
        current.clear();
        escaped = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only a backslash followed by another backslash or the joiner is an escape. A backslash
        // before any other character, or at the very end, stays as typed.
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == joiner)) {
            if (!escaped) {
                current.append(text.mid(part, i - part));
                escaped = true;
            } else {
                current.append(text.mid(run, i - run));
            }
            // Steps onto the escaped character and starts the next run there. The character is
            // thus copied as text, and the loop's own step moves past it before it could be taken
            // for a joiner.
            run = ++i;
        } else if (c == joiner) {
            finish(i);
            part = run = i + 1;
        }
    }
    // The last part has no joiner after it. Empty text also reaches this and would give one empty
    // item when blanks are kept, which is why the callers test for an empty cell first.
    finish(text.size());
}

// Builds the draft from cells that are already cleaned. It does not require the two terms: the
// caller checks them and the length limits. Values that cannot be read do not fail the row, they
// leave the field unset or at its default.
WordDraft wordsImportDraft(const WordsImportCells& row, WordsImportDraftCache& cache) {
    using F = UserWordImportRow;
    WordDraft d;
    d.studyTerm = row.front().toString();
    d.nativeTerm = row.back().toString();
    if (const QStringView pair = row[F::languagePairField].trimmed(); !pair.isEmpty()) {
        // A null pairText means that nothing has been cached yet. Rows of one export tend to
        // repeat the same pair, so the normaliser and the parser run only when the text changes. A
        // text that is no pair leaves the draft without one, and parseCsvToDrafts then puts in the
        // pair chosen for the import.
        if (cache.pairText.isNull() || cache.pairText != pair) {
            cache.pairText = pair.toString();
            cache.pair = LanguagePair::tryFromCanonicalString(LegacyLanguagePairNormalizer::normalize(cache.pairText));
        }
        d.languagePair = cache.pair;
    }
    const auto nonEmptyView = [](QStringView text) -> std::optional<QString> {
        if (text.isEmpty()) return std::nullopt;
        return text.toString();
    };
    d.example = nonEmptyView(row[F::exampleField]);
    d.definition = nonEmptyView(row[F::definitionField]);
    d.transcription = nonEmptyView(row[F::transcriptionField]);
    if (const QStringView category = row[F::lexicalCategoryField]; !category.trimmed().isEmpty()) {
        if (cache.categoryText.isNull() || cache.categoryText != category) {
            cache.categoryText = category.toString();
            cache.category = TermLexicalCategories::fromString(cache.categoryText);
        }
        d.lexicalCategory = cache.category;
    }
    // Built once, on first use, by a static initialiser that C++ makes thread-safe. After that the
    // workers only read it. The index is the numeric value of the level, which the cast below
    // relies on.
    static const std::array<QString, 8> levels = [] {
        std::array<QString, 8> names;
        for (int i = 0; i <= 7; ++i) names[i] = TermProficiencies::name(static_cast<TermProficiency>(i)).toLower();
        return names;
    }();
    if (const QStringView level = row[F::proficiencyField].trimmed(); !level.isEmpty()) {
        const bool ascii = wordsImportIsAscii(level);
        const QString lower = ascii ? QString() : level.toString().toLower();
        for (int i = 0; i <= 7; ++i) {
            if (ascii ? level.compare(levels[i], Qt::CaseInsensitive) == 0 : levels[i] == lower) {
                d.proficiency = static_cast<TermProficiency>(i);
                break;
            }
        }
    }
    // Blanks are kept in these three columns, so "a,,b" stays three items. Word lists, translation
    // alternatives and transcriptions further down drop them.
    if (!row[F::synonymsField].isEmpty()) wordsImportSplitTrimmed(row[F::synonymsField], u',', false, d.synonyms);
    if (!row[F::antonymsField].isEmpty()) wordsImportSplitTrimmed(row[F::antonymsField], u',', false, d.antonyms);
    if (!row[F::collocationsField].isEmpty()) {
        wordsImportSplitTrimmed(row[F::collocationsField], u',', false, d.collocations);
    }
    // Any source other than "manual", an empty cell included, counts as imported.
    d.source = wordsImportLowerEquals(row[F::sourceField].trimmed(), QLatin1StringView("manual")) ? WordIsarSource::manual
                                                                                                : WordIsarSource::imported;
    d.repetitions = wordsCsvUnscrambleHistory(row[F::repetitionsField]);
    d.createdAt = wordsCsvParseTime(row[F::createdAtField], cache.zone);
    d.lastRepetitionDate = wordsCsvParseTime(row[F::lastRepetitionDateField], cache.zone);
    d.nextRepetitionDate = wordsCsvParseTime(row[F::nextRepetitionDateField], cache.zone);
    if (!row[F::wordListsField].isEmpty()) wordsImportSplitTrimmed(row[F::wordListsField], u',', true, d.wordLists, &cache.shared);
    if (!row[F::translationAlternativesField].trimmed().isEmpty()) {
        wordsImportSplitTrimmed(row[F::translationAlternativesField], u';', true, d.translationAlternatives);
    }
    d.definitionTranslation = nonEmptyView(row[F::definitionTranslationField]);
    d.exampleTranslation = nonEmptyView(row[F::exampleTranslationField]);
    d.prefix = nonEmptyView(row[F::prefixField]);
    if (!row[F::transcriptionsField].trimmed().isEmpty()) {
        std::vector<QString> entries;
        wordsImportSplitTrimmed(row[F::transcriptionsField], u';', true, entries);
        for (const auto& entry : entries) {
            const qsizetype eq = entry.indexOf(u'=');
            // Covers three cases: no equals sign (-1), nothing before it (0), and nothing after
            // it. An entry such as "UK=a=b" passes and is cut at the first sign, giving type "UK"
            // and value "a=b".
            if (eq <= 0 || eq == entry.size() - 1) continue;
            const QStringView type = QStringView(entry).left(eq).trimmed();
            const QStringView value = QStringView(entry).mid(eq + 1).trimmed();
            if (!type.isEmpty() && !value.isEmpty()) d.transcriptions.push_back({cache.shared.of(type), value.toString()});
        }
    }
    return d;
}

}  // namespace

// Single-row variant of the block reader. Its cache lives for one call, so nothing is reused
// between rows, and only the zone passed in carries over.
WordDraft WordDraft::fromCsvRow(const UserWordImportRow& row, WordsCsv::LocalZone* zone) {
    // The row's texts, kept alive here while the views below point into them.
    const std::array<QString, UserWordImportRow::fieldCount> texts{
        row.front(), QString(), row.back(), QString(), row.languagePair(), row.lexicalCategory(),
        row.definition(), row.example(), row.transcription(), row.repetitions(), row.synonyms(), row.antonyms(),
        row.collocations(), row.createdAt(), row.lastRepetitionDate(), row.wordLists(), row.source(),
        row.proficiency(), row.nextRepetitionDate(), row.translationAlternatives(), row.definitionTranslation(),
        row.exampleTranslation(), row.prefix(), row.transcriptions()};
    WordsImportCells cells;
    for (int f = 0; f < UserWordImportRow::fieldCount; ++f) cells.values[f] = texts[f];
    // The row has already chosen between the current and the older column, and that choice sits in
    // the current field's slot. Without these flags front() and back() would read the older slots,
    // which are left empty above.
    cells.has[UserWordImportRow::studyTermField] = cells.has[UserWordImportRow::nativeTermField] = true;
    WordsImportDraftCache cache;
    cache.zone = zone;
    return wordsImportDraft(cells, cache);
}

// Marks the draft as manual, unlike a CSV row, which counts as imported unless its source cell
// says otherwise.
WordDraft WordDraft::fromTxtLine(const QString& studyTerm, const QString& nativeTerm) {
    WordDraft d;
    d.studyTerm = studyTerm;
    d.nativeTerm = nativeTerm;
    d.source = WordIsarSource::manual;
    return d;
}

// Replaces the pair even when none is given, so passing no value clears it. The draft it is called
// on is not changed.
WordDraft WordDraft::copyWithLanguagePair(std::optional<LanguagePair> pair) const {
    WordDraft d = *this;
    d.languagePair = std::move(pair);
    return d;
}

// Splits one line into a study and a native side. The first candidate in the list that occurs
// anywhere in the line decides, not the one that comes first in the line: "house - casa, hogar" is
// cut at " - " and gives "house" and "casa, hogar". Without any candidate it is cut at spaces.
WordPairComponents WordPairParser::parseLineToComponents(const QString& line) {
    const QString trimmed = line.trimmed();
    QString separator = QStringLiteral(" ");
    for (const QString candidate : {QStringLiteral("|"), QStringLiteral(" - "), QStringLiteral("\t"), QStringLiteral(",")}) {
        if (trimmed.contains(candidate)) {
            separator = candidate;
            break;
        }
    }
    // The first part is the study term and the remaining parts are joined again, with blank ones
    // dropped: "house, casa,, hogar" gives "casa, hogar". With a space as separator "good buenos
    // días" gives "good" and "buenos días".
    const QStringList parts = trimmed.split(separator);
    QStringList rest;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        if (!p.isEmpty()) rest << p;
    }
    // "house, casa, hogar": the native side keeps its own list as typed.
    return {parts.value(0).trimmed(), rest.join(separator == QLatin1String(",") ? QStringLiteral(", ") : separator)};
}

// ---- CSV text ----------------------------------------------------------------------------

QString WordsCsv::write(const std::vector<QStringList>& rows) {
    // Sums the cells, their separators and the line ends, so that the text is allocated once. The
    // extra sixteenth leaves room for quotes and apostrophes. It is an estimate, and the string
    // grows if it falls short.
    qsizetype size = 0;
    for (const auto& row : rows) {
        for (const auto& cell : row) size += cell.size() + 1;
        size += 2;
    }
    QString out;
    out.reserve(size + size / 16);
    bool firstRow = true;
    for (const auto& row : rows) {
        // Goes between rows, not after them, so the text does not end in a line end.
        if (!firstRow) out += QLatin1StringView("\r\n");
        firstRow = false;
        appendRow(out, row);
    }
    return out;
}

// Looks past leading apostrophes, so that text which already has one is guarded as well. "'=1" is
// written as "''=1", and the import takes one off and returns "'=1". Without this look-ahead the
// user's own apostrophe would be lost. "'tis" is no formula and stays unchanged.
bool WordsCsv::startsFormulaAfterQuotes(QStringView cell) {
    qsizetype i = 0;
    while (i < cell.size() && cell[i] == u'\'') ++i;
    return i < cell.size() && isFormulaTrigger(cell[i]);
}

// Appends one row without a line end. A cell is quoted when it holds a comma, a quote, CR or LF,
// and its quotes are doubled: =a,"b" becomes "'=a,""b""" in the file. The scan stops at the first
// quote because that settles both flags.
void WordsCsv::appendRow(QString& out, const QStringList& row) {
    bool firstCell = true;
    for (const QString& cell : row) {
        if (!firstCell) out += u',';
        firstCell = false;
        const bool formula = WordsCsv::startsFormulaAfterQuotes(cell);
        bool quoted = false, quotes = false;
        for (const QChar c : cell) {
            if (c == u'"') {
                quoted = quotes = true;
                break;
            }
            if (c == u',' || c == u'\r' || c == u'\n') quoted = true;
        }
        if (quoted) out += u'"';
        // Goes inside the quotes, so that it is part of the cell's value. Outside them the cell
        // would no longer open with a quote, and its commas would split it.
        if (formula) out += u'\'';
        if (quotes) {
            for (const QChar c : cell) {
                if (c == u'"') out += u'"';
                out += c;
            }
        } else {
            out += cell;
        }
        if (quoted) out += u'"';
    }
}

namespace {

// The steps both the row scanner and the cell reader below take over the characters
// [data, data + size), so that the two agree on every text.
// The next quote at or after `from`, else `size`: the end of a quoted run.
qsizetype wordsCsvNextQuote(const QChar* data, qsizetype from, qsizetype size) {
    while (from < size && data[from] != u'"') ++from;
    return from;
}

// The end of plain text that begins at `from` (not a quote): the next separator, line end or quote.
qsizetype wordsCsvPlainEnd(const QChar* data, qsizetype from, qsizetype size, QChar separator) {
    // Starts one past `from`, so that each call moves on by at least one character. The loops of
    // the scanner and the cell reader depend on this to come to an end.
    qsizetype end = from + 1;
    while (end < size && data[end] != separator && data[end] != u'\r' && data[end] != u'\n' && data[end] != u'"') ++end;
    return end;
}

// Whether the quote at `at` is doubled (a quote inside a quoted field).
bool wordsCsvDoubledQuote(const QChar* data, qsizetype at, qsizetype size) {
    return at + 1 < size && data[at + 1] == u'"';
}

// How many characters the line end at `at` takes: CR LF is one line end.
qsizetype wordsCsvLineEndLength(const QChar* data, qsizetype at, qsizetype size) {
    return data[at] == u'\r' && at + 1 < size && data[at + 1] == u'\n' ? 2 : 1;
}

// Where the rows lie in the text: each row's characters without its line end. The scan
// takes the cell reader's steps but keeps no cell, so a large file's cells can be made
// later, row by row and on workers (`wordsCsvRowCells`, `wordsCsvRow`). A quoted field not
// closed at the end fails.
struct WordsCsvSpan {
    // Half-open positions in the whole text: end is the first character after the row, and a blank
    // line has end equal to begin.
    qsizetype begin, end;
};

std::vector<WordsCsvSpan> wordsCsvRowSpans(const QString& text, QChar separator) {
    // Splits the text into rows in one pass. The flags are just what is needed to decide whether a
    // quote opens a field and whether a last row exists. They must follow the same rules as
    // wordsCsvRowCells, or a row found here would be cut into cells differently there.
    std::vector<WordsCsvSpan> spans;
    const QChar* const data = text.constData();
    const qsizetype size = text.size();
    bool inQuotes = false;
    bool quoted = false;      // the field opened with a quote
    bool fieldEmpty = true;   // nothing taken into the field yet
    bool rowCells = false;    // the row has ended a cell
    qsizetype rowStart = 0;
    qsizetype i = 0;
    while (i < size) {
        const QChar c = data[i];
        if (inQuotes) {
            const qsizetype end = wordsCsvNextQuote(data, i, size);
            if (end > i) fieldEmpty = false;
            if (end >= size) {
                i = end;
                break;
            }
            if (wordsCsvDoubledQuote(data, end, size)) {
                // A doubled quote is one character of the field's text, so the field is no longer
                // empty.
                fieldEmpty = false;
                i = end + 2;
            } else {
                inQuotes = false;
                i = end + 1;
            }
        } else if (c == u'"' && fieldEmpty && !quoted) {
            // A quote opens a quoted field only as the field's first character. In ab"c it is
            // ordinary text and does not make the following separators part of the cell.
            inQuotes = quoted = true;
            ++i;
        } else if (c == separator) {
            rowCells = true;
            fieldEmpty = true;
            quoted = false;
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            // Line ends inside a quoted field do not get here, as the branch above consumes them.
            // One row may therefore cover several lines of the file.
            spans.push_back({rowStart, i});
            rowCells = false;
            fieldEmpty = true;
            quoted = false;
            i += wordsCsvLineEndLength(data, i, size);
            rowStart = i;
        } else {
            qsizetype end = wordsCsvPlainEnd(data, i, size, separator);
            fieldEmpty = false;
            if (end < size && data[end] == u'"') ++end;
            i = end;
        }
    }
    if (inQuotes) throw WordsImportError(QStringLiteral("A quoted field is not closed"), WordsImportError::Kind::format);
    // Adds a last row that has no line end. "a,b" followed by a line end gives no extra row, while
    // a final "a," (a cell was ended) or a final pair of quotes (a field was opened) still counts.
    if (rowCells || !fieldEmpty || quoted) spans.push_back({rowStart, size});
    return spans;
}

// One cell of a row: a run of the row's text when the cell is one (most are), else the
// text made of its pieces.
struct WordsCsvCell {
    // While the cell is not owned, begin and length refer to the row's text and nothing is copied.
    // The view needs both the row's text and this cell to stay alive.
    qsizetype begin = 0, length = 0;
    bool isOwned = false;
    QString owned;
    QStringView view(const QChar* data) const { return isOwned ? QStringView(owned) : QStringView(data + begin, length); }
};

// The cells of one row that `wordsCsvRowSpans` found, into `cells`; [data, data + size) is
// the row's text.
void wordsCsvRowCells(const QChar* const data, const qsizetype size, QChar separator, std::vector<WordsCsvCell>& cells) {
    // Clears without releasing memory, so one vector can serve the rows of a whole block.
    cells.clear();
    WordsCsvCell field;
    bool inQuotes = false;
    bool quoted = false;  // the field opened with a quote
    const auto fieldEmpty = [&] { return field.isOwned ? field.owned.isEmpty() : field.length == 0; };
    const auto append = [&](qsizetype from, qsizetype count) {
        if (count == 0) return;
        if (field.isOwned) {
            field.owned.append(QStringView(data + from, count));
        } else if (field.length == 0) {
            field.begin = from;
            field.length = count;
        } else if (field.begin + field.length == from) {
            field.length += count;
        } else {
            // Text is copied only when the pieces do not touch. In "a""b" the a and the first
            // inner quote are neighbours and stay one run, the second quote is skipped, and so
            // adding b makes the cell own the text a"b.
            field.owned.reserve(field.length + count);
            field.owned.append(QStringView(data + field.begin, field.length));
            field.owned.append(QStringView(data + from, count));
            field.isOwned = true;
        }
    };
    const auto endField = [&] {
        cells.push_back(std::move(field));
        // Moving from the field leaves its position and length as they were, so it is set back
        // explicitly. Otherwise the next cell would begin with the last one's text.
        field = WordsCsvCell();
        quoted = false;
    };
    qsizetype i = 0;
    while (i < size) {
        const QChar c = data[i];
        if (inQuotes) {
            const qsizetype end = wordsCsvNextQuote(data, i, size);
            append(i, end - i);
            if (end >= size) {
                i = end;
                break;
            }
            if (wordsCsvDoubledQuote(data, end, size)) {
                // Takes one quote of the doubled pair into the cell, and the next line steps over
                // both.
                append(end, 1);
                i = end + 2;
            } else {
                inQuotes = false;
                i = end + 1;
            }
        } else if (c == u'"' && fieldEmpty() && !quoted) {
            inQuotes = quoted = true;
            ++i;
        } else if (c == separator) {
            endField();
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            // Only the row's first line is its cells (a found row holds no line end).
            endField();
            return;
        } else {
            qsizetype end = wordsCsvPlainEnd(data, i, size, separator);
            append(i, end - i);
            if (end < size && data[end] == u'"') {
                append(end, 1);
                ++end;
            }
            i = end;
        }
    }
    if (inQuotes) throw WordsImportError(QStringLiteral("A quoted field is not closed"), WordsImportError::Kind::format);
    // The last cell has no separator after it. "a," thus gives two cells, the second one empty.
    endField();
}

// The cells of one row that `wordsCsvRowSpans` found, as texts; an empty cell is the null
// text.
QStringList wordsCsvRow(const QString& text, WordsCsvSpan span, QChar separator) {
    // An empty row (a blank line) is one empty cell.
    if (span.end == span.begin) return QStringList{QString()};
    std::vector<WordsCsvCell> cells;
    const QChar* const data = text.constData() + span.begin;
    wordsCsvRowCells(data, span.end - span.begin, separator, cells);
    QStringList row;
    row.reserve(static_cast<qsizetype>(cells.size()));
    for (const auto& cell : cells) {
        const QStringView value = cell.view(data);
        row << (value.isEmpty() ? QString() : value.toString());
    }
    return row;
}

}  // namespace

// Copies out all cells of the text, as raw values without trimming or apostrophe removal.
// parseCsvToDrafts uses the row positions directly instead, to avoid holding a large table twice.
// Throws when a quoted field is not closed.
std::vector<QStringList> WordsCsv::read(const QString& text, QChar separator) {
    const std::vector<WordsCsvSpan> spans = wordsCsvRowSpans(text, separator);
    std::vector<QStringList> rows;
    rows.reserve(spans.size());
    for (const WordsCsvSpan span : spans) rows.push_back(wordsCsvRow(text, span, separator));
    return rows;
}

namespace {

constexpr std::int64_t kWordsCsvDayMs = 86'400'000;
constexpr std::int64_t kWordsCsvHourMs = 3'600'000;
// The span the zone cache covers: 1970 up to 2100; other times are looked up one by one.
constexpr std::int64_t kWordsCsvZoneCacheEnd = 4'102'444'800'000;
// A UTC day on which the offset changes.
constexpr int kWordsCsvOffsetVaries = std::numeric_limits<int>::min();

// Rounds down for negative values too. One millisecond before 1970 gives day -1, where plain
// division would give day 0 and a negative time within the day.
std::int64_t wordsCsvFloorDiv(std::int64_t value, std::int64_t by) {
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

int wordsCsvLocalOffsetAt(std::int64_t utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc(); }

bool wordsCsvIsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The number of `count` ASCII digits at `at`, or -1 when there are fewer.
int wordsCsvDigits(QStringView s, qsizetype at, int count) {
    if (at + count > s.size()) return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[at + i];
        if (!wordsCsvIsDigit(c)) return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// ":?dd" at `at`: the two digits, moving `at` past them; -1 (and `at` kept) when absent.
int wordsCsvColonDigits(QStringView s, qsizetype& at) {
    qsizetype p = at;
    if (p < s.size() && s[p] == u':') ++p;
    const int value = wordsCsvDigits(s, p, 2);
    if (value >= 0) at = p + 2;
    return value;
}

}  // namespace

// Offset of local time from UTC in seconds, looked up once per UTC day. Rows often share a day, so
// the last one is kept outside the map. The call changes the cache without a lock, so an instance
// must not be shared between threads.
int WordsCsv::LocalZone::offsetAt(std::int64_t utcMs) {
    if (utcMs < 0 || utcMs >= kWordsCsvZoneCacheEnd) return wordsCsvLocalOffsetAt(utcMs);
    const std::int64_t day = utcMs / kWordsCsvDayMs;
    if (day != lastDay_) {
        auto it = byDay_.find(day);
        if (it == byDay_.end()) {
            // Clocks change at most once a day: the same offset at both ends means none.
            const int first = wordsCsvLocalOffsetAt(day * kWordsCsvDayMs);
            const int last = wordsCsvLocalOffsetAt(day * kWordsCsvDayMs + kWordsCsvDayMs - 1);
            // A day on which the offset changes is stored with a marker instead of an offset, and
            // times on it are looked up one by one at the end.
            it = byDay_.emplace(day, first == last ? first : kWordsCsvOffsetVaries).first;
        }
        lastDay_ = day;
        lastOffset_ = it->second;
    }
    return lastOffset_ == kWordsCsvOffsetVaries ? wordsCsvLocalOffsetAt(utcMs) : lastOffset_;
}

// Turns a local wall time into UTC through the cached offsets. No value means that the cache
// cannot settle it, not that the time is wrong. The caller then asks QDateTime.
std::optional<std::int64_t> WordsCsv::LocalZone::utcOf(std::int64_t localMs) {
    // Every offset is within a day of UTC; the margin keeps the look-ups below in the cache.
    if (localMs < 3 * kWordsCsvDayMs || localMs >= kWordsCsvZoneCacheEnd - 3 * kWordsCsvDayMs) return std::nullopt;
    const int guess = offsetAt(localMs);
    // The offset is first looked up as if the wall time were UTC. At UTC+2, 12:00 gives an offset
    // of 7200 seconds and so 10:00 UTC. Near a clock change this guess can be off, so the offset
    // at the result is checked and tried once more.
    std::int64_t utc = localMs - std::int64_t(guess) * 1000;
    int offset = offsetAt(utc);
    if (offset != guess) {
        utc = localMs - std::int64_t(offset) * 1000;
        if (offsetAt(utc) != offset) return std::nullopt;  // a wall time the clocks skip
    }
    // A wall time is repeated or skipped only next to a change of clocks: with the same
    // offset a day and more on either side, the answer is the only one.
    const std::int64_t margin = 26 * kWordsCsvHourMs;
    if (offsetAt(utc - margin) != offset || offsetAt(utc + margin) != offset) return std::nullopt;
    return utc;
}

// Writes local time without a zone, as in 2024-03-05T07:08:09.010. parseTime reads such text as
// local time of the machine it runs on, so the same file stands for other instants in another time
// zone.
QString WordsCsv::formatTime(Instant t, LocalZone* zone) {
    // Written digit by digit from the local offset (one zone look-up): a formatting pattern
    // costs several times more, fifty thousand terms having three times each.
    const std::int64_t offsetMs =
        std::int64_t(zone ? zone->offsetAt(t.millis()) : t.toLocal().offsetFromUtc()) * 1000;
    const std::int64_t localMs = t.millis() + offsetMs;
    // Rounding down keeps inDay between 0 and one day less a millisecond for times before 1970 as
    // well, which the digit arithmetic below needs.
    const std::int64_t days = wordsCsvFloorDiv(localMs, kWordsCsvDayMs);
    const std::int64_t inDay = localMs - days * kWordsCsvDayMs;
    // 2440588 is the Julian day number of 1 January 1970, the day from which the count of days
    // starts.
    const QDate date = QDate::fromJulianDay(days + 2'440'588);
    QString text;
    text.reserve(26);
    const auto digits = [&text](std::int64_t value, int width) {
        // Room for eight digits. The widths used below are 2, 3 and 4.
        char buffer[8];
        for (int i = width - 1; i >= 0; --i) {
            buffer[i] = char('0' + value % 10);
            value /= 10;
        }
        text += QLatin1StringView(buffer, width);
    };
    if (date.year() < 0 || date.year() > 9999) {
        text = t.toLocal().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    } else {
        digits(date.year(), 4);
        text += u'-';
        digits(date.month(), 2);
        text += u'-';
        digits(date.day(), 2);
        text += u'T';
        digits(inDay / 3'600'000, 2);
        text += u':';
        digits(inDay / 60'000 % 60, 2);
        text += u':';
        digits(inDay / 1000 % 60, 2);
        text += u'.';
        digits(inDay % 1000, 3);
    }
    // Microseconds below the millisecond, lifted into 0 to 999 when the count is negative: -1
    // becomes 999. They are written only when not zero, so a time has either three or six fraction
    // digits, and parseTime reads both.
    const std::int64_t micros = ((t.micros % 1000) + 1000) % 1000;
    if (micros != 0) digits(micros, 3);
    return text;
}

std::optional<Instant> WordsCsv::parseTime(const QString& text, LocalZone* localZone) {
    return wordsCsvParseTime(text, localZone);
}

namespace {

// Accepts a time only when the whole text fits the form. A part that is missing at the end
// defaults to zero, but anything left over makes it fail. Month and day need two digits each, so
// "2024-3-5" gives no time.
std::optional<Instant> wordsCsvParseTime(QStringView text, WordsCsv::LocalZone* localZone) {
    // The forms taken, read left to right (ASCII digits only):
    //   yyyy[-]MM[-]dd [ (T|" ")HH [ [:]mm [ [:]ss [ (.|,)fraction ] ] ] ] [ Z | (+|-)hh[[:]mm] ]
    const QStringView s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    qsizetype at = 0;
    const int year = wordsCsvDigits(s, at, 4);
    if (year < 0) return std::nullopt;
    at += 4;
    if (at < s.size() && s[at] == u'-') ++at;
    const int month = wordsCsvDigits(s, at, 2);
    if (month < 0) return std::nullopt;
    at += 2;
    if (at < s.size() && s[at] == u'-') ++at;
    const int day = wordsCsvDigits(s, at, 2);
    if (day < 0) return std::nullopt;
    at += 2;
    int hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (at < s.size() && (s[at] == u'T' || s[at] == u' ')) {
        hour = wordsCsvDigits(s, at + 1, 2);
        if (hour < 0) return std::nullopt;
        at += 3;
        minute = wordsCsvColonDigits(s, at);
        if (minute < 0) {
            minute = 0;
        } else {
            second = wordsCsvColonDigits(s, at);
            if (second < 0) {
                second = 0;
            } else if (at + 1 < s.size() && (s[at] == u'.' || s[at] == u',') && wordsCsvIsDigit(s[at + 1])) {
                // The first six digits are the microseconds; more are dropped.
                ++at;
                int taken = 0;
                // Runs over all digits of the fraction, though only six count. If it stopped at
                // six, the rest would remain unread and the check at the end would refuse the
                // time.
                for (; at < s.size() && wordsCsvIsDigit(s[at]); ++at) {
                    if (taken < 6) {
                        fraction = fraction * 10 + (s[at].unicode() - u'0');
                        ++taken;
                    }
                }
                // Scales a short fraction to microseconds: ".5" becomes 5, then 500000 after five
                // steps. The value has to be in this unit because it is added to the microsecond
                // count as it is.
                for (; taken < 6; ++taken) fraction *= 10;
            }
        }
    }
    enum class Zone { local, utc, offset } zone = Zone::local;
    int offsetSeconds = 0;
    if (at < s.size() && s[at] == u'Z') {
        zone = Zone::utc;
        ++at;
    } else if (at < s.size() && (s[at] == u'+' || s[at] == u'-')) {
        const bool west = s[at] == u'-';
        const int hours = wordsCsvDigits(s, at + 1, 2);
        if (hours < 0) return std::nullopt;
        at += 3;
        // The minutes of an offset may be missing, which the reader reports as -1 and this turns
        // into 0. "+05:30" gives (5 * 60 + 30) * 60 = 19800 seconds, "-03" gives -10800.
        const int minutes = std::max(0, wordsCsvColonDigits(s, at));
        offsetSeconds = (hours * 60 + minutes) * 60 * (west ? -1 : 1);
        zone = Zone::offset;
    }
    if (at != s.size()) return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The digits may form a date that does not exist, such as 30 February, or an hour of 24. Qt
    // reports these as invalid and the cell gives no time.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // The wall time counted in milliseconds as if it were UTC. It is final for "Z", while the
    // local case still has to take off an offset. The fraction is added in at_, so this holds
    // whole seconds.
    const std::int64_t naiveMs = (date.toJulianDay() - 2'440'588) * kWordsCsvDayMs + time.msecsSinceStartOfDay();
    const auto at_ = [fraction](std::int64_t ms) { return Instant::fromMicros(ms * Instant::kMicrosPerMilli + fraction); };
    if (zone == Zone::utc) return at_(naiveMs);
    if (zone == Zone::local && localZone) {
        // The cache answers the plain cases quickly. Near a clock change, or outside the years it
        // covers, it gives no value and the slower QDateTime below decides.
        if (const auto utc = localZone->utcOf(naiveMs)) return at_(*utc);
    }
    const QDateTime dt = zone == Zone::local ? QDateTime(date, time) : QDateTime(date, time, QTimeZone(offsetSeconds));
    if (!dt.isValid()) return std::nullopt;
    return at_(dt.toMSecsSinceEpoch());
}

}  // namespace

// XORs the digits and writes the result as Base64, which needs no quoting in the CSV. "13" is 0x31
// 0x33, becomes 0x6B 0x69 and is written as "a2k=". Empty input gives an empty cell.
QString WordsCsv::scrambleHistory(const QString& history) {
    if (history.isEmpty()) return {};
    QByteArray bytes = history.toUtf8();
    for (auto& b : bytes) b = static_cast<char>(b ^ kHistoryScrambleByte);
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QString> WordsCsv::unscrambleHistory(const QString& cell) { return wordsCsvUnscrambleHistory(cell); }

namespace {

// Whether `cell` is Base64 text: letters, digits, "+" and "/", then at most two "=".
bool wordsCsvLooksBase64(QStringView cell) {
    qsizetype end = cell.size();
    // At most two "=" are taken off the end. One that remains elsewhere fails the character test,
    // and a cell of padding alone is refused.
    for (int pad = 0; pad < 2 && end > 0 && cell[end - 1] == u'='; ++pad) --end;
    if (end == 0) return false;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = cell[i].unicode();
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                        c == u'/';
        if (!ok) return false;
    }
    return true;
}

bool wordsCsvIsHistoryByte(char b) { return b == '0' || b == '1' || b == '2' || b == '3' || b == '9'; }

// Accepts both a scrambled history and plain digits. The scrambled reading is tried first and
// counts only if it gives nothing but history digits. Otherwise the cell itself is tested as plain
// digits, and a cell that is neither gives no history.
std::optional<QString> wordsCsvUnscrambleHistory(QStringView cell) {
    if (cell.isEmpty()) return std::nullopt;
    const auto raw = [&]() -> std::optional<QString> {
        if (!isHistory(cell)) return std::nullopt;
        return cell.toString();
    };
    // Padded Base64 has a length that is a multiple of four. Any other length, or a foreign
    // character, rules out a scrambled cell without decoding it.
    if (cell.size() % 4 != 0 || !wordsCsvLooksBase64(cell)) return raw();
    auto decoded = QByteArray::fromBase64Encoding(cell.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return raw();
    QByteArray& bytes = *decoded;
    // Applying the same XOR again restores the original bytes.
    for (auto& b : bytes) b = static_cast<char>(b ^ kHistoryScrambleByte);
    // A history is ASCII digits: its UTF-8 bytes are its characters.
    if (!bytes.isEmpty() && std::all_of(bytes.cbegin(), bytes.cend(), wordsCsvIsHistoryByte)) {
        return QString::fromLatin1(bytes);
    }
    // A plain history that happens to look like Base64 ("1111") is kept as it stands.
    return raw();
}

}  // namespace

namespace {

// Leaves out tab (0x09), line feed (0x0A) and carriage return (0x0D), since a quoted cell may hold
// them. sanitizeCell tests for the same set on its own, so a change has to be made in both places.
bool wordsImportIsControl(QChar c) {
    const char16_t u = c.unicode();
    return (u <= 0x08) || u == 0x0B || u == 0x0C || (u >= 0x0E && u <= 0x1F) || u == 0x7F;
}

// sanitizeCell over a cell of a row whose text starts at `data`: a view into the row's text
// unless control characters had to go (then into the cell's own text).
QStringView wordsImportSanitizedCell(const QChar* data, WordsCsvCell& cell) {
    QStringView v = cell.view(data).trimmed();
    if (std::any_of(v.begin(), v.end(), wordsImportIsControl)) {
        QString kept = v.toString();
        kept.removeIf(wordsImportIsControl);
        // The copy is finished before it is stored, because v may still point into the cell's old
        // text. From here on the returned view depends on this cell, so the cell must outlive it.
        cell.owned = std::move(kept);
        cell.isOwned = true;
        v = cell.owned;
    }
    // Takes off one apostrophe, the one the writer added, and only where a formula character
    // follows the apostrophes. "'tis" keeps its own.
    if (v.startsWith(u'\'') && WordsCsv::startsFormulaAfterQuotes(v)) v = v.mid(1);
    return v;
}

}  // namespace

// ---- parser ------------------------------------------------------------------------------

const UserWordsImportParser& UserWordsImportParser::instance() {
    static const UserWordsImportParser parser;
    return parser;
}

// Tries the encodings from the surest to the least sure: a UTF-16 mark, strict UTF-8, then
// Windows-1251. The last comes only after UTF-8 has failed and must read as Cyrillic, since nearly
// any bytes can be decoded that way. Empty input gives empty text, which the text parser reports
// as an empty file.
QString UserWordsImportParser::decodeFileBytes(const QByteArray& input) const {
    if (input.isEmpty()) return {};
    // Checked before decoding, so an oversized file costs no further memory. A file of exactly the
    // limit is accepted.
    if (input.size() > kMaxImportBytes) {
        throw WordsImportError(QStringLiteral("The file is larger than 20 MB. Split it into smaller files."),
                               WordsImportError::Kind::format);
    }
    std::optional<QString> text;
    if (input.startsWith("\xFF\xFE")) {
        text = strictDecode(QStringConverter::Utf16LE, input.mid(2));
    } else if (input.startsWith("\xFE\xFF")) {
        text = strictDecode(QStringConverter::Utf16BE, input.mid(2));
    } else {
        const QByteArray bytes = input.startsWith("\xEF\xBB\xBF") ? input.mid(3) : input;
        text = strictDecode(QStringConverter::Utf8, bytes);
        if (!text) {
            text = decodeWindows1251(bytes);
            if (text && !looksCyrillic(*text)) text.reset();
        }
    }
    // NUL, or the mark of bytes that were no text when the file was made: not a text file.
    if (!text || text->contains(QChar(0)) || text->contains(QChar(QChar::ReplacementCharacter))) {
        throw WordsImportError(kDecodeMessage, WordsImportError::Kind::format);
    }
    return *text;
}

// Trims, drops control characters and takes off the writer's apostrophe, by the same rules as
// wordsImportSanitizedCell. This one returns its own text and serves headings and text lines. A
// missing cell gives empty text.
QString UserWordsImportParser::sanitizeCell(const std::optional<QString>& cell) const {
    if (!cell) return {};
    const auto control = [](QChar c) {
        const char16_t u = c.unicode();
        return (u <= 0x08) || u == 0x0B || u == 0x0C || (u >= 0x0E && u <= 0x1F) || u == 0x7F;
    };
    QString out = cell->trimmed();
    // Most cells hold no control character: they are kept as they are, without a copy.
    if (std::any_of(out.cbegin(), out.cend(), control)) out.removeIf(control);
    if (out.startsWith(u'\'') && WordsCsv::startsFormulaAfterQuotes(out)) out.remove(0, 1);
    return out;
}

// Both required columns must be present under the same naming: "Study Term" together with "Back"
// is not recognised. Order and further columns do not matter.
ImportFormat UserWordsImportParser::detectCsvFormat(const QStringList& headerCells) const {
    QSet<QString> keys;
    for (const auto& h : headerCells) keys.insert(normalizeCsvHeader(h));
    const bool current = keys.contains(WordsExportCsvHeaders::front) && keys.contains(WordsExportCsvHeaders::back);
    const bool older = keys.contains(QStringLiteral("front")) && keys.contains(QStringLiteral("back"));
    return current || older ? ImportFormat::tavirol : ImportFormat::unknown;
}

// Judges by the first line that is not blank, so it is cheap on a large text. A separator under
// which that line has an unclosed quote is passed over, and one that gives a single cell does not
// occur in it.
bool UserWordsImportParser::looksLikeCsv(const QString& text) const {
    const auto line = wordsImportFirstNonBlankLine(text);
    if (!line) return false;
    for (QChar separator : kSeparators) {
        try {
            const auto rows = WordsCsv::read(*line, separator);
            if (rows.empty() || rows.front().size() <= 1) continue;
            QStringList cells;
            for (const auto& c : rows.front()) cells << sanitizeCell(c);
            if (detectCsvFormat(cells) == ImportFormat::tavirol) return true;
        } catch (const WordsImportError&) {
        }
    }
    return false;
}

// Returns the table with the header as its first row and the cells as read, not yet cleaned. A
// failure under one separator is no final answer, so it is swallowed and the next one is tried.
// The error is thrown when none fits.
std::vector<QStringList> UserWordsImportParser::parseCsvWithAutoDetection(const QString& text) const {
    for (QChar separator : kSeparators) {
        try {
            auto rows = WordsCsv::read(text, separator);
            // Blank lines before the header are not part of the table.
            const auto first = std::find_if(rows.begin(), rows.end(), [](const QStringList& r) { return !rowIsBlank(r); });
            rows.erase(rows.begin(), first);
            if (rows.empty() || rows.front().size() <= 1) continue;
            QStringList cells;
            for (const auto& c : rows.front()) cells << sanitizeCell(c);
            if (detectCsvFormat(cells) == ImportFormat::tavirol) return rows;
        } catch (const WordsImportError&) {
        }
    }
    throw WordsImportError(QStringLiteral("CSV parsing failed. Use comma, semicolon, or tab as separators."));
}

// Works in three steps: find the separator and the header, read the data rows in blocks on several
// threads, then put the blocks together in row order. Rows without a native term or with too long
// a text are left out and reported. A row without a study term, or with text beyond the header's
// columns, fails the import.
UserWordsImportParseResult UserWordsImportParser::parseCsvToDrafts(const QString& text,
                                                                   std::optional<LanguagePair> pair) const {
    try {
        // As parseCsvWithAutoDetection, but the table is kept as the places of its rows in
        // the text: the rows' cells are made by the blocks below, one row at a time.
        std::vector<WordsCsvSpan> rows;
        QChar separator;
        QStringList first;
        bool found = false;
        for (QChar candidate : kSeparators) {
            try {
                rows = wordsCsvRowSpans(text, candidate);
            } catch (const WordsImportError&) {
                continue;
            }
            // Blank lines before the header are not part of the table.
            std::size_t blank = 0;
            first.clear();
            for (; blank < rows.size(); ++blank) {
                first = wordsCsvRow(text, rows[blank], candidate);
                if (!rowIsBlank(first)) break;
            }
            // After this the header is at index 0 and the data rows are at 1 to rows.size() - 1.
            // The block limits and the row numbers build on that.
            rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(blank));
            if (rows.empty() || first.size() <= 1) continue;
            QStringList cells;
            for (const auto& c : first) cells << sanitizeCell(c);
            if (detectCsvFormat(cells) == ImportFormat::tavirol) {
                separator = candidate;
                found = true;
                break;
            }
        }
        if (!found) throw WordsImportError(QStringLiteral("CSV parsing failed. Use comma, semicolon, or tab as separators."));
        QStringList header;
        for (const auto& c : first) header << sanitizeCell(c);
        if (detectCsvFormat(header) != ImportFormat::tavirol) throw WordsImportError(invalidFormatMessage());
        QStringList keys;
        bool hasListColumn = false;
        for (const auto& h : header) {
            keys << normalizeCsvHeader(h);
            if (keys.back() == QStringLiteral("wordlists")) hasListColumn = true;
        }
        const auto columns = UserWordImportRow::columnsOf(keys);
        if (rows.size() < 2) throw WordsImportError(QStringLiteral("CSV contains no data rows"));
        refuseTooManyRows(static_cast<qsizetype>(rows.size()) - 1);

        // The rows are read in blocks, by workers and by this thread; a block stops at its
        // first bad row, and the earliest block's error is the file's.
        struct Block {
            std::vector<WordDraft> drafts;
            std::vector<int> skippedRows;
            std::vector<WordsImportLeftOut> leftOut;
            std::optional<WordsImportError> error;
        };
        const std::size_t count = rows.size() - 1;
        // Runs on several threads at once. What it captures by reference is only read, and
        // everything it changes is created inside the call. The captured objects must outlive the
        // workers.
        const auto readBlock = [&text, &rows, separator, &keys, &columns, &pair, count](std::size_t begin,
                                                                                       std::size_t end) {
            Block block;
            // The first block's drafts become the result's: room for every row.
            block.drafts.reserve(begin == 1 ? count : end - begin);
            WordsCsv::LocalZone zone;
            WordsImportDraftCache cache;
            cache.zone = &zone;
            std::vector<WordsCsvCell> rowCells;
            std::vector<QStringView> cells;
            rowCells.reserve(static_cast<std::size_t>(keys.size()));
            cells.reserve(static_cast<std::size_t>(keys.size()));
            try {
                for (std::size_t index = begin; index < end; ++index) {
                    // Counts rows of the table with the header as 1, so the first data row is 2.
                    // Blank rows between are counted, but blank lines before the header are not,
                    // and a row that spans several lines counts once.
                    const int number = static_cast<int>(index) + 1;
                    const QChar* const data = text.constData() + rows[index].begin;
                    wordsCsvRowCells(data, rows[index].end - rows[index].begin, separator, rowCells);
                    cells.clear();
                    for (auto& c : rowCells) cells.push_back(wordsImportSanitizedCell(data, c));
                    if (std::all_of(cells.begin(), cells.end(), [](QStringView c) { return c.trimmed().isEmpty(); })) {
                        continue;
                    }
                    for (std::size_t i = 0; i < cells.size(); ++i) {
                        const auto column = static_cast<qsizetype>(i);
                        // Text in a column without a heading usually means an unquoted comma that
                        // pushed the cells to the right. With two headings, "house,casa,hogar" is
                        // refused at its third cell, while "house,casa,," passes because the
                        // surplus cells are empty.
                        const bool beyond = column >= keys.size() || keys[column].isEmpty();
                        if (beyond && !cells[i].isEmpty()) {
                            throw WordsImportError(
                                QStringLiteral("CSV row %1 has more columns than the header. Quote fields "
                                               "that contain commas, semicolons, or tabs.")
                                    .arg(number),
                                WordsImportError::Kind::format);
                        }
                    }
                    WordsImportCells row;
                    for (int f = 0; f < UserWordImportRow::fieldCount; ++f) {
                        if (columns[f] >= 0 && static_cast<std::size_t>(columns[f]) < cells.size()) {
                            row.values[f] = cells[static_cast<std::size_t>(columns[f])];
                            row.has[f] = true;
                        }
                    }
                    if (row.front().isEmpty()) {
                        throw WordsImportError(
                            QStringLiteral("CSV row %1 is missing required Study Term or Native Term.").arg(number),
                            WordsImportError::Kind::format);
                    }
                    if (row.back().isEmpty()) {
                        // A term saved without a translation: left out, and named in the report.
                        block.skippedRows.push_back(number);
                        block.leftOut.push_back({number, WordsImportLeftOut::Reason::noNativeTerm});
                        continue;
                    }
                    WordDraft draft = wordsImportDraft(row, cache);
                    if (draft.tooLongReason()) {
                        block.leftOut.push_back({number, WordsImportLeftOut::Reason::tooLong});
                        continue;
                    }
                    // A pair named in the row wins, and the given one fills in only where the row
                    // has none or an unreadable one.
                    if (pair && !draft.languagePair) draft.languagePair = pair;
                    block.drafts.push_back(std::move(draft));
                }
            } catch (const WordsImportError& e) {
                // Kept in the block instead of thrown, so that the merge below can report the
                // error of the earliest row, whichever thread finishes first.
                block.error = e;
            }
            return block;
        };
        // 3,999 rows give 0, raised to 1, so they are read on this thread alone. 10,000 rows give
        // 2 blocks. The upper limit is the number of threads the machine suits, but at least 2.
        const std::size_t blockCount = std::clamp<std::size_t>(count / kWordsImportParseBlockRows, 1,
                                                               std::max(2, QThread::idealThreadCount()));
        // Spreads the rows evenly, with each block ending where the next begins. For 10,000 rows
        // in 2 blocks the limits are 1, 5001 and 10001, the end not included.
        const auto boundary = [&](std::size_t b) { return 1 + count * b / blockCount; };
        std::vector<QFuture<Block>> workers;
        for (std::size_t b = 1; b < blockCount; ++b) {
            workers.push_back(QtConcurrent::run(readBlock, boundary(b), boundary(b + 1)));
        }
        std::vector<Block> blocks;
        blocks.push_back(readBlock(1, boundary(1)));
        // Every worker is waited for before the rows they read go out of scope.
        for (auto& worker : workers) blocks.push_back(worker.takeResult());
        UserWordsImportParseResult result;
        result.rows = true;
        result.drafts = std::move(blocks.front().drafts);
        for (auto& block : blocks) {
            // The first block's drafts were moved into the result already and must not be added
            // twice.
            if (&block != &blocks.front()) {
                std::move(block.drafts.begin(), block.drafts.end(), std::back_inserter(result.drafts));
            }
            result.skippedRows.insert(result.skippedRows.end(), block.skippedRows.begin(), block.skippedRows.end());
            result.leftOut.insert(result.leftOut.end(), block.leftOut.begin(), block.leftOut.end());
            // Blocks are visited in row order and each stops at its first bad row, so the first
            // error met here is that of the lowest row. Throwing drops the drafts gathered so far:
            // a file with such a row is not imported in part.
            if (block.error) throw *block.error;
        }
        // True only if each draft names at least one list. A single row without one makes it
        // false, even though the column exists. The test for no drafts is needed because all_of is
        // true for an empty range.
        result.hasWordLists = hasListColumn && !result.drafts.empty() &&
                              std::all_of(result.drafts.begin(), result.drafts.end(),
                                          [](const WordDraft& d) { return !d.wordLists.empty(); });
        return result;
    } catch (const WordsImportError& e) {
        throw WordsImportError(QStringLiteral("CSV parsing failed: ") + e.text());
    }
}

std::vector<WordDraft> UserWordsImportParser::parseTxtToDrafts(const QString& text,
                                                               std::optional<LanguagePair> pair) const {
    return parseTxt(text, pair).drafts;
}

// Reads one word pair per line. Lines that do not give two sides or are too long are left out and
// reported with their number, and the others are kept. It fails only when the text is blank, has
// too many lines, shows no separator at all, or yields no draft.
UserWordsImportParseResult UserWordsImportParser::parseTxt(const QString& text, std::optional<LanguagePair> pair) const {
    const QStringList all = splitLines(text);
    QStringList lines;
    std::vector<int> numbers;  // of the lines that are not blank
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].trimmed().isEmpty()) continue;
        lines << all[i];
        // Numbers count the blank lines too, so that a report matches what an editor shows.
        numbers.push_back(static_cast<int>(i) + 1);
    }
    if (lines.isEmpty()) throw WordsImportError(QStringLiteral("Text file is empty"));
    refuseTooManyRows(lines.size());
    const bool anySeparator = std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.contains(u',') || l.contains(u'|') || l.contains(QStringLiteral(" - ")) || l.contains(u'\t') ||
               l.contains(u' ');
    });
    // A text without any separator is more likely in the wrong form than a list of faulty lines,
    // so it gets one message with an example. As soon as one line has a separator, the single
    // words are reported line by line.
    if (!anySeparator) {
        throw WordsImportError(QStringLiteral("Each line should contain a word pair separated by comma, pipe (|), "
                                              "dash (-), tab, or space.\nExample: \"Hello, Привет\""));
    }
    UserWordsImportParseResult result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = numbers[static_cast<std::size_t>(i)];
        const auto parts = WordPairParser::parseLineToComponents(lines[i]);
        const QString study = sanitizeCell(parts.studyTerm);
        const QString native = sanitizeCell(parts.nativeTerm);
        // Either side may be missing: "hello" has no second part, and "hello," has one that is
        // blank. Both are reported as oneWord.
        if (study.isEmpty() || native.isEmpty()) {
            result.leftOut.push_back({number, WordsImportLeftOut::Reason::oneWord});
            continue;
        }
        WordDraft draft = WordDraft::fromTxtLine(study, native).copyWithLanguagePair(pair);
        if (draft.tooLongReason()) {
            result.leftOut.push_back({number, WordsImportLeftOut::Reason::tooLong});
            continue;
        }
        result.drafts.push_back(std::move(draft));
    }
    if (result.drafts.empty()) {
        // One line left out for its length is enough to name the limit, since the general message
        // would not tell the user what to shorten.
        const bool tooLong = std::any_of(result.leftOut.begin(), result.leftOut.end(), [](const WordsImportLeftOut& l) {
            return l.reason == WordsImportLeftOut::Reason::tooLong;
        });
        if (tooLong) {
            throw WordsImportError(QStringLiteral("No word pair found that can be kept: a word may have at most %1 "
                                                  "bytes.")
                                       .arg(kMaxTermTextBytes));
        }
        throw WordsImportError(QStringLiteral("No valid word pairs found in text"));
    }
    return result;
}

namespace {

// Whether a cell of the CSV line `line` (cells split by `separator`) opens with a quote.
bool wordsImportHasQuotedCell(QStringView line, QChar separator) {
    // Spaces before a quote do not end the start of a cell, so in the line a, "b" the second cell
    // counts as quoted. A quote in the middle of a cell does not count, but text up to the next
    // quote is skipped, so separators in it start no cell.
    bool atCellStart = true, inQuotes = false;
    for (const QChar c : line) {
        if (inQuotes) {
            if (c == u'"') inQuotes = false;  // a doubled quote opens again at once
            continue;
        }
        if (c == separator) {
            atCellStart = true;
        } else if (c == u'"') {
            if (atCellStart) return true;
            inQuotes = true;
        } else if (!c.isSpace()) {
            atCellStart = false;
        }
    }
    return false;
}

// The normalised names of the file's columns, and the older names of the two required ones.
const QSet<QString>& wordsImportKnownHeaders() {
    // Built from the export headings through the same normalisation that is applied to the cells
    // compared with it, so a new export column is recognised without a change here.
    static const QSet<QString> known = [] {
        QSet<QString> out{QStringLiteral("front"), QStringLiteral("back")};
        for (const auto& h : ExportHeaders::tavirolHeaders()) out.insert(normalizeCsvHeader(h));
        return out;
    }();
    return known;
}

}  // namespace

// Picks the reader for a text: a recognised header leads to the table parser, a first line that
// looks like a foreign table is refused with advice, and everything else is read as word pairs.
// The check for foreign tables must come before the last step, or their rows would be imported as
// odd pairs.
UserWordsImportParseResult UserWordsImportParser::parseContent(const QString& text,
                                                               std::optional<LanguagePair> pair) const {
    // decodeFileBytes makes the same test for files, but text can also be pasted and come here
    // without it.
    if (text.contains(QChar(0)) || text.contains(QChar(QChar::ReplacementCharacter))) {
        throw WordsImportError(QStringLiteral("The text holds characters that are no text (such as a file's raw "
                                              "bytes). Paste or choose text only."));
    }
    if (looksLikeCsv(text)) return parseCsvToDrafts(text, pair);
    // Another program's table: a first row of three or more cells, one of them quoted or
    // named as a column of the import file. Other lines are pairs, also with commas in the
    // native side ("house, casa, hogar").
    if (const auto line = wordsImportFirstNonBlankLine(text)) {
        for (QChar separator : kSeparators) {
            std::vector<QStringList> rows;
            try {
                rows = WordsCsv::read(*line, separator);
            } catch (const WordsImportError&) {
                continue;
            }
            if (rows.empty() || rows.front().size() < 3) continue;
            const auto& known = wordsImportKnownHeaders();
            const bool named = std::any_of(rows.front().begin(), rows.front().end(),
                                           [&](const QString& c) { return known.contains(normalizeCsvHeader(c)); });
            // Three cells alone prove nothing, because "house, casa, hogar" is a valid pair line.
            // Without a known column name or a quoted cell this separator does not count as a sign
            // of a table.
            if (!named && !wordsImportHasQuotedCell(*line, separator)) continue;
            QString shown = line->trimmed();
            if (shown.size() > 80) shown = shown.left(80) + QStringLiteral("…");
            throw WordsImportError(
                QStringLiteral("This looks like a table of another program. Its first row is \"%1\", but the import "
                               "needs the columns \"Study Term\" and \"Native Term\" (or \"Front\" and \"Back\"). "
                               "Download the template to see the columns.")
                    .arg(shown));
        }
    }
    return parseTxt(text, pair);
}

// Names the first limit the draft breaks, in the order study term, native term, definition,
// example, or gives nothing when these fit. Other fields are not measured. The parsers use it as a
// yes or no test and leave the draft out.
std::optional<QString> WordDraft::tooLongReason() const {
    // Counting UTF-8 bytes without building the text: at most 3 bytes per UTF-16 unit, 4 per
    // surrogate pair (2 units).
    const auto bytesOver = [](const QString& text, qsizetype limit) {
        // Most texts are settled without encoding them. With a limit of 300, 100 units pass at
        // once (at most 300 bytes) and 301 fail at once, as a unit takes at least one byte.
        // Between these the bytes are counted: 200 Cyrillic letters take 400 bytes and are over.
        if (text.size() * 3 <= limit) return false;
        if (text.size() > limit) return true;
        return text.toUtf8().size() > limit;
    };
    if (bytesOver(studyTerm, kMaxTermTextBytes)) {
        return QStringLiteral("the study term is longer than %1 bytes").arg(kMaxTermTextBytes);
    }
    if (bytesOver(nativeTerm, kMaxTermTextBytes)) {
        return QStringLiteral("the native term is longer than %1 bytes").arg(kMaxTermTextBytes);
    }
    if (definition && bytesOver(*definition, kMaxTermLongTextBytes)) {
        return QStringLiteral("the definition is longer than %1 bytes").arg(kMaxTermLongTextBytes);
    }
    if (example && bytesOver(*example, kMaxTermLongTextBytes)) {
        return QStringLiteral("the example is longer than %1 bytes").arg(kMaxTermLongTextBytes);
    }
    return std::nullopt;
}

}  // namespace tavirol
