// Sheets on the root page stack: which kind draws a grab handle, where a flexible sheet rests
// and how it follows a drag (closing when let go below its lowest height), the content that
// scrolls under a drag once the sheet is at its highest, the opening duration, and how the
// dynamic-height and the draggable sheet make room for the keyboard. Pictures go to
// <build>/screenshots/.
#include "core/navigation/app_navigation.h"
#include "support/build_paths.h"
#include "support/manual_animation_clock.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace tavirol {
namespace {

using test::ScreenHarness;

constexpr double kClosed = -1;

class PageStackScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        h = std::make_unique<ScreenHarness>();
        ASSERT_TRUE(h->loadQml("import QtQuick\nimport Tavirol\n"
                               "PageStack { model: AppNavigation.rootPages }\n"))
            << h->lastErrors().toStdString();
    }

    static AppNavigation& nav() { return appNavigationPod(); }
    static PageScreen rows(int count) {
        const QUrl url = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/core/navigation/SheetRowsPage.qml"));
        return PageScreen{url, {{QStringLiteral("rows"), count}}};
    }
    QQuickItem* sheet() const { return h->find(QStringLiteral("sheet")); }
    QQuickItem* scroll() const { return h->find(QStringLiteral("sheetScroll")); }
    double windowHeight() const { return h->view().height(); }
    // The open sheet's height as a share of the window; kClosed once no sheet is there.
    double fraction() const {
        QQuickItem* s = sheet();
        return s ? s->height() / windowHeight() : kClosed;
    }
    bool restsAt(double expected) {
        if (expected == kClosed) return h->waitFor([&] { return sheet() == nullptr; });
        h->waitForAnimations();
        return h->waitFor([&] { return std::abs(fraction() - expected) < 0.005; });
    }
    // A slow drag (4 pixels every 16 ms, no fling) by dy from a point of the window, let go there.
    void drag(QPoint from, int dy) {
        QTest::mousePress(&h->view(), Qt::LeftButton, Qt::NoModifier, from);
        const int steps = std::max(1, std::abs(dy) / 4);
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(&h->view(), from + QPoint(0, dy * i / steps), 16);
        QTest::mouseRelease(&h->view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy), 16);
        h->settle();
    }
    // Drags by dy from a point 100 below the sheet's top edge.
    void dragSheet(int dy) {
        const QPointF top = sheet()->mapToScene(QPointF(sheet()->width() / 2, 100));
        drag(top.toPoint(), dy);
    }

    std::unique_ptr<ScreenHarness> h;
};

// One grab handle on a sheet: the dynamic-height sheet draws it, the flexible and the
// draggable sheet leave it to their content.
TEST_F(PageStackScreenTest, OnlyTheDynamicHeightSheetDrawsAHandle) {
    struct Case {
        const char* kind;
        std::function<QCoro::Task<QVariant>()> open;
        bool handle;
    };
    const std::vector<Case> cases{
        {"dynamic", [] { return nav().openDynamicHeightModal(rows(3), ModalRouteName::termView); }, true},
        {"flexible", [] { return nav().openFlexibleBottomSheet(rows(3), ModalRouteName::termView); }, false},
        {"draggable", [] { return nav().openModalBottomSheet(rows(3)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto opened = c.open();
        ASSERT_TRUE(h->waitFor([&] { return h->find(QStringLiteral("sheetRow_2")) != nullptr; }));
        h->waitForAnimations();
        QQuickItem* handle = h->find(QStringLiteral("sheetHandle"));
        EXPECT_EQ(handle != nullptr, c.handle);
        if (handle) {
            EXPECT_EQ(handle->width(), 40);
            EXPECT_EQ(handle->height(), 4);
            // 8 above it, 8 below: the content starts 20 below the sheet's top
            EXPECT_NEAR(handle->mapToItem(sheet(), QPointF(0, 0)).y(), 8, 0.5);
            EXPECT_NEAR(h->find(QStringLiteral("sheetRow_0"))->mapToItem(sheet(), QPointF(0, 0)).y(), 20, 0.5);
        }
        nav().closeSheet(nav().rootStack().back().key);
        ASSERT_TRUE(h->waitFor([&] { return sheet() == nullptr; }));
    }
}

// A flexible sheet opens at its initial height (or as high as its content when none is
// given), comes to rest at the nearest of its heights when let go, and closes when let go
// more than 48 below the lowest of them.
TEST_F(PageStackScreenTest, AFlexibleSheetRestsAtItsHeightsAndClosesBelowTheLowest) {
    struct Step {
        int dy;
        double rest;
    };
    struct Case {
        const char* name;
        FlexibleSheetOptions options;
        int rowCount;
        double opensAt;
        std::vector<Step> steps;
    };
    FlexibleSheetOptions term;
    term.initHeight = 0.7;
    term.maxHeight = 0.9;
    FlexibleSheetOptions anchored;
    anchored.anchors = {0.3, 0.6};
    anchored.minHeight = 0.3;
    anchored.initHeight = 0.6;
    anchored.maxHeight = 0.9;
    FlexibleSheetOptions fixed;  // the collection and deck sheets: 0.9 only, 0 among the anchors
    fixed.anchors = {0.0, 0.9};
    fixed.initHeight = 0.9;
    fixed.minHeight = 0.9;
    fixed.maxHeight = 0.9;
    const double threeRows = 180.0 / 844;
    const std::vector<Case> cases{
        {"initial and maximum", term, 40, 0.7, {{-140, 0.9}, {40, 0.9}, {150, 0.7}, {120, kClosed}}},
        {"anchors and minimum", anchored, 40, 0.6, {{-60, 0.6}, {200, 0.3}, {100, kClosed}}},
        {"one height", fixed, 40, 0.9, {{40, 0.9}, {80, kClosed}}},
        {"as high as the content", {}, 3, threeRows, {{-300, 0.8}, {450, threeRows}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = nav().openFlexibleBottomSheet(rows(c.rowCount), ModalRouteName::termView, c.options);
        ASSERT_TRUE(h->waitFor([&] { return h->find(QStringLiteral("sheetRow_0")) != nullptr; }));
        ASSERT_TRUE(restsAt(c.opensAt)) << fraction();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.dy);
            dragSheet(step.dy);
            ASSERT_TRUE(restsAt(step.rest)) << fraction();
        }
        if (sheet()) {
            nav().closeSheet(nav().rootStack().back().key);
            ASSERT_TRUE(h->waitFor([&] { return sheet() == nullptr; }));
        }
        // a sheet closed by the drag completes its task without a result
        EXPECT_TRUE(h->waitFor([&] { return opened.isReady(); }));
    }
}

// At its highest the sheet stays and its content scrolls: up under the drag, back down
// before the sheet moves again; a drag that starts on a button takes over from it, and the
// wheel scrolls too.
TEST_F(PageStackScreenTest, AtItsHighestTheSheetScrollsItsContent) {
    FlexibleSheetOptions options;
    options.initHeight = 0.9;
    options.maxHeight = 0.9;
    auto opened = nav().openFlexibleBottomSheet(rows(40), ModalRouteName::termView, options);
    ASSERT_TRUE(h->waitFor([&] { return h->find(QStringLiteral("sheetRowButton")) != nullptr; }));
    ASSERT_TRUE(restsAt(0.9));
    QQuickItem* button = h->find(QStringLiteral("sheetRowButton"));
    QQuickItem* rowsItem = h->find(QStringLiteral("sheetRows"));
    const QPoint onButton = button->mapToScene(QPointF(button->width() / 2, 30)).toPoint();

    drag(onButton, -300);
    ASSERT_TRUE(h->waitForAnimations());
    const double scrolled = scroll()->property("contentY").toDouble();
    EXPECT_GT(scrolled, 250);
    EXPECT_NEAR(fraction(), 0.9, 0.005) << "the sheet stays at its highest";
    EXPECT_EQ(rowsItem->property("taps").toInt(), 0) << "the drag is no tap";

    dragSheet(150);
    ASSERT_TRUE(h->waitForAnimations());
    EXPECT_LT(scroll()->property("contentY").toDouble(), scrolled - 100);
    EXPECT_GT(scroll()->property("contentY").toDouble(), 0) << "the content scrolls back first";
    EXPECT_NEAR(fraction(), 0.9, 0.005);

    const double before = scroll()->property("contentY").toDouble();
    const QPointF at = sheet()->mapToScene(QPointF(100, 300));
    QWheelEvent wheel(at, at, QPoint(0, 0), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&h->view(), &wheel);
    h->settle();
    EXPECT_GT(scroll()->property("contentY").toDouble(), before + 60);

    scroll()->setProperty("contentY", 0);
    h->savePng(QStringLiteral("sheet_flexible_highest"));
    ASSERT_TRUE(h->click(QStringLiteral("sheetRowButton")));
    EXPECT_EQ(rowsItem->property("taps").toInt(), 1) << "a tap still reaches the content";
    nav().closeSheet(nav().rootStack().back().key);
}

// The flexible sheet rises to its initial height over its opening duration.
TEST_F(PageStackScreenTest, AFlexibleSheetOpensOverItsDuration) {
    test::ManualAnimationClock clock;
    FlexibleSheetOptions options;
    options.initHeight = 0.7;
    options.maxHeight = 0.9;
    options.durationMs = 600;
    auto opened = nav().openFlexibleBottomSheet(rows(40), ModalRouteName::termView, options);
    ASSERT_TRUE(h->waitFor([&] { return h->find(QStringLiteral("sheetRow_0")) != nullptr; }));
    clock.advanceBy(300);
    EXPECT_GT(fraction(), 0.3);
    EXPECT_LT(fraction(), 0.69) << "still rising half way";
    clock.advanceBy(350);
    EXPECT_NEAR(fraction(), 0.7, 0.005);
    nav().closeSheet(nav().rootStack().back().key);
}

// The dynamic-height sheet: its bottom padding follows the keyboard over 300 ms and a change
// of its content's height moves over 250 ms. The draggable sheet fills the window and keeps
// its content above the keyboard at once.
TEST_F(PageStackScreenTest, SheetsMakeRoomForTheKeyboard) {
    test::ManualAnimationClock clock;
    QQuickItem* stack = h->root();
    auto dynamic = nav().openDynamicHeightModal(rows(3), ModalRouteName::termView);
    ASSERT_TRUE(h->waitFor([&] { return h->find(QStringLiteral("sheetRow_2")) != nullptr; }));
    clock.advanceBy(1000);
    h->settle();
    clock.advanceBy(1000);
    h->settle();
    const double closed = sheet()->height();
    EXPECT_NEAR(closed, 20 + 180, 0.5) << "handle and three rows";

    stack->setProperty("keyboardHeight", 300);
    clock.advanceBy(150);
    h->settle();
    EXPECT_GT(sheet()->height(), closed + 30);
    EXPECT_LT(sheet()->height(), closed + 290) << "the padding is on its way";
    clock.advanceBy(200);
    h->settle();
    EXPECT_NEAR(sheet()->height(), closed + 300, 0.5);
    EXPECT_NEAR(h->find(QStringLiteral("sheetRow_2"))->mapToScene(QPointF(0, 60)).y(), windowHeight() - 300, 0.5)
        << "the content ends where the keyboard starts";

    h->find(QStringLiteral("sheetRows"))->setProperty("rows", 6);
    clock.advanceBy(125);
    h->settle();
    EXPECT_GT(sheet()->height(), closed + 300 + 30);
    EXPECT_LT(sheet()->height(), closed + 300 + 170) << "the new height is on its way";
    clock.advanceBy(200);
    h->settle();
    EXPECT_NEAR(sheet()->height(), closed + 300 + 180, 0.5);
    nav().closeSheet(nav().rootStack().back().key);
    clock.advanceBy(1000);
    ASSERT_TRUE(h->waitFor([&] { return sheet() == nullptr; }));

    stack->setProperty("keyboardHeight", 0);
    auto draggable = nav().openModalBottomSheet(rows(40));
    ASSERT_TRUE(h->waitFor([&] { return h->find(QStringLiteral("sheetRow_0")) != nullptr; }));
    clock.advanceBy(1000);
    h->settle();
    EXPECT_NEAR(fraction(), 1.0, 0.005) << "full size";
    EXPECT_NEAR(scroll()->height(), windowHeight(), 0.5);
    stack->setProperty("keyboardHeight", 300);
    h->settle();
    EXPECT_NEAR(scroll()->height(), windowHeight() - 300, 0.5) << "above the keyboard";
    QQuickItem* dodge = h->find(QStringLiteral("dodgeKeyboard"));
    ASSERT_TRUE(dodge);
    EXPECT_TRUE(dodge->isAncestorOf(scroll()));
    nav().closeSheet(nav().rootStack().back().key);
}

}  // namespace
}  // namespace tavirol
