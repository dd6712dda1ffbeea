#pragma once
// The route lists of AppNavigation: the tab routes in tab-bar order, the routes that only
// redirect, and every other route shown on the root navigator.
//
// A screen that is not built yet shows PlaceholderPage with its route name and the values
// the route read from the location. A feature replaces it by returning its own component
// from the route's builder: PageScreen{QUrl("qrc:/Tavirol/features/<name>/<Screen>.qml"),
// {{"property", value}, ...}}; the builder keeps parsing the location.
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

// The component of the initial screen (route "/"), the first page every start shows.
QUrl initialScreenUrl();

}  // namespace tavirol
