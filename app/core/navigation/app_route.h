#pragma once
// The record one router route is built from, and what a route sees of its location.
#include "base/session/current_user.h"
#include "core/navigation/route_name.h"

#include <QMap>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

// The location a route is resolved for.
struct RouterState {
    QUrl uri;                             // the whole location, with its query
    QString path;                         // the path part of the location
    QMap<QString, QString> query;         // last value wins for repeated keys
    QMap<QString, QString> pathParameters;
    QVariant extra;                       // the navigation's extra object
    std::optional<RouteName> name;        // the route being resolved
};

// What a route shows: a QML component and its initial properties.
struct PageScreen {
    QUrl url;
    QVariantMap properties;
};

// A route's own redirect rule: the location to go to instead, or none.
using RedirectRule = std::function<std::optional<QString>(const std::optional<SignedInUser>& user, const RouterState&)>;

struct AppRoute {
    RouteName name;
    // Builds the route's screen from the location. Throws for routes that never show a page.
    std::function<PageScreen(const RouterState&)> builder;
    // The route's own rule; the default sign-in rule applies without one.
    std::optional<RedirectRule> redirect;
    // Tab routes only: the QML component of the tab bar item.
    QUrl tabIcon;
    // Tab routes only: replaces the normal tab switch when the tab is tapped.
    std::function<void()> onTabTap;
    // Sub-routes, whose paths are relative to this route's path.
    std::vector<AppRoute> routes;
    // A layer stacked above the route's screen (the easter eggs over home), or none.
    QUrl overlay;
};

// The page transition of a route, as the page stack draws it.
struct TransitionStyle {
    QString kind;  // "none", "fade", "slideUp", "onboardingSlide" or "platform"
    int forwardMs = 0;
    int reverseMs = 0;
    bool operator==(const TransitionStyle&) const = default;
};

// The transition drawn for a route's transition name (none: the platform's page).
TransitionStyle transitionStyle(std::optional<AppPageTransition> t);

// The default sign-in rule of routes without a rule of their own.
std::optional<QString> defaultRedirect(RouteName route, const std::optional<SignedInUser>& user);

}  // namespace tavirol
