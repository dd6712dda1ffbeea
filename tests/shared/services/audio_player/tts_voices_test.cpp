/*
 * Checks how TtsVoices picks a display name for a speech voice. The helpers build voices that no
 * name table knows, so that a name has to come from the voice's position among the others of its
 * locale; the remaining cases go through the id table, the fixed word for a missing id, or the
 * hash of the id. The shape test fixes the list sizes and the distinctness that this arithmetic
 * counts on. The last test holds the id table against the voices listed in voices.json, in both
 * directions.
 */
#include "shared/services/tts_voices/tts_voices.h"

#include "shared/utils/json.h"
#include "support/build_paths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <set>

namespace tavirol {
namespace {

Voice voice(std::optional<QString> id, std::optional<QString> gender, std::optional<std::vector<QString>> codes) {
    Voice v;
    v.name = std::move(id);
    v.ssmlGender = std::move(gender);
    v.languageCodes = std::move(codes);
    return v;
}

// Unknown voices of the locale "xx-YY" (absent from every table), ids "xx-YY-Test-<n>"
// with n of two digits so that they sort in order.
std::vector<Voice> unknownVoices(int count, const QString& gender) {
    std::vector<Voice> out;
    // Zero padding keeps text order equal to number order only below 100: "100" would sort before
    // "11".
    for (int i = 0; i < count; ++i)
        out.push_back(voice(QStringLiteral("xx-YY-Test-%1").arg(i, 2, 10, QLatin1Char('0')), gender,
                            std::vector<QString>{QStringLiteral("xx-YY")}));
    return out;
}

TEST(TtsVoicesTest, DisplayNames) {
    const auto females = unknownVoices(5, QStringLiteral("female"));
    const auto males = unknownVoices(30, QStringLiteral("MALE"));
    const auto& female = TtsVoices::femaleNames();
    const auto& male = TtsVoices::maleNames();
    struct Case {
        const char* what;
        Voice voice;
        std::vector<Voice> among;
        QString expected;
    };
    // Positions count from 0 in a list of 20 names: the first name is at position mod 20, the
    // second at position div 20. Position 23 gives names 3 and 1. Position 21 gives 1 twice, so
    // the second moves on to 2. For "abc", 9635 mod 20 = 15 is past the ten first neutral names
    // and lands at 5 in the second list.
    const std::vector<Case> cases{
        {"no id", voice(std::nullopt, QStringLiteral("MALE"), std::vector<QString>{"en-US"}), {}, QStringLiteral("Voice")},
        {"a table id, whatever the gender and the others",
         voice(QStringLiteral("en-US-Standard-A"), QStringLiteral("MALE"), std::nullopt), males,
         TtsVoices::nameTable().at(QStringLiteral("en-US-Standard-A"))},
        {"third female, gender in lower case", females[2], females, female[2]},
        {"position 23 male: a second name from the second pool", males[23], males, male[3] + QLatin1Char(' ') + male[1]},
        {"position 21 male: the second name skips a repeat", males[21], males, male[1] + QLatin1Char(' ') + male[2]},
        // 96354 is past the ten names: the first name at 96354 mod 10, the second from the
        // neutral lists at (96354 div 10) mod 20.
        {"no codes, no gender: the stable hash in the first neutral list",
         voice(QStringLiteral("abc"), std::nullopt, std::nullopt), {},
         TtsVoices::neutralNames()[4] + QLatin1Char(' ') + TtsVoices::secondNeutralNames()[5]},
    };
    for (const auto& c : cases) EXPECT_EQ(TtsVoices::displayNameFor(c.voice, c.among), c.expected) << c.what;

    // Only the voices of its locale matter.
    std::vector<Voice> mixed = females;
    // This voice sorts ahead of the others; if it counted, females[2] would move to position 3 and
    // be named female[3].
    mixed.insert(mixed.begin(), voice(QStringLiteral("aa-AA-Test-00"), QStringLiteral("FEMALE"), std::vector<QString>{"aa-AA"}));
    EXPECT_EQ(TtsVoices::displayNameFor(females[2], mixed), female[2]);
}

TEST(TtsVoicesTest, TheStableIndexAndTheListsHaveTheirShape) {
    // With the character codes of "abc": 97 * 961 + 98 * 31 + 99 = 96354.
    EXPECT_EQ(TtsVoices::stableIndexFromName(QStringLiteral("abc")), 96354);
    EXPECT_LT(TtsVoices::stableIndexFromName(QStringLiteral("a rather long voice identifier, longer than most")), 2147483648LL);
    EXPECT_EQ(TtsVoices::femaleNames().size(), 20u);
    EXPECT_EQ(TtsVoices::maleNames().size(), 20u);
    EXPECT_EQ(TtsVoices::neutralNames().size(), 10u);
    EXPECT_EQ(TtsVoices::secondNeutralNames().size(), 10u);
    for (const auto& [language, names] : TtsVoices::languageLists()) {
        EXPECT_EQ(names.size(), 20u) << language.toStdString();
        // A set drops repeats, so 20 here means that the list has no name twice.
        EXPECT_EQ(std::set<QString>(names.begin(), names.end()).size(), 20u) << language.toStdString();
    }
    // A locale's fallback: its language, then both neutral lists, without repeats.
    const auto fallback = TtsVoices::fallbackNamesForLocale(QStringLiteral("de-DE"));
    EXPECT_EQ(fallback.front(), TtsVoices::languageLists().at(QStringLiteral("de")).front());
    EXPECT_EQ(std::set<QString>(fallback.begin(), fallback.end()).size(), fallback.size());
    EXPECT_EQ(TtsVoices::fallbackNamesForLocale(QString()), TtsVoices::neutralNames());
}

TEST(TtsVoicesTest, EveryVoiceOfTheCatalogueHasATableNameDistinctWithinItsLocale) {
    QFile file(test::sourceDir() + QStringLiteral("/dev_backend/data/voices.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json catalogue = Json::parse(file.readAll().toStdString());
    std::map<QString, std::set<QString>> namesByLocale;
    std::size_t count = 0;
    for (const auto& v : catalogue.at("voices")) {
        const QString id = QString::fromStdString(v.at("name").get<std::string>());
        const auto it = TtsVoices::nameTable().find(id);
        // Ends the test on an unknown id, because the lines below read through the iterator.
        ASSERT_NE(it, TtsVoices::nameTable().end()) << id.toStdString();
        const QString locale = id.section(QLatin1Char('-'), 0, 1);
        // insert gives false for a name already taken in this locale. An id listed twice fails
        // here too, as it brings the same name again.
        EXPECT_TRUE(namesByLocale[locale].insert(it->second).second) << id.toStdString();
        ++count;
    }
    // Each catalogue id was found and none repeats, so equal sizes mean that the table has no id
    // beyond the catalogue.
    EXPECT_EQ(TtsVoices::nameTable().size(), count);
}

}  // namespace
}  // namespace tavirol
