// The settings menu's values and rows, the reminder time and the lesson-size value.
#include "core/navigation/app_navigation.h"
#include "features/flashcards_learning_settings/settings_learning_group.h"
#include "features/user_preferences/reminder_time_format.h"
#include "features/user_preferences/settings_menu_model.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "support/fake_cloud.h"
#include "support/fake_url_launcher.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Checks the values and rows the settings menu derives from the notification permission, the
// reminder switches, the account, the locale and the lesson limit. The pure rules are static
// functions and are run through tables of inputs. The rest builds a SettingsMenuModel and reads
// groups(), a list of maps in which each group holds an id and its rows. Fakes for toasts, links,
// push status and reminder state go into the pods before the model is built.
class MenuToasts final : public ToastPresenter {
public:
    QStringList infos;
    void showErrorToast(const QString&) override {}
    // Only info toasts are kept: a message shown as one of the other kinds would leave the list
    // empty and fail the count.
    void showInfoToast(const QString& text) override { infos << text; }
    void showSuccessToast(const QString&) override {}
    void showTranslatedErrorToast(const QString&) override {}
};

// Hands out a fixed state and never signals a change, so a menu value that changes in a test over
// this source comes from something else, such as the permission.
class FixedReminders final : public ReminderStatusSource {
public:
    ReminderMenuState value;
    ReminderMenuState state() const override { return value; }
};

QString menuText(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }

// Gives the row ids of the first group with this id, in the order of the rows, since the tests
// compare order as well as content. An unknown group gives an empty list, the same as a group
// without rows.
QStringList rowIds(const QVariantList& groups, const QString& groupId) {
    for (const auto& g : groups) {
        const auto group = g.toMap();
        if (group.value("id").toString() != groupId) continue;
        QStringList ids;
        for (const auto& r : group.value("rows").toList()) ids << r.toMap().value("id").toString();
        return ids;
    }
    return {};
}

using SettingsMenuModelTest = TempDirTest;

TEST_F(SettingsMenuModelTest, ReminderValueFollowsThePermissionAndTheSwitches) {
    const QString off = menuText("userPreferences.menu.remindersOff");
    // The permission is decided first: unknown shows nothing, and refused shows the off text even
    // with every switch on. Once allowed, no switch on gives the off text too, while comebacks
    // alone give an empty value, as they are on but have no time to show.
    ReminderMenuState all{.practice = true, .streak = true, .freezeUsed = true, .comeback = true};
    ReminderMenuState none{};
    ReminderMenuState comebackOnly{.comeback = true};
    ReminderMenuState smartUnknown{.practice = true, .smartScheduling = true};
    // With smart timing on, 19 * 60 + 30 minutes shows as 19:30 and the profile's hour 8 is passed
    // over. The next state has a usual time of 7:00 but smart timing off, so there the profile's
    // hour wins and 08:00 shows.
    ReminderMenuState smartKnown{.practice = true, .smartScheduling = true, .usualPracticeMinutes = 19 * 60 + 30};
    ReminderMenuState plain{.practice = true, .usualPracticeMinutes = 7 * 60};
    struct Case {
        const char* name;
        std::optional<bool> permission;
        ReminderMenuState reminders;
        std::int64_t hour;
        QString shown;
    } cases[] = {
        {"permission unknown", std::nullopt, all, 11, QString()},
        {"refused with every switch on", false, all, 11, off},
        {"allowed, every switch off", true, none, 11, off},
        {"only comebacks", true, comebackOnly, 11, QString()},
        {"smart without a usual time: the profile's hour", true, smartUnknown, 11, QStringLiteral("11:00")},
        {"smart with a usual time", true, smartKnown, 8, QStringLiteral("19:30")},
        {"not smart: the profile's hour", true, plain, 8, QStringLiteral("08:00")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsMenuModel::remindersValueFor(c.permission, c.reminders, c.hour), c.shown) << c.name;
    }
}

TEST_F(SettingsMenuModelTest, ReminderTimeIsTwentyFourHourAndWritesTheEndOfTheDayByHand) {
    // The US locale normally writes times with AM and PM, so 13 * 60 + 5 shown as 13:05 proves
    // that the format does not follow the locale's habit.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const std::tuple<int, QLocale, QString> cases[] = {
        {0, us, "00:00"}, {660, us, "11:00"}, {13 * 60 + 5, us, "13:05"}, {1439, us, "23:59"},
        {1440, us, "24:00"}, {13 * 60 + 5, de, "13:05"}, {-30, us, "00:30"},
    };
    // 1440 minutes is the end of the day and stays 24:00 instead of wrapping to 00:00. A negative
    // value loses its sign: -30 gives 00:30, not 23:30.
    for (const auto& [minutes, locale, shown] : cases) {
        EXPECT_EQ(ReminderTimeFormat::reminderTime(minutes, locale), shown) << minutes << " " << locale.name().toStdString();
    }
}

TEST_F(SettingsMenuModelTest, LessonValueIsUnlimitedForTheSwitchOrAStoredZero) {
    // The switch outranks the stored number, so 25 is not shown while it is on, and a stored 0
    // means unlimited without the switch. The last two rows cover the plural and the singular
    // text.
    const struct {
        bool unlimited;
        std::int64_t limit;
        QString shown;
    } cases[] = {
        {true, 25, menuText("userPreferences.menu.lessonsUnlimited")},
        {false, 0, menuText("userPreferences.menu.lessonsUnlimited")},
        {false, 40, QStringLiteral("40 words")},
        {false, 1, QStringLiteral("1 word")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsLearningGroupModel::lessonsValueFor(c.unlimited, c.limit), c.shown) << c.limit;
    }
}

TEST_F(SettingsMenuModelTest, LinkRowOnlyForAnonymousAccountsAndFirstInItsGroup) {
    signInAnonymously(QStringLiteral("anon"));
    SettingsMenuModel menu;
    EXPECT_EQ(rowIds(menu.groups(), "account"), (QStringList{"linkAccount", "manageAccount"}));
    // The same menu object is asked again after each change of account, so groups() has to reflect
    // the current user and not the one the menu was built with.
    signIn(QStringLiteral("mail-user"));
    EXPECT_EQ(rowIds(menu.groups(), "account"), (QStringList{"manageAccount"}));
    signOut();
    EXPECT_EQ(rowIds(menu.groups(), "account"), (QStringList{"linkAccount", "manageAccount"})) << "nobody counts as anonymous";
    EXPECT_EQ(rowIds(menu.groups(), "about"), (QStringList{"terms", "privacy"}));
    // Setting an action is enough to add the debug row at the end of the group; the action itself
    // is not run here.
    menu.setDebugAction([] {});
    EXPECT_EQ(rowIds(menu.groups(), "about"), (QStringList{"terms", "privacy", "debug"}));
}

TEST_F(SettingsMenuModelTest, LanguageValueNeedsAnExactLocale) {
    // The region counts: de-AT does not fall back to Deutsch but gets English, like the unknown
    // xx-YY.
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "English"}, {"de-DE", "Deutsch"}, {"fr-FR", "Français"}, {"de-AT", "English"}, {"xx-YY", "English"}};
    for (const auto& [tag, shown] : cases) {
        EXPECT_EQ(SettingsMenuModel::languageValueFor(UiLocale::fromTag(QString::fromLatin1(tag))), QString::fromUtf8(shown)) << tag;
    }
    EXPECT_EQ(SettingsMenuModel().languageValue(), QStringLiteral("English")) << "the current locale";
}

TEST_F(SettingsMenuModelTest, OnlyWebAndMailAddressesOpenOthersGiveTheToast) {
    auto launcher = std::make_shared<FakeUrlLauncher>();
    urlLauncherPod.overrideWith(launcher);
    auto toasts = std::make_shared<MenuToasts>();
    toastPresenterPod.overrideWith(toasts);
    SettingsMenuModel menu;
    const std::pair<const char*, bool> cases[] = {
        {"https://127.0.0.1:8081/terms", true},
        {"mailto:help@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& [address, opens] : cases) {
        // The fakes live through all the cases, so what the previous address left is cleared
        // before the next one is tried.
        toasts->infos.clear();
        launcher->launched.clear();
        EXPECT_EQ(menu.launchUrl(QString::fromLatin1(address)), opens) << address;
        // The launcher's own log is checked besides the return value: a refused address must not
        // reach it at all.
        EXPECT_EQ(launcher->launched.size(), opens ? 1 : 0) << address;
        if (opens) {
            EXPECT_TRUE(toasts->infos.isEmpty()) << address;
        } else {
            // An ASSERT, because the next line reads the first entry and needs it to exist.
            ASSERT_EQ(toasts->infos.size(), 1) << address;
            EXPECT_TRUE(toasts->infos[0].endsWith(QString::fromLatin1(address))) << toasts->infos[0].toStdString();
        }
    }
}

// Looks for the reminders row in whichever group holds it. A missing row gives a marker text
// rather than an empty string, because an empty value is a real result that the test below waits
// for.
QString remindersRowValue(const QVariantList& groups) {
    for (const auto& g : groups) {
        for (const auto& r : g.toMap().value("rows").toList()) {
            if (r.toMap().value("id") == "reminders") return r.toMap().value("value").toString();
        }
    }
    return QStringLiteral("<no row>");
}

TEST_F(SettingsMenuModelTest, ComingBackFromTheReminderPageReadsThePermissionAgain) {
    signIn(QStringLiteral("u1"));
    auto push = std::make_shared<FakePushMessaging>();
    push->status = PushAuthorizationStatus::denied;
    pushMessagingPod.overrideWith(push);
    auto reminders = std::make_shared<FixedReminders>();
    // With comebacks as the only switch on, the row shows the off text while refused and nothing
    // once allowed, so its value tells the two permission answers apart.
    reminders->value.comeback = true;
    reminderStatusSourcePod.overrideWith(reminders);
    appNavigationPod().setTransitionScale(0);
    // A page has to lie under the reminder page, so that the pop further down has somewhere to
    // return to.
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));

    SettingsMenuModel menu;
    // The refusal has to be shown first; only then does the later empty value prove that the
    // permission was read a second time.
    ASSERT_TRUE(waitUntil([&] { return remindersRowValue(menu.groups()) == menuText("userPreferences.menu.remindersOff"); }));
    menu.activate(QStringLiteral("reminders"));
    EXPECT_EQ(appNavigationPod().currentRouteNameText(), QStringLiteral("settingsReminders"));
    push->status = PushAuthorizationStatus::authorized;  // allowed in the system settings meanwhile
    // The pop is the only event after the status changed, so the new value can come only from the
    // return to the menu.
    ASSERT_TRUE(appNavigationPod().pop());
    EXPECT_TRUE(waitUntil([&] { return remindersRowValue(menu.groups()).isEmpty(); }))
        << "only comebacks on and allowed: no value";
}

}  // namespace
}  // namespace tavirol::test
