// The banner atop the root view that shows a due notification when the desktop has no
// notification server: it shows the texts and picture, a click is the tap, the cross hides it.
#include "platform/desktop_local_notifications.h"
#include "support/screen_harness.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/reminders/reminder_content.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

TEST(LocalNotificationBannerScreenTest, ShowsADueNotificationAndAClickIsTheTap) {
    i18nServicePod().initSync();
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("v2_worried.png"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ReminderPictures::pngOf(ReminderPicture::worried));
    }
    std::vector<std::pair<std::int64_t, std::optional<QString>>> taps;
    // The banner stays until the test has clicked it, however slow the machine.
    notificationBannersPod().setShownMs(600000);
    notificationBannersPod().setTapSink([&](std::int64_t id, std::optional<QString> action) { taps.emplace_back(id, action); });

    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 844
    color: Theme.pageBackground
    LocalNotificationBanner {}
})")) << h.lastErrors().toStdString();
    EXPECT_FALSE(h.find(QStringLiteral("localNotificationBannerCard")));

    LocalNotificationRequest r;
    r.id = 101;
    r.title = QStringLiteral("Your 12-day streak ends today");
    r.body = QStringLiteral("A short lesson before midnight keeps it alive. R&B <b>stays</b> as typed.");
    r.picture = picture;
    ASSERT_TRUE(notificationBannersPod().show(r));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("localNotificationBannerCard")) != nullptr; }));
    ASSERT_TRUE(h.waitForAnimations());
    h.savePng(QStringLiteral("local_notification_banner"));

    ASSERT_TRUE(h.click(QStringLiteral("localNotificationBannerTap")));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].first, 101);
    EXPECT_FALSE(taps[0].second);
    EXPECT_TRUE(h.waitFor([&] { return !h.find(QStringLiteral("localNotificationBannerCard")); }));

    ASSERT_TRUE(notificationBannersPod().show(r));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("localNotificationBannerDismiss")) != nullptr; }));
    ASSERT_TRUE(h.click(QStringLiteral("localNotificationBannerDismiss")));
    EXPECT_TRUE(h.waitFor([&] { return !h.find(QStringLiteral("localNotificationBannerCard")); }));
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace tavirol::test
