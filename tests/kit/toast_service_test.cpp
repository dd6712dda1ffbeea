// Toasts: an empty text shows nothing and binds nothing; a toast replaces the one on screen
// and goes after the display time; the host draws every kind.
#include "api/client_environment.h"
#include "core/theme/asset_paths.h"
#include "platform/toast_presenter.h"
#include "shared/components/toast_service.h"
#include "support/fake_client_environment.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::ScreenHarness;

// Checks the toast service alone, then through the presenter pod, and last with the QML host that
// draws it. The service holds one toast at a time: a show call with text replaces what is there,
// and the display time or dismiss() takes it away. The first three tests build a service of their
// own, while the screen test uses the shared one from toastServicePod, whose toasts the host
// shows.
TEST(ToastServiceTest, EmptyTextsShowNothingAndBindNothing) {
    ToastService toasts(ToastService::kDisplayMs);
    QSignalSpy changed(&toasts, &ToastService::currentChanged);
    toasts.showInfoToast({});
    toasts.showErrorToast({});
    toasts.showSuccessToast({});
    // A picture does not make up for a missing text: this reward toast is dropped like the others.
    toasts.showRewardToast({}, QUrl(QStringLiteral("file:///x.png")));
    EXPECT_FALSE(toasts.presenterBound());
    EXPECT_FALSE(toasts.showing());
    EXPECT_EQ(changed.count(), 0);

    // The first toast with a text is what binds the presenter.
    toasts.showSuccessToast(QStringLiteral("Saved"));
    EXPECT_TRUE(toasts.presenterBound());
    EXPECT_TRUE(toasts.showing());
    EXPECT_EQ(toasts.kind(), "success");
    EXPECT_EQ(toasts.text(), "Saved");
}

TEST(ToastServiceTest, ANewToastReplacesTheOneOnScreenAndGoesAfterTheDisplayTime) {
    ToastService toasts(ToastService::kDisplayMs);
    // A short display time keeps the test quick; it is set before the first toast so that it holds
    // for both.
    toasts.setDisplayMs(40);
    toasts.showInfoToast(QStringLiteral("first"));
    toasts.showRewardToast(QStringLiteral("second"), QUrl(QStringLiteral("file:///star.svg")));
    EXPECT_EQ(toasts.text(), "second");
    EXPECT_EQ(toasts.kind(), "reward");
    EXPECT_EQ(toasts.picture(), QUrl(QStringLiteral("file:///star.svg")));
    // The serial counts the toasts shown, so it is 2 although just one is on screen.
    EXPECT_EQ(toasts.serial(), 2);
    // The limit is far above the 40 ms display time, so a slow machine does not fail the test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toasts.showing(); }, 5000));
}

TEST(ToastServiceTest, InfrastructureToastsReachTheServiceTranslated) {
    auto translator = std::make_shared<test::FakeUiTranslator>();
    translator->texts.insert(QStringLiteral("errors.file_not_found"), QStringLiteral("The file could not be found."));
    uiTranslatorPod.overrideWith(translator);
    auto service = std::make_shared<ToastService>(ToastService::kDisplayMs);
    toastPresenterPod.overrideWith(service);
    // The call goes in through the pod with a key, and the result is read from the service behind
    // it, which must hold the translator's text and not the key.
    toastPresenterPod().showTranslatedErrorToast(QStringLiteral("errors.file_not_found"));
    EXPECT_EQ(service->kind(), "error");
    EXPECT_EQ(service->text(), "The file could not be found.");
}

class ToastHostScreenTest : public test::TempDirTest {};

TEST_F(ToastHostScreenTest, EveryKindSlidesInAtTheTop) {
    ScreenHarness h(QSize(390, 200));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 200
    color: Theme.pageBackground
    ToastHost { anchors.fill: parent }
})")) << h.lastErrors().toStdString();
    auto& toasts = toastServicePod();
    // One minute, so that no toast runs out while its card is awaited and grabbed.
    toasts.setDisplayMs(60000);
    const QUrl star = QUrl::fromLocalFile(assetFile(tavirol::path(AssetIconPath::treatStar24)));

    // One strip of 90 rows for each kind, stacked downwards: the third toast starts at row 180.
    QImage sheet(390, 4 * 90, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    const std::function<void()> shows[] = {
        [&] { toasts.showSuccessToast(QStringLiteral("The term was added to your list")); },
        [&] { toasts.showErrorToast(QStringLiteral("Something went wrong. Please try again.")); },
        [&] { toasts.showInfoToast(QStringLiteral("You can't remove the last language pair")); },
        [&] { toasts.showRewardToast(QStringLiteral("+5 treats for your streak"), star); },
    };
    for (int i = 0; i < 4; ++i) {
        toasts.dismiss();
        // The old card must be gone before the next toast is shown. Otherwise the search below
        // could find it, already at rest, and the strip would show the wrong kind.
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("toastCard")) == nullptr; }));
        shows[i]();
        QQuickItem* card = nullptr;
        // The card is looked up again on each try, because it is null until the host has created
        // it. At y 4 with full opacity it has finished sliding in.
        ASSERT_TRUE(h.waitFor([&] {
            card = h.find(QStringLiteral("toastCard"));
            return card && card->y() == 4 && card->opacity() == 1;
        }));
        EXPECT_EQ(h.text(QStringLiteral("toastText")), toasts.text());
        // A taller card would be cut off by its strip.
        EXPECT_LE(card->y() + card->height(), 90);
        painter.drawImage(0, i * 90, h.grab().copy(0, 0, 390, 90));
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(ScreenHarness::screenshotsDir() + QStringLiteral("/toasts_all_kinds.png")));
}

}  // namespace
}  // namespace tavirol
