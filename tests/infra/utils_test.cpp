/*
 * Table-driven checks of small text and JSON helpers, each row pairing an input with the exact
 * expected result. The first tests cover file names, hashes, durations and language codes. The
 * JSON tests then run the same values through strict readers, which throw, and lenient ones, which
 * give nothing, with the outcomes turned into text so that one table can hold values and failures
 * alike. A separate check measures nesting on raw text, before any parsing.
 */
#include "shared/utils/duration_formatter.h"
#include "shared/utils/file_name_safe_string.h"
#include "shared/utils/json.h"
#include "shared/utils/language_data_code.h"
#include "shared/utils/stable_hash.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

namespace tavirol {
namespace {

TEST(FileNameSafeStringTest, Table) {
    struct Case { QString in; QString out; };
    // "Voice (UK) #2" shows the steps together: letters become lower case, spaces become
    // underscores, and brackets and # vanish, giving voice_uk_2. Dots turn into underscores as
    // well and a run of them shrinks to one, so "../../etc/passwd" loses its slashes and keeps a
    // single leading underscore. A name with nothing usable left becomes "unnamed". Tab and
    // newline are dropped while 0x7F stays, and 300 letters are cut to 255.
    const Case cases[] = {
        {"Hello World.mp3", "hello_world_mp3"},
        {"Voice (UK) #2", "voice_uk_2"},
        {"a - b", "a_b"},
        {"x__y", "x_y"},
        {QString::fromUtf8("Café"), "q2fmw6k"},
        {"?!", "unnamed"},
        {"...", "unnamed"},
        {"..", "unnamed"},
        {"", "unnamed"},
        {"a\tb\nc", "abc"},
        {QString("a~") + QChar(0x7F), QString("a~") + QChar(0x7F)},
        {"../../etc/passwd", "_etcpasswd"},
        {"C:\\dir\\file", "cdirfile"},
        {QString(300, 'A'), QString(255, 'a')},
        // the whole text is encoded when any character is not ASCII
        {QString::fromUtf8("ab é"), "ywigw6k"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileNameSafeString::sanitizeString(c.in), c.out) << c.in.toStdString();
}

TEST(StableHashTest, Table) {
    struct Case { QString in; QString out; };
    // The results are signed: a negative hash is written as a minus and its magnitude, and the
    // first row's leading zero shows the padding to 16 hex digits. The exact texts are pinned, so
    // any change to the algorithm fails here.
    const Case cases[] = {
        {"ab", "089c4407b545986a"},
        {"abc", "-18e05de6fabea8b5"},
        {"", "-340d631b7bdddcdb"},
        {"Hello World", "3d58dee72d4e0c27"},
        // whole UTF-16 code units, surrogate pairs as two units
        {QString::fromUtf8("жук"), "-2b1be7d458822df4"},
        {QString::fromUtf8("😀"), "-1a1ba5f5dbe47728"},
    };
    for (const auto& c : cases) EXPECT_EQ(stableHash(c.in), c.out) << c.in.toStdString();
    // A text joined at run time must hash like the literal, since only the characters may count.
    EXPECT_EQ(stableHash("abc"), stableHash(QString("ab") + "c"));
}

TEST(TextUtilitiesTest, DurationsAndLanguageDataCodes) {
    using namespace std::chrono;
    EXPECT_EQ(DurationFormatter::format(seconds(0)), "0:00");
    EXPECT_EQ(DurationFormatter::format(seconds(75)), "1:15");
    // Minutes are not carried into hours: 3725 s is 62 * 60 + 5, hence 62:05. Below, 59900 ms is
    // cut down to 59 s and not rounded up to a minute.
    EXPECT_EQ(DurationFormatter::format(seconds(3725)), "62:05");
    EXPECT_EQ(DurationFormatter::format(milliseconds(59900)), "0:59");
    // The lookup ignores case, but a code without a mapping comes back exactly as given, so "EN"
    // is not lowered.
    EXPECT_EQ(languageDataCode("NB"), "no");
    EXPECT_EQ(languageDataCode("nn"), "no");
    EXPECT_EQ(languageDataCode("EN"), "EN");
}

// The strict readers give the value, or throw a JsonReadException (an AppError showing the
// unknown-error key) whose text names the key and the type met; absent and null read alike.
TEST(JsonReadersTest, StrictReadersValuesAndFailures) {
    // Holds one key for each JSON type. The key "zz" used below is absent on purpose, to set it
    // beside "n", which is present but null.
    const Json j = Json::parse(R"({"s": "text", "i": 7, "r": -2.9, "b": true, "n": null,
                                    "o": {}, "a": ["x", 1, "y", null]})");
    // Exactly one of value and failure is set in a row, and the null one states which outcome must
    // not happen.
    struct Case {
        const char* name;
        // The readers return different types, so each row's lambda turns its result into a QString
        // to fit one table.
        std::function<QString()> read;
        const char* value;    // the value read, when it does not throw
        const char* failure;  // the JsonReadException's text, when it throws
    };
    auto n = [](std::optional<std::int64_t> v) { return v ? QString::number(*v) : QStringLiteral("none"); };
    auto t = [](std::optional<QString> v) { return v.value_or(QStringLiteral("none")); };
    auto texts = [](const std::vector<QString>& v) { return QStringList(v.begin(), v.end()).join(QLatin1Char(',')); };
    // The real -2.9 separates the number readers: requiredInt refuses it, while
    // optionalNumberTrunc cuts towards zero and gives -2, not -3. Fallbacks serve absent and null
    // keys only; a value of the wrong type still throws, as in "boolOr int". From the array,
    // textItems keeps "x" and "y" and skips the 1 and the null.
    const Case cases[] = {
        {"requiredString", [&] { return json::requiredString(j, "s"); }, "text", nullptr},
        {"requiredString null", [&] { return json::requiredString(j, "n"); }, nullptr, R"(missing required "n")"},
        {"requiredString absent", [&] { return json::requiredString(j, "zz"); }, nullptr, R"(missing required "zz")"},
        {"requiredString int", [&] { return json::requiredString(j, "i"); }, nullptr, R"("i" must be a text, not number)"},
        {"optionalString null", [&] { return t(json::optionalString(j, "n")); }, "none", nullptr},
        {"stringOr absent", [&] { return json::stringOr(j, "zz", QStringLiteral("fb")); }, "fb", nullptr},
        {"requiredInt", [&] { return QString::number(json::requiredInt(j, "i")); }, "7", nullptr},
        {"requiredInt real", [&] { return QString::number(json::requiredInt(j, "r")); }, nullptr,
         R"("r" must be an integer, not number)"},
        {"optionalInt absent", [&] { return n(json::optionalInt(j, "zz")); }, "none", nullptr},
        {"optionalNumberTrunc real", [&] { return n(json::optionalNumberTrunc(j, "r")); }, "-2", nullptr},
        {"optionalNumberTrunc text", [&] { return n(json::optionalNumberTrunc(j, "s")); }, nullptr,
         R"("s" must be a number, not string)"},
        {"numberTruncOr null", [&] { return QString::number(json::numberTruncOr(j, "n", 5)); }, "5", nullptr},
        {"boolOr", [&] { return QString::number(json::boolOr(j, "b", false)); }, "1", nullptr},
        {"boolOr absent", [&] { return QString::number(json::boolOr(j, "zz", true)); }, "1", nullptr},
        {"boolOr int", [&] { return QString::number(json::boolOr(j, "i", true)); }, nullptr,
         R"("i" must be a boolean, not number)"},
        {"requireObject object", [&] { return json::typeName(json::requireObject(j["o"], "settings")); }, "object", nullptr},
        {"requireObject array", [&] { return json::typeName(json::requireObject(j["a"], "settings")); }, nullptr,
         "settings must be an object, not array"},
        {"textItems", [&] { return texts(json::textItems(j["a"])); }, "x,y", nullptr},
        {"textItems of no array", [&] { return texts(json::textItems(j["s"])); }, "", nullptr},
    };
    for (const auto& c : cases) {
        try {
            const QString got = c.read();
            // Needed before the comparison: fromUtf8 of a null pointer gives a null QString, which
            // equals an empty one, so a reader wrongly returning an empty text would otherwise
            // pass.
            ASSERT_NE(c.value, nullptr) << c.name << " read " << got.toStdString();
            EXPECT_EQ(got, QString::fromUtf8(c.value)) << c.name;
        } catch (const JsonReadException& e) {
            ASSERT_NE(c.failure, nullptr) << c.name << " threw " << e.what();
            EXPECT_STREQ(e.what(), c.failure) << c.name;
            // Binding this reference compiles only while JsonReadException derives publicly from
            // AppError.
            const AppError& asAppError = e;
            EXPECT_EQ(asAppError.key(), AppError::kUnknownKey) << c.name;
        }
    }
}

// Every conversion of a JSON number to an integer checks the range first: no value reaches
// an out-of-range cast. Strict readers throw, lenient ones give none; truncation is kept
// only where a reader reads "the integer part". Cells: the value, "none", or "! " and the
// JsonReadException's text.
TEST(JsonReadersTest, NumbersBecomeIntegersOnlyInRange) {
    // Each field after json is the expected outcome of one reader, in the order of the calls in
    // the loop below. The exact columns accept whole numbers only, part64 and numberTrunc cut off
    // the fraction, and stored agrees with exact64 in every row.
    struct Case {
        const char* json;
        const char* exact64;
        const char* exact32;
        const char* part64;
        const char* requiredInt;
        const char* numberTrunc;
        const char* stored;
    };
    // Shared by the rows with a real number: requiredInt goes by how the number is written, so
    // even 3.0 is refused, although exactInteger takes it as 3.
    const char* const notInt = R"(! "v" must be an integer, not number)";
    // The rows sit on the edges of the ranges. 2147483648 is 2^31, one past the 32-bit maximum, so
    // only exact32 gives none. For reals the upper edge needs care: the largest 64-bit integer,
    // 2^63 - 1, rounds up to 2^63 as a double, so a check for "at most the maximum" made in
    // doubles would let 2^63 through to the cast.
    const Case cases[] = {
        {"7", "7", "7", "7", "7", "7", "7"},
        {"3.0", "3", "3", "3", notInt, "3", "3"},
        {"1.5", "none", "none", "1", notInt, "1", "none"},
        {"-2.9", "none", "none", "-2", notInt, "-2", "none"},
        {"1e300", "none", "none", "none", notInt, R"(! "v" is out of range: 1e+300)", "none"},
        {"-1e19", "none", "none", "none", notInt, R"(! "v" is out of range: -1e+19)", "none"},
        {"18446744073709551615", "none", "none", "none", R"(! "v" is out of range: 18446744073709551615)",
         R"(! "v" is out of range: 18446744073709551615)", "none"},
        {"9223372036854775808", "none", "none", "none", R"(! "v" is out of range: 9223372036854775808)",
         R"(! "v" is out of range: 9223372036854775808)", "none"},
        {"9223372036854775807", "9223372036854775807", "none", "9223372036854775807", "9223372036854775807",
         "9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808", "none", "-9223372036854775808", "-9223372036854775808",
         "-9223372036854775808", "-9223372036854775808"},
        // 2^63 and -2^63 as reals: the first is one past the range, the second its end.
        {"9.2233720368547758e18", "none", "none", "none", notInt, R"(! "v" is out of range: 9.223372036854776e+18)",
         "none"},
        {"-9.2233720368547758e18", "-9223372036854775808", "none", "-9223372036854775808", notInt,
         "-9223372036854775808", "-9223372036854775808"},
        {"2147483648", "2147483648", "none", "2147483648", "2147483648", "2147483648", "2147483648"},
        {"-2147483648.0", "-2147483648", "-2147483648", "-2147483648", notInt, "-2147483648", "-2147483648"},
        {R"("7")", "none", "none", "none", R"(! "v" must be an integer, not string)",
         R"(! "v" must be a number, not string)", "none"},
        {"true", "none", "none", "none", R"(! "v" must be an integer, not boolean)",
         R"(! "v" must be a number, not boolean)", "none"},
    };
    // Folds the three outcomes into one text. A lenient reader that threw would yield a text
    // starting with "! " and so fail against its cell.
    const auto show = [](const std::function<std::optional<std::int64_t>()>& read) -> std::string {
        try {
            const auto v = read();
            return v ? std::to_string(*v) : "none";
        } catch (const JsonReadException& e) {
            return std::string("! ") + e.what();
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json v = Json::parse(c.json);
        // The readers that take a key need an object around the value; the others get the bare
        // value.
        const Json object{{"v", v}};
        EXPECT_EQ(show([&] { return json::exactInteger<std::int64_t>(v); }), c.exact64);
        EXPECT_EQ(show([&] { return json::exactInteger<std::int32_t>(v); }), c.exact32);
        EXPECT_EQ(show([&] { return json::integerPart<std::int64_t>(v); }), c.part64);
        EXPECT_EQ(show([&] { return json::requiredInt(object, "v"); }), c.requiredInt);
        EXPECT_EQ(show([&] { return json::optionalNumberTrunc(object, "v"); }), c.numberTrunc);
        EXPECT_EQ(show([&] { return json::storedInteger(object, "v"); }), c.stored);
    }
    // 255 is the largest value of 8 bits and 256 the first beyond it. For the unsigned 64-bit
    // type, -1 must give nothing instead of wrapping round to a huge number.
    EXPECT_EQ(json::exactInteger<std::uint8_t>(Json(255)), 255);
    EXPECT_EQ(json::exactInteger<std::uint8_t>(Json(256)), std::nullopt);
    EXPECT_EQ(json::exactInteger<std::uint64_t>(Json(-1)), std::nullopt);
    // JSON text cannot express infinity, so the value is built directly.
    EXPECT_EQ(json::integerPart<std::int64_t>(Json(std::numeric_limits<double>::infinity())), std::nullopt);
    EXPECT_EQ(json::storedInteger(Json::array({1}), "v"), std::nullopt);
}

// The depth counts arrays and objects opened inside one another; brackets inside texts
// (escaped quotes included) do not count, and the text need not be valid JSON.
TEST(JsonReadersTest, NestingDepthIsMeasuredOutsideTexts) {
    struct Case {
        std::string text;
        int limit;
        bool deeper;
    };
    // The text {"a": [{"b": []}]} opens four levels, so it is within a limit of 4 and deeper than
    // 3. Siblings do not add up: [][][][] never goes past one level. In the row with the escaped
    // backslash the three real brackets exceed 2; if its closing quote were taken as escaped, the
    // last two would count as text and the answer would flip.
    const Case cases[] = {
        {"[[]]", 2, false},
        {"[[]]", 1, true},
        {R"({"a": [{"b": []}]})", 4, false},
        {R"({"a": [{"b": []}]})", 3, true},
        {"[][][][]", 1, false},
        {R"(["[[[[", "\"[[[["])", 1, false},
        {R"(["\\", [[]]])", 2, true},  // the escaped backslash closes nothing: the text ends at its quote
        {std::string(json::kMaxNesting, '['), json::kMaxNesting, false},
        {std::string(json::kMaxNesting + 1, '['), json::kMaxNesting, true},
        {std::string(100000, '[') + std::string(100000, ']'), json::kMaxNesting, true},
        {"]]]][", 1, false},
    };
    // Only the first 40 characters go into a failure message, as one row is 200000 characters
    // long.
    for (const auto& c : cases) EXPECT_EQ(json::nestedDeeperThan(c.text, c.limit), c.deeper) << c.text.substr(0, 40);
}

// The lenient reader of stored objects never throws: anything but a text reads as none.
TEST(JsonReadersTest, StoredTextIsLenient) {
    // The inner "s" under "o" is there to show that only the top level is read: "s" gives "text",
    // and "o" itself gives none because it is an object.
    const Json j = Json::parse(R"({"s": "text", "e": "", "i": 7, "n": null, "o": {"s": "inner"}, "a": ["s"]})");
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"s", QStringLiteral("text")}, {"e", QString()}, {"i", std::nullopt}, {"n", std::nullopt},
        {"o", std::nullopt},           {"zz", std::nullopt},
    };
    for (const auto& [key, want] : cases) EXPECT_EQ(json::storedText(j, key), want) << key;
    // The array holds the text "s", which must not be mistaken for a key of that name. A text, a
    // null and a number are no objects either, and all of them read as none.
    for (const Json& notObject : {j["a"], j["s"], Json(), Json(3)})
        EXPECT_EQ(json::storedText(notObject, "s"), std::nullopt) << notObject.dump();
}

}  // namespace
}  // namespace tavirol
