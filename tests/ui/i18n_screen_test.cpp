// The interface language on screen: the root view shows English texts instead of keys, and
// a change of locale keeps everything below the locale wrapper while the translating
// bindings and the texts view models translate in C++ follow.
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
    // A hidden or fully transparent item ends the walk for its whole subtree, since its children
    // are not seen either.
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
    // With a scale of 0 there is no page transition to wait out before the texts are read.
    appNavigationPod().setTransitionScale(0);
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    // Waits for the home page itself; otherwise the texts of whatever was shown before it would be
    // judged.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_home")) != nullptr; }));
    h.settle();

    QStringList texts;
    collectTexts(h.root(), texts);
    // Matches dotted names without spaces that start with a small letter: "profile.title" is taken
    // for a key, while "Practice" (no dot) and "Hello. You" (a capital and a space) are not.
    static const QRegularExpression keyLike(QStringLiteral("^[a-z][a-zA-Z0-9_]*(\\.[a-zA-Z0-9_]+)+$"));
    for (const QString& t : texts) EXPECT_FALSE(keyLike.match(t).hasMatch()) << t.toStdString();
    // The loop above would also pass on an empty list, so these labels prove that the texts were
    // really collected, and in English.
    for (const char* label : {"Practice", "Explore", "Add", "Audio", "Profile"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << label << " in " << texts.join(", ").toStdString();
}

// Runs the real translation service over two small tables held in memory, so the expected texts do
// not depend on the shipped translations.
class RebuildOnLocaleChangeScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        keyValueStorePod.overrideWith(std::make_shared<test::FakeKeyValueStore>());
        const QHash<QString, QByteArray> files{
            {"translations/source.csv", "key,en-US,de-DE\n"},
            {"translations/en-US.json", R"({"greet": "Hello",
                "profile": {"changeUsername": {"minLength": "Use at least {} characters."}},
                "fields": {"email": {"required": "Enter your e-mail address."}}})"},
            {"translations/de-DE.json", R"({"greet": "Hallo",
                "profile": {"changeUsername": {"minLength": "Mindestens {} Zeichen."}},
                "fields": {"email": {"required": "Gib deine E-Mail-Adresse ein."}}})"},
        };
        // The reader captures the tables by copy because the service keeps it after SetUp has
        // returned. A path that is not in the table counts as a missing file.
        auto service = std::make_shared<I18nService>([files](const QString& path) -> std::optional<QByteArray> {
            if (!files.contains(path)) return std::nullopt;
            return files.value(path);
        });
        service->initSync();
        // Both providers get the same object: the test switches the locale through one, and
        // translations asked for through the other have to follow.
        i18nServicePod.overrideWith(service);
        uiTranslatorPod.overrideWith(service);
    }
};

TEST_F(RebuildOnLocaleChangeScreenTest, ASwitchKeepsTheContentAndItsStateAndEveryTextFollows) {
    ScreenHarness h(QSize(200, 100));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
RebuildOnLocaleChange {
    width: 200; height: 100
    Column {
        objectName: "content"
        Text { objectName: "bound"; text: I18n.t("greet") }
        TextInput { objectName: "typed"; width: 200; height: 20 }
        // messages view models translate in C++
        Text { objectName: "fromModel"; text: form.fieldError }
        ChangeUsernameViewModel { id: form; objectName: "form" }
        Text { objectName: "fromAccountModel"; text: signIn.emailError }
        SignInViewModel { id: signIn; Component.onCompleted: signIn.validate("", "", false) }
    }
})")) << h.lastErrors().toStdString();
    // The pointer is kept to compare after the switch; a rebuilt tree would hold a different item
    // under the same name.
    QQuickItem* content = h.find(QStringLiteral("content"));
    ASSERT_TRUE(content);
    // This text lives in the input item alone, so it would be lost if the item were made again.
    h.find(QStringLiteral("typed"))->setProperty("text", QStringLiteral("half a wo"));
    QObject* form = h.root()->findChild<QObject*>(QStringLiteral("form"));
    ASSERT_TRUE(form);
    // Two characters are below the minimum of 4, which gives the form an error whose "{}" is
    // filled in C++.
    form->setProperty("username", QStringLiteral("ab"));
    struct Shown {
        const char* item;
        const char* english;
        const char* german;
    };
    // One row for each way a text gets translated: a binding on I18n.t, an error of the form with
    // a number filled in, and an error that was set once when validate() ran.
    const std::vector<Shown> texts{
        {"bound", "Hello", "Hallo"},
        {"fromModel", "Use at least 4 characters.", "Mindestens 4 Zeichen."},
        {"fromAccountModel", "Enter your e-mail address.", "Gib deine E-Mail-Adresse ein."},
    };
    for (const auto& t : texts) EXPECT_EQ(h.text(QString::fromLatin1(t.item)), QString::fromUtf8(t.english)) << t.item;

    ASSERT_TRUE(i18nServicePod().setLocale(UiLocale::fromTag(QStringLiteral("de-DE"))));
    // Read without settling first, so the wrapper has to take over the new locale during setLocale
    // itself.
    EXPECT_EQ(h.root()->property("shownLocale").toString(), QStringLiteral("de-DE"));
    h.settle();
    EXPECT_EQ(h.find(QStringLiteral("content")), content) << "nothing below the wrapper is made again";
    EXPECT_EQ(h.root()->findChild<QObject*>(QStringLiteral("form")), form);
    EXPECT_EQ(h.text(QStringLiteral("typed")), QStringLiteral("half a wo"));
    // The form's input also has to survive, since the German error below is derived from it.
    EXPECT_EQ(form->property("username").toString(), QStringLiteral("ab"));
    for (const auto& t : texts) EXPECT_EQ(h.text(QString::fromLatin1(t.item)), QString::fromUtf8(t.german)) << t.item;
}

}  // namespace
}  // namespace tavirol
