// The export file's dialect and the import reader: decoding, CSV reading, format detection,
// drafts from rows and lines, and the errors for bad input.
#include "features/words_import/words_import_format.h"
#include "support/time_zone.h"

#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// All tests share this one object through a const reference, also from a worker thread in the test
// of a large file.
const UserWordsImportParser& parser() { return UserWordsImportParser::instance(); }

// Turns an import error into its text, so a table of cases can compare messages. The marker
// returned when nothing is thrown is no real message, so a missing error fails with a readable
// difference. Exceptions of other types pass through and fail the test.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const WordsImportError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

// Takes ints because values such as 0xCF do not fit a signed char without a cast, and appends byte
// by byte so that zeros, as in UTF-16, are kept.
QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(static_cast<char>(v));
    return b;
}

TEST(UserWordsImportParserTest, DecodesTheEncodingsItAcceptsAndRefusesTheRest) {
    const QString decodeError =
        QStringLiteral("FormatException: Could not decode file. Save it as UTF-8 CSV/TXT and try again.");
    // "Привет" in Windows-1251.
    EXPECT_EQ(parser().decodeFileBytes(bytesOf({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2})), QStringLiteral("Привет"));
    // The byte order mark is dropped, so it cannot become part of the first cell.
    EXPECT_EQ(parser().decodeFileBytes(QByteArray("\xEF\xBB\xBFhi, there")), QStringLiteral("hi, there"));
    // Bytes that are valid UTF-8 are read as such before Windows-1251 is considered; the same word
    // in Latin-1 is refused below.
    EXPECT_EQ(parser().decodeFileBytes(QByteArray("caf\xC3\xA9")), QStringLiteral("café"));
    // The mark at the start decides the byte order: 4F 04 is U+044F here, and the next line gives
    // the same letter as 04 4F.
    EXPECT_EQ(parser().decodeFileBytes(bytesOf({0xFF, 0xFE, 'h', 0, 0x4F, 0x04})), QStringLiteral("hя"));
    EXPECT_EQ(parser().decodeFileBytes(bytesOf({0xFE, 0xFF, 0, 'h', 0x04, 0x4F})), QStringLiteral("hя"));
    // No bytes are no error at this stage; it is parseContent that refuses blank text.
    EXPECT_EQ(parser().decodeFileBytes({}), QString());
    // All five share one message. The last two are valid UTF-8 and are refused for what they
    // contain: a NUL, and marks left by an earlier failed decoding. The explicit length of 3 keeps
    // the NUL, at which a plain C string would end.
    const struct {
        const char* what;
        QByteArray bytes;
    } refused[] = {
        // Latin-1 "café" would read as "cafй" in Windows-1251.
        {"Latin-1 word", QByteArray("caf\xE9, coffee")},
        {"typographic quotes", QByteArray("\x93word\x94, \x93other\x94")},
        {"unassigned 0x98", bytesOf({0xCF, 0xF0, 0x98, 0xE2})},
        {"NUL in the text", QByteArray("a\0b", 3)},
        {"a replacement mark", QByteArray("dog, \xEF\xBF\xBD\xEF\xBF\xBD")},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(errorOf([&] { parser().decodeFileBytes(c.bytes); }), decodeError) << c.what;
    }
    // One byte over the limit and otherwise plain ASCII, so nothing but the size can cause the
    // refusal.
    const QByteArray huge(kMaxImportBytes + 1, 'a');
    EXPECT_EQ(errorOf([&] { parser().decodeFileBytes(huge); }),
              QStringLiteral("FormatException: The file is larger than 20 MB. Split it into smaller files."));
}

TEST(WordsCsvTest, ReadsQuotesSeparatorsAndEveryLineEnd) {
    // Inside quotes, separators and line breaks are text and a doubled quote is one quote. A
    // closing quote does not end the field: what follows up to the separator is added, so "ab" in
    // quotes followed by c reads as abc. A final line end closes the last row without opening an
    // empty one.
    const struct {
        const char* what;
        QString text;
        QChar separator;
        std::vector<QStringList> rows;
    } cases[] = {
        {"quoted comma, quote and line break", "a,\"b, \"\"c\"\"\nd\"\r\ne,f", u',',
         {{"a", "b, \"c\"\nd"}, {"e", "f"}}},
        {"CR-only rows", "a,b\rc,d\re,f", u',', {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"text after a closing quote joins the field", "\"ab\"c,d", u',', {{"abc", "d"}}},
        {"semicolon keeps commas", "a,b;c", u';', {{"a,b", "c"}}},
        {"empty quoted last field", "a,\"\"", u',', {{"a", ""}}},
        {"final line end adds no row", "a,b\n", u',', {{"a", "b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(WordsCsv::read(c.text, c.separator), c.rows) << c.what;
    // A quote still open at the end is an error. Read leniently, it would swallow the rest of the
    // file into one cell.
    EXPECT_THROW(WordsCsv::read(QStringLiteral("a,\"b\nc"), u','), WordsImportError);
}

TEST(WordsCsvTest, WritesTheDialectAndGuardsFormulaCells) {
    // The cells cover a comma, quotes, a line break, three first characters that a spreadsheet
    // takes for a formula, and a text that already starts with an apostrophe before "=".
    const std::vector<QStringList> rows{{"Study Term", "Native Term"},
                                        {"Hi, Hey", "say \"hi\""},
                                        {"=HYPERLINK(\"x\")", "-5"},
                                        {"'=kept", "line\nbreak"},
                                        {"@a", "plain"}};
    const QString text = WordsCsv::write(rows);
    // The cell '=kept gets a second apostrophe although it is no formula any more. Cleaning
    // removes one, so without it the cell would read back as =kept. The -5 is guarded too, but
    // needs no quotes.
    EXPECT_EQ(text, QStringLiteral("Study Term,Native Term\r\n\"Hi, Hey\",\"say \"\"hi\"\"\"\r\n"
                                   "\"'=HYPERLINK(\"\"x\"\")\",'-5\r\n''=kept,\"line\nbreak\"\r\n'@a,plain"));
    // Read back and cleaned, every cell is what was written.
    const auto back = WordsCsv::read(text, u',');
    ASSERT_EQ(back.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            // The reader leaves the guards in place; sanitizeCell takes them off in a separate
            // step.
            EXPECT_EQ(parser().sanitizeCell(back[r][c]), rows[r][c]) << r << "," << c;
        }
    }
}

TEST(WordsCsvTest, TimesRoundTripInLocalTimeWithMicroseconds) {
    ScopedTimeZone zone("Europe/Berlin");
    // A QDateTime without a zone is local time, so this is 14:22 in Berlin, which on this winter
    // date is 13:22 in UTC.
    const Instant t = Instant::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 22, 11, 123)));
    EXPECT_EQ(WordsCsv::formatTime(t), QStringLiteral("2024-03-05T14:22:11.123"));
    // The three digits for microseconds are written only when they are not zero: .123 above,
    // .123045 here.
    EXPECT_EQ(WordsCsv::formatTime(t.addMicros(45)), QStringLiteral("2024-03-05T14:22:11.123045"));
    EXPECT_EQ(WordsCsv::parseTime(QStringLiteral("2024-03-05T14:22:11.123045")), t.addMicros(45));
    EXPECT_EQ(WordsCsv::parseTime(QStringLiteral("2024-03-05T13:22:11.123Z")), t);
    // The compact form, with a space in place of the T: 15:22 at +02:00 is 13:22 in UTC, the same
    // instant as t.
    EXPECT_EQ(WordsCsv::parseTime(QStringLiteral("20240305 152211.123+02:00")), t);
    EXPECT_EQ(WordsCsv::parseTime(QStringLiteral("2024-03-05")),
              Instant::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));
    // A thirteenth month, a word, a twenty-fifth hour and an empty text give no value instead of a
    // nearby date or an exception.
    for (const char* bad : {"2024-13-01", "yesterday", "2024-03-05T25:00", ""}) {
        EXPECT_FALSE(WordsCsv::parseTime(QString::fromUtf8(bad))) << bad;
    }
    // Summer and winter time, the day's last millisecond, midnight and before 1970 read as
    // the local clock does.
    for (const QDateTime& local : {QDateTime(QDate(2024, 7, 1), QTime(23, 59, 59, 999)),
                                   QDateTime(QDate(2024, 10, 27), QTime(2, 30)), QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                                   QDateTime(QDate(1965, 12, 31), QTime(23, 0, 0, 5))}) {
        // The repeated 02:30 of 27 October could mean two instants. Both sides start from the one
        // that QDateTime picked, so the comparison holds either way.
        const Instant at = Instant::fromDateTime(local);
        EXPECT_EQ(WordsCsv::formatTime(at), at.toLocal().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")))
            << local.toString(Qt::ISODateWithMs).toStdString();
    }
}

TEST(WordsCsvTest, ReadsEachTimeFormAndRefusesNearMisses) {
    ScopedTimeZone zone("Europe/Berlin");
    // Takes the fraction as whole microseconds, the precision the parser keeps.
    const auto utc = [](int y, int mo, int d, int h, int mi, int s, std::int64_t micros) {
        return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc())).addMicros(micros);
    };
    const auto local = [](int y, int mo, int d, int h, int mi) {
        return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi)));
    };
    // A comma may start the fraction, so ",5" is 500,000 microseconds; digits after the sixth are
    // cut, so ".1234567" gives 123,456. Offsets are taken off: 10:00 at +05 is 05:00 in UTC, and
    // 10:30 at -0130 is 12:00. Without an offset the text is local time. A dangling colon or
    // point, a one-digit hour and an incomplete offset are refused.
    const struct {
        const char* text;
        std::optional<Instant> at;
    } cases[] = {
        {"2024-01-02T10:30:00,5Z", utc(2024, 1, 2, 10, 30, 0, 500000)},
        {"2024-01-02T10:30:00.1234567Z", utc(2024, 1, 2, 10, 30, 0, 123456)},
        {"2024-0102T103000Z", utc(2024, 1, 2, 10, 30, 0, 0)},
        {"2024-01-02T10+05", utc(2024, 1, 2, 5, 0, 0, 0)},
        {"2024-01-02 10:30-0130", utc(2024, 1, 2, 12, 0, 0, 0)},
        {"  2024-01-02T10:30  ", local(2024, 1, 2, 10, 30)},
        {"2024-01-02T10", local(2024, 1, 2, 10, 0)},
        {"2024-01-02T10:30:", std::nullopt},
        {"2024-01-02T10:30:00.", std::nullopt},
        {"2024-01-02T10:30+05:3", std::nullopt},
        {"2024-01-02T1", std::nullopt},
        {"2024-01-02t10:30", std::nullopt},
        {"2024-01-02T10:30Zulu", std::nullopt},
        {"2024-02-30", std::nullopt},
        {"202-01-02", std::nullopt},
        {"\uFF12\uFF10\uFF12\uFF14-01-02", std::nullopt},  // digits of another script
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordsCsv::parseTime(QString::fromUtf8(c.text)), c.at) << c.text;
        // A new zone for each case, so every text is also the first one its cache sees.
        WordsCsv::LocalZone localZone;
        EXPECT_EQ(WordsCsv::parseTime(QString::fromUtf8(c.text), &localZone), c.at) << c.text;
    }
}

// Whether a wall time read through a zone cache reads as QDateTime reads it. A repeated
// wall time may read as either of its instants (the C library's choice depends on its
// earlier calls), so there both must show that wall time again.
::testing::AssertionResult readsAsTheLocalClock(const QString& text, WordsCsv::LocalZone& cache) {
    const auto cached = WordsCsv::parseTime(text, &cache);
    const auto plain = WordsCsv::parseTime(text);
    if (cached == plain) return ::testing::AssertionSuccess();
    // Both readings must exist and print as the given text. A wall time that the clocks skip
    // cannot print as itself, so for those the two readings have to be equal, which the line above
    // accepts.
    if (cached && plain && WordsCsv::formatTime(*cached) == text && WordsCsv::formatTime(*plain) == text) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << text.toStdString() << " reads " << (cached ? cached->micros : -1)
                                         << " through the cache, " << (plain ? plain->micros : -1) << " without";
}

TEST(WordsCsvTest, ALocalZoneGivesTheTimesOfTheProcessZoneAroundEveryChangeOfClocks) {
    // A year in steps that cross every change of clocks (skipped and repeated wall times
    // among them), and a span before 1970 and after the cache's years, through one zone
    // cache and without one.
    for (const char* name : {"Europe/Berlin", "America/Santiago", "Pacific/Chatham", "Asia/Kathmandu", "UTC"}) {
        // Set before the cache is made, and a new cache for each zone, so no offsets are carried
        // over from the zone before.
        ScopedTimeZone zone(name);
        WordsCsv::LocalZone cache;
        // Twenty-three minutes do not divide an hour, so the instants wander through its minutes
        // rather than landing on the same few, and the seven milliseconds vary the fraction.
        const std::int64_t step = 23 * Instant::kMicrosPerMinute + 7 * Instant::kMicrosPerMilli;
        const Instant from = Instant::fromDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()));
        std::vector<Instant> instants;
        // 2024 is a leap year, so 366 days cover all of it, at nearly 23,000 instants.
        for (Instant t = from; t < from.addDays(366); t = t.addMicros(step)) instants.push_back(t);
        for (int i = 0; i < 200; ++i) {
            // The two spans are added in turn, one from 1968 and one that crosses the start of
            // 2100, so the cache has to jump between far ends instead of moving forward in time.
            instants.push_back(Instant::fromMicros(-2 * Instant::kMicrosPerDay * 365 + i * step));
            instants.push_back(Instant::fromMicros(4'102'444'800'000'000 - 100 * step + i * step));
        }
        for (const Instant t : instants) {
            const QString text = WordsCsv::formatTime(t);
            ASSERT_EQ(WordsCsv::formatTime(t, &cache), text) << name << " " << t.micros;
            // The wall time read back: the same instant as QDateTime reads it.
            ASSERT_TRUE(readsAsTheLocalClock(text, cache)) << name;
        }
        // Wall times the clocks skip or repeat, read through the cache as without it.
        const Instant day = Instant::fromDateTime(QDateTime(QDate(2024, 3, 31), QTime(0, 0), QTimeZone::utc()));
        // Fifty-two hours around 31 March 2024 and, 210 days later, 27 October, the days of
        // Berlin's two changes, in steps that meet the skipped and the repeated hour several
        // times.
        for (int minutes = -26 * 60; minutes < 26 * 60; minutes += 10) {
            for (const Instant base : {day, day.addDays(210)}) {
                // The wall time is built in UTC, where no hour is missing or doubled; ordinary
                // local arithmetic would step over the very times wanted. The text carries no
                // offset, so the parser takes it as local.
                const QDateTime wall = QDateTime(base.toUtc().date(), QTime(0, 0), QTimeZone::utc()).addSecs(minutes * 60);
                const QString text = wall.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
                ASSERT_TRUE(readsAsTheLocalClock(text, cache)) << name;
            }
        }
    }
}

TEST(WordsCsvTest, HistoryUnscramblesAndPlainHistoriesStay) {
    // A history may be stored scrambled or typed plainly, and the cell itself has to show which.
    // An empty cell gives no history rather than an empty one, and a letter among the digits
    // refuses the whole cell.
    const struct {
        QString cell;
        std::optional<QString> history;
    } cases[] = {
        {WordsCsv::scrambleHistory("1120939"), "1120939"},
        {"11102", "11102"},        // length not a multiple of 4: taken raw
        {"1111", "1111"},          // looks like Base64, decodes to no history: taken raw
        {"abcd", std::nullopt},    // neither
        {"", std::nullopt},
        {"12x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WordsCsv::unscrambleHistory(c.cell), c.history) << c.cell.toStdString();
}

TEST(UserWordsImportParserTest, ReadsCsvFilesOfEachForm) {
    // ";" with the older Front/Back headers, a BOM in the header, blank lines first.
    auto r = parser().parseContent(QStringLiteral("\n\n\uFEFFFront;Back\ndog;perro\n;\ncat;gato;\n"));
    // The row with nothing but a separator gives no draft and no error. The last row has a cell
    // more than the header, allowed because that cell is empty.
    ASSERT_EQ(r.drafts.size(), 2u);
    EXPECT_EQ(r.drafts[1].studyTerm, QStringLiteral("cat"));
    EXPECT_EQ(r.drafts[1].nativeTerm, QStringLiteral("gato"));
    EXPECT_FALSE(r.hasWordLists);

    // Header names match without regard to case, and an underscore counts as a space.
    r = parser().parseContent(QStringLiteral(
        "study_term,NATIVE TERM,Word Lists,Proficiency,Source,Synonyms,Language Pair\r\n"
        "house,casa,\"Home, Basics\",B2,Manual ,\"a, ,b\",en-US_es-ES\r\n"
        "tree,árbol,Nature,C3,highlight,,\r\n"));
    ASSERT_EQ(r.drafts.size(), 2u);
    EXPECT_TRUE(r.hasWordLists);
    EXPECT_EQ(r.drafts[0].wordLists, (std::vector<QString>{"Home", "Basics"}));
    EXPECT_EQ(r.drafts[0].proficiency, TermProficiency::b2);
    // An unknown level such as C3 does not refuse the row; it becomes the unknown value.
    EXPECT_EQ(r.drafts[1].proficiency, TermProficiency::unknown);
    EXPECT_EQ(r.drafts[0].source, WordIsarSource::manual);
    // The source "highlight" is read as imported, while "Manual" with a space after it is
    // recognised above.
    EXPECT_EQ(r.drafts[1].source, WordIsarSource::imported);
    // Blank items between joiners are kept as empty strings here.
    EXPECT_EQ(r.drafts[0].synonyms, (std::vector<QString>{"a", "", "b"}));
    EXPECT_EQ(r.drafts[0].languagePair, LanguagePair::fromCanonicalString(QStringLiteral("en-US_es-ES")));
    // An empty pair cell leaves the draft without a pair. The import service refuses such drafts,
    // so a pair has to be chosen for them first.
    EXPECT_FALSE(r.drafts[1].languagePair);

    // A chosen pair fills drafts without one; an empty Native Term skips the row by number.
    const auto pair = LanguagePair::fromCanonicalString(QStringLiteral("de-DE_en-US"));
    r = parser().parseContent(QStringLiteral("Study Term,Native Term\nHaus,house\nBaum,\nEi,egg"), pair);
    ASSERT_EQ(r.drafts.size(), 2u);
    EXPECT_EQ(r.drafts[0].languagePair, pair);
    // Rows are counted from the header as row 1, so Baum is row 3.
    EXPECT_EQ(r.skippedRows, std::vector<int>{3});
}

TEST(UserWordsImportParserTest, QuotedCellsKeepLineBreaksAndQuotesWhateverTheRowEnds) {
    // A quote opens a quoted cell only at the start of the cell: in sa"y it is an ordinary
    // character. Inside quotes CR and LF stay as written; outside, either ends the row, and the
    // blank line gives no draft.
    const struct {
        const char* what;
        QString text;
        std::vector<std::pair<QString, QString>> terms;  // study term, definition
    } cases[] = {
        {"CR LF inside and between rows",
         "Study Term,Native Term,Definition\r\n\"two\r\nlines\",b,\"x\"\"y\"\r\nc,d,\"a, \"\"q\"\"\"",
         {{"two\r\nlines", "x\"y"}, {"c", "a, \"q\""}}},
        {"LF and CR row ends, a quote inside plain text",
         "Study Term,Native Term,Definition\nsa\"y,b,\"one\rtwo\"\rc,d,\n\ne,f,\"\"",
         {{"sa\"y", "one\rtwo"}, {"c", ""}, {"e", ""}}},
    };
    for (const auto& c : cases) {
        const auto r = parser().parseContent(c.text);
        ASSERT_EQ(r.drafts.size(), c.terms.size()) << c.what;
        for (std::size_t i = 0; i < c.terms.size(); ++i) {
            EXPECT_EQ(r.drafts[i].studyTerm, c.terms[i].first) << c.what << " " << i;
            // A definition that is absent and one that is empty count as the same here.
            EXPECT_EQ(r.drafts[i].definition.value_or(QString()), c.terms[i].second) << c.what << " " << i;
        }
    }
}

TEST(UserWordsImportParserTest, RefusesBadCsvWithItsMessage) {
    // Problems inside a file with recognised headers carry the prefix "CSV parsing failed". Those
    // found while deciding what the text is, such as a foreign table, raw bytes or lines without
    // pairs, come without it. Row numbers count the header, so "c,d,e" is row 3. A missing study
    // term stops the import, whereas a missing native term only skips the row.
    const struct {
        const char* what;
        QString text;
        QString error;
    } cases[] = {
        {"no data rows", "Study Term,Native Term\r\n",
         "Exception: CSV parsing failed: Exception: CSV contains no data rows"},
        {"extra cell with text", "Front,Back\na,b\nc,d,e",
         "Exception: CSV parsing failed: FormatException: CSV row 3 has more columns than the header. Quote fields "
         "that contain commas, semicolons, or tabs."},
        {"text under an empty header", "Front,,Back\na,x,b",
         "Exception: CSV parsing failed: FormatException: CSV row 2 has more columns than the header. Quote fields "
         "that contain commas, semicolons, or tabs."},
        {"missing study term", "Front,Back\n,b",
         "Exception: CSV parsing failed: FormatException: CSV row 2 is missing required Study Term or Native Term."},
        {"quote open at the end", "Front,Back\na,\"b",
         "Exception: CSV parsing failed: Exception: CSV parsing failed. Use comma, semicolon, or tab as separators."},
        {"foreign table naming a column of ours", "word,translation,example\nhouse,casa,my house",
         "Exception: This looks like a table of another program. Its first row is \"word,translation,example\", but "
         "the import needs the columns \"Study Term\" and \"Native Term\" (or \"Front\" and \"Back\"). Download "
         "the template to see the columns."},
        {"foreign table with a quoted cell", "Term;\"Meaning\";Level\nhouse;casa;A1",
         "Exception: This looks like a table of another program. Its first row is \"Term;\"Meaning\";Level\", but "
         "the import needs the columns \"Study Term\" and \"Native Term\" (or \"Front\" and \"Back\"). Download "
         "the template to see the columns."},
        {"typed NUL", QStringLiteral("dog, perro\ncat, g") + QChar(0) + QStringLiteral("ato"),
         "Exception: The text holds characters that are no text (such as a file's raw bytes). Paste or choose text "
         "only."},
        {"pasted bytes", QString::fromUtf16(u"\uFFFD\uFFFD \uFFFD\n\uFFFD, \uFFFD"),
         "Exception: The text holds characters that are no text (such as a file's raw bytes). Paste or choose text "
         "only."},
        {"one word per line", "hello\nworld",
         "Exception: Each line should contain a word pair separated by comma, pipe (|), dash (-), tab, or "
         "space.\nExample: \"Hello, Привет\""},
        {"blank text", " \n \n", "Exception: Text file is empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { parser().parseContent(c.text); }), c.error) << c.what;
}

TEST(UserWordsImportParserTest, RefusesMoreThanTheRowLimitInEitherForm) {
    // The header is not counted: exactly kMaxImportRows data rows under it pass, and one more is
    // refused. Lines without a header are held to the same limit.
    const struct {
        const char* what;
        QString header, row;
        qsizetype rows;
        bool refused;
    } cases[] = {
        {"CSV at the limit", "Front,Back\n", "a,b\n", kMaxImportRows, false},
        {"CSV over the limit", "Front,Back\n", "a,b\n", kMaxImportRows + 1, true},
        {"lines over the limit", "", "dog | perro\n", kMaxImportRows + 1, true},
    };
    for (const auto& c : cases) {
        const QString text = c.header + c.row.repeated(c.rows);
        const QString error = errorOf([&] { parser().parseContent(text); });
        // Looks for this one message, so for the file at the limit it shows that the row limit was
        // not the cause of any error.
        EXPECT_EQ(error.contains("The file has more than 100,000 rows. Split it into smaller files."), c.refused)
            << c.what << ": " << error.toStdString();
    }
}

TEST(UserWordsImportParserTest, ALargeFileReadsInOrderAndNamesItsFirstBadRow) {
    // Large enough to be read in several blocks, and read from a worker as the wizard does.
    constexpr int kRows = 30'000;
    // Both lists hold row indexes from 0. A row in the first loses its translation and should be
    // skipped; a row in the second gets a fourth cell under a three-column header and should stop
    // the parse.
    const auto file = [](const std::vector<int>& withoutTranslation, const std::vector<int>& bad) {
        QString text = QStringLiteral("Study Term,Native Term,Created At\n");
        for (int i = 0; i < kRows; ++i) {
            const bool empty = std::find(withoutTranslation.begin(), withoutTranslation.end(), i) != withoutTranslation.end();
            const bool extra = std::find(bad.begin(), bad.end(), i) != bad.end();
            // The minute is padded to two digits, so row 5 has 10:05. It goes round after sixty
            // rows, which lets the loop below work out the expected time from the index.
            text += QStringLiteral("w%1,%2,2024-01-02T10:%3:00Z%4\n")
                        .arg(i)
                        .arg(empty ? QString() : QStringLiteral("t%1").arg(i))
                        .arg(i % 60, 2, 10, QLatin1Char('0'))
                        .arg(extra ? QStringLiteral(",x") : QString());
        }
        return text;
    };
    // Runs the parser on a pool thread. An exception is carried back in an exception_ptr and
    // thrown again here with its own type, so errorOf can still catch it as an import error.
    const auto parseInWorker = [](const QString& text) {
        std::exception_ptr failure;
        // Capturing failure by reference works because result() waits for the worker: the variable
        // is still alive while the worker writes it, and is read only afterwards.
        auto result = QtConcurrent::run([text, &failure] {
                          try {
                              return parser().parseContent(text);
                          } catch (...) {
                              failure = std::current_exception();
                              return UserWordsImportParseResult{};
                          }
                      }).result();
        if (failure) std::rethrow_exception(failure);
        return result;
    };
    // Rows are numbered from 2: row index i is file row i + 2.
    const auto r = parseInWorker(file({5, 15'000, 29'999}, {}));
    ASSERT_EQ(r.drafts.size(), std::size_t(kRows - 3));
    EXPECT_EQ(r.skippedRows, (std::vector<int>{7, 15'002, 30'001}));
    // Here i runs over the rows of the file and k over the drafts. The three skipped rows move i
    // alone, so after row 5 the draft index is one behind.
    for (std::size_t k = 0, i = 0; i < kRows; ++i) {
        if (i == 5 || i == 15'000 || i == 29'999) continue;
        ASSERT_EQ(r.drafts[k].studyTerm, QStringLiteral("w%1").arg(i)) << i;
        ASSERT_EQ(r.drafts[k].createdAt,
                  Instant::fromDateTime(QDateTime(QDate(2024, 1, 2), QTime(10, int(i % 60)), QTimeZone::utc())))
            << i;
        ++k;
    }
    // Bad rows at the start and the end: the first is the one named.
    for (const auto& [bad, named] : std::vector<std::pair<std::vector<int>, int>>{{{29'000}, 29'002}, {{28'000, 100}, 102}}) {
        // With rows 28,000 and 100 both bad, row 102 of the file must be named, even if the block
        // with the later one is finished first.
        EXPECT_TRUE(errorOf([&] { parseInWorker(file({}, bad)); })
                        .contains(QStringLiteral("CSV row %1 has more columns than the header").arg(named)))
            << named;
    }
}

// Headers are known whatever white space they hold; typed lines of three or more parts that
// are no table are pairs, the rest the native side.
TEST(UserWordsImportParserTest, HeadersOfAnySpacingAndTypedListsOfTranslations) {
    // A first row that names none of the import's columns is read as a pair like any other line,
    // as "Word,Meaning,Level" shows. The refusal test above has the contrast: there one column is
    // known or one cell is quoted, and the text is taken for a foreign table. Empty parts at the
    // end are dropped.
    const struct {
        const char* what;
        QString text;
        std::vector<std::pair<QString, QString>> drafts;
    } cases[] = {
        {"no-break spaces", QStringLiteral("Study\u00A0Term,Native\u2003Term\nhouse,casa"), {{"house", "casa"}}},
        {"ideographic space and tabs", QStringLiteral("\u3000Study \t Term\u3000;Native_Term\nhouse;casa"),
         {{"house", "casa"}}},
        {"typed list of translations", QStringLiteral("house, casa, hogar\ndog, perro"),
         {{"house", "casa, hogar"}, {"dog", "perro"}}},
        {"three words a line", QStringLiteral("Word,Meaning,Level\nhouse,casa,A1"),
         {{"Word", "Meaning, Level"}, {"house", "casa, A1"}}},
        {"empty cells at the end", QStringLiteral("dog,perro,,"), {{"dog", "perro"}}},
    };
    for (const auto& c : cases) {
        UserWordsImportParseResult r;
        // The result is assigned inside the lambda because errorOf returns the text alone. On an
        // error r stays empty and the size check below ends the test.
        EXPECT_EQ(errorOf([&] { r = parser().parseContent(c.text); }), "<no error>") << c.what;
        ASSERT_EQ(r.drafts.size(), c.drafts.size()) << c.what;
        for (std::size_t i = 0; i < c.drafts.size(); ++i) {
            EXPECT_EQ(r.drafts[i].studyTerm, c.drafts[i].first) << c.what;
            EXPECT_EQ(r.drafts[i].nativeTerm, c.drafts[i].second) << c.what;
        }
    }
}

// Every row or line that gives no draft is named with its number and reason: rows of a
// file by their number in the file, lines by theirs in the text, blank ones counted.
TEST(UserWordsImportParserTest, NamesEveryRowOrLineLeftOut) {
    using R = WordsImportLeftOut::Reason;
    // One byte over the limit of 1,000, since each letter is a single byte.
    const QString longWord(1'001, u'a');
    // Makes a row too long by its definition alone, beside two short terms.
    const QString longDefinition(5'001, u'd');
    // In the lines the blank third one is counted, so the long word is 4 and not 3. In the table
    // the header is row 1, which puts "tree" at 3. Both texts keep two drafts, the first and the
    // last.
    const struct {
        const char* what;
        QString text;
        std::size_t drafts;
        std::vector<WordsImportLeftOut> leftOut;
        bool rows;
    } cases[] = {
        {"lines", "dog, perro\nsolo\n\n" + longWord + ", x\ncat, " + longWord + "\nbird, pájaro", 2,
         {{2, R::oneWord}, {4, R::tooLong}, {5, R::tooLong}}, false},
        {"rows", "Study Term,Native Term,Definition\nhouse,casa,\ntree,,\n" + longWord + ",x,\nsun,sol," +
                     longDefinition + "\nmoon,luna,",
         2, {{3, R::noNativeTerm}, {4, R::tooLong}, {5, R::tooLong}}, true},
        {"multi-byte letters over the limit", "dog, " + QString(334, QChar(0x20AC)), 0, {}, false},
    };
    for (const auto& c : cases) {
        // Zero drafts stands for a refusal: when not one line can be kept, the parser throws
        // instead of giving back an empty result.
        if (c.drafts == 0) {
            // 334 euro signs are 1,002 bytes: nothing to keep.
            EXPECT_TRUE(errorOf([&] { parser().parseContent(c.text); }).contains("at most 1000 bytes")) << c.what;
            continue;
        }
        const auto r = parser().parseContent(c.text);
        EXPECT_EQ(r.drafts.size(), c.drafts) << c.what;
        // Compares number, reason and order together.
        EXPECT_EQ(r.leftOut, c.leftOut) << c.what;
        EXPECT_EQ(r.rows, c.rows) << c.what;
    }
}

TEST(UserWordsImportParserTest, ReadsPlainLinesOfPairs) {
    // CR LF, a lone CR and LF all end a line within the same text. "solo" has no second part and
    // is left out without stopping the rest.
    const auto r = parser().parseContent(QStringLiteral("dog, perro\r\ncat | gato\rsolo\n\nto be - быть, являться"));
    EXPECT_FALSE(r.hasWordLists);
    ASSERT_EQ(r.drafts.size(), 3u);
    EXPECT_EQ(r.drafts[0].nativeTerm, QStringLiteral("perro"));
    EXPECT_EQ(r.drafts[1].nativeTerm, QStringLiteral("gato"));
    // The spaced dash comes before the comma, so the comma stays inside the translation.
    EXPECT_EQ(r.drafts[2].nativeTerm, QStringLiteral("быть, являться"));
    // Pairs read from plain lines count as manual, unlike rows of a table whose source is not
    // recognised.
    EXPECT_EQ(r.drafts[0].source, WordIsarSource::manual);
}

TEST(WordPairParserTest, PicksTheSeparatorByPriority) {
    // A tab wins over a comma, and so does a spaced dash; a space serves when nothing else is
    // found. The line is split at the first separator and the rest is joined again, for pipes
    // without spaces: "a | b | c" gives "b|c". A single word gives an empty native side, which
    // callers have to expect.
    const struct {
        QString line, study, native;
    } cases[] = {
        {"Hello, Привет", "Hello", "Привет"},
        {"to be - быть, являться", "to be", "быть, являться"},
        {"a | b | c", "a", "b|c"},
        {"good morning", "good", "morning"},
        {"a\tb, c", "a", "b, c"},
        {"single", "single", ""},
    };
    for (const auto& c : cases) {
        const auto p = WordPairParser::parseLineToComponents(c.line);
        EXPECT_EQ(p.studyTerm, c.study) << c.line.toStdString();
        EXPECT_EQ(p.nativeTerm, c.native) << c.line.toStdString();
    }
}

TEST(UserWordExportRowTest, ListItemsKeepTheirJoinersThroughARoundTrip) {
    WordIsar term = WordIsar::create(QStringLiteral("u1"), {.source = WordIsarSource::manual});
    // The spaces around the study text are there to show that the draft comes back trimmed.
    TermInformation info = TermInformation::create(QStringLiteral("en-US"), QStringLiteral(" house "),
                                                   QStringLiteral("casa"), QStringLiteral("es-ES"));
    // Each list holds its own joiner inside an item: a comma for synonyms, a semicolon for the
    // alternatives and transcriptions. The backslash shows that the escape character is escaped as
    // well.
    info.synonyms = {QStringLiteral("home, sweet home"), QStringLiteral("a\\b")};
    info.translationAlternatives = {QStringLiteral("hogar; domicilio"), QStringLiteral("vivienda")};
    info.transcriptions = {TermTranscription::make(QStringLiteral("ipa"), QStringLiteral("haʊs;x")),
                           TermTranscription::make(QStringLiteral("broad"), QStringLiteral(" "))};
    info.proficiency = TermProficiency::a2;
    info.lexicalCategory = TermLexicalCategory::noun;
    term.information = info;
    term.repetitions = QStringLiteral("112");
    auto row = UserWordExportRow::fromWordIsar(term);
    // The row is made from the term alone, so the lists it belongs to have to be filled in
    // separately.
    row.wordLists = QStringLiteral("Home");
    // The scrambling function is handed in by the caller. The parser undoes it, as the history
    // "112" below shows.
    const QString csv = WordsCsv::write({ExportHeaders::tavirolHeaders(), row.toTavirolRow(WordsCsv::scrambleHistory)});
    const auto drafts = parser().parseContent(csv).drafts;
    ASSERT_EQ(drafts.size(), 1u);
    const WordDraft& d = drafts[0];
    EXPECT_EQ(d.studyTerm, QStringLiteral("house"));
    EXPECT_EQ(d.synonyms, info.synonyms);
    EXPECT_EQ(d.translationAlternatives, info.translationAlternatives);
    // The second transcription is blank and does not come back, so one of the two remains.
    EXPECT_EQ(d.transcriptions, std::vector<TermTranscription>{info.transcriptions[0]});
    EXPECT_EQ(d.repetitions, QStringLiteral("112"));
    EXPECT_EQ(d.proficiency, TermProficiency::a2);
    EXPECT_EQ(d.lexicalCategory, TermLexicalCategory::noun);
    EXPECT_EQ(d.source, WordIsarSource::manual);
    EXPECT_EQ(d.createdAt, term.createdAt);
    EXPECT_EQ(d.wordLists, std::vector<QString>{"Home"});
    // Fixes the number of columns. Header and row cells are matched by position, so a column added
    // to one has to be added at the same place in the other.
    EXPECT_EQ(ExportHeaders::tavirolHeaders().size(), 22);
}

}  // namespace
}  // namespace tavirol::test
