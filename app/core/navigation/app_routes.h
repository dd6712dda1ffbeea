#pragma once
// The route lists of AppNavigation: the tab routes in tab-bar order, the routes that only
// redirect, and every other route shown on the root navigator.
#include "core/navigation/app_route.h"

namespace tavirol {

class AppNavigation;

struct AppRoutes {
    std::vector<AppRoute> tabRoutes;
    std::vector<AppRoute> redirectRoutes;
    std::vector<AppRoute> globalRoutes;
};

// Builds the lists once; the tab actions act on the given navigation.
AppRoutes buildAppRoutes(AppNavigation& navigation);

// The component of the plain page that stands in for screens not built yet.
QUrl placeholderPageUrl();

}  // namespace tavirol
