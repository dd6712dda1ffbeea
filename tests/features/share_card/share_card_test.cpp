// Share cards drawn for real in an offscreen window: the picture, the caption with and
// without a flag, the files handed to the desktop share sheet, and the lesson and week data.
#include "features/share_card/share_card.h"

#include "base/time/clock.h"
#include "platform/share_sheet.h"
#include "services/file_system/file_system_service.h"
#include "support/fake_short_links.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QSet>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class ShareCardTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        links = std::make_shared<FakeShortLinks>();
        shortLinkServicePod.overrideWith(links);
        sheet = std::make_shared<DesktopShareSheet>(path("shared"));
        shareSheetPod.overrideWith(sheet);
    }
    void TearDown() override {
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }
    static StatsShareData stats() {
        StatsShareData s;
        s.practisedCount = 42;
        s.words = {{"apple", "manzana"}, {"pear", "pera"}};
        s.studiedDays = 9;
        s.streak = 5;
        s.lastWeek = {false, false, true, true, true, true, true};
        return s;
    }
    static ShareCardView streakCard(LocaleCode locale) {
        return ShareCardView{QStringLiteral("features/share_card/StreakShareCard.qml"),
                             {{QStringLiteral("stats"), stats().toVariant()}, {QStringLiteral("now"), 1.8e12}},
                             ShareCardLanguage{std::move(locale), QStringLiteral("Spanish")},
                             {}};
    }
    std::shared_ptr<FakeShortLinks> links;
    std::shared_ptr<DesktopShareSheet> sheet;
};

// How many distinct colours a picture holds, sampled on a grid.
int colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 37)
        for (int x = 0; x < image.width(); x += 23) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

TEST_F(ShareCardTest, TheCardIsDrawnAtThreeTimesItsSizeAndLeavesNothingBehind) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nRectangle { color: \"white\" }")) << h.lastErrors().toStdString();
    const int children = h.root()->window()->contentItem()->childItems().size();

    auto drawing = ShareCardPicture::draw(h.root(), streakCard(LocaleCode(QStringLiteral("es"), QStringLiteral("ES"))));
    const std::optional<QByteArray> png = runTask(std::move(drawing));
    ASSERT_TRUE(png);
    QImage image;
    ASSERT_TRUE(image.loadFromData(*png, "PNG"));
    EXPECT_EQ(image.size(), QSize(1080, 1920));
    EXPECT_GT(colours(image), 4);
    QFile out(ScreenHarness::screenshotsDir() + QStringLiteral("/share_card_streak.png"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(*png);

    h.settle();
    EXPECT_EQ(h.root()->window()->contentItem()->childItems().size(), children);

    // A card file that does not exist draws nothing and leaves nothing.
    ShareCardView broken = streakCard(LocaleCode(QStringLiteral("es"), QStringLiteral("ES")));
    broken.qmlFile = QStringLiteral("features/share_card/NoSuchCard.qml");
    EXPECT_FALSE(runTask(ShareCardPicture::draw(h.root(), broken)));
    EXPECT_EQ(h.root()->window()->contentItem()->childItems().size(), children);
    EXPECT_FALSE(runTask(ShareCardPicture::draw(nullptr, broken)));
}

TEST_F(ShareCardTest, ASharedCardReachesTheShareSheetWithItsCaptionAndTheTemporaryFileGoes) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nRectangle { color: \"white\" }"));
    runTask(shareCard(h.root(), QStringLiteral("I'm on a 5-day streak!"),
                      streakCard(LocaleCode(QStringLiteral("en"), QStringLiteral("GB"))), ShareCardSpot::myStreak));

    QImage shared(path("shared/tavirol.png"));
    EXPECT_EQ(shared.size(), QSize(1080, 1920));
    QFile caption(path("shared/tavirol.png.txt"));
    ASSERT_TRUE(caption.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(caption.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("I'm on a 5-day streak! ") + QString::fromUtf8("\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("https://links.test/share/my_streak"))) << lines[1].toStdString();
    ASSERT_EQ(links->requests.size(), 1u);
    EXPECT_EQ(links->requests[0].channel, "my_streak");

    const QString temporary = runTask(fileSystemServicePod().getAppTemporaryDirectory()) + QStringLiteral("/tavirol.png");
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_TRUE(logText().contains(QStringLiteral("Temporary file deleted: ") + temporary));
}

TEST_F(ShareCardTest, WordLinesStayInTheCardsBodyAboveTheCallToJoin) {
    // Six words, more than either card's body holds below its figures.
    const QString words = QStringLiteral(
        "[{word: 'one', meaning: 'uno'}, {word: 'two', meaning: 'dos'}, {word: 'three', meaning: 'tres'},"
        " {word: 'four', meaning: 'cuatro'}, {word: 'five', meaning: 'cinco'}, {word: 'six', meaning: 'seis'}]");
    struct Case { const char* card; const char* data; };
    const Case cases[] = {
        {"LessonShareCard", "lesson: ({wordsAreNew: true, termCount: 6, accuracy: 100, streak: 1, words: %1})"},
        {"WordsShareCard", "stats: ({practisedCount: 6, words: %1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        ScreenHarness h;
        // Inside an item, so that the card keeps its design size rather than the window's.
        ASSERT_TRUE(h.loadQml(QStringLiteral("import QtQuick\nimport Tavirol\nItem { %1 { objectName: 'card'; %2 } }")
                                  .arg(QString::fromLatin1(c.card), QString::fromLatin1(c.data).arg(words))
                                  .toUtf8()))
            << h.lastErrors().toStdString();
        h.settle();
        QQuickItem* card = h.find(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->height(), 640);
        const QList<QQuickItem*> lines = h.findAll(QStringLiteral("shareCardWordLine"));
        ASSERT_GE(lines.size(), 3);
        EXPECT_LE(lines.size(), 6);
        for (QQuickItem* line : lines) {
            // The body ends 64 above the bottom of the 640-high card, where the call to join is.
            EXPECT_LE(line->mapToItem(card, QPointF(0, line->height())).y(), 640 - 64) << line->property("y").toDouble();
        }
    }
}

TEST_F(ShareCardTest, CaptionsAndFlags) {
    const struct {
        std::optional<QString> code;
        const char* flag;
    } flags[] = {{QStringLiteral("gb"), "\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7"},
                 {QStringLiteral("ES"), "\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8"},
                 {QStringLiteral("GBR"), ""},
                 {QStringLiteral(""), ""},
                 {QStringLiteral("1A"), ""},
                 {std::nullopt, ""}};
    for (const auto& f : flags)
        EXPECT_EQ(ShareCardLanguage::flagEmojiOf(f.code), QString::fromUtf8(f.flag)) << f.code.value_or("none").toStdString();

    EXPECT_EQ(composeShareCaption("Text", "", "Join: x"), "Text\nJoin: x");
    EXPECT_EQ(composeShareCaption("Text", "F", "Join: x"), "Text F\nJoin: x");
}

TEST_F(ShareCardTest, LastWeekEndsTodayAndCountsFrozenDays) {
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2027, 9, 16), QTime(12, 0), Qt::LocalTime));
    const std::int64_t today = StreakStatsCalculationsService::today(now);
    const auto week = StatsShareData::lastWeekOf({today - 6, today - 1, today}, now);
    EXPECT_EQ(week, (std::array<bool, 7>{true, false, false, false, false, true, true}));

    auto older = std::make_shared<WordIsar>();
    older->repetitions = QStringLiteral("1");
    older->lastRepetitionDate = now.addSeconds(-100);
    auto newer = std::make_shared<WordIsar>(*older);
    newer->lastRepetitionDate = now;
    auto fresh = std::make_shared<WordIsar>();
    const auto practised = StatsShareData::practisedLatestFirst({older, fresh, newer});
    ASSERT_EQ(practised.size(), 2u);
    EXPECT_EQ(practised[0], newer);
}

}  // namespace
}  // namespace tavirol::test
