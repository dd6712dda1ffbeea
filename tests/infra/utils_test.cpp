#include "shared/utils/duration_formatter.h"
#include "shared/utils/file_name_safe_string.h"
#include "shared/utils/language_data_code.h"
#include "shared/utils/stable_hash.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

TEST(FileNameSafeStringTest, Table) {
    struct Case { QString in; QString out; };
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
    EXPECT_EQ(stableHash("abc"), stableHash(QString("ab") + "c"));
}

TEST(TextUtilitiesTest, DurationsAndLanguageDataCodes) {
    using namespace std::chrono;
    EXPECT_EQ(DurationFormatter::format(seconds(0)), "0:00");
    EXPECT_EQ(DurationFormatter::format(seconds(75)), "1:15");
    EXPECT_EQ(DurationFormatter::format(seconds(3725)), "62:05");
    EXPECT_EQ(DurationFormatter::format(milliseconds(59900)), "0:59");
    EXPECT_EQ(languageDataCode("NB"), "no");
    EXPECT_EQ(languageDataCode("nn"), "no");
    EXPECT_EQ(languageDataCode("EN"), "EN");
}

}  // namespace
}  // namespace tavirol
