// The typefaces the host ships: registered from the host's assets, named by the theme as
// the files declare them, falling back in the theme's order, and drawn on screen.
#include "core/theme/app_fonts.h"
#include "core/theme/styles.h"
#include "services/logger/log_file.h"
#include "support/build_paths.h"
#include "support/log_text.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace tavirol {
namespace {

using test::logText;

const QString kShippedFonts = test::hostAssetsDir() + QStringLiteral("/fonts");
const QStringList kStyleNames = {"displayLarge", "displayMedium", "displaySmall", "titleLarge",
                                 "titleMedium",  "titleSmall",    "bodyLarge",    "bodyMedium",
                                 "bodySmall",    "labelLarge",    "labelMedium",  "labelSmall"};

TextStyle themeStyle(const QString& name) { return *ThemeX::texts().byName(name); }

// The style's font with only the one family: what the text measures when drawn in it.
QFont onlyFamily(const TextStyle& style, const QString& family) {
    QFont f = style.toFont();
    f.setFamilies({family});
    return f;
}

// The families that draw `text` in `font`, in the order of its glyph runs.
QStringList drawingFamilies(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList out;
    for (const QGlyphRun& run : layout.glyphRuns()) out << run.rawFont().familyName();
    return out;
}


class AppFontsTest : public test::TempDirTest {};

TEST_F(AppFontsTest, EveryFamilyTheThemeNamesIsShippedAndResolvesToItsFile) {
    const FontRegistration shipped = registerFontFolder(kShippedFonts);
    EXPECT_TRUE(shipped.failed.isEmpty()) << shipped.failed.join(", ").toStdString();
    for (const QString& name : kStyleNames) {
        SCOPED_TRACE(name.toStdString());
        const TextStyle style = themeStyle(name);
        for (const QString& family : QStringList{style.family} + style.fallbacks) {
            EXPECT_TRUE(shipped.families.contains(family)) << family.toStdString();
        }
        // The style's own weight comes from a shipped face of its first family.
        const QFont font = style.toFont();
        EXPECT_EQ(QFontInfo(font).family(), style.family);
        EXPECT_EQ(QRawFont::fromFont(font).weight(), *style.weight);
    }
    // A second registration adds nothing and reports the same families.
    EXPECT_EQ(registerFontFolder(kShippedFonts).families, shipped.families);
}

TEST_F(AppFontsTest, GlyphsMissingFromAFamilyComeFromTheNextInTheThemesOrder) {
    registerFontFolder(kShippedFonts);
    struct Row {
        const char* style;
        QString text;
        QString family;  // the family that must draw the text
    };
    for (const auto& [style, text, family] : std::vector<Row>{
             {"displayLarge", QStringLiteral("A"), AppFontFamilies::accent},
             {"displayLarge", QStringLiteral("\u0108"), AppFontFamilies::accentFallback},  // not in the accent family
             {"bodyMedium", QStringLiteral("A"), AppFontFamilies::sans},
             {"bodyMedium", QStringLiteral("\u0180"), AppFontFamilies::sansFallback},  // not in the sans family
             {"labelLarge", QStringLiteral("A"), AppFontFamilies::mono},
             {"labelLarge", QStringLiteral("\u0386"), AppFontFamilies::sans},  // not in the mono family
             {"labelLarge", QStringLiteral("\u0180"), AppFontFamilies::sansFallback},  // in neither Plex family
         }) {
        SCOPED_TRACE(std::string(style) + " " + text.toStdString());
        const QFont font = themeStyle(style).toFont();
        EXPECT_EQ(drawingFamilies(font, text), QStringList{family});
        // The character is missing from every family before the one that draws it.
        for (const QString& earlier : QStringList{themeStyle(style).family} + themeStyle(style).fallbacks) {
            if (earlier == family) break;
            EXPECT_FALSE(QRawFont::fromFont(onlyFamily(themeStyle(style), earlier)).supportsCharacter(text.at(0)))
                << earlier.toStdString();
        }
    }
}

TEST_F(AppFontsTest, AFileQtRefusesIsLoggedAndTheOthersStillRegister) {
    QDir().mkpath(path("fonts/broken"));
    QFile bad(path("fonts/broken/NotAFont.ttf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    QFile licence(path("fonts/broken/OFL.txt"));
    ASSERT_TRUE(licence.open(QIODevice::WriteOnly));
    licence.close();
    // A link, not a copy: the process keeps every font it registers, and a registered copy
    // would vanish with this test's folder while still matching "IBM Plex Mono".
    ASSERT_TRUE(QFile::link(kShippedFonts + "/IBMPlexMono/IBMPlexMono_400Regular.ttf", path("fonts/Mono.ttf")));

    const FontRegistration r = registerFontFolder(path("fonts"));
    EXPECT_EQ(r.families, QStringList{AppFontFamilies::mono});
    ASSERT_EQ(r.failed.size(), 1);  // the licence text is not a font file and is not tried
    EXPECT_TRUE(r.failed.front().endsWith("NotAFont.ttf"));
    EXPECT_TRUE(logText().contains("could not register the font file " + r.failed.front()));

    EXPECT_TRUE(registerFontFolder(path("no-such-folder")).families.isEmpty());
    EXPECT_TRUE(logText().contains("font folder not found: " + path("no-such-folder")));
}

// On screen: a text in each of the theme's families is as wide as the shipped family draws
// it, and not as wide as its fallback would.
TEST_F(AppFontsTest, ScreenTextIsDrawnInTheShippedFamilies) {
    test::ScreenHarness h;  // registers the shipped fonts, as the program does at start
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: "white"
    Column {
        x: 16; y: 16; spacing: 12
        Text { objectName: "displayLarge"; text: "Illuminating minimum"; font: Theme.texts.displayLarge.font; width: 358; wrapMode: Text.Wrap }
        Text { objectName: "titleLarge"; text: "Illuminating minimum"; font: Theme.texts.titleLarge.font }
        Text { objectName: "bodyMedium"; text: "Illuminating minimum"; font: Theme.texts.bodyMedium.font }
        Text { objectName: "labelLarge"; text: "Illuminating minimum"; font: Theme.texts.labelLarge.font }
        Text { text: "Ĉu ƀ Άλφα — fallbacks"; font: Theme.texts.bodyLarge.font }
    }
}
)")) << h.lastErrors().toStdString();
    struct Row {
        const char* style;
        QString fallback;
    };
    for (const auto& [style, fallback] : std::vector<Row>{{"displayLarge", AppFontFamilies::accentFallback},
                                                          {"titleLarge", AppFontFamilies::sansFallback},
                                                          {"bodyMedium", AppFontFamilies::sansFallback},
                                                          {"labelLarge", AppFontFamilies::sansFallback}}) {
        SCOPED_TRACE(style);
        QQuickItem* item = h.find(QString::fromLatin1(style));
        ASSERT_TRUE(item);
        const TextStyle theme = themeStyle(QString::fromLatin1(style));
        const QString sample = item->property("text").toString();
        const double drawn = item->implicitWidth();
        const double shipped = QFontMetricsF(onlyFamily(theme, theme.family)).horizontalAdvance(sample);
        const double other = QFontMetricsF(onlyFamily(theme, fallback)).horizontalAdvance(sample);
        EXPECT_NEAR(drawn, shipped, 1.0);
        EXPECT_GT(std::abs(drawn - other), 2.0) << "as wide as " << fallback.toStdString();
        EXPECT_EQ(QFontInfo(item->property("font").value<QFont>()).family(), theme.family);
    }
    h.savePng(QStringLiteral("theme_fonts"));
}

}  // namespace
}  // namespace tavirol
