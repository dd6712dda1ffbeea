// The easter egg: each tap adds a peek and a mascot sound; peeks are placed by side and
// fraction; each leaves by itself; a tap on the mascot shows the toast.
#include "base/errors/app_error.h"
#include "features/easter_eggs/easter_eggs_view_model.h"
#include "shared/components/toast_service.h"
#include "support/log_text.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QSignalSpy>
#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::ScreenHarness;

// Each draw takes the next scripted value, and a test that scripts nothing gets side 0 and
// fraction 0 every time, so placement is repeatable.
class ScriptedRandom final : public EasterEggRandom {
public:
    std::deque<int> sides;
    std::deque<double> fractions;
    int nextSide() override { return take(sides, 0); }
    double nextFraction() override { return take(fractions, 0.0); }

private:
    template <class T>
    static T take(std::deque<T>& q, T fallback) {
        // An exhausted queue is no error: with sides set to {2}, the first draw gives 2 and each
        // later one 0. The check also keeps front() from being called on an empty deque.
        if (q.empty()) return fallback;
        T v = q.front();
        q.pop_front();
        return v;
    }
};

class CountingMascotSound final : public MascotSoundPlayer {
public:
    int played = 0;
    std::optional<QString> failWith;  // set: the sound throws an AppError with this key
    void playMascotSound() override {
        // Thrown before the count goes up, so played holds the sounds that really went through.
        if (failWith) throw AppError("the mascot sound cannot play", *failWith);
        ++played;
    }
};

class EasterEggsViewModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        mascotSoundPlayerPod.overrideWith(sound);
        easterEggRandomPod.overrideWith(random);
    }
    // Both fakes are made with the fixture object, before SetUp runs, which is why SetUp can hand
    // them to the pods. Tests keep using them to script values and read counts.
    std::shared_ptr<CountingMascotSound> sound = std::make_shared<CountingMascotSound>();
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
};

TEST_F(EasterEggsViewModelTest, EachTapAddsAPeekWithItsSoundAndUnknownKeysChangeNothing) {
    EasterEggsViewModel vm(1);
    vm.addEggToQueue();
    vm.addEggToQueue();
    vm.addEggToQueue();
    EXPECT_EQ(vm.activeKeys(), (QVariantList{1, 2, 3}));
    EXPECT_EQ(sound->played, 3);

    // Attached after the three taps, so it counts only what follows. Completing the unknown key 42
    // must emit nothing, or views would refresh without a change.
    QSignalSpy changed(&vm, &EasterEggsViewModel::activeChanged);
    vm.onEggAnimationComplete(42);
    EXPECT_EQ(changed.count(), 0);
    vm.onEggAnimationComplete(2);
    EXPECT_EQ(vm.activeKeys(), (QVariantList{1, 3}));
    vm.addEggToQueue();
    EXPECT_EQ(vm.activeKeys(), (QVariantList{1, 3, 4}));  // keys are never reused
}

// A sound that cannot play is logged with its key; the peek still comes.
TEST_F(EasterEggsViewModelTest, ASoundThatCannotPlayIsLoggedAndThePeekComes) {
    sound->failWith = QStringLiteral("easter_eggs.errors.sound");
    EasterEggsViewModel vm(1);
    // The sound's AppError has to be caught inside this call. The peek then gets its key as usual,
    // and the log carries the error's key in brackets.
    ASSERT_NO_THROW(vm.addEggToQueue());
    EXPECT_EQ(vm.activeKeys(), (QVariantList{1}));
    EXPECT_TRUE(test::logText().contains(QStringLiteral("[easter_eggs.errors.sound]")));
}

TEST_F(EasterEggsViewModelTest, PeeksArePlacedBySideAndFraction) {
    // The fraction runs along the edge, over its length less 150. Left with 0.5 on a height of 844
    // gives y = 0.5 * 694 - 100 = 247, and top with 0.25 on a width of 390 gives x = 0.25 * 240 =
    // 60. The start offset of 200 points out of the screen on the peek's own side.
    struct Case {
        MascotSide side;
        double r;
        MascotPeek expected;
    } cases[] = {
        {MascotSide::left, 0.5, {MascotSide::left, -200, 0, M_PI / 2, 0, 0.5 * (844 - 150) - 100}},
        {MascotSide::right, 0.0, {MascotSide::right, 200, 0, 3 * M_PI / 2, 390 - 150, -100}},
        {MascotSide::top, 0.25, {MascotSide::top, 0, -200, M_PI, 0.25 * (390 - 150), 0}},
    };
    for (const auto& c : cases) {
        const MascotPeek p = placeMascotPeek(c.side, c.r, 390, 844);
        EXPECT_DOUBLE_EQ(p.startDx, c.expected.startDx);
        EXPECT_DOUBLE_EQ(p.startDy, c.expected.startDy);
        EXPECT_DOUBLE_EQ(p.rotation, c.expected.rotation);
        EXPECT_DOUBLE_EQ(p.x, c.expected.x);
        EXPECT_DOUBLE_EQ(p.y, c.expected.y);
    }
    // Side number 2 is the top, and 0.5 * (390 - 150) gives x = 120.
    random->sides = {2};
    random->fractions = {0.5};
    const QVariantMap place = EasterEggsViewModel(1).placePeek(390, 844);
    EXPECT_EQ(place.value("side").toString(), "top");
    // The map carries degrees, while placeMascotPeek returns radians: pi there is 180 here.
    EXPECT_DOUBLE_EQ(place.value("rotation").toDouble(), 180);
    EXPECT_DOUBLE_EQ(place.value("x").toDouble(), 120);
}

// Adds nothing to the fixture; it gives the screen test a suite name of its own with the same fake
// sound and random values.
class EasterEggsWrapperScreenTest : public EasterEggsViewModelTest {};

TEST_F(EasterEggsWrapperScreenTest, PeeksSlideInAndLeaveByThemselvesAndATapShowsTheToast) {
    // The draws are taken in pairs, one side and one fraction per egg: left with 0.6, top with
    // 0.3, right with 0.1.
    random->sides = {0, 2, 1};
    random->fractions = {0.6, 0.3, 0.1};
    // Keeps the toast up for a minute, so it cannot vanish before its text is read.
    toastServicePod().setDisplayMs(60000);
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 844
    color: Theme.pageBackground
    EasterEggsWrapper { objectName: "layer"; anchors.fill: parent; slideMs: 600 }
    ToastHost { anchors.fill: parent }
})")) << h.lastErrors().toStdString();
    // The eggs are added to the shared view model from outside; the layer in the loaded scene must
    // follow it to show them.
    auto& vm = easterEggsViewModelPod();
    vm.addEggToQueue();
    vm.addEggToQueue();
    vm.addEggToQueue();
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("mascotPeek")).size() == 3; }));
    // all three in place: the slide in is over and the slide out has not moved them yet
    ASSERT_TRUE(h.waitFor([&] {
        const auto peeks = h.findAll(QStringLiteral("easterEggMascotTap"));
        return std::all_of(peeks.begin(), peeks.end(), [](QQuickItem* p) { return p->property("progress").toDouble() > 0.999; });
    }));
    // each peek keeps the place drawn for it (a later egg does not rebuild the others)
    QList<QPoint> places;
    // Rounded to whole pixels: left gives y = 0.6 * 694 - 100 = 316.4, so 316; right gives 0.1 *
    // 694 - 100 = -30.6, so -31; top gives x = 0.3 * 240 = 72.
    for (QQuickItem* m : h.findAll(QStringLiteral("mascotPeek"))) places << QPointF(m->x(), m->y()).toPoint();
    // Sorting makes the comparison independent of the order in which the items are found. The
    // three x values differ, so the result is unambiguous.
    std::sort(places.begin(), places.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    EXPECT_EQ(places, (QList<QPoint>{{0, 316}, {72, 0}, {240, -31}}));
    h.savePng(QStringLiteral("easter_egg_peek"));
    ASSERT_TRUE(h.click(QStringLiteral("mascotPeekTap")));
    EXPECT_EQ(toastServicePod().text(), QStringLiteral("Woof! You found me."));
    // Still three, one for each egg added: the tap on a mascot plays no further sound.
    EXPECT_EQ(sound->played, 3);

    // The test never reports an animation as complete, so the layer has to do it for each peek.
    // The model empties first, and the items go after it.
    ASSERT_TRUE(h.waitFor([&] { return vm.active().empty(); }));
    EXPECT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("mascotPeek")).isEmpty(); }));
}

}  // namespace
}  // namespace tavirol
