/*
 * Checks how a list of preferred languages picks a row of texts, that the table is complete, and
 * that a choice is made once and then shared. The first two tests read the static table; the last
 * goes through `WidgetTextsChoice` with a fake that counts how often it is asked.
 */
#include "fake_preferred_languages.h"

#include "texts/widget_texts.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tavirol::widget {
namespace {

using test::FakePreferredLanguages;

// Only the part before the first non-leading hyphen counts: "zh-Hant-TW" gives "zh", and "--fr-FR"
// gives "fr" because empty leading parts are skipped. A language without a row, such as "nb",
// falls back to English.
TEST(WidgetTextsTest, TheFirstPreferredLanguageChoosesTheRow) {
    const std::vector<std::pair<QStringList, const char*>> cases = {
        {{QStringLiteral("de-AT"), QStringLiteral("en-US")}, "de"},
        {{QStringLiteral("nb-NO")}, "en"},
        {{QStringLiteral("zh-Hant-TW")}, "zh"},
        {{QStringLiteral("pt-BR")}, "pt"},
        {{QStringLiteral("ja")}, "ja"},
        {{}, "en"},
        {{QStringLiteral("-")}, "en"},
        {{QStringLiteral("--fr-FR")}, "fr"},
        // The match is exact and case-sensitive.
        {{QStringLiteral("DE-de")}, "en"},
        {{QStringLiteral("C")}, "en"},
    };
    const auto& rows = WidgetTexts::byLanguage();
    for (const auto& [languages, code] : cases)
        EXPECT_EQ(WidgetTexts::forLanguages(languages), rows.value(QString::fromLatin1(code)))
            << languages.join(QLatin1Char(',')).toStdString();
    // The loop compares rows with rows, so these literals check that a code leads to the right
    // wording.
    EXPECT_EQ(WidgetTexts::forLanguages({QStringLiteral("de-AT")}).name, QStringLiteral("Deine Wörter"));
    EXPECT_EQ(WidgetTexts::forLanguages({QStringLiteral("zh-Hant-TW")}).emptyTitle, QStringLiteral("你的单词会显示在这里"));
}

TEST(WidgetTextsTest, TwelveLanguagesWithEveryText) {
    const auto& rows = WidgetTexts::byLanguage();
    EXPECT_EQ(rows.keys().size(), 12);
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        const WidgetTexts& t = it.value();
        for (const QString* text : {&t.name, &t.description, &t.emptyTitle, &t.emptyHint, &t.sampleWord,
                                    &t.sampleTranslation, &t.previous, &t.next, &t.listen})
            EXPECT_FALSE(text->isEmpty()) << it.key().toStdString();
        // Only the English sample is another language's word.
        EXPECT_EQ(t.sampleWord, it.key() == QLatin1String("en") ? QStringLiteral("Hola") : QStringLiteral("Hello"));
    }
    EXPECT_EQ(rows.value(QStringLiteral("en")),
              (WidgetTexts{QStringLiteral("Your words"), QStringLiteral("Your words to see, hear and flip through"),
                           QStringLiteral("Your words will show up here"), QStringLiteral("Open Tavirol and pick a few words"),
                           QStringLiteral("Hola"), QStringLiteral("Hello"), QStringLiteral("Previous word"),
                           QStringLiteral("Next word"), QStringLiteral("Listen")}));
}

TEST(WidgetTextsTest, ConcurrentFirstUseChoosesOnce) {
    FakePreferredLanguages languages({QStringLiteral("fr-CA")});
    WidgetTextsChoice choice(languages);
    // Sized before the threads start, so each writes its own element and nothing is reallocated;
    // the results are read only after every join.
    std::vector<const WidgetTexts*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &choice.get(); });
    for (auto& t : threads) t.join();
    // Eight threads may arrive at once, yet the list is asked for a single time and all get the
    // same object, not equal copies.
    EXPECT_EQ(languages.asked.load(), 1);
    for (const WidgetTexts* texts : seen) {
        EXPECT_EQ(texts, seen.front());
        EXPECT_EQ(texts->name, QStringLiteral("Tes mots"));
    }
    EXPECT_EQ(&WidgetTexts::current(), &WidgetTexts::current());
}

}  // namespace
}  // namespace tavirol::widget
