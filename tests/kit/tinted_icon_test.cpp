// One-colour icons drawn in a theme colour: the picture's shape keeps its alpha and takes
// the colour; a picture that cannot be read gives nothing.
#include "shared/components/tinted_icon.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

class TintedIconTest : public test::TempDirTest {};

TEST_F(TintedIconTest, ShapeTakesTheColourAndKeepsItsAlpha) {
    const QString svg = path(QStringLiteral("dot.svg"));
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // a black disc on the left half, a half-transparent black square on the right half
    f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
<circle cx="6" cy="12" r="5" fill="#000000"/><rect x="14" y="8" width="8" height="8" fill="#000000" fill-opacity="0.5"/></svg>)");
    f.close();

    const QColor tint(0xF4, 0xF0, 0xDC);
    const QImage image = tintedPicture(svg, QSize(48, 48), tint);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(48, 48));
    struct Case {
        QPoint at;
        int alpha;
    } cases[] = {{{12, 24}, 255}, {{36, 24}, 128}, {{2, 2}, 0}, {{26, 24}, 0}};
    for (const auto& c : cases) {
        const QColor px = image.pixelColor(c.at);
        EXPECT_NEAR(px.alpha(), c.alpha, 2) << c.at.x();
        if (c.alpha == 0) continue;
        EXPECT_NEAR(px.red(), tint.red(), 2) << c.at.x();
        EXPECT_NEAR(px.green(), tint.green(), 2) << c.at.x();
        EXPECT_NEAR(px.blue(), tint.blue(), 2) << c.at.x();
    }
}

TEST_F(TintedIconTest, UnreadablePictureGivesNothing) {
    EXPECT_TRUE(tintedPicture(path(QStringLiteral("missing.svg")), QSize(24, 24), Qt::white).isNull());
    EXPECT_TRUE(tintedPicture(path(QStringLiteral("missing.svg")), QSize(), Qt::white).isNull());
}

}  // namespace
}  // namespace tavirol
