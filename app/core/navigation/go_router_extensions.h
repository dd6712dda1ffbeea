#pragma once
// Helpers over the application's router.
#include "core/navigation/app_navigation.h"

namespace tavirol::GoRouterExtensions {

// The name of the router's current route, or "unknown" when it has none.
inline QString currentRouteName(const AppNavigation& navigation = AppNavigation::instance()) {
    return navigation.currentRouteName().value_or(QStringLiteral("unknown"));
}

}  // namespace tavirol::GoRouterExtensions
