// The bought sheet's share, drawn for real offscreen and handed to the desktop share sheet:
// the item's picture reaches the card, one share runs at a time, nothing stays behind,
// and pictures that cannot be drawn share nothing.
#include "features/treats/treats_bought_share.h"

#include "platform/share_sheet.h"
#include "services/i18n/i18n_service.h"
#include "support/fake_short_links.h"
#include "support/log_text.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class TreatsBoughtShareTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        loadClosedLoopbackEnvironment();
        links = std::make_shared<FakeShortLinks>();
        shortLinkServicePod.overrideWith(links);
        sheet = std::make_shared<DesktopShareSheet>(path("shared"));
        shareSheetPod.overrideWith(sheet);
    }
    void TearDown() override {
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }
    // The picture stands for the dog in its outfit: a magenta square no card draws itself.
    bool loadPicture(ScreenHarness& h) {
        return h.loadQml("import QtQuick\n"
                         "Rectangle { color: \"white\"\n"
                         "  Rectangle { objectName: \"picture\"; width: 120; height: 120; color: \"#FF00FF\" }\n"
                         "  Rectangle { objectName: \"unlaidPicture\"; width: 0; height: 80; color: \"#FF00FF\" }\n"
                         "}");
    }
    // Whether the picture holds a pixel of the magenta square.
    static bool showsMagenta(const QImage& image) {
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 240 && c.green() < 20 && c.blue() > 240) return true;
            }
        return false;
    }
    // Pictures of the item left in the temporary folder.
    QStringList leftPictures() const {
        return QDir(path("tmp")).entryList({QStringLiteral("treats_bought_*")}, QDir::Files);
    }

    std::shared_ptr<FakeShortLinks> links;
    std::shared_ptr<DesktopShareSheet> sheet;
};

TEST_F(TreatsBoughtShareTest, TheItemsPictureIsSharedOnTheCardOnceAndNothingStaysBehind) {
    ScreenHarness h;
    ASSERT_TRUE(loadPicture(h)) << h.lastErrors().toStdString();
    QQuickItem* picture = h.find(QStringLiteral("picture"));
    ASSERT_TRUE(picture);
    links->mode = FakeShortLinks::Mode::silent;  // holds the share until the link answers

    TreatsBoughtShare share;
    share.share(picture, QStringLiteral("Blue ball"));
    EXPECT_TRUE(share.running());
    ASSERT_TRUE(h.waitFor([&] { return !links->requests.empty(); })) << logText().toStdString();
    // A second tap while the first share runs starts nothing.
    share.share(picture, QStringLiteral("Blue ball"));
    links->gate.end();
    ASSERT_TRUE(h.waitFor([&] { return !share.running(); }));
    EXPECT_EQ(links->requests.size(), 1u);
    EXPECT_EQ(links->requests[0].channel, "treats");

    QImage shared(path("shared/tavirol.png"));
    ASSERT_FALSE(shared.isNull());
    EXPECT_EQ(shared.size(), QSize(1080, 1920));
    EXPECT_TRUE(showsMagenta(shared)) << "the item's picture is missing from the card";
    QFile caption(path("shared/tavirol.png.txt"));
    ASSERT_TRUE(caption.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(caption.readAll()).split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(i18nServicePod().translate(QStringLiteral("share_card.caption.treats"))))
        << lines[0].toStdString();
    EXPECT_EQ(leftPictures(), QStringList());

    // Once done, the next tap shares again.
    links->mode = FakeShortLinks::Mode::succeed;
    share.share(picture, QStringLiteral("Blue ball"));
    ASSERT_TRUE(h.waitFor([&] { return !share.running(); }));
    EXPECT_EQ(links->requests.size(), 2u);
    EXPECT_EQ(leftPictures(), QStringList());
}

TEST_F(TreatsBoughtShareTest, PicturesThatCannotBeDrawnShareNothing) {
    ScreenHarness h;
    ASSERT_TRUE(loadPicture(h)) << h.lastErrors().toStdString();
    QQuickItem detached;  // in no window
    detached.setSize(QSizeF(100, 100));
    const struct {
        const char* name;
        QQuickItem* picture;
    } cases[] = {
        {"no picture", nullptr},
        {"not laid out", h.find(QStringLiteral("unlaidPicture"))},
        {"in no window", &detached},
    };
    for (const auto& c : cases) {
        TreatsBoughtShare share;
        share.share(c.picture, QStringLiteral("Blue ball"));
        EXPECT_FALSE(share.running()) << c.name;
    }
    h.settle();
    EXPECT_TRUE(links->requests.empty());
    EXPECT_FALSE(QFile::exists(path("shared/tavirol.png")));
}

}  // namespace
}  // namespace tavirol::test
