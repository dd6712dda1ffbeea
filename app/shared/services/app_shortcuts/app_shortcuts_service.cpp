/*
 * Ties the host's icon menu to the home screen through one table that maps action names to channel
 * identifiers. start() installs the handler for the host's "changed" call, then takes an action
 * that may already be waiting and sends the menu. Both ways of taking end in takePending, which
 * checks remote configuration and sign-in at that moment, because the menu the user pressed may be
 * older than either. The menu is sent again when the user id differs and when remote configuration
 * becomes ready. Exceptions from the host calls are logged and not passed on.
 */
#include "shared/services/app_shortcuts/app_shortcuts_service.h"

#include "base/session/current_user.h"
#include "platform/method_channel.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/home_launch_requests.h"

#include <QPointer>
#include <QVariantMap>

namespace tavirol {

const Pod<AppShortcutsService> appShortcutsServicePod([] { return std::make_shared<AppShortcutsService>(); });

namespace {

// The order of the rows is the order of the menu. Each id also ends a translation key, so a new
// row needs its own text: "add_word" is titled by "app_shortcuts.add_word".
struct ShortcutAction {
    const char* homeAction;
    const char* id;
};
constexpr ShortcutAction kShortcutActions[] = {
    {"lesson", "lesson"}, {"addWord", "add_word"}, {"addWordPhoto", "add_word_photo"}};

std::shared_ptr<MethodChannel> shortcutsChannel() { return methodChannelPod(AppShortcutsService::kChannel); }

}  // namespace

// An unknown action gives a null string here, while the reverse lookup gives nullopt. Both compare
// case-sensitively.
QString AppShortcutsService::idOf(const QString& homeAction) {
    for (const auto& a : kShortcutActions)
        if (homeAction == QLatin1String(a.homeAction)) return QString::fromLatin1(a.id);
    return {};
}

std::optional<QString> AppShortcutsService::actionOf(const QString& id) {
    for (const auto& a : kShortcutActions)
        if (id == QLatin1String(a.id)) return QString::fromLatin1(a.homeAction);
    return std::nullopt;
}

QVariantList AppShortcutsService::menuItems(bool photoAddingOn, bool shown) {
    QVariantList items;
    if (!shown) return items;
    for (const auto& a : kShortcutActions) {
        const QString id = QString::fromLatin1(a.id);
        if (id == QLatin1String("add_word_photo") && !photoAddingOn) continue;
        items.push_back(QVariantMap{{QStringLiteral("type"), id},
                                    {QStringLiteral("title"), i18nServicePod().translate(QStringLiteral("app_shortcuts.") + id)}});
    }
    return items;
}

void AppShortcutsService::start() {
    if (started_) return;
    // Set before the calls below, because updateMenu returns without sending while this is false.
    started_ = true;
    try {
        // The handler holds a bare this, so the service must outlive its registration on the
        // channel.
        shortcutsChannel()->setMethodCallHandler([this](QString method, QVariant) -> QCoro::Task<QVariant> {
            // The host's call carries no action that is used here; it only prompts a take, which
            // runs detached so that the host gets its empty answer without waiting for it.
            if (method == QLatin1String("changed"))
                cloud_support::startDetached(takePending(), log_, QStringLiteral("Taking a shortcut failed"));
            co_return QVariant();
        });
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Listening for shortcuts failed"), LogError(e));
    }
    // Runs even if installing the handler threw, and picks up an action chosen before the handler
    // existed.
    cloud_support::startDetached(takePending(), log_, QStringLiteral("Taking a shortcut failed"));
    cloud_support::startDetached(updateMenu(), log_, QStringLiteral("Sending the shortcut menu failed"));
}

QCoro::Task<void> AppShortcutsService::updateMenu() {
    if (!started_) co_return;
    try {
        const auto& config = remoteConfigPod();
        // With shortcuts off or nobody signed in the list is empty, and it is still sent so that
        // the host learns of the change.
        const QVariantList items =
            menuItems(config.isAddTermPhotoEnabled(), config.areAppShortcutsEnabled() && currentUserPod().isSignedIn());
        const QVariant arguments = QVariantMap{{QStringLiteral("items"), items}};
        const auto channel = shortcutsChannel();
        auto sending = channel->invokeMethod(QStringLiteral("setMenu"), arguments);
        co_await sending;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Sending the shortcut menu failed"), LogError(e));
    }
}

QCoro::Task<void> AppShortcutsService::takePending() {
    QVariant answer;
    try {
        const auto channel = shortcutsChannel();
        auto taking = channel->invokeMethod(QStringLiteral("take"));
        answer = co_await taking;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Taking a shortcut failed"), LogError(e));
        co_return;
    }
    // An answer that is not a map converts to an empty one, so it counts as nothing pending.
    const QVariantMap taken = answer.toMap();
    if (taken.isEmpty()) co_return;
    const QString id = taken.value(QStringLiteral("action")).toString();
    const auto action = actionOf(id);
    // An identifier outside the table is dropped before logging and analytics.
    if (!action) co_return;
    const QString source = taken.contains(QStringLiteral("source")) ? taken.value(QStringLiteral("source")).toString()
                                                                    : QStringLiteral("unknown");
    // The home screen is asked only when shortcuts are on and a user is signed in. For example,
    // "add_word" without a source becomes request("addWord") and is reported with source "unknown"
    // and state "opened", or "busy" when the request is refused.
    QString state;
    if (!remoteConfigPod().areAppShortcutsEnabled()) state = QStringLiteral("off");
    else if (!currentUserPod().isSignedIn()) state = QStringLiteral("signed_out");
    else state = homeLaunchRequestsPod().request(*action) ? QStringLiteral("opened") : QStringLiteral("busy");
    log_.info(QStringLiteral("Shortcut ") + id + QStringLiteral(" from ") + source + QStringLiteral(": ") + state);
    cloud_support::startDetached(analyticsServicePod().logAppShortcutOpened(id, source, state), log_,
                                 QStringLiteral("Logging a shortcut failed"));
}

QCoro::Task<void> AppShortcutsService::noteLessonDone() {
    try {
        // Needs no earlier start(), unlike updateMenu; the remote switch alone decides.
        if (!remoteConfigPod().areAppShortcutsEnabled()) co_return;
        const auto channel = shortcutsChannel();
        auto noting = channel->invokeMethod(QStringLiteral("noteLessonDone"));
        co_await noting;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Noting a lesson for shortcuts failed"), LogError(e));
    }
}

namespace {
QCoro::Task<void> updateShortcutsWhenRemoteConfigReady(QPointer<AppShortcutsAuto> owner) {
    auto config = remoteConfigPod.get();
    auto waiting = config->ready();
    co_await waiting;
    // The owner may have been destroyed during the wait; the menu is then not sent.
    if (!owner) co_return;
    auto sending = appShortcutsServicePod().updateMenu();
    co_await sending;
}
}  // namespace

AppShortcutsAuto::AppShortcutsAuto() {
    const DevLogger log(QStringLiteral("app-shortcuts"));
    auto service = appShortcutsServicePod.get();
    auto* user = &currentUserPod();
    // Shared with the lambda so that the last seen id survives between signals. It starts as the
    // present id, so a signal that leaves the id unchanged sends nothing.
    auto lastUid = std::make_shared<std::optional<QString>>(user->uid());
    connect(user, &CurrentUser::changed, this, [user, lastUid] {
        const auto uid = user->uid();
        if (uid == *lastUid) return;
        *lastUid = uid;
        cloud_support::startDetached(appShortcutsServicePod().updateMenu(), DevLogger(QStringLiteral("app-shortcuts")),
                                     QStringLiteral("Sending the shortcut menu failed"));
    });
    // Sends a first menu from the configuration as it stands; the wait started next sends another
    // once the configuration is ready.
    service->start();
    cloud_support::startDetached(updateShortcutsWhenRemoteConfigReady(QPointer<AppShortcutsAuto>(this)), log,
                                 QStringLiteral("Waiting for remote configuration failed"));
}

std::shared_ptr<void> appShortcutsAutoProvider() { return std::make_shared<AppShortcutsAuto>(); }

}  // namespace tavirol
