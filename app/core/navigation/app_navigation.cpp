/*
 * Turns locations into two stacks of pages, the root stack and the tab stack shown inside the
 * root's shell entry, and hands them to their models. go() and push() resolve redirects, match the
 * route tree and build page entries; a refusal on the way leaves both stacks as they were. Moves,
 * sheets and named pages edit copies of the stacks and finish in apply(), which stores them,
 * selects the tab, tells the observers and emits the signals. A closing result is parked in
 * resultKey_ and result_ just before apply(), and reaches the coroutine waiting for that key.
 */
#include "core/navigation/app_navigation.h"

#include "core/navigation/app_routes.h"
#include "core/navigation/query_params.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/app_haptics.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QPromise>
#include <QQmlEngine>
#include <QUrlQuery>

namespace tavirol {

namespace {

const DevLogger& appNavigationLog() {
    static const DevLogger l(QStringLiteral("navigation"));
    return l;
}

// resolve() counts rounds from 0 to this number inclusive, so ten redirects are followed and an
// eleventh is an error.
constexpr int kRedirectLimit = 10;

const QUrl kShellUrl(QStringLiteral("qrc:/Tavirol/core/navigation/TabNavigationScaffold.qml"));

// Empty parts are skipped, so "/a/b", "a/b" and "/a/b/" give the same two segments and "/" gives
// none.
QStringList segments(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// Matches pattern segments (":name" takes any one segment) against the start of a path.
bool matchSegments(const QStringList& pattern, const QStringList& path, qsizetype from,
                   QMap<QString, QString>& params) {
    // Keeps path[from + i] in range below. A pattern without segments passes and consumes nothing.
    if (from + pattern.size() > path.size()) return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString& p = pattern[i];
        if (p.startsWith(QLatin1Char(':'))) {
            // Written even when a later segment fails: ":id/edit" against "7/view" leaves id = 7
            // and returns false. The caller must therefore pass a map it can throw away.
            params.insert(p.mid(1), path[from + i]);
        } else if (p != path[from + i]) {
            return false;
        }
    }
    return true;
}

// Nothing for an empty stack and also for an unnamed top, such as the shell or a flexible sheet.
std::optional<QString> topName(const std::vector<PageEntry>& pages) {
    if (pages.empty() || pages.back().name.isEmpty()) return std::nullopt;
    return pages.back().name;
}

QStringList namesOf(const std::vector<PageEntry>& pages) {
    QStringList names;
    for (const auto& p : pages) names << (p.name.isEmpty() ? QStringLiteral("null") : p.name);
    return names;
}

QString locationWithQuery(const QString& path, const QVariantMap& query) {
    QUrl url(path);
    if (!query.isEmpty()) {
        QUrlQuery q;
        // The map iterates in key order, so equal queries give equal text. buildPages() relies on
        // equal locations to recognise a page that is already open.
        for (auto it = query.cbegin(); it != query.cend(); ++it) q.addQueryItem(it.key(), it.value().toString());
        url.setQuery(q);
    }
    return url.toString();
}

}  // namespace

TransitionStyle transitionStyle(std::optional<AppPageTransition> t) {
    if (!t) return {QStringLiteral("platform"), 500, 500};
    switch (*t) {
    case AppPageTransition::instant: return {QStringLiteral("none"), 0, 0};
    case AppPageTransition::fastFade: return {QStringLiteral("fade"), 300, 300};
    case AppPageTransition::fade: return {QStringLiteral("fade"), 600, 300};
    case AppPageTransition::fadeInInstantOut: return {QStringLiteral("fade"), 600, 0};
    case AppPageTransition::slideUp: return {QStringLiteral("slideUp"), 600, 300};
    case AppPageTransition::onboardingSlide: return {QStringLiteral("onboardingSlide"), 400, 340};
    }
    // Reached only by a value outside the enumerators above, which then moves like a route without
    // a transition. A new enumerator needs its own case.
    return {QStringLiteral("platform"), 500, 500};
}

// Applies to routes without a redirect of their own. An anonymous user passes the sign-in check
// and may also stay on the welcome route; only a user with a full account is sent from there to
// home.
std::optional<QString> defaultRedirect(RouteName route, const std::optional<SignedInUser>& user) {
    if (RouteNames::requireAuth(route)) {
        if (!user) return RouteNames::path(RouteName::welcome);
        return std::nullopt;
    }
    if (route == RouteName::welcome && user && !user->isAnonymous) return RouteNames::path(RouteName::home);
    return std::nullopt;
}

// Created without a parent, because the pod's shared pointer owns the object and a QObject parent
// would delete it a second time.
const Pod<AppNavigation> appNavigationPod([] { return std::make_shared<AppNavigation>(nullptr); });

AppNavigation::AppNavigation(QObject* parent)
    : QObject(parent),
      isOnboardingStep_([](RouteName r) { return RouteNames::name(r).startsWith(QLatin1String("onboarding")); }),
      mainObserver_(QStringLiteral("main_router")),
      tabObserver_(QStringLiteral("tab_router")) {
    buildRoutes();
    // Listens to the CurrentUser instance that exists now, so a replacement for currentUserPod has
    // to be in place before this object is created.
    connect(&currentUserPod(), &CurrentUser::changed, this, &AppNavigation::notifySessionChanged);
}

AppNavigation::~AppNavigation() = default;

AppNavigation* AppNavigation::create(QQmlEngine*, QJSEngine*) {
    AppNavigation* nav = appNavigationPod.get().get();
    // Without this the QML engine could take ownership and delete an object that the pod still
    // holds.
    QQmlEngine::setObjectOwnership(nav, QQmlEngine::CppOwnership);
    nav->ensureStarted();
    return nav;
}

// Matches hold raw pointers into these lists and isShellRoute() compares addresses, so the lists
// must not be replaced or resized while a match is in use.
void AppNavigation::buildRoutes() {
    AppRoutes routes = buildAppRoutes(*this);
    tabRoutes_ = std::move(routes.tabRoutes);
    redirectRoutes_ = std::move(routes.redirectRoutes);
    globalRoutes_ = std::move(routes.globalRoutes);
}

std::optional<SignedInUser> AppNavigation::currentUser() const { return currentUserPod().user(); }

void AppNavigation::setScreenViewReporter(std::function<void(const QString&)> reporter) {
    screenViewReporter_ = std::move(reporter);
}

void AppNavigation::setOpenAppSettings(std::function<void()> open) { openAppSettings_ = std::move(open); }

void AppNavigation::setOnboardingStepCheck(std::function<bool(RouteName)> isStep) {
    // An empty function is ignored, so the check stays callable and the test by name prefix
    // remains in force.
    if (isStep) isOnboardingStep_ = std::move(isStep);
}

void AppNavigation::setTransitionScale(double scale) {
    rootModel_.setDurationScale(scale);
    tabModel_.setDurationScale(scale);
}

// Lets readers fetch user-dependent values again, such as the photo in tabItems(). The stacks do
// not move here; that is the work of redirectOnUserChange().
void AppNavigation::notifySessionChanged() { emit changed(); }

// ---------------------------------------------------------------------------------
// matching and redirects

bool AppNavigation::isShellRoute(const AppRoute* route) const {
    // Compares addresses, not names, so the pointer must come from match(). Tab routes and their
    // direct sub-routes are found; the callers pass the front of a chain, which is a top-level
    // route.
    for (const auto& r : tabRoutes_) {
        if (&r == route) return true;
        for (const auto& sub : r.routes) {
            if (&sub == route) return true;
        }
    }
    return false;
}

// Returns the chain from the top-level route down to the one that uses up the path. With a route
// "/a" that has a sub-route "b", "/a/b" matches "/a" up to index 1 and "b" up to index 2, giving
// both. Redirect routes are tried before global ones and tab routes last; within a list the first
// match wins.
std::optional<AppNavigation::Match> AppNavigation::match(const QString& path) const {
    const QStringList parts = segments(path);
    // Depth-first over the tree; a route matches when its segments match and its
    // sub-routes match the rest (or nothing is left).
    std::function<bool(const AppRoute&, qsizetype, Match&)> visit = [&](const AppRoute& route, qsizetype from,
                                                                          Match& m) {
        const QStringList pattern = segments(RouteNames::path(route.name));
        QMap<QString, QString> params;
        if (!matchSegments(pattern, parts, from, params)) return false;
        const qsizetype next = from + pattern.size();
        m.chain.push_back(&route);
        const auto savedParams = m.pathParameters;
        m.pathParameters.insert(params);
        if (next == parts.size()) return true;
        for (const auto& sub : route.routes) {
            if (visit(sub, next, m)) return true;
        }
        // The route fitted the start of the path but nothing below it fitted the rest. Its entry
        // and parameters are taken back so that the next sibling starts from the parent's state.
        m.chain.pop_back();
        m.pathParameters = savedParams;
        return false;
    };
    for (const auto* list : {&redirectRoutes_, &globalRoutes_, &tabRoutes_}) {
        for (const auto& route : *list) {
            Match m;
            if (visit(route, 0, m)) return m;
        }
    }
    return std::nullopt;
}

RouterState AppNavigation::stateFor(const QUrl& uri, const Match& m, const AppRoute& route,
                                    const QVariant& extra) const {
    RouterState s;
    s.uri = uri;
    s.path = uri.path();
    s.query = queryMapOf(uri);
    // Holds the parameters of the whole match, so a parent route also sees those taken from its
    // sub-routes' segments.
    s.pathParameters = m.pathParameters;
    s.extra = extra;
    s.name = route.name;
    return s;
}

// Follows redirects until a location has none. The chain is asked from the outermost route
// inwards, the first redirect that leads elsewhere wins, and its target is matched from the
// beginning because it may redirect again. The user is read once, so all rounds judge the same
// session.
std::expected<QUrl, QString> AppNavigation::resolve(const QUrl& location, const QVariant& extra) const {
    QUrl uri = location;
    const auto user = currentUser();
    for (int round = 0; round <= kRedirectLimit; ++round) {
        const auto m = match(uri.path());
        if (!m) return std::unexpected(QStringLiteral("No route for location: ") + uri.toString());
        std::optional<QString> next;
        for (const AppRoute* route : m->chain) {
            const RouterState state = stateFor(uri, *m, *route, extra);
            // A route's own redirect replaces the default one entirely: when it returns nothing,
            // the sign-in check of defaultRedirect() is not made for that route.
            next = route->redirect ? (*route->redirect)(user, state) : defaultRedirect(route->name, user);
            // A redirect to the present location counts as none, otherwise it would use up the
            // rounds. The full text is compared: "/a?x=1" redirected to "/a" is followed and loses
            // its query, and the next round then stops at "/a".
            if (next && *next != uri.toString()) break;
            next.reset();
        }
        if (!next) return uri;
        uri = QUrl(*next);
    }
    return std::unexpected(QStringLiteral("Too many redirects from: ") + location.toString());
}

// Builds one entry for each route of the chain, parents first. An entry keeps the key of the page
// it continues from `reuse`; otherwise its key stays 0 and the caller has to assign one.
std::expected<std::vector<PageEntry>, QString> AppNavigation::buildPages(const QUrl& uri, const Match& m,
                                                                         const QVariant& extra,
                                                                         const std::vector<PageEntry>& reuse) const {
    std::vector<PageEntry> pages;
    QString prefix;
    for (size_t i = 0; i < m.chain.size(); ++i) {
        const AppRoute& route = *m.chain[i];
        const bool last = i + 1 == m.chain.size();
        QString own = RouteNames::path(route.name);
        for (auto it = m.pathParameters.cbegin(); it != m.pathParameters.cend(); ++it) {
            // Puts the matched values into the pattern: "item/:id" with id = 7 becomes "item/7".
            own.replace(QLatin1Char(':') + it.key(), it.value());
        }
        // An absolute path starts afresh and a relative one extends its parent's: "/a" followed by
        // "b" gives "/a/b".
        prefix = own.startsWith(QLatin1Char('/')) ? own : prefix + QLatin1Char('/') + own;
        // Only the last page gets the full location with its query, and below also `extra`.
        // Parents get their bare path, since the query was meant for the page that was asked for.
        const QUrl pageLocation = last ? uri : QUrl(prefix);
        PageEntry page;
        page.name = RouteNames::name(route.name);
        page.route = route.name;
        page.location = pageLocation;
        page.transition = transitionStyle(RouteNames::transition(route.name));
        page.overlay = route.overlay;
        try {
            page.screen = route.builder(stateFor(pageLocation, m, route, last ? extra : QVariant()));
        } catch (const std::exception& e) {
            // A builder refuses by throwing. Turning that into an error here lets go() and push()
            // give up before they touch the stacks.
            return std::unexpected(QStringLiteral("The route ") + page.name + QStringLiteral(" shows no page: ") +
                                   QString::fromUtf8(e.what()));
        }
        // The same route at the same depth and location continues the old page, so apply() does
        // not take it for closed. Going from "/a" to "/a/b" keeps the key of "/a"; coming from
        // "/a?x=1" does not, because the locations differ.
        if (i < reuse.size() && reuse[i].route == page.route && reuse[i].location == page.location && !reuse[i].isModal) {
            page.key = reuse[i].key;
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

// ---------------------------------------------------------------------------------
// moving

void AppNavigation::ensureStarted() {
    if (started_) return;
    // Set before the attempt, so a failing initial location is logged once and not tried again by
    // each later push.
    started_ = true;
    if (!go(RouteNames::path(RouteName::initial))) {
        appNavigationLog().error(QStringLiteral("Failed to open the initial location"));
    }
}

bool AppNavigation::go(const QString& location, const QVariant& extra) {
    // A location opened before the first start counts as the start; ensureStarted() will not put
    // the initial one over it.
    started_ = true;
    const auto resolved = resolve(QUrl(location), extra);
    if (!resolved) {
        appNavigationLog().error(QStringLiteral("Navigation refused"), resolved.error());
        return false;
    }
    const auto m = match(resolved->path());
    // resolve() has just matched this path, so this only guards the dereferences below.
    if (!m) return false;
    const bool inShell = isShellRoute(m->chain.front());
    const bool hadShell = !root_.empty() && root_.front().isShell;
    // Pages are compared with the stack they will land in: the tab stack for shell routes, the
    // root stack for the others.
    auto pages = buildPages(*resolved, *m, extra, inShell ? tab_ : root_);
    if (!pages) {
        appNavigationLog().error(QStringLiteral("Navigation refused"), pages.error());
        return false;
    }
    for (auto& p : *pages) {
        if (p.key == 0) p.key = nextKey();
    }
    if (!inShell) {
        // A location outside the shell replaces everything: the shell goes, and its tab stack with
        // it.
        apply(std::move(*pages), {}, false);
        return true;
    }
    // A shell at the bottom is kept with its key, so moving between tabs does not close it.
    // Whatever lay above it, sheets included, is dropped.
    PageEntry shell = hadShell ? root_.front() : shellEntry(*resolved);
    apply({shell}, std::move(*pages), !hadShell);
    return true;
}

// The entry has no name, so rootStackNames() lists it as "null" and lastRouteName() looks into the
// tab stack instead.
PageEntry AppNavigation::shellEntry(const QUrl& location) {
    PageEntry shell;
    shell.key = nextKey();
    shell.isShell = true;
    shell.screen.url = kShellUrl;
    shell.transition = transitionStyle(AppPageTransition::instant);
    shell.location = location;
    return shell;
}

// The location of a named route with its query; the streak calendar lives below home.
std::optional<QString> AppNavigation::namedLocation(const QString& name, const QVariantMap& query) const {
    const auto route = RouteNames::fromStringName(name);
    if (!route) {
        appNavigationLog().error(QStringLiteral("No route named ") + name);
        return std::nullopt;
    }
    QString path = RouteNames::path(*route);
    // Matching begins at the top-level routes, so a route below another needs its parent's path in
    // front. Another nested route opened by name would need the same step.
    if (*route == RouteName::streakCalendar) path = RouteNames::path(RouteName::home) + QLatin1Char('/') + path;
    return locationWithQuery(path, query);
}

bool AppNavigation::goNamed(const QString& name, const QVariantMap& query, const QVariant& extra) {
    const auto location = namedLocation(name, query);
    return location && go(*location, extra);
}

// Puts the page of a location on top of what is open. Redirects apply as in go(), but the parents
// of the page are used only when a new shell has to be made for it.
bool AppNavigation::push(const QString& location, const QVariant& extra) {
    ensureStarted();
    const auto resolved = resolve(QUrl(location), extra);
    if (!resolved) {
        appNavigationLog().error(QStringLiteral("Navigation refused"), resolved.error());
        return false;
    }
    const auto m = match(resolved->path());
    if (!m) return false;
    // Nothing is reused: a pushed page is always a new one, so one location can lie on the stack
    // twice under different keys.
    auto pages = buildPages(*resolved, *m, extra, {});
    if (!pages) {
        appNavigationLog().error(QStringLiteral("Navigation refused"), pages.error());
        return false;
    }
    PageEntry page = pages->back();
    page.key = nextKey();
    auto root = root_;
    auto tab = tab_;
    const bool inShell = isShellRoute(m->chain.front());
    const bool shellOnTop = !root.empty() && root.back().isShell;
    const bool hasShell = !root.empty() && root.front().isShell;
    if (inShell && shellOnTop) {
        // The shell is what the user sees, so the page goes onto its tab stack and the shell stays
        // around it.
        tab.push_back(std::move(page));
        apply(std::move(root), std::move(tab), false);
    } else if (inShell && !hasShell) {
        // the shell comes with the page, above what was there
        root.push_back(shellEntry(*resolved));
        // The new shell starts with the whole chain as its tab stack, so going back from the page
        // leads through its parents.
        for (auto& p : *pages) p.key = nextKey();
        apply(std::move(root), std::move(*pages), true);
    } else {
        // Also the way of a shell route while a page or sheet covers the shell: on the tab stack
        // it would open hidden beneath that cover.
        root.push_back(std::move(page));
        apply(std::move(root), std::move(tab), false);
    }
    return true;
}

bool AppNavigation::pushNamed(const QString& name, const QVariantMap& query, const QVariant& extra) {
    const auto location = namedLocation(name, query);
    return location && push(*location, extra);
}

bool AppNavigation::canPop() const {
    if (root_.empty()) return false;
    // With the shell on top, either its tab stack has a page to give up or the shell itself can go
    // because something lies below it. Root [shell] with tab [home] cannot pop; with tab [home, x]
    // it can.
    if (root_.back().isShell) return tab_.size() > 1 || root_.size() > 1;
    return root_.size() > 1;
}

bool AppNavigation::pop(const QVariant& result) {
    if (!canPop()) return false;
    auto root = root_;
    auto tab = tab_;
    if (root.back().isModal) {
        // Parked for apply(), which sends the result with this sheet's closing signal and clears
        // both fields.
        resultKey_ = root.back().key;
        result_ = result;
        root.pop_back();
    } else if (root.back().isShell && tab.size() > 1) {
        tab.pop_back();
    } else {
        // The shell itself is leaving, and the pages of its tab stack have no place without it.
        if (root.back().isShell) tab.clear();
        root.pop_back();
    }
    apply(std::move(root), std::move(tab), false);
    return true;
}

void AppNavigation::goBack() {
    if (canPop()) {
        pop();
    } else {
        // With nothing below, the authCheck route is opened, so going back still leads somewhere.
        goNamed(RouteNames::name(RouteName::authCheck));
    }
}

void AppNavigation::tapTab(int index) {
    if (index < 0 || index >= static_cast<int>(tabRoutes_.size())) return;
    const AppRoute& route = tabRoutes_[static_cast<size_t>(index)];
    // A tab with an action of its own runs it and opens no page, so the selected index stays. A
    // failing action is only logged.
    if (route.onTabTap) {
        try {
            route.onTabTap();
        } catch (const std::exception& e) {
            appNavigationLog().error(QStringLiteral("Tab action failed"), e);
        }
        return;
    }
    selectedTab_ = index;
    goNamed(RouteNames::name(route.name));
    emit changed();
}

// Replaces both stacks in one step. The old tops are read first, then the stacks are stored, the
// models filled and the observers told; signals come last, so their slots see the finished state.
// `shellIsNew` says that the shell was made for this change and has no selected tab yet.
void AppNavigation::apply(std::vector<PageEntry> root, std::vector<PageEntry> tab, bool shellIsNew) {
    const auto prevRootTop = root_.empty() ? 0 : root_.back().key;
    const auto prevRootName = topName(root_);
    const bool hadTab = !root_.empty() && root_.front().isShell;
    const auto prevTabTop = tab_.empty() ? 0 : tab_.back().key;
    const auto prevTabName = topName(tab_);
    std::vector<int> closedSheets;
    std::vector<int> closedPages;
    for (const auto& old : root_) {
        // Pages are told apart by key, so a replaced page counts as closed even when its successor
        // has the same name. Only the root stack is compared: a page leaving the tab stack emits
        // no closing.
        const bool kept = std::any_of(root.begin(), root.end(), [&](const PageEntry& p) { return p.key == old.key; });
        if (!kept) (old.isModal ? closedSheets : closedPages).push_back(old.key);
    }

    root_ = std::move(root);
    tab_ = std::move(tab);
    const bool hasTab = !root_.empty() && root_.front().isShell;
    if (!hasTab) {
        selectedTab_ = -1;
    } else {
        // The shell takes its index from the path when it is built; afterwards a move to
        // a tab's own path (a tap, or a launch request going home) selects that tab.
        const QString path = tab_.empty() ? QString() : tab_.back().location.path();
        int found = -1;
        for (size_t i = 0; i < tabRoutes_.size(); ++i) {
            if (RouteNames::path(tabRoutes_[i].name) == path) {
                found = static_cast<int>(i);
                break;
            }
        }
        // A kept shell holds on to its tab when the top page is not a tab's own: with tab 1
        // selected, opening a page below it finds -1 and the index stays 1. A new shell takes the
        // -1, and no tab is marked.
        if (shellIsNew || found >= 0) selectedTab_ = found;
    }
    rootModel_.setPages(root_);
    tabModel_.setPages(tab_);

    const auto rootTop = root_.empty() ? 0 : root_.back().key;
    // Closing a sheet reports the page beneath as the new top, while a change further down the
    // stack reports nothing.
    if (rootTop != prevRootTop) {
        mainObserver_.didChangeTop(topName(root_), prevRootTop ? prevRootName : std::nullopt, rootStackNames(),
                                   screenViewReporter_);
    }
    const auto tabTop = tab_.empty() ? 0 : tab_.back().key;
    if (hasTab && tabTop != prevTabTop) {
        // The previous tab name counts only if a shell was there before; a fresh shell starts
        // without a predecessor.
        tabObserver_.didChangeTop(topName(tab_), hadTab ? prevTabName : std::nullopt, tabStackNames(),
                                  screenViewReporter_);
    }
    // Taken and cleared before any signal, because a slot may navigate and enter apply() again,
    // which must not find this result. Without a parked result the key is 0, which fits no open
    // page.
    const int resultKey = std::exchange(resultKey_, 0);
    const QVariant result = std::exchange(result_, QVariant());
    emit changed();
    // a sheet removed with its page completes without a result
    for (int key : closedSheets) emit sheetClosed(key, key == resultKey ? result : QVariant());
    // The list is local, so each closing is still emitted when an earlier slot has already changed
    // the stacks.
    for (int key : closedPages) emit pageClosed(key, key == resultKey ? result : QVariant());
}

// Moves only when page and session disagree: signed in on welcome goes home, signed out anywhere
// but welcome or the auth flow goes to welcome. Sheets do not count, since lastRouteName() looks
// beneath them.
void AppNavigation::redirectOnUserChange(bool isSignedIn) {
    const QString name = lastRouteName();
    static const QStringList authFlow = {QStringLiteral("signIn"),        QStringLiteral("signUp"),
                                         QStringLiteral("signInIntroScreen"), QStringLiteral("signUpIntroScreen"),
                                         QStringLiteral("resetPassword"), QStringLiteral("newPassword")};
    const QString welcome = RouteNames::name(RouteName::welcome);
    // Someone signing in or up is signed out by nature; a redirect would throw them out of the
    // form.
    if (!isSignedIn && authFlow.contains(name)) {
        appNavigationLog().debug(QStringLiteral("Skip redirect on user change for auth flow route: ") + name);
        return;
    }
    if (isSignedIn && name == welcome) {
        clearStackAndRedirect(RouteName::home);
        return;
    }
    if (!isSignedIn && name != welcome) {
        clearStackAndRedirect(RouteName::welcome);
    }
}

void AppNavigation::redirectToRestoreOnboardingSession() {
    const QString name = lastRouteName();
    // Already inside onboarding, so there is nothing to restore.
    if (const auto route = RouteNames::fromStringName(name); route && isOnboardingStep_(*route)) return;
    static const QStringList keep = {QStringLiteral("signUp"), QStringLiteral("signUpIntroScreen"),
                                     QStringLiteral("resetPassword"), QStringLiteral("newPassword")};
    if (keep.contains(name)) return;
    // Welcome is opened first so that it lies beneath the restore page, and going back from there
    // leads to it.
    goNamed(RouteNames::name(RouteName::welcome));
    pushNamed(RouteNames::name(RouteName::onboardingRestoreSession));
}

// go() replaces the stacks, which is what clears them. Exceptions are caught as well, because
// redirects and signal slots run inside the call.
void AppNavigation::clearStackAndRedirect(RouteName route) {
    try {
        if (!goNamed(RouteNames::name(route))) {
            appNavigationLog().error(QStringLiteral("Failed to clear stack and redirect"), RouteNames::name(route));
        }
    } catch (const std::exception& e) {
        appNavigationLog().error(QStringLiteral("Failed to clear stack and redirect"), e);
    }
}

// ---------------------------------------------------------------------------------
// pages outside the route table

int AppNavigation::pushPage(const QString& name, PageScreen screen, TransitionStyle transition) {
    ensureStarted();
    PageEntry page;
    page.key = nextKey();
    page.name = name;
    page.screen = std::move(screen);
    // Tells the screen its own key, the one that closePage() and replacePage() ask for.
    page.screen.properties.insert(QStringLiteral("pageKey"), page.key);
    page.transition = std::move(transition);
    auto root = root_;
    // Named pages lie on the root stack, above the shell and its tabs. They carry no location, so
    // currentLocation() skips them.
    root.push_back(page);
    apply(std::move(root), tab_, false);
    return page.key;
}

QCoro::Task<QVariant> AppNavigation::showPage(QString name, PageScreen screen, TransitionStyle transition) {
    const int key = pushPage(name, std::move(screen), std::move(transition));
    auto closing = waitForClosing(key, &AppNavigation::pageClosed);
    co_return co_await closing;
}

// The page may lie anywhere in the root stack; what is above it stays. The shell is refused, since
// the tab stack depends on it.
bool AppNavigation::closePage(int key, const QVariant& result) {
    const auto it = std::find_if(root_.begin(), root_.end(), [key](const PageEntry& p) { return p.key == key; });
    if (it == root_.end() || it->isShell) return false;
    auto root = root_;
    // `it` belongs to root_, so its position is carried over to the copy.
    root.erase(root.begin() + (it - root_.begin()));
    resultKey_ = key;
    result_ = result;
    apply(std::move(root), tab_, false);
    return true;
}

// Returns the new page's key, or 0 when the key is unknown or belongs to the shell.
int AppNavigation::replacePage(int key, const QString& name, PageScreen screen, TransitionStyle transition) {
    const auto it = std::find_if(root_.begin(), root_.end(), [key](const PageEntry& p) { return p.key == key; });
    if (it == root_.end() || it->isShell) return 0;
    PageEntry page;
    page.key = nextKey();
    page.name = name;
    page.screen = std::move(screen);
    page.screen.properties.insert(QStringLiteral("pageKey"), page.key);
    page.transition = std::move(transition);
    auto root = root_;
    // The place in the stack is kept but the key is new, so the old page is closed without a
    // result and a showPage() waiting for it ends.
    root[static_cast<size_t>(it - root_.begin())] = page;
    apply(std::move(root), tab_, false);
    return page.key;
}

// ---------------------------------------------------------------------------------
// sheets

namespace {
// Every sheet opens with a light haptic (nothing while vibration is off); a failing haptic
// never keeps a sheet from opening.
void sheetHaptic() {
    try {
        // Not waited for, so the sheet opens without delay.
        [[maybe_unused]] auto impact = appHapticsPod().lightImpact();
    } catch (const std::exception& e) {
        appNavigationLog().warning(QStringLiteral("The sheet's haptic failed"), e);
    }
}
}  // namespace

int AppNavigation::pushSheet(PageEntry sheet) {
    ensureStarted();
    sheet.key = nextKey();
    // Makes apply() announce the closing through sheetClosed, and makes currentLocation() and
    // lastRouteName() look past the entry.
    sheet.isModal = true;
    sheet.transition = TransitionStyle{QStringLiteral("sheet"), 250, 200};
    auto root = root_;
    root.push_back(sheet);
    apply(std::move(root), tab_, false);
    return sheet.key;
}

QCoro::Task<QVariant> AppNavigation::waitForSheet(int key) {
    auto closing = waitForClosing(key, &AppNavigation::sheetClosed);
    co_return co_await closing;
}

// One change can close several pages or sheets, and emits their closings one after another.
// A queued signal awaiter would miss the later ones (and could be called again after its
// frame is gone), so the closing is heard by a direct connection that finishes a future once.
QCoro::Task<QVariant> AppNavigation::waitForClosing(int key, void (AppNavigation::*closed)(int, const QVariant&)) {
    // Shared between the coroutine and the connected lambda, as either may outlive the other.
    auto promise = std::make_shared<QPromise<void>>();
    auto result = std::make_shared<QVariant>();
    QFuture<void> done = promise->future();
    promise->start();
    // The lambda needs the handle of its own connection, which exists only once connect() returns.
    // It captures this shared holder and reads it when called.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, closed, this, [key, promise, result, connection](int closedKey, const QVariant& value) {
        if (closedKey != key) return;
        QObject::disconnect(*connection);
        *result = value;
        // Finished only after the result is stored, because the waiting coroutine reads it as soon
        // as it resumes.
        promise->finish();
    });
    co_await done;
    co_return std::as_const(*result);
}

QCoro::Task<QVariant> AppNavigation::openDynamicHeightModal(PageScreen content, ModalRouteName name,
                                                            DynamicModalOptions o) {
    sheetHaptic();
    PageEntry sheet;
    sheet.name = ModalRouteNames::name(name);
    sheet.screen = std::move(content);
    sheet.sheetKind = QStringLiteral("dynamic");
    // The top padding is 20 less than the padding but never negative: 24 gives 4, and 16 gives 0.
    sheet.sheetOptions = {{QStringLiteral("bottomPadding"), o.bottomPadding},
                          {QStringLiteral("padding"), o.padding},
                          {QStringLiteral("topPadding"), std::max(0.0, o.padding - 20.0)},
                          {QStringLiteral("footer"), o.footer}};
    if (o.bottomSheetColor) sheet.sheetOptions.insert(QStringLiteral("color"), *o.bottomSheetColor);
    // The coroutine runs at once up to its first wait, so the sheet is already on the stack when
    // the caller receives the task.
    const int key = pushSheet(std::move(sheet));
    co_return co_await waitForSheet(key);
}

QCoro::Task<QVariant> AppNavigation::openFlexibleBottomSheet(PageScreen content, ModalRouteName name,
                                                             FlexibleSheetOptions o) {
    sheetHaptic();
    // Reported by hand, because the entry below has no name for the observer to pass on. A failing
    // reporter is ignored so that the sheet still opens.
    if (screenViewReporter_) {
        try {
            screenViewReporter_(ModalRouteNames::name(name));
        } catch (...) {
        }
    }
    PageEntry sheet;  // this sheet carries no route name
    sheet.screen = std::move(content);
    sheet.sheetKind = QStringLiteral("flexible");
    QVariantList anchors;
    for (double a : o.anchors) anchors << a;
    sheet.sheetOptions = {{QStringLiteral("anchors"), anchors},
                          {QStringLiteral("durationMs"), o.durationMs},
                          {QStringLiteral("maxHeight"), o.maxHeight},
                          {QStringLiteral("barrierColor"), QColor::fromRgba(0x42000000)},
                          {QStringLiteral("footer"), o.footer}};
    // without an initial height the sheet opens as high as its content (at most the maximum);
    // without a minimum its lowest resting height is the lowest of the others
    if (o.initHeight) sheet.sheetOptions.insert(QStringLiteral("initHeight"), *o.initHeight);
    // An option that was not given is left out of the map, not set to a default, so the sheet can
    // tell the difference.
    if (o.minHeight) sheet.sheetOptions.insert(QStringLiteral("minHeight"), *o.minHeight);
    if (o.bottomSheetColor) sheet.sheetOptions.insert(QStringLiteral("color"), *o.bottomSheetColor);
    const int key = pushSheet(std::move(sheet));
    co_return co_await waitForSheet(key);
}

QCoro::Task<QVariant> AppNavigation::openModalBottomSheet(PageScreen content) {
    sheetHaptic();
    PageEntry sheet;
    sheet.name = QStringLiteral("createPublicDeckCreateTermModal");
    sheet.screen = std::move(content);
    sheet.sheetKind = QStringLiteral("draggable");
    const int key = pushSheet(std::move(sheet));
    co_return co_await waitForSheet(key);
}

QCoro::Task<void> AppNavigation::showGoToAppSettingsDialog(std::optional<QString> subtitle) {
    PageEntry dialog;
    dialog.screen.url = QUrl(QStringLiteral("qrc:/Tavirol/core/navigation/GoToAppSettingsDialog.qml"));
    // The subtitle is passed as a translation key; without one the text about allowing
    // notifications is used.
    dialog.screen.properties = {
        {QStringLiteral("subtitle"), subtitle.value_or(QStringLiteral("onboarding.notifications.dialog.allowNotifications"))}};
    dialog.sheetKind = QStringLiteral("dialog");
    const int key = pushSheet(std::move(dialog));
    co_await waitForSheet(key);
}

int AppNavigation::openSheet(const QUrl& url, const QVariantMap& properties, const QString& modalName,
                             const QString& kind, const QVariantMap& options) {
    PageEntry sheet;
    // An unknown name is only logged and the sheet opens all the same. The two names spelled out
    // here are accepted although ModalRouteNames may not list them.
    if (!modalName.isEmpty() && !ModalRouteNames::fromStringName(modalName) &&
        modalName != QLatin1String("languagePairSelection") && modalName != QLatin1String("goToStoreListingDialog")) {
        appNavigationLog().warning(QStringLiteral("Sheet opened under an unknown name: ") + modalName);
    }
    if (kind != QLatin1String("dialog")) sheetHaptic();
    sheet.name = modalName;
    sheet.screen = PageScreen{url, properties};
    sheet.sheetKind = kind;
    sheet.sheetOptions = options;
    // Returns the key without waiting; the caller learns of the end through sheetClosed.
    return pushSheet(std::move(sheet));
}

void AppNavigation::closeSheet(int key, const QVariant& result) {
    const auto it = std::find_if(root_.begin(), root_.end(), [key](const PageEntry& p) { return p.key == key; });
    // An unknown key or a page's key is ignored, so closing a sheet twice does no harm. The sheet
    // may lie beneath others, which stay open.
    if (it == root_.end() || !it->isModal) return;
    auto root = root_;
    root.erase(root.begin() + (it - root_.begin()));
    resultKey_ = key;
    result_ = result;
    apply(std::move(root), tab_, false);
}

void AppNavigation::openAppSettings() {
    if (openAppSettings_) {
        openAppSettings_();
    } else {
        appNavigationLog().warning(QStringLiteral("No way to open the application's settings on this platform"));
    }
}

// ---------------------------------------------------------------------------------
// reading

QVariantList AppNavigation::tabItems() const {
    QVariantList items;
    const auto user = currentUser();
    for (size_t i = 0; i < tabRoutes_.size(); ++i) {
        const AppRoute& r = tabRoutes_[i];
        // With selectedTab_ at -1 no item is active. The photo is the same for all tabs, and empty
        // when there is no user or no picture.
        items << QVariantMap{{QStringLiteral("name"), RouteNames::name(r.name)},
                             {QStringLiteral("iconUrl"), r.tabIcon},
                             {QStringLiteral("active"), static_cast<int>(i) == selectedTab_},
                             {QStringLiteral("photoUrl"), user && user->photoUrl ? *user->photoUrl : QString()}};
    }
    return items;
}

QString AppNavigation::currentLocation() const {
    for (auto it = root_.rbegin(); it != root_.rend(); ++it) {
        // sheets and named pages (pushed outside the route table) are not locations
        if (it->isModal || (!it->isShell && it->location.isEmpty())) continue;
        // Inside the shell the top tab page gives the location; the shell's own is only the one it
        // was created with.
        if (it->isShell) return tab_.empty() ? QString() : tab_.back().location.toString();
        return it->location.toString();
    }
    return {};
}

// Unlike currentLocation(), this counts named pages: with a page "x" above the shell it returns
// "x", while the location is still that of the tab page.
QString AppNavigation::lastRouteName() const {
    for (auto it = root_.rbegin(); it != root_.rend(); ++it) {
        if (it->isModal) continue;
        if (it->isShell) return tab_.empty() ? QString() : tab_.back().name;
        return it->name;
    }
    return {};
}

std::optional<QString> AppNavigation::currentRouteName() const {
    if (!started_ || root_.empty()) return std::nullopt;
    const QString name = lastRouteName();
    // Nothing is returned only before the start or with an empty stack; a page without a name is
    // reported as "unknown".
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

bool AppNavigation::isHomeOnTop() const {
    // the home page must be the top of its own navigator ...
    if (tab_.empty() || tab_.back().route != RouteName::home) return false;
    // ... with nothing above the shell, a sheet or dialog included ...
    if (root_.empty() || !root_.back().isShell) return false;
    // ... and the router's current route must be home
    return lastRouteName() == RouteNames::name(RouteName::home);
}

// Names run from the bottom of the stack to its top.
QStringList AppNavigation::rootStackNames() const { return namesOf(root_); }
QStringList AppNavigation::tabStackNames() const { return namesOf(tab_); }

}  // namespace tavirol
