// Share cards drawn for real in an offscreen window: the picture, the caption with and
// without a flag, the files handed to the desktop share sheet, and the lesson and week data.
#include "features/share_card/share_card.h"
#include "features/share_card/share_card_layout.h"

#include "base/time/clock.h"
#include "platform/share_sheet.h"
#include "services/file_system/file_system_service.h"
#include "support/fake_backend.h"
#include "support/fake_short_links.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QSet>
#include <gtest/gtest.h>
#include <set>

namespace tavirol::test {
namespace {

// Draws the real share cards in offscreen windows and checks the finished PNG, the items inside a
// card and what reaches the desktop share sheet. The fixture replaces the short link service with
// a fake and points the sheet at a folder in the test's temporary directory. Tests of the picture
// pass the harness's root item to ShareCardPicture::draw; tests of a card's content load it
// through loadCard and look its items up by object name. Where a tile count depends on space, the
// expected number comes from the layout rules, applied to the height the card really got.
class ShareCardTest : public TempDirTest {
protected:
    void SetUp() override {
        // The base comes first, as path() below is a path in the directory it sets up.
        TempDirTest::SetUp();
        links = std::make_shared<FakeShortLinks>();
        shortLinkServicePod.overrideWith(links);
        sheet = std::make_shared<DesktopShareSheet>(path("shared"));
        shareSheetPod.overrideWith(sheet);
    }
    void TearDown() override {
        // The overrides are dropped before the base cleans up, while the directory that the sheet
        // points to is still there.
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }
    // Five studied days at the end of lastWeek match the streak of 5. The days of the week chart
    // are left for the tests that need them.
    static StatsShareData stats() {
        StatsShareData s;
        s.practisedCount = 42;
        s.words = {{"apple", "manzana"}, {"pear", "pera"}};
        s.studiedDays = 9;
        s.streak = 5;
        s.lastWeek = {false, false, true, true, true, true, true};
        return s;
    }
    // The time is a fixed number of milliseconds since the epoch, so the day names don't depend on
    // when the test runs. The empty list at the end means that no pictures are waited for.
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
    // Steps of 23 and 37 take 47 by 52 samples from a 1080 by 1920 picture, enough to tell a drawn
    // card from a blank one without reading each pixel.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 37)
        for (int x = 0; x < image.width(); x += 23) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

TEST_F(ShareCardTest, TheCardIsDrawnAtThreeTimesItsSizeAndLeavesNothingBehind) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nRectangle { color: \"white\" }")) << h.lastErrors().toStdString();
    // Counted before drawing, to show later that nothing the drawing put into the window has
    // stayed.
    const int children = h.root()->window()->contentItem()->childItems().size();

    auto drawing = ShareCardPicture::draw(h.root(), streakCard(LocaleCode(QStringLiteral("es"), QStringLiteral("ES"))));
    const std::optional<QByteArray> png = runTask(std::move(drawing));
    // Checked before it is dereferenced: a failed drawing gives an empty optional.
    ASSERT_TRUE(png);
    QImage image;
    ASSERT_TRUE(image.loadFromData(*png, "PNG"));
    // Three times the card's design size of 360 by 640.
    EXPECT_EQ(image.size(), QSize(1080, 1920));
    EXPECT_GT(colours(image), 4);
    QFile out(ScreenHarness::screenshotsDir() + QStringLiteral("/share_card_streak.png"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(*png);

    // Gives a removal that is put off to the event loop the time to happen before the items are
    // counted.
    h.settle();
    EXPECT_EQ(h.root()->window()->contentItem()->childItems().size(), children);

    // A card file that does not exist draws nothing and leaves nothing.
    ShareCardView broken = streakCard(LocaleCode(QStringLiteral("es"), QStringLiteral("ES")));
    broken.qmlFile = QStringLiteral("features/share_card/NoSuchCard.qml");
    EXPECT_FALSE(runTask(ShareCardPicture::draw(h.root(), broken)));
    EXPECT_EQ(h.root()->window()->contentItem()->childItems().size(), children);
    // Without an item, and so without a window, the result is empty too.
    EXPECT_FALSE(runTask(ShareCardPicture::draw(nullptr, broken)));
}

TEST_F(ShareCardTest, SlowPicturesLoadSideBySide) {
    // Five pictures that each answer after the same delay: loaded one after the other they
    // would take five delays, side by side about one.
    constexpr int kDelayMs = 1500;
    constexpr int kPictures = 5;
    FakeBackend backend;
    // The streak card itself uses none of these pictures; they only go into the list that the
    // drawing waits for.
    ShareCardView card = streakCard(LocaleCode(QStringLiteral("es"), QStringLiteral("ES")));
    for (int i = 0; i < kPictures; ++i) {
        // A path for each picture keeps the requests distinct, which the count by path at the end
        // relies on.
        const std::string path = "/pictures/" + std::to_string(i) + ".png";
        ScriptedAnswer slow;
        // These three bytes are no readable picture. Only the time of the answer matters here, and
        // the card is drawn all the same.
        slow.body = "png";
        slow.contentType = "image/png";
        slow.delayMs = kDelayMs;
        backend.script("GET", path, slow);
        card.pictures.push_back(QUrl(backend.baseUrl() + QString::fromStdString(path)));
    }
    // One that fails is left out and does not hold the others up.
    card.pictures.push_back(QUrl(backend.baseUrl() + QStringLiteral("/pictures/missing.png")));
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nRectangle { color: \"white\" }")) << h.lastErrors().toStdString();

    QElapsedTimer clock;
    clock.start();
    const std::optional<QByteArray> png = runTask(ShareCardPicture::draw(h.root(), card));
    const qint64 took = clock.elapsed();
    EXPECT_TRUE(png);
    // The lower bound shows that the drawing waited for the pictures at all. The upper one is 4500
    // ms, well below the 7500 ms of five delays in a row, with room for a slow machine.
    EXPECT_GE(took, kDelayMs);
    EXPECT_LT(took, 3 * kDelayMs) << "the pictures were awaited one by one";
    // A set, so a picture asked for more than once still counts once. The sum below includes the
    // missing one: 5 + 1 = 6 paths.
    std::set<std::string> asked;
    for (const RecordedRequest& r : backend.requests()) asked.insert(r.path);
    EXPECT_EQ(asked.size(), std::size_t(kPictures + 1));
}

TEST_F(ShareCardTest, ASharedCardReachesTheShareSheetWithItsCaptionAndTheTemporaryFileGoes) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nRectangle { color: \"white\" }"));
    // runTask returns when the whole share has finished, so the files can be read right away.
    runTask(shareCard(h.root(), QStringLiteral("I'm on a 5-day streak!"),
                      streakCard(LocaleCode(QStringLiteral("en"), QStringLiteral("GB"))), ShareCardSpot::myStreak));

    // The sheet leaves the picture in its folder and the caption beside it, under the same name
    // with .txt added.
    QImage shared(path("shared/tavirol.png"));
    EXPECT_EQ(shared.size(), QSize(1080, 1920));
    QFile caption(path("shared/tavirol.png.txt"));
    ASSERT_TRUE(caption.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(caption.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Asserted before the lines are indexed: the text with its flag, then the line with the link.
    ASSERT_EQ(lines.size(), 2) << text.toStdString();
    // The bytes are the regional indicator symbols for G and B, taken from the locale's country
    // and set after one space.
    EXPECT_EQ(lines[0], QStringLiteral("I'm on a 5-day streak! ") + QString::fromUtf8("\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("https://links.test/share/my_streak"))) << lines[1].toStdString();
    // One share asks for one link, and the share spot decides its channel, which is also the end
    // of the link above.
    ASSERT_EQ(links->requests.size(), 1u);
    EXPECT_EQ(links->requests[0].channel, "my_streak");

    const QString temporary = runTask(fileSystemServicePod().getAppTemporaryDirectory()) + QStringLiteral("/tavirol.png");
    EXPECT_FALSE(QFile::exists(temporary));
    // A missing file alone would also be the result if none had ever been written; the log line
    // shows that it was deleted.
    EXPECT_TRUE(logText().contains(QStringLiteral("Temporary file deleted: ") + temporary));
}

TEST_F(ShareCardTest, WordLinesStayInTheCardsBodyAboveTheCallToJoin) {
    // Six words, more than either card's body holds below its figures.
    const QString words = QStringLiteral(
        "[{word: 'one', meaning: 'uno'}, {word: 'two', meaning: 'dos'}, {word: 'three', meaning: 'tres'},"
        " {word: 'four', meaning: 'cuatro'}, {word: 'five', meaning: 'cinco'}, {word: 'six', meaning: 'seis'}]");
    struct Case { const char* card; const char* data; };
    // The %1 in a row takes the word list first, and the finished row then goes into the QML
    // source. The brackets around the braces make QML read an object there and not a block of
    // statements.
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
        // The limit below is worked out from this height, so another size has to stop the test
        // here.
        ASSERT_EQ(card->height(), 640);
        const QList<QQuickItem*> lines = h.findAll(QStringLiteral("shareCardWordLine"));
        // Without a lower bound the loop below could pass by having no lines to check.
        ASSERT_GE(lines.size(), 3);
        EXPECT_LE(lines.size(), 6);
        // Takes the lower edge of each line, in the card's coordinates: it may reach 640 - 64 =
        // 576 and no further.
        for (QQuickItem* line : lines) {
            // The body ends 64 above the bottom of the 640-high card, where the call to join is.
            EXPECT_LE(line->mapToItem(card, QPointF(0, line->height())).y(), 640 - 64) << line->property("y").toDouble();
        }
    }
}

// A small picture file standing for a term's or the dog's picture.
QString writePicture(const QString& file, QColor colour) {
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(file, "PNG");
    // A file URL rather than a path, as it serves both as a picture property and in the list of
    // pictures to load.
    return QUrl::fromLocalFile(file).toString();
}

// A card's picture has to depend on its data alone. Each one is drawn in a narrow and in a wide
// window, and the two results are compared.
TEST_F(ShareCardTest, TheSixCardsDrawTheSamePictureInAPhoneAndADesktopWindow) {
    const QString pear = writePicture(path("pear.png"), QColor(0x7E, 0xD3, 0x7E));
    const QString dog = writePicture(path("dog.png"), QColor(0xB0, 0x70, 0x30));
    StatsShareData s = stats();
    s.week.days = {};
    // Seven days from 8 to 14 December, with word counts that differ from day to day and are both
    // zero on the first, so the chart has filled days and an empty one.
    for (int i = 0; i < 7; ++i) {
        WeekDay day;
        day.date = QDateTime(QDate(2026, 12, 8 + i), QTime(0, 0));
        day.words = DayWords{i * 2, i % 3};
        s.week.days.push_back(day);
    }
    s.week.weekRemembered = RememberedTally{7, 10};
    LessonShareData lesson;
    lesson.wordsAreNew = true;
    lesson.termCount = 10;
    lesson.words = {{"apple", "manzana"}, {"pear", "pera"}, {"grape", "uva"}, {"lemon", "limón"}, {"kiwi", "kiwi"}, {"fig", "higo"}};
    lesson.streak = 4;
    lesson.accuracy = 80;
    // Tiles with and without a picture alternate, so both kinds are drawn.
    const QVariantList deckWords = {
        QVariantMap{{"word", "pera"}, {"meaning", "pear"}, {"picture", pear}},
        QVariantMap{{"word", "uva"}, {"meaning", "grape"}, {"picture", ""}},
        QVariantMap{{"word", "limón"}, {"meaning", "lemon"}, {"picture", pear}},
        QVariantMap{{"word", "kiwi"}, {"meaning", "kiwi"}, {"picture", ""}},
        QVariantMap{{"word", "higo"}, {"meaning", "fig"}, {"picture", pear}},
        QVariantMap{{"word", "mango"}, {"meaning", "mango"}, {"picture", ""}}};
    const ShareCardLanguage spanish{LocaleCode(QStringLiteral("es"), QStringLiteral("ES")), QStringLiteral("Spanish")};
    // Noon keeps the moment well away from the change of day. It is the last day of the week
    // filled in above.
    const double monday = QDateTime(QDate(2026, 12, 14), QTime(12, 0)).toMSecsSinceEpoch();
    // Each view gives the file, its properties, the language and the pictures to wait for. The
    // treats and deck cards list theirs, so that the files are loaded before the card is drawn.
    const struct {
        const char* name;
        ShareCardView view;
    } cards[] = {
        {"lesson", {"features/share_card/LessonShareCard.qml", {{"lesson", lesson.toVariant()}}, spanish, {}}},
        {"words", {"features/share_card/WordsShareCard.qml", {{"stats", s.toVariant()}}, spanish, {}}},
        {"streak", {"features/share_card/StreakShareCard.qml", {{"stats", s.toVariant()}, {"now", monday}}, spanish, {}}},
        {"week", {"features/share_card/WeekShareCard.qml", {{"stats", s.toVariant()}}, spanish, {}}},
        {"treats", {"features/treats/TreatsShareCard.qml", {{"itemName", "Red bandana"}, {"picture", dog}}, spanish, {QUrl(dog)}}},
        {"deck",
         {"features/share_card/DeckShareCard.qml",
          {{"ownerName", "@@maria"}, {"title", "Fruit at the market"}, {"words", deckWords}, {"total", 40.0}},
          spanish,
          {QUrl(pear)}}},
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c.name);
        std::optional<QByteArray> drawn[2];
        const QSize windows[] = {QSize(390, 844), QSize(1280, 800)};
        for (int w = 0; w < 2; ++w) {
            // A new harness for each window size, so nothing from the first drawing can affect the
            // second.
            ScreenHarness h(windows[w]);
            ASSERT_TRUE(h.loadQml("import QtQuick\nRectangle { color: \"white\" }"));
            drawn[w] = runTask(ShareCardPicture::draw(h.root(), c.view));
            ASSERT_TRUE(drawn[w]);
            // Catches a property that a card reads but doesn't get: QML only warns about it and
            // would still draw the card.
            EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
        }
        QImage image;
        ASSERT_TRUE(image.loadFromData(*drawn[0], "PNG"));
        EXPECT_EQ(image.size(), QSize(1080, 1920));
        EXPECT_GT(colours(image), 8);
        // Compares the PNG bytes, so one differing pixel is enough to fail. A card that read the
        // clock or was caught in the middle of an animation could fail here as well.
        EXPECT_TRUE(*drawn[0] == *drawn[1]);
        QFile out(ScreenHarness::screenshotsDir() + QStringLiteral("/share_card_%1.png").arg(QLatin1String(c.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(*drawn[0]);
    }
}

// Loads a card inside an item (so it keeps its own size) and lets it lay out.
QQuickItem* loadCard(ScreenHarness& h, const QString& card, const QVariantMap& properties) {
    // Null stands for a failed load, and the callers then print the harness's errors.
    if (!h.loadQml(QStringLiteral("import QtQuick\nimport Tavirol\nItem { property alias card: c\n %1 { id: c; objectName: 'card' } }")
                       .arg(card)
                       .toUtf8()))
        return nullptr;
    QQuickItem* item = h.find(QStringLiteral("card"));
    if (!item) return nullptr;
    // The values are set once the card exists, so its bindings first run with the defaults and
    // then again; settling afterwards lets the layout follow the new values.
    for (auto it = properties.begin(); it != properties.end(); ++it) item->setProperty(it.key().toUtf8(), it.value());
    h.settle();
    return item;
}

// isVisible also takes hidden parents into account, so this counts what can be seen, while findAll
// returns hidden tiles too.
int visibleCount(ScreenHarness& h, const QString& name) {
    int n = 0;
    for (QQuickItem* item : h.findAll(name)) n += item->isVisible() ? 1 : 0;
    return n;
}

// The two rows lie on either side of the pill rules: a streak of 1 with 55 percent shows none, a
// streak of 2 with 60 percent shows both.
TEST_F(ShareCardTest, LessonCardsShowTheirTitleTilesAndPillsByTheLesson) {
    const struct {
        const char* what;
        bool fresh;
        std::int64_t count;
        std::int64_t streak;
        std::int64_t accuracy;
        const char* title;
        const char* headline;
        bool moreTile;
        int pills;
    } cases[] = {
        {"ten new words, no pills", true, 10, 1, 55, "Lesson learned", "10 new words", true, 0},
        {"a practice with both pills", false, 4, 2, 60, "Lesson practised", "4 words", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LessonShareData lesson;
        lesson.wordsAreNew = c.fresh;
        lesson.termCount = c.count;
        // The list stops at six words while termCount keeps the full number. With 10 words that
        // leaves some over, which is what brings up the extra tile.
        for (int i = 0; i < std::min<int>(6, int(c.count)); ++i) lesson.words.push_back({"meaning", "word"});
        lesson.streak = c.streak;
        lesson.accuracy = c.accuracy;
        ScreenHarness h;
        QQuickItem* card = loadCard(h, QStringLiteral("LessonShareCard"), {{"lesson", lesson.toVariant()}});
        ASSERT_NE(card, nullptr) << h.lastErrors().toStdString();
        EXPECT_EQ(h.find(QStringLiteral("shareCardTitle"))->property("text").toString(), QLatin1String(c.title));
        EXPECT_EQ(h.find(QStringLiteral("shareCardHeadline"))->property("text").toString(), QLatin1String(c.headline));
        // The grid shows what its rule gives for the height the card leaves it.
        const QList<QQuickItem*> grids = h.findAll(QStringLiteral("shareCardWordGrid"));
        ASSERT_EQ(grids.size(), 1);
        // The number of tiles follows from the grid's real height, so a change of the card's
        // spacing doesn't need new numbers here.
        const ShareCardFit fit = shareCardGridFit(c.count, std::int64_t(lesson.words.size()), grids[0]->height());
        // A collapsed grid would agree with the rule by showing nothing, so at least two rows are
        // required.
        EXPECT_GE(fit.rows, 2);
        EXPECT_EQ(visibleCount(h, QStringLiteral("shareCardWordLine")), fit.shown);
        EXPECT_EQ(visibleCount(h, QStringLiteral("shareCardMoreTile")), c.moreTile ? 1 : 0);
        // Counts the items whether visible or not: a pill that doesn't apply must not be created
        // at all.
        EXPECT_EQ(h.findAll(QStringLiteral("shareCardPill")).size(), c.pills);
    }
}

// The footer and the white boxes stand on soft shadows, not outlines: the card's paper just
// under each is darker than elsewhere; the footer shows the square launcher icon rounded by
// 14 on its white, and a framed card's headline is set in the display face.
TEST_F(ShareCardTest, FootersAndBoxesStandOnSoftShadows) {
    QVariantList words;
    // As many words as the total of the deck below, so there is nothing left over.
    for (int i = 0; i < 4; ++i) words << QVariantMap{{"word", "w"}, {"meaning", "m"}, {"picture", ""}};
    const StatsShareData data = stats();
    // The last field names the white box whose shadow is checked beside the footer's.
    const struct {
        const char* card;
        QVariantMap properties;
        const char* box;
    } cases[] = {
        {"DeckShareCard", {{"title", "Fruit"}, {"total", 4}, {"words", words}}, "deckShareCardWordTile"},
        {"StreakShareCard", {{"stats", data.toVariant()}, {"now", 1.8e12}}, "streakShareCardWeek"},
        {"WeekShareCard", {{"stats", data.toVariant()}, {"now", 1.8e12}}, "weekShareCardChart"},
        {"WordsShareCard", {{"stats", data.toVariant()}}, "shareCardWordLine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        ScreenHarness h;
        QQuickItem* card = loadCard(h, QString::fromLatin1(c.card), c.properties);
        ASSERT_NE(card, nullptr) << h.lastErrors().toStdString();
        // The picture is taken only after two frames, so that the shadows have been rendered.
        ASSERT_TRUE(h.waitForFrames(2));
        const QImage shot = h.grab();
        const auto pixel = [&](QQuickItem* item, QPointF local) {
            // The grabbed picture counts device pixels and items count logical ones: at a ratio of
            // 2, the point (10, 5) is read at (20, 10).
            return shot.pixelColor((item->mapToScene(local) * shot.devicePixelRatio()).toPoint());
        };
        const QColor paper = card->property("color").value<QColor>();
        QQuickItem* footer = h.find(QStringLiteral("shareCardFooter"));
        QQuickItem* box = h.find(QString::fromLatin1(c.box));
        ASSERT_TRUE(footer && box);
        for (QQuickItem* item : {footer, box}) {
            SCOPED_TRACE(item->objectName().toStdString());
            // Three below the middle of the lower edge lies outside the item, so the colour read
            // is the paper's, darkened where a shadow falls on it. The comparison is with the
            // card's own colour, so it holds for any paper.
            EXPECT_LT(pixel(item, QPointF(item->width() / 2, item->height() + 3)).lightness(), paper.lightness()) << "a shadow";
        }
        EXPECT_EQ(pixel(card, QPointF(card->width() / 2, 2)), paper) << "the paper far from any box";
        QQuickItem* icon = h.find(QStringLiteral("shareCardFooterIcon"));
        ASSERT_TRUE(icon);
        const QUrl source = icon->property("source").toUrl();
        EXPECT_TRUE(source.toString().endsWith(QLatin1String("images/app_launcher_icon_ios.webp"))) << source.toString().toStdString();
        EXPECT_TRUE(QFileInfo::exists(source.toLocalFile())) << "the square icon ships";
        // 1 is Image.Ready: the file has been read and decoded, which the path and the file's
        // existence don't show.
        EXPECT_EQ(icon->property("status").toInt(), 1) << "drawn";
        // With a radius of 14, (1, 1) is about 18 from the centre of the corner's curve at (14,
        // 14), so it is cut away and the footer's white shows.
        EXPECT_EQ(pixel(icon, QPointF(1, 1)), QColor(Qt::white)) << "the icon's rounded corner";
        // Halfway down the side the rounding has no effect, so 4 in from the edge is already part
        // of the icon. The check below allows a range, as scaling and compression shift the exact
        // colour.
        const QColor edge = pixel(icon, QPointF(4, icon->height() / 2));
        EXPECT_TRUE(edge.blue() > 200 && edge.red() < 70) << "the square icon's blue at its edge: " << edge.name().toStdString();
        h.savePng(QStringLiteral("share_card_shadows_") + QString::fromLatin1(c.card));
    }
    ScreenHarness h;
    ASSERT_TRUE(loadCard(h, QStringLiteral("StreakShareCard"), {{"stats", data.toVariant()}, {"now", 1.8e12}}));
    QQuickItem* headline = h.find(QStringLiteral("shareCardHeadline"));
    ASSERT_TRUE(headline);
    // Held by value, so the font can still be compared after the next source is loaded into the
    // same harness.
    const QFont font = headline->property("font").value<QFont>();
    EXPECT_EQ(font.pixelSize(), 46);
    ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nText { objectName: 'display'; font: Theme.texts.displayLarge.font }"));
    // The family is compared with what the theme gives at run time, so a change of the display
    // face needs no change here.
    EXPECT_EQ(font.family(), h.find(QStringLiteral("display"))->property("font").value<QFont>().family());
}

TEST_F(ShareCardTest, DeckCardOwnerTilesAndLeftOverLine) {
    QVariantList six;
    for (int i = 0; i < 6; ++i) six << QVariantMap{{"word", "w"}, {"meaning", "m"}, {"picture", ""}};
    // The rows cover a deck with words left over, one that fits and an empty one. The owner's name
    // is shown as given, "@@maria" included; only the letter in the circle leaves the signs out.
    const struct {
        const char* what;
        const char* owner;
        double total;
        int words;
        QString initial;
        bool line;
        const char* count;
    } cases[] = {
        {"a big deck: tiles and the line", "@@maria", 40, 6, QStringLiteral("M"), true, "40 words"},
        {"a small deck: all its tiles", "jon", 3, 3, QStringLiteral("J"), false, "3 words"},
        {"an empty deck without an owner", "", 0, 0, QString(), false, "0 words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenHarness h;
        // The card gets the full total but only a list of words, so what is left over can come
        // only from the total.
        QQuickItem* card = loadCard(h, QStringLiteral("DeckShareCard"),
                                    {{"ownerName", QString::fromUtf8(c.owner)}, {"title", "Fruit"}, {"total", c.total},
                                     {"words", six.mid(0, c.words)}});
        ASSERT_NE(card, nullptr) << h.lastErrors().toStdString();
        // The letter's item is there in each case and merely hidden without an owner, so its text
        // and its visibility are checked separately.
        ASSERT_EQ(h.findAll(QStringLiteral("deckShareCardOwnerInitial")).size(), 1);
        EXPECT_EQ(h.findAll(QStringLiteral("deckShareCardOwnerInitial"))[0]->property("text").toString(), c.initial);
        // The letter and the paw take turns: exactly one of them is visible.
        EXPECT_EQ(visibleCount(h, QStringLiteral("deckShareCardOwnerInitial")), c.initial.isEmpty() ? 0 : 1);
        EXPECT_EQ(visibleCount(h, QStringLiteral("deckShareCardOwnerPaw")), c.initial.isEmpty() ? 1 : 0);
        EXPECT_EQ(h.find(QStringLiteral("deckShareCardOwnerName"))->property("text").toString(),
                  c.initial.isEmpty() ? QStringLiteral("Someone") : QString::fromUtf8(c.owner));
        const QList<QQuickItem*> words = h.findAll(QStringLiteral("deckShareCardWords"));
        ASSERT_EQ(words.size(), 1);
        const ShareCardFit fit = deckShareCardFit(std::int64_t(c.total), c.words, words[0]->height());
        EXPECT_EQ(visibleCount(h, QStringLiteral("deckShareCardWordTile")), fit.shown);
        // First checks that the rule agrees with the table for the height the card gave, and then
        // that the card follows the rule.
        EXPECT_EQ(fit.leftOver > 0, c.line);
        EXPECT_EQ(visibleCount(h, QStringLiteral("deckShareCardMoreLine")), c.line ? 1 : 0);
        EXPECT_TRUE(h.find(QStringLiteral("deckShareCardCountChip"))->property("label").toString() == QLatin1String(c.count));
    }
}

TEST_F(ShareCardTest, AnEmptyWeekDrawsStubsAndOnlyTheNewWordsLegend) {
    StatsShareData s = stats();
    // The days have dates but no words, unlike those of the picture test, so each of the seven has
    // to show a stub in place of a bar.
    for (int i = 0; i < 7; ++i) {
        WeekDay day;
        day.date = QDateTime(QDate(2026, 12, 8 + i), QTime(0, 0));
        s.week.days.push_back(day);
    }
    ScreenHarness h;
    QQuickItem* card = loadCard(h, QStringLiteral("WeekShareCard"), {{"stats", s.toVariant()}});
    ASSERT_NE(card, nullptr) << h.lastErrors().toStdString();
    EXPECT_EQ(visibleCount(h, QStringLiteral("weekShareCardStub")), 7);
    // Counts the legend's items whether visible or not: the second entry must be absent, not just
    // hidden.
    EXPECT_EQ(h.findAll(QStringLiteral("weekShareCardLegend")).size(), 1);
    // Nothing scored: no remembered pill; a 5-day streak keeps the streak pill.
    EXPECT_EQ(h.findAll(QStringLiteral("shareCardPill")).size(), 1);
}

TEST_F(ShareCardTest, CaptionsAndFlags) {
    // Only a code of exactly two letters gives a flag, in either case: "gb" becomes the symbols
    // for G and B. Three letters, a digit, an empty text and no code at all give an empty text.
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

    // Without a flag there must be no space left before the line break.
    EXPECT_EQ(composeShareCaption("Text", "", "Join: x"), "Text\nJoin: x");
    EXPECT_EQ(composeShareCaption("Text", "F", "Join: x"), "Text F\nJoin: x");
}

TEST_F(ShareCardTest, LastWeekEndsTodayAndCountsFrozenDays) {
    // Local noon, so the day number below is the same date as the one written here.
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2027, 9, 16), QTime(12, 0), Qt::LocalTime));
    const std::int64_t today = StreakStatsCalculationsService::today(now);
    // Days are plain day numbers. The first place stands for today - 6 and the last for today, so
    // the days given fill places 0, 5 and 6.
    const auto week = StatsShareData::lastWeekOf({today - 6, today - 1, today}, now);
    EXPECT_EQ(week, (std::array<bool, 7>{true, false, false, false, false, true, true}));

    auto older = std::make_shared<WordIsar>();
    older->repetitions = QStringLiteral("1");
    older->lastRepetitionDate = now.addSeconds(-100);
    // A copy of the object, not a second pointer to it: otherwise the new date would change the
    // older word too.
    auto newer = std::make_shared<WordIsar>(*older);
    newer->lastRepetitionDate = now;
    auto fresh = std::make_shared<WordIsar>();
    // The older word goes in first and the never repeated one between the two, so the result shows
    // both the sorting and the filter.
    const auto practised = StatsShareData::practisedLatestFirst({older, fresh, newer});
    // Asserted, as the next line reads the first element.
    ASSERT_EQ(practised.size(), 2u);
    // Compares the pointers, so it has to be the very word that went in.
    EXPECT_EQ(practised[0], newer);
}

}  // namespace
}  // namespace tavirol::test
