// The interface language on screen: the root view shows English texts instead of keys, and
// a change of locale re-evaluates translating bindings at once and rebuilds the pages below
// the locale wrapper once, after the frame.
#include "core/navigation/app_navigation.h"
#include "platform/key_value_store.h"
#include "services/i18n/i18n_service.h"
#include "support/fake_key_value_store.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QRegularExpression>

namespace tavirol {
namespace {

using test::ScreenHarness;

// Visible items with a non-empty "text" property below (and including) the item.
void collectTexts(QQuickItem* item, QStringList& out) {
    if (!item || !item->isVisible() || item->opacity() <= 0) return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty()) out << text.toString();
    for (QQuickItem* child : item->childItems()) collectTexts(child, out);
}

class RootViewScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // the program reads its environment before any screen; the services behind the
        // home tab need it (the addresses lead nowhere)
        test::loadClosedLoopbackEnvironment();
    }
};

TEST_F(RootViewScreenTest, HomeShowsNoTranslationKeys) {
    test::signIn(QStringLiteral("u-1"));
    appNavigationPod().setTransitionScale(0);
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_home")) != nullptr; }));
    h.settle();

    QStringList texts;
    collectTexts(h.root(), texts);
    static const QRegularExpression keyLike(QStringLiteral("^[a-z][a-zA-Z0-9_]*(\\.[a-zA-Z0-9_]+)+$"));
    for (const QString& t : texts) EXPECT_FALSE(keyLike.match(t).hasMatch()) << t.toStdString();
    for (const char* label : {"Practice", "Explore", "Add", "Audio", "Profile"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << label << " in " << texts.join(", ").toStdString();
}

class RebuildOnLocaleChangeScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        keyValueStorePod.overrideWith(std::make_shared<test::FakeKeyValueStore>());
        const QHash<QString, QByteArray> files{
            {"translations/source.csv", "key,en-US,de-DE\n"},
            {"translations/en-US.json", R"({"greet": "Hello"})"},
            {"translations/de-DE.json", R"({"greet": "Hallo"})"},
        };
        auto service = std::make_shared<I18nService>([files](const QString& path) -> std::optional<QByteArray> {
            if (!files.contains(path)) return std::nullopt;
            return files.value(path);
        });
        service->initSync();
        i18nServicePod.overrideWith(service);
    }
};

TEST_F(RebuildOnLocaleChangeScreenTest, BindingsFollowAtOnceAndTheContentIsRebuiltOnceAfterTheFrame) {
    ScreenHarness h(QSize(200, 100));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
RebuildOnLocaleChange {
    width: 200; height: 100
    Column {
        Text { objectName: "bound"; text: I18n.t("greet") }
        // resolved once, as a view model resolves a text in C++
        Text { id: once; objectName: "once"; Component.onCompleted: once.text = I18n.backend.translate("greet") }
    }
})")) << h.lastErrors().toStdString();
    QQuickItem* wrapper = h.root();
    EXPECT_EQ(h.text(QStringLiteral("bound")), QStringLiteral("Hello"));
    EXPECT_EQ(h.text(QStringLiteral("once")), QStringLiteral("Hello"));

    ASSERT_TRUE(i18nServicePod().setLocale(UiLocale::fromTag(QStringLiteral("de-DE"))));
    EXPECT_EQ(h.text(QStringLiteral("bound")), QStringLiteral("Hallo"));   // the binding, at once
    EXPECT_EQ(wrapper->property("rebuilds").toInt(), 0);                   // the rebuild waits for the frame
    ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("once")) == QStringLiteral("Hallo"); }));
    h.settle();
    EXPECT_EQ(wrapper->property("rebuilds").toInt(), 1);

    // the same locale again rebuilds nothing
    ASSERT_TRUE(i18nServicePod().setLocale(UiLocale::fromTag(QStringLiteral("de-DE"))));
    h.settle();
    EXPECT_EQ(wrapper->property("rebuilds").toInt(), 1);
}

}  // namespace
}  // namespace tavirol
