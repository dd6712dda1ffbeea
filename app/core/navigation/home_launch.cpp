/*
 * Hands a launch action, such as starting a lesson or adding a word, over to the home screen. A
 * request is stored with its time and the app is brought to home if needed; take then removes it
 * and tells whether it is still fresh. The text overloads map stored names to actions and share
 * the same pending request.
 */
#include "core/navigation/home_launch.h"

#include "core/navigation/app_navigation.h"
#include "base/time/clock.h"

#include <QQmlEngine>

namespace tavirol {

QString toStored(HomeLaunchAction a) {
    switch (a) {
    case HomeLaunchAction::lesson: return QStringLiteral("lesson");
    case HomeLaunchAction::addWord: return QStringLiteral("addWord");
    case HomeLaunchAction::addWordPhoto: return QStringLiteral("addWordPhoto");
    }
    return {};
}

// Searches with toStored, so the two directions can't disagree, but a new action must be added to
// this list too.
std::optional<HomeLaunchAction> homeLaunchActionFromStored(const QString& text) {
    for (auto a : {HomeLaunchAction::lesson, HomeLaunchAction::addWord, HomeLaunchAction::addWordPhoto}) {
        if (toStored(a) == text) return a;
    }
    return std::nullopt;
}

const Pod<HomeLaunch> homeLaunchPod([] { return std::make_shared<HomeLaunch>(nullptr); });

HomeLaunch::HomeLaunch(AppNavigation* navigation, QObject* parent) : QObject(parent), navigation_(navigation) {}

HomeLaunch* HomeLaunch::create(QQmlEngine*, QJSEngine*) {
    HomeLaunch* launch = homeLaunchPod.get().get();
    // The instance belongs to the pod's shared pointer, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(launch, QQmlEngine::CppOwnership);
    return launch;
}

AppNavigation& HomeLaunch::navigation() const { return navigation_ ? *navigation_ : appNavigationPod(); }

void HomeLaunch::setPending(std::optional<HomeLaunchRequest> value) {
    if (pending_ == value) return;
    pending_ = value;
    emit pendingChanged();
}

bool HomeLaunch::request(HomeLaunchAction action) {
    static const QStringList startUpRoutes = {QStringLiteral("unknown"), QStringLiteral("initial"),
                                              QStringLiteral("authCheck"), QStringLiteral("redirectFromSplashScreen")};
    AppNavigation& nav = navigation();
    const auto current = nav.currentRouteName();
    if (!current || startUpRoutes.contains(*current)) {
        // the request waits until the start-up navigation has reached home
        setPending(HomeLaunchRequest{action, clockPod().now()});
        return true;
    }
    bool onTab = false;
    for (const auto& route : nav.tabRoutes()) {
        if (RouteNames::name(route.name) == *current) onTab = true;
    }
    // On a page outside the tabs the request is refused and nothing is stored.
    if (!onTab) return false;
    // Stored before navigating, so home finds it on arrival.
    setPending(HomeLaunchRequest{action, clockPod().now()});
    if (*current != RouteNames::name(RouteName::home)) nav.goNamed(RouteNames::name(RouteName::home));
    return true;
}

bool HomeLaunch::take(HomeLaunchAction action) {
    if (!pending_ || pending_->action != action) return false;
    // Copied first, because clearing the request destroys it. A stale request is cleared too.
    const Instant at = pending_->at;
    setPending(std::nullopt);
    return clockPod().now().micros - at.micros < kFreshSeconds * Instant::kMicrosPerSecond;
}

bool HomeLaunch::request(const QString& action) {
    const auto a = homeLaunchActionFromStored(action);
    return a && request(*a);
}

bool HomeLaunch::take(const QString& action) {
    const auto a = homeLaunchActionFromStored(action);
    return a && take(*a);
}

}  // namespace tavirol
