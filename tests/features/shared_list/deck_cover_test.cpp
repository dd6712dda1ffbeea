// Deck covers: which tiles a cover shows and where, the word size, the addresses a cover
// may load, the words and pictures taken from terms, and the card's chip; then covers and
// cards drawn for real.
#include "features/shared_list/widgets/deck_cover.h"

#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using Kind = DeckCoverTile::Kind;

// Places follow from a gap of 2 between tiles: (160 - 2) / 2 = 79 wide with the second column at
// 81, and (104 - 2) / 2 = 51 high with the second row at 53.
TEST(DeckCoverTest, TilesAndTheirPlaces) {
    const QSizeF size(160, 104);
    // Backgrounds go by the tile's place and not by its content: a word, a picture and a plain
    // tile in the first place share plain0.
    const QColor plain0(0xEE, 0xED, 0xFE), plain1(0xE1, 0xF5, 0xEE), plain2(0xFA, 0xEC, 0xE7);
    // The last three lists of a row run in parallel, one entry per expected tile. The rows pin
    // these rules: blank addresses and words are dropped, a cover has at least one tile and at
    // most four, and a usable address puts all words aside. A refused address still takes up its
    // place, so the picture beside it gets half the cover, not the whole.
    const struct {
        const char* what;
        QStringList urls;
        QStringList words;
        std::vector<Kind> kinds;
        std::vector<QRectF> rects;
        std::vector<QColor> backgrounds;
    } cases[] = {
        {"nothing: one plain tile", {" "}, {"", "  "}, {Kind::plain}, {QRectF(0, 0, 160, 104)}, {plain0}},
        {"one word fills the cover", {}, {" uno "}, {Kind::word}, {QRectF(0, 0, 160, 104)}, {plain0}},
        {"three words: a left half and two stacked",
         {},
         {"uno", "dos", "tres"},
         {Kind::word, Kind::word, Kind::word},
         {QRectF(0, 0, 79, 104), QRectF(81, 0, 79, 51), QRectF(81, 53, 79, 51)},
         {plain0, plain1, plain2}},
        {"five words: four in two rows",
         {},
         {"uno", "dos", "tres", "cuatro", "cinco"},
         {Kind::word, Kind::word, Kind::word, Kind::word},
         {QRectF(0, 0, 79, 51), QRectF(81, 0, 79, 51), QRectF(0, 53, 79, 51), QRectF(81, 53, 79, 51)},
         {plain0, plain1, plain2, QColor(0xFB, 0xEA, 0xF0)}},
        {"one picture wins over words",
         {"https://pictures.test/a.jpg"},
         {"uno", "dos"},
         {Kind::picture},
         {QRectF(0, 0, 160, 104)},
         {plain0}},
        {"a refused address draws the plain tile of its place",
         {"https://pictures.test/a.jpg", "file:///etc/passwd"},
         {},
         {Kind::picture, Kind::plain},
         {QRectF(0, 0, 79, 104), QRectF(81, 0, 79, 104)},
         {plain0, plain1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tiles = DeckCover::tiles(c.urls, c.words, size);
        // Stops the test on a wrong count, because the loop below uses the index of a tile to read
        // the expected lists.
        ASSERT_EQ(tiles.size(), c.kinds.size());
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].kind, c.kinds[i]) << i;
            EXPECT_EQ(tiles[i].rect, c.rects[i]) << i;
            EXPECT_EQ(tiles[i].background, c.backgrounds[i]) << i;
        }
    }
    EXPECT_EQ(DeckCover::tiles({}, {"uno", "dos", "tres"}, size)[2].text, "tres");
}

TEST(DeckCoverTest, WordSizeFollowsTheTileHeightWithinItsBounds) {
    // Height 32 gives 10, while 0 and 16 both end at the lower bound of 7. In proportion to 32, a
    // height of 104 would give 32.5, so the 16 shows the upper bound at work.
    const std::pair<double, double> cases[] = {{16, 7}, {104, 16}, {32, 10}, {0, 7}};
    for (const auto& [height, font] : cases) EXPECT_DOUBLE_EQ(DeckCover::wordFontSize(height), font) << height;
}

TEST(DeckCoverTest, OnlyWebAddressesAndTheLocalBackendAreLoaded) {
    const std::pair<const char*, bool> cases[] = {
        {"https://pictures.test/a.jpg", true},
        {"http://127.0.0.1:8080/user-pictures/a.jpg", true},
        {"http://localhost:8080/user-pictures/a.jpg", true},
        {"http://[::1]:8080/a.jpg", true},
        {"http://pictures.test/a.jpg", false},
        {"http://127.0.0.1.pictures.test/a.jpg", false},
        {"file:///home/someone/a.jpg", false},
        {"qrc:/Tavirol/a.png", false},
        {"data:image/png;base64,AAAA", false},
        {"ftp://pictures.test/a.jpg", false},
        {"", false},
    };
    for (const auto& [address, loadable] : cases) EXPECT_EQ(DeckCover::isLoadable(QUrl(address)), loadable) << address;
}

// Words and pictures are gathered independently, so a term lacking one can still give the other:
// the second row has no text but adds 2.jpg, and "dos" adds a word but no picture. Texts are
// trimmed and capitalised, " uno " becoming "Uno". The thumbnail comes first, as 3.jpg does over
// 3-full.jpg, and the full picture stands in when the thumbnail is blank, as for 1.jpg. Both lists
// end at four, which leaves out "cinco" and 5.jpg.
TEST(DeckCoverTest, WordsAndPicturesOfTerms) {
    std::vector<WordIsar> terms;
    const struct {
        const char* text;
        const char* thumb;
        const char* full;
    } rows[] = {{" uno ", "", " https://p.test/1.jpg "}, {"", "https://p.test/2.jpg", ""}, {"dos", "  ", ""},
                {"tres", "https://p.test/3.jpg", "https://p.test/3-full.jpg"}, {"cuatro", "https://p.test/4.jpg", ""},
                {"cinco", "https://p.test/5.jpg", ""}};
    for (const auto& r : rows) {
        WordIsar term;
        term.text = QString::fromUtf8(r.text);
        TermInformation info;
        info.publicImageThumbUrl = QString::fromUtf8(r.thumb);
        info.publicImageFullUrl = QString::fromUtf8(r.full);
        term.information = info;
        terms.push_back(term);
    }
    terms.push_back(WordIsar{});
    EXPECT_EQ(deckCoverWords(terms), (QStringList{"Uno", "Dos", "Tres", "Cuatro"}));
    EXPECT_EQ(deckCoverUrls(terms),
              (QStringList{"https://p.test/1.jpg", "https://p.test/2.jpg", "https://p.test/3.jpg", "https://p.test/4.jpg"}));
}

// A hidden public deck gets the hidden key, not the public one. Without a visibility there is no
// key at all, which is how a card ends up with no chip.
TEST(DeckCoverTest, TheHiddenChipWinsOverTheVisibility) {
    EXPECT_EQ(deckCardChipKey(true, DeckVisibility::public_), "shared_list.deck.hidden_chip");
    EXPECT_EQ(deckCardChipKey(false, DeckVisibility::private_), "shared_list.deck.vis_private");
    EXPECT_EQ(deckCardChipKey(false, DeckVisibility::link), "shared_list.deck.vis_link");
    EXPECT_EQ(deckCardChipKey(false, DeckVisibility::public_), "shared_list.deck.vis_public");
    EXPECT_EQ(deckCardChipKey(false, std::nullopt), std::nullopt);
}

TEST(DeckCoverTest, DeckCardsDrawTheirCoversAndChips) {
    ScreenHarness h;
    // The tap counter sits on the root, where the test can read it; the "refused" card reaches it
    // through its parent, the Grid, and the Grid's parent. The four cards cover no words, three
    // words, more than four words, and addresses that may not be loaded.
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: "#FFFFFF"
    property int taps: 0
    Grid {
        x: 16; y: 16
        columns: 2
        spacing: 12
        DeckCard { objectName: "empty"; width: 170; title: "Nothing yet"; subtitle: "By you"; visibility: "private" }
        DeckCard { objectName: "words"; width: 170; title: "Kitchen words"; subtitle: "By you"; wordCount: 3
                   openedCount: 2; visibility: "link"; coverWords: ["la cuchara", "el plato", "el vaso"] }
        DeckCard { objectName: "hidden"; width: 170; title: "Fruit at the market with a long name"; subtitle: "By maria"
                   wordCount: 40; openedCount: 120; visibility: "public"; hidden: true
                   coverWords: ["la manzana", "la pera", "la uva", "el limón", "el higo"] }
        DeckCard { objectName: "refused"; width: 170; title: "Travel"; subtitle: "By a learner"; wordCount: 12
                   coverUrls: ["file:///etc/hostname", "data:image/png;base64,AAAA"]; onTapped: parent.parent.taps++ }
    }
    // as the word-list picker shows a cover
    DeckCover { objectName: "small"; x: 16; y: 480; width: 56; height: 56; radius: 12; words: ["uno"] }
}
)")) << h.lastErrors().toStdString();
    h.settle();
    // The tile counts follow the rules tested above: no words still give one plain tile, five
    // words are cut to four, and two refused addresses keep their two places.
    const struct {
        const char* card;
        QString chip;  // "" for none
        int tiles;
    } cases[] = {{"empty", QStringLiteral("Only me"), 1},
                 {"words", QStringLiteral("Anyone with the link"), 3},
                 {"hidden", QStringLiteral("Hidden"), 4},
                 {"refused", QString(), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        QQuickItem* card = h.find(QString::fromLatin1(c.card));
        ASSERT_NE(card, nullptr);
        QQuickItem* chip = nullptr;
        int tiles = 0;
        // findAll searches the whole scene, so a match is tied to its card by its parents: a chip
        // is the card's direct child, and a tile sits one level deeper, inside the cover. The tile
        // of the cover standing alone is thereby left out of the counts.
        for (QQuickItem* item : h.findAll(QStringLiteral("deckCardChip")))
            if (item->parentItem() == card) chip = item;
        for (QQuickItem* item : h.findAll(QStringLiteral("deckCoverTile")))
            if (item->parentItem() && item->parentItem()->parentItem() == card) ++tiles;
        // The chip item exists on every card tested here, even on "refused", where it has no text
        // and is just not visible.
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->isVisible(), !c.chip.isEmpty());
        if (!c.chip.isEmpty()) EXPECT_EQ(chip->property("label").toString(), c.chip);
        // A long label is cut, never drawn past its card's edge.
        EXPECT_LE(chip->x() + chip->width(), card->width() - 8);
        EXPECT_EQ(tiles, c.tiles);
    }
    EXPECT_TRUE(h.click(h.find(QStringLiteral("refused"))));
    EXPECT_TRUE(h.waitFor([&] { return h.root()->property("taps").toInt() == 1; }));
    // The refused addresses draw the plain tiles of their places.
    const QImage shot = h.grab();
    // The point (120, 50) is in the right half of a card 170 wide, so it falls on the second tile,
    // whose plain colour is the one of the second place.
    const QPointF refused = h.find(QStringLiteral("refused"))->mapToScene(QPointF(120, 50));
    // mapToScene gives logical coordinates while the grabbed image is in device pixels, hence the
    // factor. At a ratio of 2, scene point (100, 60) is read at pixel (200, 120).
    EXPECT_EQ(shot.pixelColor((refused * shot.devicePixelRatio()).toPoint()), QColor(0xE1, 0xF5, 0xEE));
    // Corners: a card rounds its cover's top corners, its bottom ones square against the
    // card's texts; a picker's cover is round at all four.
    const QColor page(0xFF, 0xFF, 0xFF), cover0(0xEE, 0xED, 0xFE);
    // Points one or two pixels from a rounded corner must show the page behind. The point (20, 1)
    // on the top edge is already past the rounding, and (1, 103) on "empty" is the bottom left of
    // the cover, where the corner is square.
    const struct {
        const char* item;
        double x, y;  // in the item, negative from its right or bottom edge
        QColor color;
    } corners[] = {
        {"words", 1, 1, page},      {"words", -2, 1, page},   {"words", 20, 1, cover0},
        {"empty", 1, 103, cover0},  {"small", 1, 1, page},    {"small", -2, -2, page},
        {"small", 28, 28, cover0},
    };
    for (const auto& c : corners) {
        QQuickItem* item = h.find(QString::fromLatin1(c.item));
        // Negative values count back from the far edge: -2 on a card 170 wide is x = 168, and (-2,
        // -2) on the small cover of 56 is (54, 54).
        const QPointF local(c.x < 0 ? item->width() + c.x : c.x, c.y < 0 ? item->height() + c.y : c.y);
        const QPointF scene = item->mapToScene(local);
        EXPECT_EQ(shot.pixelColor((scene * shot.devicePixelRatio()).toPoint()), c.color) << c.item << " " << c.x << "," << c.y;
    }
    h.savePng(QStringLiteral("deck_cards"));
}

class AvatarPhotoTest : public TempDirTest {};

// The first case shows that the saved file does load when the picture is the user's own. Without
// it, a wrong path would also leave the photo not ready, and the second case would pass for the
// wrong reason.
TEST_F(AvatarPhotoTest, AnotherUsersPictureIsNeverReadFromThisDevice) {
    // A picture on this device, as a file and as a data address.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = path("face.png");
    ASSERT_TRUE(image.save(file));
    const QString local = QUrl::fromLocalFile(file).toString();
    const struct {
        bool others;
        bool ready;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        ScreenHarness h;
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the file's
        // address is not taken for another placeholder.
        ASSERT_TRUE(h.loadQml(QStringLiteral("import QtQuick\nimport Tavirol\n"
                                             "Item { width: 40; height: 40\n"
                                             "  AvatarPhoto { objectName: \"photo\"; width: 40; height: 40; "
                                             "othersPicture: %1; source: \"%2\" } }")
                                  .arg(QString::fromLatin1(c.others ? "true" : "false"), local).toUtf8()))
            << h.lastErrors().toStdString();
        EXPECT_EQ(h.find("photo")->property("ready").toBool(), c.ready) << c.others;
        // Switching it on afterwards drops the picture too.
        if (c.ready) {
            h.find("photo")->setProperty("othersPicture", true);
            EXPECT_FALSE(h.find("photo")->property("ready").toBool());
        }
    }
}

}  // namespace
}  // namespace tavirol::test
