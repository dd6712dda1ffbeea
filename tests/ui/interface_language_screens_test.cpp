// The main screens in German, Japanese and Russian, walked as a new user over the services the
// composition root binds and the host's tables, against the development backend: on each
// screen no visible text is a key or an English text that the table translates, none is
// elided or cut by its box or a clipping parent, and no two texts overlap. Each screen is
// saved as ui_<tag>_<screen>.png for a person to look at.
#include "support/host_assets.h"
#include "core/navigation/app_navigation.h"
#include "dev_backend/dev_backend_process.h"
#include "dev_backend/dictionary_fixture.h"
#include "features/ui_language/ui_language_policy.h"
#include "main/composition_root.h"
#include "main/startup_initialisations.h"
#include "platform/identity_token.h"
#include "platform/key_value_store.h"
#include "platform/reduced_motion.h"
#include "services/file_system/file_system_service.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/treats/treats_layer_images.h"
#include "support/build_paths.h"
#include "support/fake_audio.h"
#include "support/fake_media_controls.h"
#include "support/fake_reduced_motion.h"
#include "support/fake_speech_recognizer.h"
#include "support/fake_url_launcher.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>
#include <nlohmann/json.hpp>

namespace tavirol::test {
namespace {

// The leaves of a table by dotted key (plural forms as "key.one", ...).
QHash<QString, QString> flatTable(const QString& tag) {
    QFile file(hostAssetsDir() + QStringLiteral("/translations/") + tag + QStringLiteral(".json"));
    QHash<QString, QString> out;
    // An unreadable file gives an empty table; SetUp checks for that on the language under test,
    // because an empty table would make the comparison meaningless.
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = file.readAll();
    // A std::function rather than a plain lambda, because the walk calls itself for nested
    // objects.
    std::function<void(const nlohmann::json&, const QString&)> walk = [&](const nlohmann::json& node, const QString& prefix) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            // Joins the path with dots: {"home": {"words": {"one": "..."}}} is stored under
            // "home.words.one".
            const QString key = prefix.isEmpty() ? QString::fromStdString(it.key()) : prefix + '.' + QString::fromStdString(it.key());
            if (it->is_object()) walk(*it, key);
            else if (it->is_string()) out.insert(key, QString::fromStdString(it->get<std::string>()));
        }
    };
    walk(nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false), {});
    return out;
}

// A text as a person reads it: without the markup of styled texts and HTML tags.
QString readable(QString text) {
    // Table texts and texts on screen both go through here, so they compare equal even when one
    // carries markup and the other does not.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    for (const char* mark : {"**", "[[", "]]"}) text.remove(QLatin1String(mark));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // simplified() also turns line breaks and runs of spaces into single spaces, so a text broken
    // by hand over two lines still matches.
    return text.simplified();
}

// The English texts that the locale's table translates (its text differs) or lacks (the
// loader shows English in its place), as a person reads them; a "{}" stands for any filling.
// Texts the table itself also uses are left out ("Audio" stays "Audio").
struct EnglishLeftovers {
    // Texts without placeholders are looked up exactly; those with placeholders become patterns in
    // `filled`.
    QSet<QString> plain;
    std::vector<QRegularExpression> filled;

    static EnglishLeftovers forTable(const QHash<QString, QString>& english, const QHash<QString, QString>& table) {
        EnglishLeftovers out;
        // Collected over the whole table and not key by key: an English word that the language
        // uses under some other key would be right on screen, so it cannot count as a leftover.
        QSet<QString> own;
        for (const QString& t : table) own.insert(readable(t));
        static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z]*\\}"));
        static const QRegularExpression letters(QStringLiteral("[A-Za-z]"));
        for (auto it = english.begin(); it != english.end(); ++it) {
            // A key missing from the table yields an empty string here, which differs from the
            // English text, so the text goes on to be listed as a leftover.
            if (table.value(it.key()) == it.value()) continue;
            const QString text = readable(it.value());
            if (own.contains(text) || text.isEmpty()) continue;
            if (!text.contains(placeholder)) {
                out.plain.insert(text);
                continue;
            }
            // Only a filled text with words of its own around the placeholders.
            QString literal = text;
            literal.remove(placeholder);
            // A text such as "{} XP" has two letters of its own, and its pattern could match
            // correct texts of the language as well. "{} words left" has nine and is kept.
            if (literal.count(letters) < 4) continue;
            // "{} words left" splits into an empty piece and " words left". Escaped and joined
            // with ".+" they form in effect "^.+ words left$", which matches "5 words left". The
            // escaping keeps signs such as "?" or "(" from acting as pattern syntax.
            QStringList pieces = text.split(placeholder);
            for (QString& p : pieces) p = QRegularExpression::escape(p);
            out.filled.emplace_back(QStringLiteral("^") + pieces.join(QStringLiteral(".+")) + QStringLiteral("$"));
        }
        return out;
    }
    // Expects a text that has been through readable(), as the stored ones have.
    bool matches(const QString& shown) const {
        if (plain.contains(shown)) return true;
        return std::any_of(filled.begin(), filled.end(), [&](const QRegularExpression& r) { return r.match(shown).hasMatch(); });
    }
};

// Compares class names at run time, because the classes behind Text, TextInput and TextEdit are
// not part of Qt's public headers. Types derived from them match too.
bool isTextItem(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// One text as it was found on screen. The item pointers are not owned and hold as long as the
// screen is not changed.
struct ShownText {
    QQuickItem* item;
    QString text;
    QRectF ink;  // where its lines are drawn, in the scene
    bool scrolls;  // inside a flickable, which may hold it partly out of view
    const QQuickItem* layer;  // the page, sheet or toast layer it is drawn in
};

// The drawn rectangle of a text's lines, in the scene.
QRectF inkOf(QQuickItem* item) {
    double w = item->property("contentWidth").toDouble();
    // A rich text reports its document's width, not that of its wrapped lines.
    if (item->property("textFormat").toInt() == Qt::RichText) w = std::min(w, item->width());
    // The item's own height may be larger or smaller than its lines, so the height of the lines is
    // what counts.
    double h = item->property("contentHeight").toDouble();
    double x = 0;
    double y = 0;
    // The effective alignment already takes mirroring into account, which the plain property does
    // not. Left-aligned and justified texts keep x at 0.
    const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
    if (horizontal == Qt::AlignRight) x = item->width() - w;
    else if (horizontal == Qt::AlignHCenter) x = (item->width() - w) / 2;
    // A proportional line height above 1 adds its spacing below the last line too, where
    // nothing is drawn.
    const double lineHeight = item->property("lineHeight").toDouble();
    const int lines = std::max(1, item->property("lineCount").toInt());
    // Mode 0 is the proportional one. For two lines with a content height of 60 and a line height
    // of 1.5, each line takes 30, of which 10 is added spacing, so the drawn height is 50. Text
    // inputs lack these properties; they read as 0 and the height stays as it is.
    if (item->property("lineHeightMode").toInt() == 0 && lineHeight > 1) h -= h / lines * (1 - 1 / lineHeight);
    // Where the lines are taller than the item, y turns negative: lines of 30 centred in a box of
    // 20 start at -5. The overflow then shows at both the top and the bottom.
    const int vertical = item->property("verticalAlignment").toInt();
    if (vertical == Qt::AlignBottom) y = item->height() - h;
    else if (vertical == Qt::AlignVCenter) y = (item->height() - h) / 2;
    return item->mapRectToScene(QRectF(x, y, w, h));
}

// Gathers the visible texts of a screen on construction and judges them in problems(). It keeps a
// reference to the English leftovers and pointers to the items, so both must outlive it, and the
// screen should not change in between.
class ScreenCheck {
public:
    ScreenCheck(const QString& screen, const EnglishLeftovers& english, QQuickItem* root, QSizeF window)
        : screen_(screen), english_(english), window_(QPointF(0, 0), window) {
        // Starts with the whole window as the visible area and full opacity; collect() narrows
        // both on the way down.
        collect(root, window_, 1.0, false);
    }

    // Meant to be called once for each check, since the findings are appended to problems_.
    QStringList problems() {
        static const QRegularExpression keyLike(QStringLiteral("^[a-z][a-zA-Z0-9_]*(\\.[a-zA-Z0-9_]+)+$"));
        for (const Found& t : shown_) {
            // A text that looks like a key is reported as that alone, not as English as well.
            if (keyLike.match(t.text).hasMatch()) report(t, QStringLiteral("a key"));
            else if (english_.matches(t.text)) report(t, QStringLiteral("English"));
            // The checks on boxes and edges below apply to Text items. Inputs scroll their own
            // content, so lines wider than the field are normal for them.
            if (!t.item->inherits("QQuickText")) continue;
            if (t.item->property("truncated").toBool()) report(t, QStringLiteral("elided"));
            // Box and lines are compared in scene coordinates, so a scale on a parent affects both
            // alike. The margin of 1.5 absorbs rounding of font sizes and centring.
            const QRectF box = t.item->mapRectToScene(QRectF(0, 0, t.item->width(), t.item->height()));
            // A text that clips itself is skipped here because collect() has put its own box among
            // its clips; the loop below reports it, and it is not named twice.
            if (t.item->clip() ? false : !box.adjusted(-1.5, -1.5, 1.5, 1.5).contains(t.ink))
                report(t, QStringLiteral("beyond its box (%1 x %2, its lines %3 x %4)")
                              .arg(box.width())
                              .arg(box.height())
                              .arg(t.ink.width())
                              .arg(t.ink.height()));
            for (const QRectF& clip : t.clips)
                if (!clip.adjusted(-1.5, -1.5, 1.5, 1.5).contains(t.ink)) {
                    report(t, QStringLiteral("cut by a clipping parent (%1 x %2 at %3, its lines %4 x %5 at %6)")
                                  .arg(clip.width())
                                  .arg(clip.height())
                                  .arg(clip.top())
                                  .arg(t.ink.width())
                                  .arg(t.ink.height())
                                  .arg(t.ink.top()));
                    // With clipping parents nested in each other, the first one that cuts the text
                    // is enough for one report.
                    break;
                }
            // Scrolled content may reach over the window's edge, as the user can bring it into
            // view; a fixed text may not.
            if (!t.scrolls && !window_.adjusted(-1, -1, 1, 1).contains(t.ink)) report(t, QStringLiteral("beyond the window"));
        }
        // Texts of one layer overlap; a sheet or a toast is drawn over the page on purpose. A
        // figure or sign without letters is a picture (a big "#3" behind the mascot).
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        // Each pair is looked at once, as j starts after i.
        for (std::size_t i = 0; i < shown_.size(); ++i)
            for (std::size_t j = i + 1; j < shown_.size(); ++j) {
                // The layer is null for both when neither is in a page, sheet or toast host, so
                // such texts are compared with each other as well.
                if (shown_[i].layer != shown_[j].layer) continue;
                // \p{L} covers Cyrillic and Japanese letters too, so this exempts figures and
                // signs but no words of the tested languages.
                if (!shown_[i].text.contains(letter) || !shown_[j].text.contains(letter)) continue;
                const QRectF both = shown_[i].ink.intersected(shown_[j].ink);
                // Line boxes include some empty room above and below the letters, so neighbours
                // may touch or share up to 2 units. An overlap has to exceed that in both
                // directions.
                if (both.width() > 2 && both.height() > 2)
                    problems_ << screen_ + QStringLiteral(": \"") + shown_[i].text + QStringLiteral("\" and \"") + shown_[j].text +
                                     QStringLiteral("\" overlap");
            }
        return problems_;
    }

private:
    // Adds what problems() needs to tell a text that is cut for good from one that is just
    // scrolled.
    struct Found : ShownText {
        std::vector<QRectF> clips;  // the clipping parents that are not a flickable's view
    };

    // Walks the tree from the top and hands the state of the parents down. `clips` is passed by
    // value, so what one branch adds does not reach its siblings.
    void collect(QQuickItem* item, QRectF visibleArea, double opacity, bool scrolls, std::vector<QRectF> clips = {},
                 const QQuickItem* layer = nullptr) {
        if (!item || !item->isVisible()) return;
        // Opacities multiply down the tree: 0.2 inside 0.2 gives 0.04, which is below the limit of
        // 0.05, and the whole subtree is left out.
        opacity *= item->opacity();
        if (opacity < 0.05) return;
        // The innermost page or toast host wins, since each one replaces the layer handed down to
        // its children.
        if (item->property("pageKey").isValid() || item->objectName() == QStringLiteral("toastHost")) layer = item;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const bool flickable = item->inherits("QQuickFlickable");
        // Scrolled content goes out of view at the edges of what holds the flickable: only a
        // clipping parent inside the content cuts a text.
        if (flickable) clips.clear();
        // The view of a clipping flickable still narrows the visible area, so content scrolled
        // fully away is not collected. It is not added to the clips, though, or each half-scrolled
        // line would be reported as cut.
        if (item->clip()) {
            visibleArea = visibleArea.intersected(box);
            if (!flickable) clips.push_back(box);
        }
        // Nothing below can be seen once the clips leave no area, which includes a clipping item
        // of zero size.
        if (visibleArea.isEmpty()) return;
        scrolls = scrolls || flickable;
        if (isTextItem(item)) {
            const QString text = readable(item->property("text").toString());
            const QRectF ink = inkOf(item);
            // Texts with no part in view are not recorded, so a screen has to be scrolled to have
            // its lower texts judged. One that is partly in view is kept and tested in full.
            if (!text.isEmpty() && ink.intersects(visibleArea)) {
                Found f;
                f.item = item;
                f.text = text;
                f.ink = ink;
                f.scrolls = scrolls;
                f.layer = layer;
                f.clips = clips;
                shown_.push_back(f);
            }
        }
        // A page stack's pages under its top opaque page are covered.
        int topOpaque = -1;
        // Modal pages let the page below show through and leaving pages are on their way out, so
        // neither counts as covering. With opaque pages 0 and 1 and a modal page 2, topOpaque is
        // 1.
        if (item->property("isPageStack").toBool()) {
            for (QQuickItem* c : item->childItems())
                if (c->property("pageKey").isValid() && !c->property("isModal").toBool() && !c->property("leaving").toBool())
                    topOpaque = std::max(topOpaque, c->property("index").toInt());
        }
        for (QQuickItem* c : item->childItems()) {
            // In that example page 0 is skipped while 1 and 2 are walked. Children that are not
            // pages are walked in either case.
            if (topOpaque >= 0 && c->property("pageKey").isValid() && c->property("index").toInt() < topOpaque) continue;
            collect(c, visibleArea, opacity, scrolls, clips, layer);
        }
    }

    // The screen and the kind of fault come first, so a finding can be recognised by its start, as
    // the test below does. The object name at the end helps to find the item.
    void report(const Found& t, const QString& what) {
        problems_ << screen_ + QStringLiteral(": ") + what + QStringLiteral(": \"") + t.text + QStringLiteral("\" (") +
                         t.item->objectName() + QStringLiteral(")");
    }

    QString screen_;
    const EnglishLeftovers& english_;
    QRectF window_;
    std::vector<Found> shown_;
    QStringList problems_;
};

// A small screen with one fault of each kind, and texts that are right: the check names each
// fault and nothing else.
using ScreenCheckTest = TempDirTest;

TEST_F(ScreenCheckTest, EachFaultOfASmallScreenIsNamedAndNothingElse) {
    // One case for each rule: a plain text, one with a filling, one that is the same in both
    // languages and one that the German table lacks.
    const QHash<QString, QString> english{
        {"a.save", "Save"}, {"a.count", "{} words left"}, {"a.audio", "Audio"}, {"a.missing", "Not translated"}};
    const QHash<QString, QString> german{{"a.save", "Speichern"}, {"a.count", "Noch {} Wörter"}, {"a.audio", "Audio"}};
    // Kept in a variable because ScreenCheck stores a reference to it.
    const EnglishLeftovers leftovers = EnglishLeftovers::forTable(english, german);
    ScreenHarness h(QSize(300, 400));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
Item {
    width: 300; height: 400
    Text { x: 0; y: 0; text: "Speichern" }
    Text { x: 0; y: 20; text: "Audio" }
    Text { x: 0; y: 40; text: "Noch 3 Wörter" }
    Text { x: 0; y: 60; text: "a.save" }
    Text { x: 0; y: 80; text: "Save" }
    Text { x: 0; y: 100; text: "5 words left" }
    Text { x: 150; y: 100; text: "Not translated" }
    Text { x: 0; y: 120; width: 40; elide: Text.ElideRight; text: "Ein langer Satz" }
    Text { x: 0; y: 140; width: 40; text: "Ein zu breiter Satz" }
    Item { x: 0; y: 160; width: 50; height: 20; clip: true; Text { text: "Abgeschnittener Text" } }
    Text { x: 0; y: 200; text: "Oben" }
    Text { x: 10; y: 204; text: "Darunter" }
    Text { x: 0; y: 240; text: "#3"; font.pixelSize: 40 }
    Text { x: 5; y: 250; text: "#3" }
    Flickable { x: 0; y: 300; width: 300; height: 40; clip: true; contentHeight: 100
        Text { y: 30; text: "Weiter unten im Inhalt" } }
}
)")) << h.lastErrors().toStdString();
    // The size matches the harness window, so texts near the edges are judged against the real
    // border.
    ScreenCheck check(QStringLiteral("small"), leftovers, h.root(), QSizeF(300, 400));
    const QStringList found = check.problems();
    // Just the starts are listed, as the sizes in the box and clipping reports depend on the font.
    // The two "#3" texts overlap and the last text leaves its flickable's view (it starts at 330,
    // the view ends at 340), yet neither is expected here.
    const QStringList expected{
        "small: a key: \"a.save\"",
        "small: English: \"Save\"",
        "small: English: \"5 words left\"",
        "small: English: \"Not translated\"",
        "small: elided: \"Ein langer Satz\"",
        "small: beyond its box",
        "small: cut by a clipping parent",
        "small: \"Oben\" and \"Darunter\" overlap",
    };
    // Equal counts rule out surplus findings, which the search for each expected start would not
    // notice.
    ASSERT_EQ(found.size(), expected.size()) << found.join('\n').toStdString();
    for (const QString& e : expected)
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const QString& f) { return f.startsWith(e); }))
            << e.toStdString() << " in\n" << found.join('\n').toStdString();
}

// Runs the program's services against a backend process of its own for each language tag. SetUp
// goes from the key to the backend, its port, the assets that name the port, the services and the
// start-up tasks, and each step needs the one before it.
class InterfaceLanguageScreensTest : public TempDirTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tag = QString::fromLatin1(GetParam());
        const QString keyFile = IdentityTokenSigner::keyFileIn(fileSystemServicePod().appSupportDirectory());
        // The key file has to exist before the backend starts, because its path is passed on the
        // command line; the program and the backend then work with the same key.
        IdentityTokenSigner::loadOrCreateKey(keyFile);
        backend = std::make_unique<QProcess>();
        QString port;
        // English words of level A1 to pick from.
        writeDictionary(path("dictionary.sqlite"), numberedWordsFixture(30));
        // Port 0 lets the system choose a free one, so parallel runs do not collide. The port
        // actually used comes back in `port`.
        launchDevBackend(*backend,
                         {"--port", "0", "--data", path("backend"), "--key", keyFile, "--dictionary", path("dictionary.sqlite")},
                         &port);
        // A fatal failure inside the helper ends just the helper, so SetUp has to stop here
        // itself.
        if (HasFatalFailure()) return;
        // The assets carry the backend's address, so they can be written only now that the port is
        // known.
        writeAssets(QStringLiteral("http://127.0.0.1:") + port);
        HostContext context;
        context.assetsPath = path("assets");
        composeServices(context);
        // These bindings come after composeServices, which would otherwise have the last word, and
        // before the start-up tasks, so those already meet the fakes.
        audioSessionPod.bind([] { return std::make_shared<FakeAudioSession>(); });
        soundPlayerFactoryPod.bind([] { return std::make_shared<FakeSoundPlayerFactory>(); });
        mediaControlsPod.bind([] { return std::make_shared<FakeMediaControls>(); });
        speechRecognizerPod.bind([] { return std::make_shared<FakeSpeechRecognizer>(); });
        urlLauncherPod.bind([] { return std::make_shared<FakeUrlLauncher>(); });
        // Reduced motion is reported as on, which leaves fewer animations to wait for.
        reducedMotionPod.bind([] { return std::make_shared<FakeReducedMotion>(true); });
        runTask(runStartupInitialisations());
        // The user chose the interface language before this run.
        ASSERT_TRUE(i18nServicePod().setLocale(UiLocale::fromTag(tag)));
        // Recorded as the user's own choice, to go with the locale set above.
        keyValueStorePod().setString(kUiLanguageSourceKey, QStringLiteral("user"));
        const QHash<QString, QString> table = flatTable(tag);
        ASSERT_FALSE(table.isEmpty()) << tag.toStdString();
        english = EnglishLeftovers::forTable(flatTable(QStringLiteral("en-US")), table);
    }
    void TearDown() override {
        // The order matters: first the screen, whose items use the services, then the services,
        // then the backend they talk to, and last the directory the backend keeps its data in.
        harness.reset();
        PodRegistry::resetAll();
        if (backend) {
            backend->terminate();
            // A backend that does not end within 5 seconds is killed, so that it does not outlive
            // the test.
            if (!backend->waitForFinished(5000)) backend->kill();
        }
        TempDirTest::TearDown();
    }

    void writeAssets(const QString& base) { writeHostAssets(path("assets"), base); }

    // Text for failure messages: the current route and the names of the visible items, which
    // usually show where the walk got stuck.
    std::string visibleNames() const {
        QStringList names;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item || !item->isVisible()) return;
            if (!item->objectName().isEmpty()) names << item->objectName();
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(harness->view().contentItem());
        return (QStringLiteral("route ") + appNavigationPod().currentRouteNameText() + QStringLiteral("; ") + names.join(' '))
            .toStdString();
    }
    bool waitForRoute(const QString& route) {
        return harness->waitFor([&] { return appNavigationPod().currentRouteNameText() == route; }, 20000);
    }
    bool waitForItem(const QString& name) {
        // Looks the item up anew on each poll, since it may not exist yet or may be replaced while
        // the page builds. A disabled item would swallow the tap, so it has to be enabled too.
        return harness->waitFor([&] {
            QQuickItem* item = harness->find(name);
            return item && item->isEnabled();
        }, 20000);
    }
    // Sends a real mouse click to the centre of the item, so something lying on top would get it,
    // as for a user. False means that the item was not found, not that the click had no effect.
    bool tap(const QString& name) {
        // Settles first because the point is computed from the item's position, which may still be
        // changing.
        harness->settle();
        QQuickItem* item = harness->find(name);
        if (!item) return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&harness->view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        harness->settle();
        return true;
    }
    // On the route, once `ready` shows: each tap waits for its item.
    void onRoute(const char* route, std::initializer_list<const char*> taps) {
        // Names the route in the message of a failure below. The asserts end just this helper,
        // which is why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
        SCOPED_TRACE(route);
        ASSERT_TRUE(waitForRoute(QString::fromLatin1(route))) << visibleNames();
        // With an empty list the call is a plain wait for the route.
        for (const char* t : taps) {
            ASSERT_TRUE(waitForItem(QString::fromLatin1(t))) << t << ": " << visibleNames();
            ASSERT_TRUE(tap(QString::fromLatin1(t))) << t;
        }
    }
    // The screen as it settles: checked and saved.
    void check(const char* screen, const char* shownItem) {
        SCOPED_TRACE(screen);
        ASSERT_TRUE(waitForItem(QString::fromLatin1(shownItem))) << shownItem << ": " << visibleNames();
        // A text measured in the middle of an animation could lie across another or outside its
        // box, which would be a false finding.
        harness->waitForAnimations();
        harness->settle();
        const QString name = QStringLiteral("ui_") + tag + QLatin1Char('_') + QString::fromLatin1(screen);
        // Saved before the check, so there is a picture to look at when the check finds something.
        harness->savePng(name);
        ScreenCheck checkScreen(QString::fromLatin1(screen), english, harness->view().contentItem(), harness->view().size());
        const QStringList found = checkScreen.problems();
        // An EXPECT, so one faulty screen does not keep the later ones from being checked.
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    }

    // Answers the cards one by one until the route changes: turn the card if its front shows, drag
    // it to the right, then wait for the progress to move on.
    void answerLesson() {
        ScreenHarness& h = *harness;
        const auto inLesson = [] { return appNavigationPod().currentRouteNameText() == QStringLiteral("flashcardsLearning"); };
        // The limit of 40 cards ends the loop if the lesson should never finish.
        for (int card = 0; card < 40 && inLesson(); ++card) {
            // The lesson may close after the last card, so the wait also ends when the route is
            // left; without that it would run into the timeout.
            ASSERT_TRUE(h.waitFor([&] { return !inLesson() || h.find(QStringLiteral("termCard_0")); }, 20000)) << visibleNames();
            if (!inLesson()) break;
            QQuickItem* progress = h.find(QStringLiteral("lessonProgress"));
            ASSERT_TRUE(progress) << visibleNames();
            // Remembered to tell later whether the answer was counted.
            const QString before = progress->property("label").toString();
            if (h.find(QStringLiteral("termCard_0"))->property("frontShows").toBool()) {
                ASSERT_TRUE(tap(QStringLiteral("termCard_0")));
                // The card is looked up again on each poll, and the drag waits until its back
                // shows.
                ASSERT_TRUE(h.waitFor([&] {
                    QQuickItem* t = h.find(QStringLiteral("termCard_0"));
                    return t && !t->property("frontShows").toBool();
                }, 20000)) << visibleNames();
            }
            h.settle();
            QQuickItem* top = h.find(QStringLiteral("termCard_0"));
            ASSERT_TRUE(top);
            const QPoint from = top->mapToScene(QPointF(top->width() / 2, top->height() / 2)).toPoint();
            QTest::mousePress(&h.view(), Qt::LeftButton, {}, from);
            // Fifteen moves of 10 pixels, 5 ms apart, bring the pointer 150 pixels to the right.
            // Small steps make a drag; a single jump might not be taken for one.
            for (int i = 1; i <= 15; ++i) QTest::mouseMove(&h.view(), from + QPoint(i * 10, 0), 5);
            QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, from + QPoint(150, 0));
            h.settle();
            // Without this wait the next round could pick up the card just answered. A changed
            // label, a vanished progress bar or a closed lesson all count as done.
            ASSERT_TRUE(h.waitFor([&] {
                QQuickItem* p = h.find(QStringLiteral("lessonProgress"));
                return !inLesson() || !p || p->property("label").toString() != before;
            }, 20000)) << visibleNames();
        }
    }
    // Taps through the result pages, whose number the walk does not assume, up to a limit of 10.
    void leaveResult() {
        ScreenHarness& h = *harness;
        const auto onResult = [] { return appNavigationPod().currentRouteNameText() == QStringLiteral("flashcardsLearningResult"); };
        for (int page = 0; page < 10 && onResult(); ++page) {
            QString shown;
            // Each page offers one of two buttons. The name of the enabled one is stored in
            // `shown`, which starts empty on each round, so a name from the page before is not
            // reused.
            ASSERT_TRUE(h.waitFor([&] {
                for (const QString b : {QStringLiteral("resultNextButton"), QStringLiteral("learnedMainButton")}) {
                    QQuickItem* item = h.find(b);
                    if (item && item->isEnabled()) shown = b;
                }
                return !onResult() || !shown.isEmpty();
            }, 20000)) << visibleNames();
            if (!onResult()) break;
            ASSERT_TRUE(tap(shown));
        }
    }
    void pickFirstTerms(int count) {
        ScreenHarness& h = *harness;
        // Lists the names of the visible word cards in the order of the item tree.
        const auto cards = [&] {
            std::vector<QString> names;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item || !item->isVisible()) return;
                if (item->objectName().startsWith(QStringLiteral("pickTermsCard_sense_"))) names.push_back(item->objectName());
                for (QQuickItem* child : item->childItems()) walk(child);
            };
            walk(h.view().contentItem());
            return names;
        };
        ASSERT_TRUE(h.waitFor([&] { return cards().size() >= static_cast<std::size_t>(count); }, 20000)) << visibleNames();
        int picked = 0;
        // The names are gathered once, before the first tap. tap() finds each card again by name,
        // so it does not matter if the list remakes its items after a pick.
        for (const QString& card : cards()) {
            if (picked == count) break;
            ASSERT_TRUE(tap(card)) << card.toStdString();
            ++picked;
        }
    }
    // Scrolls the flickable around the named item until the item's top is in view.
    void scrollTo(const QString& name) {
        QQuickItem* item = harness->find(name);
        ASSERT_TRUE(item) << visibleNames();
        // Moves just the nearest flickable around the item; one further out stays where it is.
        for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable")) continue;
            // Measured in the flickable's content, so the result does not depend on how far it is
            // scrolled already.
            const double top = item->mapToItem(p->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
            const double most = std::max(0.0, p->property("contentHeight").toDouble() - p->height());
            // Leaves 16 above the item but stays within the scroll range. With a content of 1000
            // in a view of 600 the range ends at 400: an item at 300 gives 284, one at 500 gives
            // 400, and one at 10 gives 0.
            p->setProperty("contentY", std::min(most, std::max(0.0, top - 16)));
            break;
        }
        harness->settle();
    }

    QString tag;
    // Built once in SetUp; each ScreenCheck refers to it, so it lives as long as the fixture.
    EnglishLeftovers english;
    std::unique_ptr<QProcess> backend;
    std::unique_ptr<ScreenHarness> harness;
};

// One long walk and not a test per screen, because each screen is reached through the ones before
// it and the account and words made on the way are needed later.
TEST_P(InterfaceLanguageScreensTest, TheMainScreensSpeakTheLanguageWithNothingCutOrOverlapping) {
    harness = std::make_unique<ScreenHarness>();
    // Installed before the root view is loaded, so the images are there when the QML asks for
    // them.
    installTreatsLayerImages(harness->view().engine());
    appNavigationPod().setTransitionScale(0);
    ASSERT_TRUE(harness->loadRootView()) << harness->lastErrors().toStdString();
    ScreenHarness& h = *harness;

    ASSERT_TRUE(waitForRoute(QStringLiteral("welcome"))) << visibleNames();
    ASSERT_TRUE(waitForItem(QStringLiteral("welcomeStartButton"))) << visibleNames();
    // Paused so that the welcome page holds still while it is measured and saved.
    h.pauseWelcomeStory();
    ASSERT_NO_FATAL_FAILURE(check("welcome", "welcomeStartButton"));
    ASSERT_NO_FATAL_FAILURE(onRoute("welcome", {"welcomeStartButton"}));

    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingLearningLanguage", {}));
    ASSERT_NO_FATAL_FAILURE(check("onboarding_learning_language", "languageRow_en"));
    // Korean is among the popular languages, which have a page of their own.
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingLearningLanguage", {"languageRow_ko", "onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingLearningLanguageMotivation", {}));
    ASSERT_NO_FATAL_FAILURE(check("onboarding_language_motivation", "onboardingSubmitButton"));
    // Goes back to choose English after all, as the dictionary written in SetUp holds English
    // words.
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingLearningLanguageMotivation", {"onboardingBackButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingLearningLanguage", {"languageRow_en", "onboardingSubmitButton"}));
    // The offer about the interface language is declined; accepting it could replace the language
    // under test.
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingTranslationLanguage", {"languageRow_es", "uiLanguageOfferKeep", "onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingProficiencyQuestion", {}));
    ASSERT_NO_FATAL_FAILURE(check("onboarding_proficiency", "option_a1"));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingProficiencyQuestion", {"option_a1", "onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingGoalsQuestion", {"option_aceMyTest", "onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingGoalsMotivation", {"onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingInterestsQuestion", {"option_music", "onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingInterestsMotivation", {"onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingAgeQuestion", {"option_from25to34", "onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingPreparingPlacementTest", {"preparingContinueButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingUniverseMapIntro", {"universeMapContinue"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingStreakInfo", {"highFiveTap", "onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingLearningTime", {"option_tenMinsDaily", "onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingNotificationsSchedule", {"reminderContinue"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingHomeWidget", {"onboardingSecondaryButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingMascotIntro", {"onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingMascotMotivation", {"onboardingSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingPickTerms", {}));
    // The count of 7 comes back on the home screen further down.
    ASSERT_NO_FATAL_FAILURE(pickFirstTerms(7));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingPickTerms", {"pickTermsSubmitButton"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingPickTermsMotivation", {"onboardingSubmitButton"}));

    ASSERT_NO_FATAL_FAILURE(onRoute("flashcardsLearning", {}));
    ASSERT_NO_FATAL_FAILURE(check("lesson", "termCard_0"));
    ASSERT_NO_FATAL_FAILURE(answerLesson());
    ASSERT_NO_FATAL_FAILURE(onRoute("flashcardsLearningResult", {}));
    // Which button the first result page has depends on the lesson, so the check below asks for
    // the one that is there.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("resultNextButton")) || h.find(QStringLiteral("learnedMainButton")); }))
        << visibleNames();
    ASSERT_NO_FATAL_FAILURE(check("lesson_result", h.find(QStringLiteral("resultNextButton")) ? "resultNextButton" : "learnedMainButton"));
    ASSERT_NO_FATAL_FAILURE(leaveResult());
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingAppStoreReviewRequest", {"ratingLeave", "ratingIRated"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("signUpIntroScreen", {"authOption_email"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("signUp", {}));
    // The fields take made-up account data; the tap below then creates the account on the test's
    // own backend.
    h.type(QStringLiteral("Ann"), QStringLiteral("nameFieldInput"));
    h.type(QStringLiteral("ann@example.com"), QStringLiteral("emailFieldInput"));
    h.type(QStringLiteral("secret12"), QStringLiteral("passwordFieldInput"));
    ASSERT_NO_FATAL_FAILURE(onRoute("signUp", {"accountEmailSubmit"}));
    ASSERT_NO_FATAL_FAILURE(onRoute("onboardingSignUpSuccess", {"signUpSuccessAction"}));

    ASSERT_NO_FATAL_FAILURE(onRoute("home", {}));
    // Waits until the 7 words picked during onboarding show up, so the home screen is not judged
    // while its data is still loading.
    ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("homeWordsCount")).contains(QLatin1Char('7')); })) << visibleNames();
    ASSERT_NO_FATAL_FAILURE(check("home", "homeWordsCount"));
    // The new account's welcome treats: collected, as a user would.
    if (h.waitFor([&] { return h.find(QStringLiteral("treatsGiftCollect")) != nullptr; }, 20000)) {
        // Reached only if the gift appears in time; if it does not, the walk goes on without this
        // screen.
        ASSERT_NO_FATAL_FAILURE(check("treats_gift", "treatsGiftCollect"));
        ASSERT_TRUE(tap(QStringLiteral("treatsGiftCollect")));
        // The sheet has to be gone before the next page is pushed, or it could cover it or catch
        // its taps.
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("treatsGiftSheet")) == nullptr; })) << visibleNames();
    }

    // The next three pages are pushed over home and popped again after their check, so each one
    // starts from the same place.
    ASSERT_TRUE(appNavigationPod().push(QStringLiteral("/word-list")));
    ASSERT_NO_FATAL_FAILURE(onRoute("wordList", {}));
    ASSERT_NO_FATAL_FAILURE(check("word_list", "page_wordList"));
    appNavigationPod().pop();

    ASSERT_TRUE(appNavigationPod().push(QStringLiteral("/term/addition")));
    ASSERT_NO_FATAL_FAILURE(onRoute("termAddition", {}));
    ASSERT_NO_FATAL_FAILURE(check("add_term", "page_termAddition"));
    appNavigationPod().pop();

    ASSERT_TRUE(appNavigationPod().push(QStringLiteral("/treats")));
    ASSERT_NO_FATAL_FAILURE(onRoute("treats", {}));
    ASSERT_NO_FATAL_FAILURE(check("treats", "page_treats"));
    appNavigationPod().pop();

    // The profile is a tab, so it is opened with go() and there is nothing to pop afterwards.
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/profile")));
    ASSERT_NO_FATAL_FAILURE(onRoute("profile", {}));
    ASSERT_NO_FATAL_FAILURE(check("profile", "page_profile"));
    ASSERT_TRUE(waitForItem(QStringLiteral("settingsMenuGroups"))) << visibleNames();
    // Items out of view are not collected, so the profile page is checked a second time with its
    // settings scrolled into view.
    ASSERT_NO_FATAL_FAILURE(scrollTo(QStringLiteral("settingsMenuGroups")));
    ASSERT_NO_FATAL_FAILURE(check("settings", "settingsMenuGroups"));
}

INSTANTIATE_TEST_SUITE_P(Languages, InterfaceLanguageScreensTest, ::testing::Values("de-DE", "ja-JP", "ru-RU"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold letters, digits and underscores but no hyphen,
                             // so "de-DE" becomes "deDE".
                             return QString::fromLatin1(info.param).remove(QLatin1Char('-')).toStdString();
                         });

}  // namespace
}  // namespace tavirol::test
