// The shared-element registry's calls from the page stack while the reduced-motion request
// cannot be read: each call returns, the failure is logged with its key, and the marks move
// as they do without reduced motion.
#include "core/navigation/shared_element_registry.h"
#include "platform/reduced_motion.h"
#include "support/fake_reduced_motion.h"
#include "support/log_text.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Two pages in one parent, the second drawn over the first, each with a mark of one tag.
struct TwoMarkedPages {
    QQuickItem root;
    QQuickItem below{&root};
    QQuickItem top{&root};
    QQuickItem belowMark{&below};
    QQuickItem topMark{&top};
    TwoMarkedPages() {
        belowMark.setProperty("tag", QStringLiteral("mark"));
        topMark.setProperty("tag", QStringLiteral("mark"));
    }
};

class SharedElementRegistryTest : public test::TempDirTest {};

TEST_F(SharedElementRegistryTest, AnUnreadableMotionRequestIsLoggedAndTheMarksStillMove) {
    struct Case {
        QString key;  // of the request's error in this case, to find its own log line
        std::function<void(SharedElementRegistry&, TwoMarkedPages&)> call;
    };
    const Case cases[] = {
        {"common.errors.motion_leaving",
         [](SharedElementRegistry& r, TwoMarkedPages& p) {
             r.add(&p.belowMark);
             r.add(&p.topMark);
             r.pageLeaving(&p.top, 100);
         }},
        {"common.errors.motion_entered",
         [](SharedElementRegistry& r, TwoMarkedPages& p) {
             r.add(&p.belowMark);
             r.add(&p.topMark);
             r.pageEntered(&p.top, 100);
         }},
        {"common.errors.motion_late_mark",
         [](SharedElementRegistry& r, TwoMarkedPages& p) {
             r.add(&p.belowMark);
             r.pageEntered(&p.top, 5000);
             QCoreApplication::processEvents();  // the page's first pairing: nothing on it yet
             r.add(&p.topMark);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        reducedMotionPod.overrideWith(std::make_shared<test::UnreadableReducedMotion>(c.key));
        TwoMarkedPages pages;
        SharedElementRegistry registry;
        QSignalSpy flights(&registry, &SharedElementRegistry::flightStarted);
        ASSERT_NO_THROW(c.call(registry, pages));
        ASSERT_TRUE(test::waitUntil([&] { return flights.count() == 1; }));
        const QList<QQuickItem*> joined = {flights[0][1].value<QQuickItem*>(), flights[0][2].value<QQuickItem*>()};
        EXPECT_TRUE(joined.contains(&pages.belowMark) && joined.contains(&pages.topMark));
        EXPECT_TRUE(test::logText().contains(u'[' + c.key + u']'));
    }
}

}  // namespace
}  // namespace tavirol
