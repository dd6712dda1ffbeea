// The flip card's turn, press and bounce; the highlighted example's spans and markup; where
// a term picture may be read from (web, the picture folders, nothing else).
#include "shared/components/flip_card.h"
#include "shared/components/highlighted_example_text.h"
#include "shared/components/word_picture_image.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace tavirol {
namespace {

// Covers the parts of a word card: the turning card, the highlighted example, the picture and the
// extra text line. The angle and scale formulas are checked as plain functions first, then
// FlipCardState is driven by taps and its signals are counted. For pictures,
// WordPictureSource::choose sorts a reference into a kind, and the view is then loaded to show the
// same decision on screen. The screen tests load small QML scenes through ScreenHarness and read
// the properties of items found by object name.
constexpr double kHalfPi = std::numbers::pi / 2;

// The front turns from 0 to a quarter turn in the first half of t and stays there. The back waits
// edge-on until the middle, then comes in from the negative side and reaches 0 at t = 1.
TEST(FlipCardStateTest, SideAnglesKeepOneSideEdgeOn) {
    struct Case { double t, front, back; };
    // NaN marks an angle that is not compared exactly; the back at 0.75 gets a lower bound at the
    // end of the test instead.
    const Case cases[] = {
        {0.0, 0.0, kHalfPi}, {0.5, kHalfPi, kHalfPi}, {0.75, kHalfPi, std::nan("")}, {1.0, kHalfPi, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(FlipCardMath::frontAngle(c.t), c.front, 1e-9) << c.t;
        if (!std::isnan(c.back)) EXPECT_NEAR(FlipCardMath::backAngle(c.t), c.back, 1e-9) << c.t;
    }
    // Whatever the moment, at most one side faces the viewer.
    for (double t = 0; t <= 1.0; t += 0.01) {
        // The small margin keeps a side that is edge-on except for rounding from counting as
        // facing the viewer.
        const bool frontFaces = FlipCardMath::frontAngle(t) < kHalfPi - 1e-9;
        const bool backFaces = std::abs(FlipCardMath::backAngle(t)) < kHalfPi - 1e-9;
        EXPECT_FALSE(frontFaces && backFaces) << t;
    }
    // The back turns in from -pi/2 (ease-out: past the middle of its half already most of the way).
    EXPECT_LT(FlipCardMath::backAngle(0.5001), -kHalfPi + 0.01);
    // An even turn would stand at exactly -pi/4 here, halfway through the back's half, so a
    // greater angle shows the ease-out.
    EXPECT_GT(FlipCardMath::backAngle(0.75), -kHalfPi / 2);
}

TEST(FlipCardStateTest, BounceAndPressScales) {
    struct Case { double p, scale; };
    // The scale goes over full size, under it and over it again before it settles. Both ends are
    // exactly 1.0, so the bounce starts and stops without a jump.
    const Case bounce[] = {{0, 1.0}, {0.125, 1.05}, {0.25, 1.1}, {0.5, 0.975}, {0.75, 1.025}, {1.0, 1.0}};
    for (const auto& c : bounce) EXPECT_NEAR(FlipCardMath::bounceScale(c.p), c.scale, 1e-9) << c.p;
    EXPECT_DOUBLE_EQ(FlipCardMath::pressScale(0), 1.0);
    EXPECT_NEAR(FlipCardMath::pressScale(1), 0.95, 1e-9);
    // 0.975 is half of the way down to 0.95. An even shrink would only have reached 0.99 at a
    // fifth of the time.
    EXPECT_LT(FlipCardMath::pressScale(0.2), 0.975);  // fast at the start
}

TEST(FlipCardStateTest, CreatedOnItsBackShowsTheBackAtOnceAndIgnoresLaterSides) {
    FlipCardState s;
    // The calls follow the order in which the QML engine creates an item: properties set between
    // classBegin and componentComplete are initial values, so the side chosen here is taken over
    // without a turn.
    s.classBegin();
    s.setSide(QStringLiteral("back"));
    s.componentComplete();
    EXPECT_FALSE(s.frontShows());
    EXPECT_NEAR(s.backAngleDegrees(), 0.0, 1e-9);
    EXPECT_FALSE(s.turning());
    // After completion the side belongs to the card's own turns, so this assignment leaves the
    // back showing.
    s.setSide(QStringLiteral("front"));
    EXPECT_FALSE(s.frontShows());
}

TEST(FlipCardStateTest, TurnsReportTheirEndOnceWithTheSideNowShown) {
    FlipCardState s;
    s.componentComplete();
    // The first turn is slow enough that no pause of a loaded machine lets it end before the
    // second tap; the rest of the turn, and the next, are quick.
    s.setProperty("speed", 20000);
    QSignalSpy started(&s, &FlipCardState::flipStarted);
    QSignalSpy done(&s, &FlipCardState::flipDone);
    s.tapDown();
    s.tapUp();
    // A second tap while turning restarts the same turn from where it stands.
    ASSERT_TRUE(test::waitUntil([&] { return s.turn() > 0; }));
    EXPECT_TRUE(s.turning());
    EXPECT_TRUE(s.frontShows());  // the side changes only when the turn ends
    const double reached = s.turn();
    // The restarted turn picks up the new speed, which lets the rest finish soon.
    s.setProperty("speed", 40);
    s.toggle();
    EXPECT_GE(s.turn(), reached);
    ASSERT_TRUE(test::waitUntil([&] { return done.count() > 0; }));
    // Waited for on its own, so the test does not depend on whether turning is cleared before or
    // after flipDone is sent.
    ASSERT_TRUE(test::waitUntil([&] { return !s.turning(); }));
    // Both the tap and the toggle report a start, but the interrupted turn reports no end, so
    // starts and ends do not pair up.
    EXPECT_EQ(started.count(), 2);
    ASSERT_EQ(done.count(), 1);
    // The argument tells whether the front shows now: false after the first turn, true after the
    // way back.
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_FALSE(s.frontShows());
    s.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return done.count() == 2; }));
    EXPECT_TRUE(done.at(1).at(0).toBool());
    EXPECT_TRUE(s.frontShows());
    // The bounce and the press return end at full size.
    ASSERT_TRUE(test::waitUntil([&] { return std::abs(s.scale() - 1.0) < 1e-9; }));
}

TEST(FlipCardStateTest, DisabledCardShrinksButDoesNotTurn) {
    FlipCardState s;
    s.componentComplete();
    s.setProperty("flipDisabled", true);
    // With instant set the scale takes its end value at once, so it can be read right after each
    // tap call without waiting.
    s.setProperty("instant", true);
    QSignalSpy started(&s, &FlipCardState::flipStarted);
    QSignalSpy disabledTaps(&s, &FlipCardState::tappedWhileDisabled);
    s.tapDown();
    EXPECT_NEAR(s.scale(), 0.95, 1e-9);
    s.tapUp();
    EXPECT_NEAR(s.scale(), 1.0, 1e-9);
    EXPECT_EQ(disabledTaps.count(), 1);
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(s.frontShows());
}

// The spans joined together give back the sentence. Matching ignores case but keeps the sentence's
// own spelling (Cat for the term cat), and an empty sentence gives an empty list, not one empty
// span.
TEST(HighlightedExampleTest, SpansMarkEveryOccurrence) {
    using HighlightedExample::Span;
    struct Case { QString text, term; std::vector<Span> spans; };
    const Case cases[] = {
        {"The cat saw a cat.", "cat", {{"The ", false}, {"cat", true}, {" saw a ", false}, {"cat", true}, {".", false}}},
        {"No match here", "dog", {{"No match here", false}}},
        {"Cat", "cat", {{"Cat", true}}},
        {"", "cat", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(HighlightedExample::spans(c.text, c.term), c.spans) << c.text.toStdString();
}

TEST(HighlightedExampleTest, MarkupEscapesTheSentence) {
    const QString m = HighlightedExample::markup(QStringLiteral("a <cat> & cat"), QStringLiteral("cat"),
                                                 QColor(0xFF112233), true);
    // Left unescaped, the word in angle brackets would be read as a tag by rich text and vanish
    // from the sentence.
    EXPECT_FALSE(m.contains(QStringLiteral("<cat>")));
    EXPECT_TRUE(m.contains(QStringLiteral("&lt;")));
    EXPECT_TRUE(m.contains(QStringLiteral("&amp;")));
    // The occurrence between the angle brackets is highlighted too, so escaping the brackets must
    // not hide the term next to them.
    EXPECT_EQ(m.count(QStringLiteral("<b>cat</b>")), 2);
    EXPECT_TRUE(m.contains(QStringLiteral("#ff112233")));
}

class WordPictureSourceTest : public test::TempDirTest {
protected:
    // Writes a tiny PNG below the temporary folder and returns its full path. The folders are
    // created first because saving an image does not create them.
    QString makeFile(const QString& rel) {
        const QString p = path(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(Qt::red);
        img.save(p, "PNG");
        return p;
    }
};

TEST_F(WordPictureSourceTest, OnlyWebAddressesAndFilesInsideThePictureFolders) {
    using WordPictureSource::Kind;
    const QString pictures = path("docs/word_pictures");
    const QString inside = makeFile("docs/word_pictures/a.png");
    const QString outside = makeFile("docs/secret.png");
    // If the link were not on disk, its row below would get none merely as a missing file, so its
    // creation is asserted.
    ASSERT_TRUE(QFile::link(outside, pictures + "/link.png"));
    const QStringList folders{pictures};
    struct Case { QString ref; Kind kind; };
    // Spaces around an address are ignored, and a bare file name is looked up in the folders. The
    // secret picture really exists, so its rows are refused for where it lies and not because it
    // is missing; the folder itself is no picture either.
    const Case cases[] = {
        {"https://cdn.example.test/p/1.webp", Kind::network},
        {" https://cdn.example.test/user-pictures/u/1.webp ", Kind::cachedNetwork},
        {inside, Kind::file},
        {"file://" + inside, Kind::file},
        {"a.png", Kind::file},
        {outside, Kind::none},
        {pictures + "/../secret.png", Kind::none},
        {pictures + "/link.png", Kind::none},  // a link out of the folder
        {pictures + "/missing.png", Kind::none},
        {pictures, Kind::none},
        {"../secret.png", Kind::none},
        {"qrc:/Tavirol/x.png", Kind::none},
        {"ftp://host/x.png", Kind::none},
        {"data:image/png;base64,AAAA", Kind::none},
        {"   ", Kind::none},
    };
    for (const auto& c : cases) {
        const auto choice = WordPictureSource::choose(c.ref, folders);
        EXPECT_EQ(choice.kind, c.kind) << c.ref.toStdString();
        // A refused reference leaves no address behind that a caller could still load.
        if (c.kind == Kind::none) EXPECT_TRUE(choice.url.isEmpty()) << c.ref.toStdString();
    }
    EXPECT_EQ(WordPictureSource::choose(inside, folders).url, QUrl::fromLocalFile(inside));
    // Without any folder no file is read.
    EXPECT_EQ(WordPictureSource::choose(inside, {}).kind, Kind::none);
}

// Answers with a list the test sets, in place of the app's real picture folders.
struct PictureFolders final : WordPictureFolders {
    QStringList list;
    QStringList folders() const override { return list; }
};

TEST_F(WordPictureSourceTest, ViewShowsAFolderPictureAndNothingForOtherFiles) {
    auto folders = std::make_shared<PictureFolders>();
    folders->list = {path("docs/word_pictures")};
    // Replaced before the QML loads, so the views already decide by the test's folders when they
    // get their sources.
    wordPictureFoldersPod.overrideWith(folders);
    const QString inside = makeFile("docs/word_pictures/a.png");
    const QString outside = makeFile("docs/secret.png");
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadQml(QStringLiteral(R"(import QtQuick
import Tavirol
Column {
    property string inside
    property string outside
    WordPictureImage { objectName: "in"; width: 40; height: 40; source: parent.inside }
    WordPictureImage { objectName: "out"; width: 40; height: 40; source: parent.outside }
})").toUtf8(), {{"inside", inside}, {"outside", outside}}))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find("in") && h.find("in")->property("shown").toBool(); }));
    auto* out = h.findAll("out").value(0);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->property("shown").toBool());
    EXPECT_EQ(out->property("kind").toString(), QStringLiteral("none"));
    // A refused picture asks for no height of its own.
    EXPECT_EQ(out->implicitHeight(), 0);
}

class FlipCardScreenTest : public test::TempDirTest {};

TEST_F(FlipCardScreenTest, TurnsOnAClick) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(import QtQuick
import Tavirol
Item {
    FlipCard {
        objectName: "card"; width: 300; height: 400; speed: 20
        front: Rectangle { anchors.fill: parent; color: "white"
            HighlightedExampleText { objectName: "ex"; anchors.centerIn: parent; width: 260
                example: "The cat sat with another cat."; highlightedWord: "cat" } }
        back: Rectangle { anchors.fill: parent; color: "lightblue" }
    }
})")) << h.lastErrors().toStdString();
    auto* card = h.find("card");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(h.text("ex").contains("<b>cat</b>"));
    h.savePng("flip_card_front");
    ASSERT_TRUE(h.click("card"));
    // frontShows changes only when the turn ends, so the second picture is taken of the finished
    // back.
    ASSERT_TRUE(h.waitFor([&] { return !card->property("frontShows").toBool(); }));
    h.savePng("flip_card_back");
}

}  // namespace
}  // namespace tavirol

namespace tavirol {
namespace {

class TermExtraLineScreenTest : public test::TempDirTest {};

// A definition or an example on a word card: at most two lines, elided, as tall as its lines;
// an empty one takes no room in the card's column. A card's setting switches the line on and
// off while the card is laid out at other widths (rows of a list are reused).
TEST_F(TermExtraLineScreenTest, TwoLinesAtMostAndNoRoomWhenEmpty) {
    test::ScreenHarness h(QSize(390, 300));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: Theme.pageBackground
    property alias lineWidth: column.width
    property string definition
    Column {
        id: column
        x: 16; y: 16; width: 358; spacing: 4
        TermExtraLine { objectName: "definition"; width: column.width; lineText: parent.parent.definition }
        TermExtraLine { objectName: "empty"; width: column.width; lineText: "" }
        TermExtraLine { objectName: "example"; width: column.width; isItalic: true; highlightedWord: "apple"; lineText: "An apple a day keeps the doctor away." }
    }
})")) << h.lastErrors().toStdString();
    // The definition starts out empty and so hidden. find() gives nothing for such an item, which
    // the check on the empty line below relies on, so findAll() fetches it.
    QQuickItem* definition = h.findAll(QStringLiteral("definition")).value(0);
    QQuickItem* example = h.find(QStringLiteral("example"));
    ASSERT_TRUE(definition && example);
    EXPECT_FALSE(h.find(QStringLiteral("empty")));
    const QString text = QStringLiteral("fruit with red or yellow or green skin and sweet to tart crisp whitish flesh that keeps well");
    // The order matters because the same item is reused. The text is hidden at 120, widened to 358
    // while hidden and shown again, and must then have two lines measured for 358 and not for the
    // old width. At 2000 the sentence fits on one line.
    const struct {
        int width;
        bool shown;
        int lines;
    } steps[] = {{358, false, 0}, {358, true, 2}, {120, true, 2}, {120, false, 0}, {358, false, 0}, {358, true, 2}, {2000, true, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.width << (s.shown ? " shown" : " hidden"));
        h.root()->setProperty("lineWidth", s.width);
        h.root()->setProperty("definition", s.shown ? text : QString());
        h.settle();
        EXPECT_EQ(definition->isVisible(), s.shown);
        if (s.shown) {
            EXPECT_EQ(definition->property("lineCount").toInt(), s.lines);
            // The height has to follow the new line count; a height left over from an earlier step
            // would differ from the implicit one.
            EXPECT_EQ(definition->height(), definition->implicitHeight());
            // The 4 is the spacing of the column, counted once: the empty line between the two
            // adds neither height nor a second gap.
            EXPECT_EQ(example->y(), definition->y() + definition->height() + 4);
        } else {
            EXPECT_EQ(example->y(), 0);  // the hidden lines above take no room
        }
    }
    h.root()->setProperty("lineWidth", 358);
    h.root()->setProperty("definition", text);
    h.savePng(QStringLiteral("term_extra_lines"));
}

}  // namespace
}  // namespace tavirol
