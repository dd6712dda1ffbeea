// Shared elements between pages: a tagged box on a pushed page flies from the box of the
// same tag on the page below, and back when the page is popped. Pictures go to
// <build>/screenshots/.
#include "core/navigation/app_navigation.h"
#include "platform/reduced_motion.h"
#include "support/build_paths.h"
#include "support/fake_reduced_motion.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QQuickItem>
#include <memory>

namespace tavirol {
namespace {

using test::ScreenHarness;

const QString kTag = QStringLiteral("mark");
const TransitionStyle kNone{QStringLiteral("none"), 0, 0};
const TransitionStyle kSlide{QStringLiteral("platform"), 500, 500};

class SharedElementScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // the start page under the test pages reads the environment (addresses lead nowhere)
        test::loadClosedLoopbackEnvironment();
        h = std::make_unique<ScreenHarness>();  // after the test's folders are in place
        ASSERT_TRUE(h->loadQml("import QtQuick\nimport Tavirol\n"
                               "PageStack { model: AppNavigation.rootPages }\n"))
            << h->lastErrors().toStdString();
    }

    static AppNavigation& nav() { return appNavigationPod(); }

    // Pushes a page with one box of the tag at (x, y).
    static int pushBox(const QString& name, const QString& tag, double x, double y, double size,
                       const TransitionStyle& transition, int boxDelayMs = 0) {
        const QUrl url = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/core/navigation/TaggedBoxPage.qml"));
        return nav().pushPage(name,
                              PageScreen{url, {{QStringLiteral("name"), name},
                                               {QStringLiteral("tag"), tag},
                                               {QStringLiteral("boxX"), x},
                                               {QStringLiteral("boxY"), y},
                                               {QStringLiteral("boxSize"), size},
                                               {QStringLiteral("boxDelayMs"), boxDelayMs},
                                               {QStringLiteral("pageColor"), x < 100 ? "#FFF8E7" : "#E2F5FF"}}},
                              transition);
    }

    QQuickItem* element(const QString& name) const {
        const auto all = h->findAll(QStringLiteral("element_") + name);
        return all.isEmpty() ? nullptr : all.last();
    }
    static bool flying(QQuickItem* e) { return e && e->property("flying").toBool(); }
    // Whether the element's content is drawn in its place: not hidden for a move.
    static bool shown(QQuickItem* e) { return e && e->isVisible() && !flying(e); }
    QQuickItem* flight() const {
        const auto all = h->findAll(QStringLiteral("sharedElementFlight"));
        return all.isEmpty() ? nullptr : all.last();
    }
    static QRectF sceneRect(QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    // Runs the event loop for `ms` and tells whether a flying copy was there at any time.
    bool flightSeenWithin(int ms) {
        bool seen = false;
        h->waitFor([&] {
            seen = seen || flight() != nullptr;
            return false;
        }, ms);
        return seen;
    }

    std::unique_ptr<ScreenHarness> h;
};

TEST_F(SharedElementScreenTest, PushFliesTheMarkToTheNewPageAndPopFliesItBack) {
    pushBox(QStringLiteral("below"), kTag, 24, 120, 60, kNone);
    ASSERT_TRUE(h->waitFor([&] { return shown(element(QStringLiteral("below"))); }));
    QQuickItem* below = element(QStringLiteral("below"));

    pushBox(QStringLiteral("top"), kTag, 250, 640, 110, kSlide);
    ASSERT_TRUE(h->waitFor([&] {
        QQuickItem* f = flight();
        return f && f->property("progress").toDouble() > 0.35;
    }));
    QQuickItem* top = element(QStringLiteral("top"));
    QQuickItem* f = flight();
    ASSERT_TRUE(top);
    // mid-move: the copy is between the two places and both marks are hidden
    const QPointF at = sceneRect(f).center();
    const QPointF from = sceneRect(below).center();
    const QPointF to = sceneRect(top).center();  // the new page is still sliding in
    EXPECT_GT(at.x(), from.x());
    EXPECT_LT(at.x(), to.x());
    EXPECT_GT(at.y(), from.y());
    EXPECT_LT(at.y(), to.y());
    EXPECT_GT(f->width(), 60);
    EXPECT_LT(f->width(), 110);
    EXPECT_TRUE(flying(below));
    EXPECT_FALSE(below->findChild<QQuickItem*>(QStringLiteral("sharedElementContent"))->isVisible());
    EXPECT_TRUE(flying(top));
    // the copy draws the new page's mark and hides it in its place
    EXPECT_EQ(f->property("sourceItem").value<QQuickItem*>(),
              top->findChild<QQuickItem*>(QStringLiteral("sharedElementContent")));
    EXPECT_TRUE(f->property("hideSource").toBool());
    h->savePng(QStringLiteral("shared_element_move"));

    // landed: the copy is gone and the marks show where they are
    ASSERT_TRUE(h->waitFor([&] { return flight() == nullptr; }));
    EXPECT_TRUE(shown(top));
    EXPECT_FALSE(flying(below));
    EXPECT_LT((sceneRect(top).topLeft() - QPointF(250, 640)).manhattanLength(), 1.0);

    // a pop flies the mark back to the page below
    ASSERT_TRUE(nav().pop());
    ASSERT_TRUE(h->waitFor([&] { return flight() != nullptr; }));
    EXPECT_EQ(flight()->property("toItem").value<QQuickItem*>(), below);
    EXPECT_TRUE(flying(below));
    ASSERT_TRUE(h->waitFor([&] { return flight() == nullptr; }));
    EXPECT_TRUE(shown(below));
    EXPECT_EQ(appNavigationPod().rootStack().back().name, QStringLiteral("below"));
}

// A mark that appears while its page is still entering (shown once its data has loaded)
// moves for the rest of the transition; one that appears after the transition shows at once.
TEST_F(SharedElementScreenTest, AMarkShownLateInTheTransitionStillMoves) {
    pushBox(QStringLiteral("below"), kTag, 24, 120, 60, kNone);
    ASSERT_TRUE(h->waitFor([&] { return shown(element(QStringLiteral("below"))); }));
    pushBox(QStringLiteral("top"), kTag, 250, 640, 110, kSlide, 150);
    ASSERT_TRUE(h->waitFor([&] { return flight() != nullptr; }, 400));
    EXPECT_NE(element(QStringLiteral("top")), nullptr);
    ASSERT_TRUE(h->waitFor([&] { return flight() == nullptr; }, 600));
    EXPECT_TRUE(shown(element(QStringLiteral("top"))));
    ASSERT_TRUE(nav().pop());
    ASSERT_TRUE(h->waitFor([&] { return flight() == nullptr && shown(element(QStringLiteral("below"))); }));

    pushBox(QStringLiteral("top"), kTag, 250, 640, 110, kSlide, 700);
    EXPECT_FALSE(flightSeenWithin(900));
    EXPECT_TRUE(shown(element(QStringLiteral("top"))));
}

TEST_F(SharedElementScreenTest, NoMoveWithReducedMotion) {
    reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(true));
    pushBox(QStringLiteral("below"), kTag, 24, 120, 60, kNone);
    ASSERT_TRUE(h->waitFor([&] { return shown(element(QStringLiteral("below"))); }));
    pushBox(QStringLiteral("top"), kTag, 250, 640, 110, kSlide);
    EXPECT_FALSE(flightSeenWithin(600));
    EXPECT_TRUE(shown(element(QStringLiteral("top"))));
    ASSERT_TRUE(nav().pop());
    EXPECT_FALSE(flightSeenWithin(600));
    EXPECT_TRUE(shown(element(QStringLiteral("below"))));
}

// No partner: a different tag below, or no tag on the pushed page; the mark shows at once.
TEST_F(SharedElementScreenTest, AnElementWithoutPartnerShowsAtOnce) {
    struct Case {
        QString belowTag;
        QString topTag;
    };
    for (const Case& c : {Case{QStringLiteral("other"), kTag}, Case{kTag, QString()}}) {
        SCOPED_TRACE(c.belowTag.toStdString() + " / " + c.topTag.toStdString());
        const int belowKey = pushBox(QStringLiteral("below"), c.belowTag, 24, 120, 60, kNone);
        ASSERT_TRUE(h->waitFor([&] { return element(QStringLiteral("below")) != nullptr; }));
        const int topKey = pushBox(QStringLiteral("top"), c.topTag, 250, 640, 110, kSlide);
        ASSERT_TRUE(h->waitFor([&] { return element(QStringLiteral("top")) != nullptr; }));
        h->settle();
        EXPECT_TRUE(shown(element(QStringLiteral("top"))));
        EXPECT_FALSE(flightSeenWithin(550));
        nav().closePage(topKey);
        nav().closePage(belowKey);
        EXPECT_FALSE(flightSeenWithin(550));
    }
}

// The bottom actions of a page fly to those of the next page as
// HeroTag.pageBottomActionsTransition, unless the pushed page turns the flight off.
TEST_F(SharedElementScreenTest, PageBottomActionsFlyUnlessTheFlightIsOff) {
    const QUrl url = QUrl::fromLocalFile(test::sourceDir() + QStringLiteral("/tests/core/navigation/BottomActionsPage.qml"));
    auto push = [&](const QString& name, double y, bool flightOff, const TransitionStyle& transition) {
        return nav().pushPage(name,
                              PageScreen{url, {{QStringLiteral("name"), name},
                                               {QStringLiteral("actionsY"), y},
                                               {QStringLiteral("flightOff"), flightOff}}},
                              transition);
    };
    for (bool flightOff : {false, true}) {
        SCOPED_TRACE(flightOff ? "flight off" : "flight on");
        const int belowKey = push(QStringLiteral("below"), 720, false, kNone);
        ASSERT_TRUE(h->waitFor([&] { return h->find(QStringLiteral("actions_below")) != nullptr; }));
        const int topKey = push(QStringLiteral("top"), 560, flightOff, kSlide);
        ASSERT_TRUE(h->waitFor([&] { return h->find(QStringLiteral("actions_top")) != nullptr; }));
        if (flightOff) {
            EXPECT_FALSE(flightSeenWithin(600));
        } else {
            ASSERT_TRUE(h->waitFor([&] { return flight() != nullptr; }));
            QQuickItem* top = h->find(QStringLiteral("actions_top"));
            EXPECT_EQ(flight()->property("toItem").value<QQuickItem*>(),
                      top->findChild<QQuickItem*>(QStringLiteral("pageBottomActionsElement")));
            h->savePng(QStringLiteral("page_bottom_actions_flight"));
            ASSERT_TRUE(h->waitFor([&] { return flight() == nullptr; }));
        }
        EXPECT_TRUE(h->find(QStringLiteral("actions_top"))->findChild<QQuickItem*>(QStringLiteral("sharedElementContent"))->isVisible());
        nav().closePage(topKey);
        nav().closePage(belowKey);
        ASSERT_TRUE(h->waitFor([&] { return flight() == nullptr && h->find(QStringLiteral("actions_top")) == nullptr; }));
    }
}

}  // namespace
}  // namespace tavirol
