/*
 * Loads the treats screen, its sheets and the star flight into a real Qt Quick view and checks
 * pictures, texts, motion and feedback. The fixture gives the engine pod a fake engine and lets a
 * fake backend serve the item pictures; a test then loads the shop if it needs one, loads the QML,
 * finds or clicks items by object name and waits until a condition holds. Overrides and image
 * providers are set before the QML is loaded, so they are in place when the items are created. Two
 * tests install a counting provider to see which pictures are asked for and to hold answers back.
 */
#include "features/treats/treats_screen_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/treats/treats_fly_overlay.h"
#include "shared/components/treats/treats_hosts.h"
#include "shared/components/treats/treats_layer_images.h"
#include "platform/haptics.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_haptics.h"
#include "support/fake_reduced_motion.h"
#include "support/build_paths.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "fake_treats_views_engine.h"

#include <QFile>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <mutex>
#include <QQuickItem>
#include <gtest/gtest.h>

using namespace tavirol;
using namespace tavirol::test;

namespace {

// The shown name falls back to the code when none is given, and a null price leaves the key out,
// as for the straw hat, which is already owned.
Json screenItem(const QString& imageUrl, const char* code, const char* slot, Json price, bool owned = false,
               const char* name = nullptr) {
    Json j = {{"code", code}, {"slot", slot}, {"image_url", imageUrl.toStdString()}, {"owned", owned},
              {"names", {{"en-US", name ? name : code}}}};
    if (!price.is_null()) j["price"] = price;
    return j;
}

// The shop pictures of the view: (ready, still loading), over every visible picture item.
std::pair<int, int> shopPicturesOf(QQuickItem* item) {
    std::pair<int, int> counts{0, 0};
    // A hidden item ends the walk for its whole subtree, so pictures of a tab or shelf that is not
    // on screen are not counted.
    if (!item || !item->isVisible()) return counts;
    // The class is asked for by name, which needs no private Qt header, and the address prefix
    // tells shop pictures from icons and other images.
    if (item->inherits("QQuickImageBase") &&
        item->property("source").toUrl().toString().startsWith(QStringLiteral("image://treatslayer/"))) {
        const int status = item->property("status").toInt();  // Image.Ready 1, Image.Loading 2
        // A picture that failed has another status and counts on neither side, so it shows up as
        // one too few ready.
        if (status == 1) ++counts.first;
        if (status == 2) ++counts.second;
    }
    for (QQuickItem* child : item->childItems()) {
        const auto [ready, loading] = shopPicturesOf(child);
        counts.first += ready;
        counts.second += loading;
    }
    return counts;
}

// Waits until at least `ready` shop pictures are drawn and none is still loading.
bool waitForShopPictures(ScreenHarness& h, int ready) {
    // Both halves are needed: with no picture item created yet nothing is loading either, and
    // enough ready pictures may still have slower ones beside them. The tree is walked afresh on
    // each try, because items may be created in between.
    return h.waitFor([&] {
        const auto [shown, loading] = shopPicturesOf(h.view().contentItem());
        return shown >= ready && loading == 0;
    });
}

// A stand-in for the shop's image provider: it records every address and size it is asked
// for and answers with a plain picture; addresses with "held" in them wait for release().
class CountingLayerProvider final : public QQuickAsyncImageProvider {
public:
    class Response final : public QQuickImageResponse {
    public:
        explicit Response(QSize size) {
            // A side that QML did not ask for arrives as zero or below and is filled in here: a
            // missing height becomes 100, and a missing width follows the 1159 to 1400 shape, so
            // 100 * 1159 / 1400 gives 82 in whole numbers. The floor of 1 matters at a height of
            // 1, where the division gives 0 and would make an empty image.
            if (size.height() <= 0) size.setHeight(100);
            if (size.width() <= 0) size.setWidth(std::max(1, size.height() * 1159 / 1400));
            image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image_.fill(QColor(200, 80, 60, 160));
        }
        QQuickTextureFactory* textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(image_); }
        // The engine fetches the texture only after this signal, so a response that is not
        // finished keeps its picture loading.
        void finish() { emit finished(); }

    private:
        QImage image_;
    };

    // The engine may call this on its own loading thread while the test reads the counts, so the
    // lists are touched under the lock.
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override {
        const QString address = QUrl::fromPercentEncoding(id.toUtf8());
        auto* response = new Response(requestedSize);
        std::lock_guard lock(mutex_);
        asked_.push_back({address, requestedSize});
        // The queued call lets finished go out after this method has returned; emitted in here, it
        // would fire before the engine has connected to the new response. A held response gets no
        // call at all until release().
        if (address.contains(QLatin1String("held")) && !released_)
            held_.push_back(response);
        else
            QMetaObject::invokeMethod(response, &Response::finish, Qt::QueuedConnection);
        return response;
    }
    // Answers every held request, and every later one at once.
    void release() {
        std::lock_guard lock(mutex_);
        // Set under the same lock as the list is emptied, so a request coming in at this moment is
        // either in held_ and finished below or sees the flag and is finished at once.
        released_ = true;
        // The responses belong to the thread that made them; the queued call runs finish() there
        // and not on the test's thread.
        for (Response* r : held_) QMetaObject::invokeMethod(r, &Response::finish, Qt::QueuedConnection);
        held_.clear();
    }
    // How often the picture ending in `name` was asked for at this pixel height.
    int asked(const QString& name, int height) const {
        std::lock_guard lock(mutex_);
        // The height is part of the match because the same picture may be asked for at other sizes
        // too, which must not add to the count.
        return int(std::count_if(asked_.begin(), asked_.end(), [&](const auto& a) {
            return a.first.endsWith(name) && a.second.height() == height;
        }));
    }
    int heldCount() const {
        std::lock_guard lock(mutex_);
        return int(held_.size());
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<QString, QSize>> asked_;
    std::vector<Response*> held_;
    bool released_ = false;
};

class TreatsScreenTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        bindFakeClientSources();
        engine = std::make_shared<FakeTreatsViewsEngine>(backend);
        treatsViewsEnginePod.overrideWith(engine);
        // Reduced motion is off, so the tests that watch the slides, the feeding moment and the
        // star flight get real animations.
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(false));
        servePictures();
    }

    // The shop's own item pictures (those the local backend serves), from the fake backend.
    void servePictures() {
        for (const char* name : {"hat_straw", "crown_gold", "glasses_round", "scarf_red", "ball_blue", "room_garden"}) {
            QFile file(sourceDir() + QStringLiteral("/dev_backend/data/shop/") + QLatin1String(name) +
                       QStringLiteral(".webp"));
            // An ASSERT that fails here returns from this helper only, but as SetUp() then holds a
            // fatal failure, the test body is not run.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
            ScriptedAnswer picture;
            picture.body = file.readAll().toStdString();
            picture.contentType = "image/webp";
            backend.script("GET", std::string("/shop-images/") + name + ".webp", std::move(picture));
        }
    }
    QString picture(const char* name) const {
        return backend.baseUrl() + QStringLiteral("/shop-images/") + QLatin1String(name) + QStringLiteral(".webp");
    }

    void loadShop() {
        Json items = Json::array({screenItem(picture("hat_straw"), "hat_straw", "head", nullptr, true, "Straw hat"),
                                  screenItem(picture("crown_gold"), "crown", "head", 150, false, "Golden crown"),
                                  screenItem(picture("glasses_round"), "glasses", "eyes", 80, false, "Round glasses"),
                                  screenItem(picture("scarf_red"), "scarf", "neck", 60, false, "Red scarf"),
                                  screenItem(picture("ball_blue"), "ball", "toy", 30, false, "Blue ball"),
                                  screenItem(picture("room_garden"), "garden", "room", 300, false, "Garden")});
        // Worn is told twice, on the item and in the worn map by slot. With a balance of 120 the
        // crown at 150 is 30 short, and 2 treats given today leave room for one more under the
        // limit of 3.
        items[0]["worn"] = true;
        engine->setBalance(120);
        engine->loadShop(backend, FakeTreatsViewsEngine::shopJson(items, 120, 2, {{"head", "hat_straw"}}));
    }

    TreatsScreenModel* screenModel(ScreenHarness& h) {
        auto* page = h.find(QStringLiteral("treatsScreen"));
        return page ? page->property("model").value<TreatsScreenModel*>() : nullptr;
    }

    FakeBackend backend;
    std::shared_ptr<FakeTreatsViewsEngine> engine;
};

}  // namespace

TEST_F(TreatsScreenTest, DressUpTabWithTilesAndTheNeedMoreBar) {
    loadShop();
    ScreenHarness h;
    installTreatsLayerImages(h.view().engine());
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/treats/TreatsScreen.qml"))) << h.lastErrors().toStdString();
    auto* model = screenModel(h);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return model->dressUpActive(); }));
    EXPECT_EQ(h.text(QStringLiteral("treatsBalanceText")), QStringLiteral("120"));
    ASSERT_TRUE(h.click(QStringLiteral("treatsTile_crown")));
    ASSERT_TRUE(h.waitFor([&] { return model->actionCase() == QStringLiteral("needMore"); }));
    EXPECT_EQ(h.text(QStringLiteral("treatsActionLabel")), QStringLiteral("Need 30 more treats"));
    // The worn hat on the dog and the visible tiles of the outfits.
    EXPECT_TRUE(waitForShopPictures(h, 4));
    h.waitForAnimations();
    h.savePng(QStringLiteral("treats_dress_up"));

    // Tapping the selected tile again clears the choice.
    ASSERT_TRUE(h.click(QStringLiteral("treatsTile_crown")));
    EXPECT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("treatsActionLabel")) ==
                                       i18nServicePod().translate(QStringLiteral("treats_screen.shop.action.pick")); }));
}

// The dress-up tab decodes every outfit's picture ahead, at the height at which the dog draws
// it, and no room, toy, bowl or bed picture; the worn hat on the dog is the same decoded
// picture.
TEST_F(TreatsScreenTest, OutfitPicturesAreDecodedAheadAtTheDogsHeight) {
    loadShop();
    ScreenHarness h;
    auto* provider = new CountingLayerProvider();
    h.view().engine()->addImageProvider(TreatsLayerImageProvider::kName, provider);  // the engine owns it
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/treats/TreatsScreen.qml"))) << h.lastErrors().toStdString();
    auto* model = screenModel(h);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return model->dressUpActive(); }));
    // A height in pixels, worked out from the screen's pixel ratio; the QML room must report the
    // same figure, or the pictures decoded ahead would not be the ones the dog draws.
    const int dogHeight = TreatsRoomGeometry::dogCacheHeight(h.view().devicePixelRatio());
    EXPECT_EQ(h.find(QStringLiteral("treatsRoom"))->property("dogCacheHeight").toInt(), dogHeight);
    const struct {
        const char* picture;
        bool ahead;
    } cases[] = {{"hat_straw.webp", true}, {"crown_gold.webp", true}, {"glasses_round.webp", true},
                 {"scarf_red.webp", true}, {"ball_blue.webp", false},  {"room_garden.webp", false}};
    ASSERT_TRUE(h.waitFor([&] {
        return std::all_of(std::begin(cases), std::end(cases),
                           [&](const auto& c) { return !c.ahead || provider->asked(QLatin1String(c.picture), dogHeight) > 0; });
    }));
    EXPECT_TRUE(waitForShopPictures(h, 4));
    // The worn hat on the dog has the same address and height as the picture decoded ahead, so
    // Qt's picture cache can answer it; a second request at this height would make the count 2.
    // Requests at other heights do not count, so the ball and the garden may still be drawn
    // elsewhere.
    for (const auto& c : cases)
        EXPECT_EQ(provider->asked(QLatin1String(c.picture), dogHeight), c.ahead ? 1 : 0) << c.picture;
}

// Changing the worn room, bed, toy, bowl or an outfit layer keeps the old picture on screen
// until the new one is ready; the travel corner shows only while no room picture is shown.
TEST_F(TreatsScreenTest, OldPicturesStayWhileNewOnesLoad) {
    ScreenHarness h;
    auto* provider = new CountingLayerProvider();
    h.view().engine()->addImageProvider(TreatsLayerImageProvider::kName, provider);
    // Both components read the root's layers, so setting one property changes the dog and the
    // outfit picture together; no shop or model is needed.
    ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nRectangle {\n width: 390; height: 600; color: \"white\"\n"
                          " property var layers: []\n property var around: ({})\n"
                          " TreatsRoom { x: 16; width: 358; layers: parent.layers; around: parent.around }\n"
                          " TreatsOutfitPicture { x: 16; y: 300; width: 120; height: 146; layers: parent.layers }\n}\n"))
        << h.lastErrors().toStdString();
    // These addresses are not fetched: the counting provider answers for them and just looks at
    // whether they contain "held", so the prefix decides which pictures wait.
    const auto address = [](const char* name) { return QStringLiteral("https://shop.test/") + QLatin1String(name); };
    const auto around = [&](const char* prefix) {
        return QVariantMap{{"room", address(prefix) + "room"}, {"bed", address(prefix) + "bed"},
                           {"toy", address(prefix) + "toy"}, {"bowl", address(prefix) + "bowl"}};
    };
    // Pairs each picture item with the ending of its address; the hat stands twice because the dog
    // and the outfit picture both draw it.
    const struct {
        const char* item;
        const char* slot;
    } pictures[] = {{"treatsWornRoom", "room"}, {"treatsBed", "bed"},         {"treatsToy", "toy"},
                    {"treatsBowl", "bowl"},     {"treatsDogLayer_0", "hat"}, {"treatsOutfitLayer_0", "hat"}};
    const auto shown = [&](const char* item) { return h.find(QLatin1String(item))->property("shownSource").toString(); };
    const auto allShow = [&](const char* prefix) {
        return std::all_of(std::begin(pictures), std::end(pictures), [&](const auto& p) {
            return shown(p.item) == treatsLayerImageProvider(address(prefix) + QLatin1String(p.slot));
        });
    };
    auto* root = h.root();
    const auto travelCorner = [&] {
        auto* corner = root->findChild<QQuickItem*>(QStringLiteral("treatsTravelCorner"));
        return corner && corner->isVisible();
    };
    EXPECT_TRUE(travelCorner()) << "no room worn";
    root->setProperty("around", around("old_"));
    root->setProperty("layers", QStringList{address("old_hat")});
    ASSERT_TRUE(h.waitFor([&] { return allShow("old_"); }));
    EXPECT_FALSE(travelCorner());

    root->setProperty("around", around("held_"));
    root->setProperty("layers", QStringList{address("held_hat")});
    // The room, bed, toy, bowl, the dog's layer and the outfit picture's layer are asked for.
    ASSERT_TRUE(h.waitFor([&] { return provider->heldCount() == 6; }));
    // By now the six new pictures are held back, the hat counted twice; settling gives a too early
    // swap the time to show before the old addresses are checked.
    h.settle();
    for (const auto& p : pictures)
        EXPECT_EQ(shown(p.item), treatsLayerImageProvider(address("old_") + QLatin1String(p.slot))) << p.item;
    EXPECT_FALSE(travelCorner()) << "the old room stays";
    h.savePng(QStringLiteral("treats_room_while_loading"));

    provider->release();
    EXPECT_TRUE(h.waitFor([&] { return allShow("held_"); }));
    EXPECT_FALSE(travelCorner());

    // Taking the room off shows the travel corner at once.
    root->setProperty("around", QVariantMap{});
    EXPECT_TRUE(h.waitFor([&] { return travelCorner(); }));
    // An old picture is kept while a new address loads; with no new address there is nothing to
    // wait for, so the bed goes as well.
    EXPECT_EQ(shown("treatsBed"), QString());
}

TEST_F(TreatsScreenTest, FeedingPlaysTheMomentAndFillsTheNextHeart) {
    auto haptics = std::make_shared<FakeHaptics>();
    hapticsPod.overrideWith(haptics);
    loadShop();
    // The answer follows from loadShop(): 2 treats and one more make 3, and 120 - 5 leaves 115.
    backend.script("POST", "/api/v1/public/treats/dog-treats",
                   ScriptedAnswer::json({{"price", 5}, {"daily_limit", 3}, {"fed_today", 3}, {"balance", 115}}));
    ScreenHarness h;
    installTreatsLayerImages(h.view().engine());
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/treats/TreatsScreen.qml"))) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("treatsGiveTreat")) != nullptr; }));
    h.waitForAnimations();
    ASSERT_TRUE(h.click(QStringLiteral("treatsGiveTreat")));
    auto* room = h.find(QStringLiteral("treatsRoom"));
    ASSERT_NE(room, nullptr);
    // Caught well into the moment for the saved picture; playing is still true here and must turn
    // false by itself before the sound and the count are read.
    ASSERT_TRUE(h.waitFor([&] { return room->property("moment").toDouble() >= 0.62; }));
    EXPECT_TRUE(room->property("playing").toBool());
    h.savePng(QStringLiteral("treats_feeding"));
    EXPECT_TRUE(h.waitFor([&] { return !room->property("playing").toBool(); }));
    EXPECT_TRUE(engine->sounds.contains(QStringLiteral("dogMunch")));
    EXPECT_EQ(engine->shop()->state().shop->dogTreats->fedToday, 3);
    // The tap gives a selection click, the munch one light impact.
    EXPECT_EQ(haptics->calls, (QStringList{"selection", "light"}));
}

TEST_F(TreatsScreenTest, AchievementsAndEarnTabs) {
    loadShop();
    engine->progress = TreatsProgress{10, 120, 12};
    engine->knownKeys = {QStringLiteral("streak_level:30")};
    // 40 left of the daily 150 is what the earn tab later words as 110 / 150 today.
    engine->studyLeft = 40;
    ScreenHarness h(QSize(390, 1500));
    installTreatsLayerImages(h.view().engine());
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/treats/TreatsScreen.qml"))) << h.lastErrors().toStdString();
    auto* model = screenModel(h);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return model->dressUpActive() && !model->progressLoading(); }));
    ASSERT_TRUE(h.click(QStringLiteral("treatsTab_1")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("treatsAchievementsTab")) != nullptr; }));
    EXPECT_EQ(h.find(QStringLiteral("treatsActionBar")), nullptr);  // only on the dress-up tab
    h.waitForAnimations();
    h.savePng(QStringLiteral("treats_achievements"));
    // A locked level's disc is tertiary, the colour of its amount pill (both lie on the card).
    const QImage shot = h.grab();
    // Item positions are in logical units and the grabbed picture is in device pixels: a scene
    // point (30, 19) is pixel (60, 38) at a ratio of 2.
    const auto pixelAt = [&](QQuickItem* item, QPointF local) {
        const QPointF p = item->mapToScene(local) * h.view().devicePixelRatio();
        return shot.pixelColor(p.toPoint());
    };
    const auto discs = h.findAll(QStringLiteral("treatsLevelTagDisc"));
    const auto pills = h.findAll(QStringLiteral("treatsLevelAmountPill"));
    // The two lists are paired by index, so unequal lengths would compare a disc with another
    // level's pill.
    ASSERT_EQ(discs.size(), pills.size());
    int locked = 0;
    for (qsizetype i = 0; i < discs.size(); ++i) {
        if (discs[i]->property("tagState").toString() != QStringLiteral("later")) continue;
        // Rows outside the grab have no pixel to read, so the pill's lower edge in the scene is
        // held against the view height first.
        const QRectF pill = pills[i]->mapRectToScene(QRectF(0, 0, pills[i]->width(), pills[i]->height()));
        if (pill.bottom() > h.view().height() - 1) continue;  // below the picture
        ++locked;
        // Inside the disc (radius 24 about (30, 38)) above the threshold; inside the pill by its left end.
        EXPECT_EQ(pixelAt(discs[i], QPointF(30, 19)), pixelAt(pills[i], QPointF(4, pills[i]->height() / 2))) << i;
    }
    // Guards against a loop that skipped every row and so compared nothing.
    EXPECT_GT(locked, 0) << "the progress leaves levels locked";

    ASSERT_TRUE(h.click(QStringLiteral("treatsTab_2")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("treatsEarnTab")) != nullptr; }));
    EXPECT_EQ(model->earn().value(QStringLiteral("today")).toString(), QStringLiteral("110 / 150 today"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("treats_earn"));
}

TEST_F(TreatsScreenTest, BoughtSheetShowsTheItemOnTheDog) {
    ScreenHarness h;
    installTreatsLayerImages(h.view().engine());
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/treats/TreatsBoughtSheet.qml"),
                                 {{"itemName", QStringLiteral("Straw hat")},
                                  {"group", QStringLiteral("wear")},
                                  {"layers", QVariantList{picture("hat_straw")}},
                                  {"line", QStringLiteral("Your dog is wearing it. 1 treat left.")}}))
        << h.lastErrors().toStdString();
    EXPECT_TRUE(waitForShopPictures(h, 1));
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("treatsBoughtName")), QStringLiteral("Straw hat"));
    h.savePng(QStringLiteral("treats_bought_sheet"));
}

TEST_F(TreatsScreenTest, WelcomeGiftSheetCountsToItsTotal) {
    TreatEvent account, onboarding;
    account.type = TreatEventType::accountCreated;
    account.amount = 20;
    onboarding.type = TreatEventType::onboardingCompleted;
    onboarding.amount = 25;
    // Two events become one gift: 20 and 25 add up to the 45 awaited below.
    const auto gift = TreatsGift::fromEvents({account, onboarding});
    ScreenHarness h(QSize(390, 700));
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("shared/components/treats/TreatsGiftSheet.qml"),
                                 TreatsGiftHostModel::sheetProperties(gift)))
        << h.lastErrors().toStdString();
    // The star's fountain plays over the sheet once the star is in.
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("treatsGiftFountain")) != nullptr; }))
        << h.lastErrors().toStdString();
    // The big star is drawn at its shown size, not scaled up from the small icon (it blurred).
    auto* star = h.find(QStringLiteral("treatsGiftStar"));
    ASSERT_NE(star, nullptr);
    EXPECT_GE(star->implicitWidth(), 140.0);
    auto* total = h.find(QStringLiteral("treatsGiftTotal"));
    ASSERT_NE(total, nullptr);
    // The total counts up, so its end value is waited for; read earlier, the text could be a step
    // on the way.
    ASSERT_TRUE(h.waitFor([&] { return total->property("shown").toDouble() == 45; }));
    EXPECT_EQ(h.text(QStringLiteral("treatsTotalText")), QStringLiteral("+45"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("treats_gift_welcome"));
}

TEST_F(TreatsScreenTest, EveryRowOfTheGiftBoxFadesAndSlidesIn) {
    const QString progress = QStringLiteral(R"({"mastered_words":12,"current_streak_days":3,"completed_sessions":40})");
    TreatEvent past, reminder;
    past.type = TreatEventType::pastProgress;
    past.amount = 300;
    past.dataJson = progress;
    reminder.type = TreatEventType::reminderEnabled;
    reminder.amount = 20;
    const auto gift = TreatsGift::fromEvents({reminder, past});
    ScreenHarness h(QSize(390, 900));
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("shared/components/treats/TreatsGiftSheet.qml"),
                                 TreatsGiftHostModel::sheetProperties(gift)))
        << h.lastErrors().toStdString();
    // The figures first, then the lines: each starts faded out, 8 % of its width to the left.
    QList<QQuickItem*> rows{h.find(QStringLiteral("treatsGiftFigures"))};
    rows += h.findAll(QStringLiteral("treatsAmountLine"));
    ASSERT_EQ(rows.size(), 3);
    // Read without a wait after the load: one in front of this loop would let the slide run on and
    // miss the start values. A row 300 wide starts at -24.
    for (QQuickItem* row : rows) {
        ASSERT_NE(row, nullptr);
        EXPECT_NEAR(row->property("slideOffset").toDouble(), -0.08 * row->width(), 0.5) << row->objectName().toStdString();
        EXPECT_LT(row->opacity(), 1.0);
    }
    // The figures move before they have settled.
    QQuickItem* figures = rows.front();
    // For a row 300 wide this is the stretch between -23.5 and -0.5, half a pixel clear of both
    // ends, so neither the start nor the settled place passes for movement.
    EXPECT_TRUE(h.waitFor([&] {
        const double x = figures->property("slideOffset").toDouble();
        return x > -0.08 * figures->width() + 0.5 && x < -0.5;
    }));
    ASSERT_TRUE(h.waitForAnimations());
    for (QQuickItem* row : rows) {
        EXPECT_DOUBLE_EQ(row->property("slideOffset").toDouble(), 0.0) << row->objectName().toStdString();
        EXPECT_DOUBLE_EQ(row->opacity(), 1.0);
    }
    h.savePng(QStringLiteral("treats_gift_past_progress"));
}

TEST_F(TreatsScreenTest, StarsFlyIntoThePill) {
    engine->shown = true;
    engine->setBalance(40);
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(import QtQuick
import Tavirol
Rectangle { width: 390; height: 844; color: Theme.pageBackground
    TabScreenAppBar { width: parent.width; title: "Home"; padding: 16 }
    TreatsFlightLayer {}
})")) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("treatsCounterStar")) != nullptr; }));
    auto& overlay = treatsFlyOverlayPod();
    engine->unseen = 12;
    // Setting unseen by itself tells the overlay nothing; the signal is what starts the flight of
    // these 12.
    emit engine->changed();
    ASSERT_TRUE(h.waitFor([&] { return overlay.isFlying(); }));
    // The layer's frame animation moves the flight on; the picture is taken at a set moment.
    if (overlay.elapsedMs() < 700) overlay.advance(700 - overlay.elapsedMs());
    // The step above adds just what is missing to 700 ms: at 300 it is 400, and from 700 on there
    // is none. Settling lets the view draw the stars there before they are looked for.
    h.settle();
    EXPECT_FALSE(h.findAll(QStringLiteral("treatsFlyingStar")).isEmpty());
    h.savePng(QStringLiteral("treats_flight"));
    // Once every star has landed (the twelfth at 60 * 11 + 750 ms) the burst plays at the pill.
    overlay.advance(1500 - overlay.elapsedMs());
    // 1500 ms lies past the last landing at 60 * 11 + 750 = 1410, yet the flight goes on because
    // the burst still has to play.
    ASSERT_TRUE(overlay.isFlying());
    EXPECT_TRUE(h.waitFor([&] {
        QQuickItem* burst = h.find(QStringLiteral("treatsFlightBurst"));
        return burst && burst->property("item").value<QObject*>() != nullptr;
    })) << h.lastErrors().toStdString();
    // Carries the flight's clock well past the burst, so it ends without waiting for real time.
    overlay.advance(2000);
    ASSERT_TRUE(h.waitFor([&] { return !overlay.isFlying(); }));
    // The 12 unseen treats have joined the 40.
    EXPECT_EQ(engine->shownBalance(), 52);
    EXPECT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("treatsCounterFigure")) == QStringLiteral("52"); }));
}
