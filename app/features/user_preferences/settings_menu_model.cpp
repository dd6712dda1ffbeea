/*
 * Builds the settings menu as nested variant maps and carries out a tap by the row's id. Nothing
 * shown is cached: groups() asks the services again on each call, and the changed signal is what
 * makes a bound view call it. watch() ties that signal to the sources the values come from, while
 * the permission is read by a detached coroutine that emits it when done. A tap on the reminders
 * row sets a flag, and the navigation handler uses it to read the permission again once that page
 * has left the stack. Service calls go through guarded with a fallback, so one failing source
 * costs its own value and not the menu.
 */
#include "features/user_preferences/settings_menu_model.h"

#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "features/ui_language/ui_language_policy.h"
#include "features/user_preferences/reminder_time_format.h"
#include "features/user_preferences/settings_support.h"
#include "platform/toast_presenter.h"
#include "platform/url_launcher.h"
#include "services/dotenv/dotenv_service.h"
#include "services/firebase/messaging_service.h"
#include "services/i18n/i18n_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/profile_service.h"

#include <QPointer>

namespace tavirol {

namespace ss = settings_support;

namespace {

// The title arrives as a translation key and is translated here, while value must already be
// display text. The rows hold the translation of the moment, which is why a locale change has to
// emit changed.
QVariantMap menuRow(const QString& id, const QString& titleKey, const QString& value, const QString& trailing) {
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), ss::text(titleKey)},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("trailing"), trailing}};
}

// A group's id may equal a row's id, as "sound" does; activate() looks only at row ids, so the two
// don't clash.
QVariantMap menuGroup(const QString& id, const QString& titleKey, const QVariantList& rows) {
    return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("title"), ss::text(titleKey)}, {QStringLiteral("rows"), rows}};
}

// The model is held through a QPointer because the coroutine can outlive it while waiting for the
// answer. With again false it takes value(), with true it calls refresh().
QCoro::Task<void> refreshMenuPermission(QPointer<SettingsMenuModel> model, bool again) {
    try {
        auto& permission = hasNotificationsPermissionPod();
        if (again) {
            auto reading = permission.refresh();
            co_await std::move(reading);
        } else {
            auto reading = permission.value();
            co_await std::move(reading);
        }
    } catch (const std::exception& e) {
        // The row stays without a value.
        DevLogger(QStringLiteral("settings_menu")).warning(QStringLiteral("Reading the notification permission failed"), LogError(e));
    }
    // Reached after a failure too. The pointer is tested only here, after the wait, since the
    // model may have been destroyed in the meantime.
    if (model) emit model->changed();
}

}  // namespace

// Sources are connected before the first reading starts. Dropping the returned task doesn't cancel
// it: a QCoro task runs on by itself.
SettingsMenuModel::SettingsMenuModel(QObject* parent) : QObject(parent) {
    watch();
    [[maybe_unused]] auto reading = refreshMenuPermission(QPointer<SettingsMenuModel>(this), false);
}

SettingsMenuModel::~SettingsMenuModel() = default;

// Each connection has a guard of its own, so a source that can't be reached leaves the others
// connected. Passing this as the context object ends the connections with the model, which keeps
// the captured pointer valid.
void SettingsMenuModel::watch() {
    auto emitChanged = [this] { emit changed(); };
    guarded(log_, QStringLiteral("Following the reminders"),
            [&] { connect(&reminderStatusSourcePod(), &ReminderStatusSource::changed, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the permission"),
            [&] { connect(&hasNotificationsPermissionPod(), &HasNotificationsPermission::changed, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the profile"),
            [&] { connect(&profileServicePod(), &ProfileService::changed, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the signed-in user"),
            [&] { connect(&currentUserPod(), &CurrentUser::changed, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the interface language"),
            [&] { connect(&i18nServicePod(), &I18nService::localeChanged, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the navigation"), [&] {
        // Navigation changes no row by itself, so it goes to a handler that filters it instead of
        // emitting changed at once.
        connect(&appNavigationPod(), &AppNavigation::changed, this, &SettingsMenuModel::onNavigationChanged);
    });
}

// Emits without comparing, since std::function has no equality. An empty function takes the debug
// row away again.
void SettingsMenuModel::setDebugAction(std::function<void()> action) {
    debugAction_ = std::move(action);
    emit changed();
}

// Navigation reports many changes; only those after a tap on the reminders row matter. While
// "settingsReminders" is still in the stack, even beneath other pages, the flag stays set. A stack
// that can't be read counts as the page being closed.
void SettingsMenuModel::onNavigationChanged() {
    if (!awaitingReminders_) return;
    const bool open = guarded(log_, QStringLiteral("Reading the page stack"), [] {
        return appNavigationPod().rootStackNames().contains(QStringLiteral("settingsReminders"));
    }, false);
    if (open) return;
    // Cleared before the reading starts, so later navigation doesn't ask for the permission again.
    awaitingReminders_ = false;
    refreshPermission();
}

void SettingsMenuModel::refreshPermission() {
    [[maybe_unused]] auto reading = refreshMenuPermission(QPointer<SettingsMenuModel>(this), true);
}

// Static and free of services, so the result depends on the arguments and the translation and
// locale in force. The tests run from unknown, to off, to a time, and their order matters: the
// optional is dereferenced only after the first one.
QString SettingsMenuModel::remindersValueFor(std::optional<bool> permission, const ReminderMenuState& r,
                                             std::int64_t profileHour) {
    if (!permission) return QString();
    if (!*permission || (!r.practice && !r.streak && !r.freezeUsed && !r.comeback)) {
        return ss::text(QStringLiteral("userPreferences.menu.remindersOff"));
    }
    // Here at least one reminder is on. If it isn't the practice one there is no time to show, yet
    // "off" would be untrue, so the value stays empty.
    if (!r.practice) return QString();
    // Both sources end up as minutes after midnight. Smart scheduling with a usual 1110 gives
    // 18:30; without a usual time, a profile hour of 11 gives 660, and 24 gives 1440, written
    // "24:00".
    const int minutes = r.smartScheduling && r.usualPracticeMinutes ? *r.usualPracticeMinutes
                                                                      : static_cast<int>(profileHour * 60);
    return ReminderTimeFormat::reminderTime(minutes);
}

// The fallbacks decide what a failure looks like: an unreadable permission counts as unknown and
// leaves the value empty, and an unreadable profile hour becomes 11, the hour
// ReminderTimeViewModel also starts from.
QString SettingsMenuModel::remindersValue() const {
    const auto permission = guarded(log_, QStringLiteral("Reading the permission"),
                                    [] { return hasNotificationsPermissionPod().current(); }, std::optional<bool>());
    const auto reminders = guarded(log_, QStringLiteral("Reading the reminders"),
                                   [] { return reminderStatusSourcePod().state(); }, ReminderMenuState());
    const std::int64_t hour = guarded(log_, QStringLiteral("Reading the reminder hour"),
                                      [] { return profileServicePod().notificationTime(); }, std::int64_t{11});
    return remindersValueFor(permission, reminders, hour);
}

// A policy that can't be read hides the row.
bool SettingsMenuModel::languageRowShown() const {
    return guarded(log_, QStringLiteral("Reading the language policy"), [] { return uiLanguagePolicyPod().isEnabled(); }, false);
}

QString SettingsMenuModel::languageValueFor(const UiLocale& locale) {
    const auto exact = UiLanguagePolicy::forLocale(locale);
    return exact ? exact->name : QStringLiteral("English");
}

QString SettingsMenuModel::languageValue() const {
    return guarded(log_, QStringLiteral("Reading the interface language"),
                   [] { return languageValueFor(i18nServicePod().currentLocale()); }, QStringLiteral("English"));
}

// A failed reading gives no user, which counts as anonymous, so the link row is then offered.
bool SettingsMenuModel::anonymous() const {
    const auto user = guarded(log_, QStringLiteral("Reading the signed-in user"), [] { return currentUserPod().user(); },
                              std::optional<SignedInUser>());
    return !user || user->isAnonymous;
}

// The order of the lists is the order handed to the view. Each row id used here needs a branch or
// a table entry in activate(), otherwise its tap gives only the haptic.
QVariantList SettingsMenuModel::groups() const {
    const QString chevron = QStringLiteral("chevron");
    QVariantList sound{menuRow(QStringLiteral("sound"), QStringLiteral("userPreferences.menu.sound"), {}, chevron),
                       menuRow(QStringLiteral("audioPlayer"), QStringLiteral("userPreferences.menu.audioPlayer"), {}, chevron)};
    QVariantList general{
        menuRow(QStringLiteral("reminders"), QStringLiteral("userPreferences.reminders.title"), remindersValue(), chevron),
        menuRow(QStringLiteral("homeWidget"), QStringLiteral("home_widget.settings.title"), {}, chevron)};
    if (languageRowShown()) {
        general << menuRow(QStringLiteral("appLanguage"), QStringLiteral("userPreferences.menu.appLanguage"), languageValue(), chevron);
    }
    general << menuRow(QStringLiteral("myWords"), QStringLiteral("userPreferences.menu.myWords"), {}, chevron);
    QVariantList account;
    if (anonymous()) account << menuRow(QStringLiteral("linkAccount"), QStringLiteral("profile_pages.profile.linkAccount"), {}, chevron);
    account << menuRow(QStringLiteral("manageAccount"), QStringLiteral("userPreferences.menu.manageAccount"), {}, chevron);
    const QString external = QStringLiteral("externalLink");
    QVariantList about{menuRow(QStringLiteral("terms"), QStringLiteral("profile_pages.profile.termsOfUseLink"), {}, external),
                       menuRow(QStringLiteral("privacy"), QStringLiteral("profile_pages.profile.privacyLink"), {}, external)};
    // The row exists only while an opener is set; activate() tests the opener again before calling
    // it.
    if (debugAction_) about << menuRow(QStringLiteral("debug"), QStringLiteral("profile_pages.profile.debugActions"), {}, QStringLiteral("none"));
    return QVariantList{menuGroup(QStringLiteral("sound"), QStringLiteral("userPreferences.menu.soundGroup"), sound),
                        menuGroup(QStringLiteral("general"), QStringLiteral("userPreferences.screen.general"), general),
                        menuGroup(QStringLiteral("account"), QStringLiteral("userPreferences.menu.account"), account),
                        menuGroup(QStringLiteral("about"), QStringLiteral("userPreferences.menu.about"), about)};
}

// StrictMode makes a malformed address an invalid QUrl instead of a corrected one. launch() is
// tried only when canLaunch() agrees, and a refusal, a failed launch and an exception all end in
// the same toast.
bool SettingsMenuModel::launchUrl(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const bool opened = guarded(log_, QStringLiteral("Opening an outside link"), [&] {
        auto& launcher = urlLauncherPod();
        return launcher.canLaunch(url) && launcher.launch(url);
    }, false);
    if (!opened) {
        // Guarded separately, so trouble with the toast doesn't keep the caller from getting
        // false.
        guarded(log_, QStringLiteral("Showing the link failure"), [&] {
            toastPresenterPod().showInfoToast(ss::text(QStringLiteral("common.errors.couldNotLaunchUrl"), {address}));
        });
    }
    return opened;
}

void SettingsMenuModel::activate(const QString& rowId) {
    ss::selectionClick();
    // Row id on the left, route name on the right. The ids must match those in groups(), and
    // "settingsReminders" must match the name onNavigationChanged() looks for.
    static const std::pair<const char*, const char*> kRoutes[] = {
        {"sound", "settingsSound"},       {"audioPlayer", "settingsAudioPlayer"}, {"reminders", "settingsReminders"},
        {"homeWidget", "settingsHomeWidget"}, {"appLanguage", "uiLanguageSelection"}, {"myWords", "settingsMyWords"},
        {"linkAccount", "linkAccount"},   {"manageAccount", "settingsAccount"}};
    for (const auto& [id, route] : kRoutes) {
        if (rowId != QLatin1String(id)) continue;
        // Set before the push, so the flag already stands when the navigation reports the new
        // page.
        if (rowId == QLatin1String("reminders")) awaitingReminders_ = true;
        const QString name = QString::fromLatin1(route);
        guarded(log_, QStringLiteral("Opening ") + name, [&] { appNavigationPod().pushNamed(name); });
        return;
    }
    if (rowId == QLatin1String("terms") || rowId == QLatin1String("privacy")) {
        const auto variable = rowId == QLatin1String("terms") ? DotenvVariable::tosUrl : DotenvVariable::privacyPolicyUrl;
        const QString address = guarded(log_, QStringLiteral("Reading the link"), [&] { return dotenvServicePod().get(variable); }, QString());
        launchUrl(address);
        return;
    }
    // Calling an empty std::function throws, hence the second condition; without an opener the id
    // does nothing.
    if (rowId == QLatin1String("debug") && debugAction_) {
        guarded(log_, QStringLiteral("Opening the debug menu"), [this] { debugAction_(); });
    }
}

}  // namespace tavirol
