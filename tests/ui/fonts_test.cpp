// The typefaces the host ships: registered from the host's assets, named by the theme as
// the files declare them, falling back in the theme's order, and drawn on screen.
#include "core/theme/app_fonts.h"
#include "core/theme/styles.h"
#include "main/main.h"
#include "platform/key_value_store.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/log_file.h"
#include "support/build_paths.h"
#include "support/fake_key_value_store.h"
#include "support/log_text.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QRawFont>
#include <QTest>
#include <QSet>
#include <QTextLayout>
#include <nlohmann/json.hpp>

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
             {"displayLarge", QStringLiteral("\U0001F436"), AppFontFamilies::emoji},  // emoji, in no shipped family
             {"bodyMedium", QStringLiteral("\U0001F436"), AppFontFamilies::emoji},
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

// Every text of a table, with its dotted key.
void collectTexts(const nlohmann::json& node, const QString& prefix, QList<std::pair<QString, QString>>& out) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const QString key = prefix.isEmpty() ? QString::fromStdString(it.key()) : prefix + '.' + QString::fromStdString(it.key());
        if (it->is_object()) collectTexts(*it, key, out);
        else if (it->is_string()) out.append({key, QString::fromStdString(it->get<std::string>())});
    }
}

// Japanese, Korean and Chinese interfaces: each text of their tables lays out in each text
// style with a glyph for every character, and the Han of the Japanese table comes from the
// Japanese family (Japanese forms, a true bold), not from a Chinese fallback.
TEST_F(AppFontsTest, EveryTextOfTheCjkTablesHasItsGlyphsInEachStyleTheJapaneseHanFromTheJapaneseFamily) {
    registerFontFolder(kShippedFonts);
    for (const QString tag : {QStringLiteral("ja-JP"), QStringLiteral("ko-KR"), QStringLiteral("zh-CN")}) {
        SCOPED_TRACE(tag.toStdString());
        QFile file(test::hostAssetsDir() + QStringLiteral("/translations/") + tag + QStringLiteral(".json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QList<std::pair<QString, QString>> texts;
        collectTexts(nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size()), {}, texts);
        const QStringList localeFamilies = AppFontFamilies::forInterfaceLocale(tag);
        ASSERT_FALSE(localeFamilies.isEmpty());
        QStringList missing;
        QStringList hanElsewhere;
        for (const QString& name : kStyleNames) {
            const QFont font = themeStyle(name).toFont(localeFamilies);
            for (const auto& [key, text] : texts) {
                QTextLayout layout(text, font);
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                for (const QGlyphRun& run : layout.glyphRuns())
                    if (run.glyphIndexes().contains(0)) missing << name + QStringLiteral(" ") + key + QStringLiteral(": ") + text;
            }
        }
        if (tag == QStringLiteral("ja-JP")) {
            QSet<uint> han;
            for (const auto& [key, text] : texts)
                for (const uint c : text.toUcs4())
                    if (QChar::script(c) == QChar::Script_Han) han.insert(c);
            EXPECT_FALSE(han.isEmpty()) << "the Japanese table writes kanji";
            for (const QString& name : kStyleNames) {
                const QFont font = themeStyle(name).toFont(localeFamilies);
                for (const uint c : han) {
                    const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
                    const QStringList families = drawingFamilies(font, character);
                    if (families != QStringList{AppFontFamilies::cjkJapanese})
                        hanElsewhere << name + QStringLiteral(" ") + character + QStringLiteral(": ") + families.join(QLatin1Char(','));
                }
            }
        }
        EXPECT_TRUE(missing.isEmpty()) << missing.mid(0, 40).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(hanElsewhere.isEmpty()) << hanElsewhere.mid(0, 40).join(QLatin1Char('\n')).toStdString();
    }
}

// The theme's fonts follow the interface locale: a Japanese interface puts the Japanese
// family after each style's own and ahead of the emoji, a switch back leaves it out again,
// and a button's label follows too.
TEST_F(AppFontsTest, TheThemeTakesTheInterfaceLocalesFamilyAndFollowsASwitch) {
    EXPECT_EQ(AppFontFamilies::forInterfaceLocale(QStringLiteral("ja-JP")), QStringList{AppFontFamilies::cjkJapanese});
    EXPECT_EQ(AppFontFamilies::forInterfaceLocale(QStringLiteral("ko-KR")), QStringList{AppFontFamilies::cjkKorean});
    EXPECT_EQ(AppFontFamilies::forInterfaceLocale(QStringLiteral("zh-CN")), QStringList{AppFontFamilies::cjkSimplifiedChinese});
    EXPECT_EQ(AppFontFamilies::forInterfaceLocale(QStringLiteral("zh-Hant-TW")), QStringList{});
    EXPECT_EQ(AppFontFamilies::forInterfaceLocale(QStringLiteral("de-DE")), QStringList{});

    keyValueStorePod.overrideWith(std::make_shared<test::FakeKeyValueStore>());
    i18nServicePod().initSync();
    test::ScreenHarness h(QSize(390, 200));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Column {
    Text { objectName: "body"; text: "日本語"; font: Theme.texts.bodyMedium.font }
    AppButton { objectName: "button"; text: "日本語" }
}
)")) << h.lastErrors().toStdString();
    const auto families = [&](const char* name) {
        QQuickItem* item = h.find(QString::fromLatin1(name));
        if (item && QString::fromLatin1(name) == QLatin1String("button")) item = item->findChild<QQuickItem*>(QStringLiteral("buttonLabel"));
        return item ? item->property("font").value<QFont>().families() : QStringList{};
    };
    const QStringList english = families("body");
    EXPECT_FALSE(english.contains(AppFontFamilies::cjkJapanese));
    ASSERT_TRUE(i18nServicePod().setLocale(UiLocale::fromTag(QStringLiteral("ja-JP"))));
    h.settle();
    const TextStyle body = themeStyle(QStringLiteral("bodyMedium"));
    const QStringList japanese = QStringList{body.family} + body.fallbacks +
                                 QStringList{AppFontFamilies::cjkJapanese, AppFontFamilies::emoji};
    EXPECT_EQ(families("body"), japanese);
    EXPECT_TRUE(families("button").contains(AppFontFamilies::cjkJapanese)) << families("button").join(", ").toStdString();
    EXPECT_EQ(drawingFamilies(h.find(QStringLiteral("body"))->property("font").value<QFont>(), QStringLiteral("日本語")),
              QStringList{AppFontFamilies::cjkJapanese});
    h.savePng(QStringLiteral("theme_fonts_ja"));
    ASSERT_TRUE(i18nServicePod().setLocale(UiLocale::fromTag(QStringLiteral("en-US"))));
    h.settle();
    EXPECT_EQ(families("body"), english);
    EXPECT_FALSE(families("button").contains(AppFontFamilies::cjkJapanese));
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

// --- display headings on a GPU scene graph ----------------------------------------------
//
// The screen tests draw with the software renderer; the program draws with OpenGL. The
// display styles narrow their face (a stretch of 75 %) while other texts, the welcome story's
// among them, draw it at its normal width; a distance-field glyph cache shared by both widths
// puts wide letters at narrow advances, and they overlap, unless the heading takes its
// style's render type. The check draws the headings in a child process on a virtual X display
// (Xvfb, Mesa's OpenGL), after the same words at the normal width, and compares their ink
// with the software renderer's here.

const QStringList kHeadings = {QStringLiteral("Learn"), QStringLiteral("I want to learn"),
                               QStringLiteral("Spaced repetition")};
constexpr char kHeadingsOutVariable[] = "TAVIROL_HEADINGS_OUT";

struct Ink {
    int width = 0;      // from the first to the last column holding ink
    double mass = 0;    // the sum of every pixel's darkness (0 to 1)
};

// Dark text on white: how far the ink of the picture reaches and how much of it there is.
Ink inkOf(const QImage& picture) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    Ink ink;
    int first = gray.width(), last = -1;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            const double dark = (255 - row[x]) / 255.0;
            ink.mass += dark;
            if (dark > 0.25) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    ink.width = last < first ? 0 : last - first + 1;
    return ink;
}

// Draws each heading as the screens do (the display-large style's font and render type from
// Theme), in a window of the process's scene graph; one picture of the heading each. Above it
// the same words are drawn first in the family at its normal width, as the welcome story
// does: a GPU glyph cache then already holds that family's letters when the heading comes.
QList<QImage> drawHeadings(QString* graphicsApi) {
    registerFontFolder(kShippedFonts);
    registerQmlModule();
    QList<QImage> out;
    for (const QString& heading : kHeadings) {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setColor(Qt::white);
        view.resize(560, 180);
        QQmlComponent normalWidth(view.engine()), narrowed(view.engine());
        normalWidth.setData(R"(import QtQuick
import Tavirol
Text {
    x: 10; y: 10
    font.family: Theme.texts.displayLarge.font.family
    font.weight: Theme.texts.displayLarge.font.weight
    font.pixelSize: Theme.texts.displayLarge.font.pixelSize
})", QUrl());
        narrowed.setData(R"(import QtQuick
import Tavirol
Text {
    x: 10; y: 100
    font: Theme.texts.displayLarge.font
    renderType: Theme.texts.displayLarge.renderType
})", QUrl());
        std::vector<std::unique_ptr<QQuickItem>> texts;
        const auto addText = [&](QQmlComponent& component) {
            texts.emplace_back(qobject_cast<QQuickItem*>(component.create()));
            if (!texts.back()) {
                ADD_FAILURE() << component.errorString().toStdString();
                return false;
            }
            texts.back()->setParentItem(view.contentItem());
            texts.back()->setProperty("text", heading);
            return true;
        };
        if (!addText(normalWidth)) return {};
        view.show();
        if (!QTest::qWaitForWindowExposed(&view, 10000)) return {};
        (void)view.grabWindow();  // a drawn frame of the normal width first
        if (!addText(narrowed)) return {};
        out << view.grabWindow().copy(0, 90, 560, 90);
        if (graphicsApi && view.rendererInterface())
            *graphicsApi = view.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL ? QStringLiteral("opengl")
                                                                                                     : QStringLiteral("other");
    }
    return out;
}

// The child's part: draws the headings on this process's display and writes the pictures to
// the folder named by TAVIROL_HEADINGS_OUT, with the graphics interface it drew with. Run only
// by the test below.
class DisplayHeadingScreenTest : public test::TempDirTest {};

TEST_F(DisplayHeadingScreenTest, DISABLED_DrawOnThisDisplay) {
    const QString folder = qEnvironmentVariable(kHeadingsOutVariable);
    ASSERT_FALSE(folder.isEmpty());
    QString api;
    const QList<QImage> pictures = drawHeadings(&api);
    ASSERT_EQ(pictures.size(), kHeadings.size());
    for (qsizetype i = 0; i < pictures.size(); ++i)
        ASSERT_TRUE(pictures[i].save(folder + QStringLiteral("/heading_%1.png").arg(i)));
    QFile info(folder + QStringLiteral("/api.txt"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(api.toUtf8());
}

TEST_F(DisplayHeadingScreenTest, HeadingsDrawnWithOpenGLAreAsNarrowAsTheSoftwareRenderersOnes) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup --try installs it)";
    // The server picks a free display and writes its number to its standard output.
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("640x480x24")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray display;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        server.waitForReadyRead(100);
        display += server.readAllStandardOutput();
        return display.contains('\n') || server.state() == QProcess::NotRunning;
    }, 20000)) << "Xvfb gave no display number";
    display = display.trimmed();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("rhi"));  // the default scene graph, as the program
    env.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    env.insert(QString::fromLatin1(kHeadingsOutVariable), tempPath());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DisplayHeadingScreenTest.DISABLED_DrawOnThisDisplay"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool finished = child.waitForFinished(120000);
    server.terminate();
    server.waitForFinished(10000);
    ASSERT_TRUE(finished) << "the drawing process did not end";
    ASSERT_EQ(child.exitCode(), 0) << "the drawing process failed";
    QFile api(path(QStringLiteral("api.txt")));
    ASSERT_TRUE(api.open(QIODevice::ReadOnly));
    ASSERT_EQ(api.readAll(), QByteArray("opengl")) << "the child did not draw with OpenGL";

    const QList<QImage> software = drawHeadings(nullptr);
    QDir().mkpath(test::ScreenHarness::screenshotsDir());
    ASSERT_EQ(software.size(), kHeadings.size());
    for (qsizetype i = 0; i < kHeadings.size(); ++i) {
        SCOPED_TRACE(kHeadings[i].toStdString());
        const QImage gpu(path(QStringLiteral("heading_%1.png").arg(i)));
        ASSERT_FALSE(gpu.isNull());
        const Ink expected = inkOf(software[i]), drawn = inkOf(gpu);
        ASSERT_GT(expected.width, 0);
        // Letters drawn wider than they advance overlap: more ink, reaching further.
        EXPECT_NEAR(drawn.width, expected.width, 0.04 * expected.width);
        EXPECT_NEAR(drawn.mass, expected.mass, 0.1 * expected.mass);
        gpu.save(test::ScreenHarness::screenshotsDir() + QStringLiteral("/heading_opengl_%1.png").arg(i));
        software[i].save(test::ScreenHarness::screenshotsDir() + QStringLiteral("/heading_software_%1.png").arg(i));
    }
}

}  // namespace
}  // namespace tavirol
