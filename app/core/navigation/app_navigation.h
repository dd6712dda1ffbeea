#pragma once
// AppNavigation: the single owner of the application's navigation state. It holds the
// route table, resolves every location through the redirect rules to a fixed point, and
// keeps the two page stacks (the root navigator and the tab shell's navigator) that QML
// draws. Modal sheets are pages of the root navigator, so the observers see them.
//
// Wiring by other layers:
// - who is signed in comes from currentUserPod(); navigation tells its views whenever it
//   changes, and the account layer calls redirectOnUserChange() /
//   redirectToRestoreOnboardingSession() after a change;
// - the analytics service receives screen views through setScreenViewReporter();
// - the permission service opens the system settings through setOpenAppSettings();
// - the onboarding flow says which routes are its steps through setOnboardingStepCheck().
// The process instance is appNavigationPod(); QML reaches it as the singleton
// `AppNavigation`. The class is not default-constructible on purpose: Qt 6.4 prefers a
// default constructor over create() for singletons, which would give QML an instance of
// its own.
#include "base/di/pod.h"
#include "core/navigation/app_route.h"
#include "core/navigation/navigation_observer.h"
#include "core/navigation/page_list_model.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <expected>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace tavirol {

// Options of the dynamic-height sheet.
struct DynamicModalOptions {
    double bottomPadding = 0;
    std::optional<QColor> bottomSheetColor;
    QUrl footer;  // optional footer component, kept outside the scroll view
    double padding = 0;
    bool useRootNavigator = true;
};

// Options of the flexible (anchored, draggable) sheet.
struct FlexibleSheetOptions {
    std::vector<double> anchors;
    std::optional<QColor> bottomSheetColor;
    int durationMs = 350;
    std::optional<double> initHeight;
    double maxHeight = 0.8;
    std::optional<double> minHeight;
    QUrl footer;  // optional footer component, kept under the scroll view
};

class AppNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* rootPages READ rootPagesObject CONSTANT)
    Q_PROPERTY(QObject* tabPages READ tabPagesObject CONSTANT)
    Q_PROPERTY(QVariantList tabItems READ tabItems NOTIFY changed)
    Q_PROPERTY(int selectedTabIndex READ selectedTabIndex NOTIFY changed)
    Q_PROPERTY(QString currentLocation READ currentLocation NOTIFY changed)
    Q_PROPERTY(QString currentRouteName READ currentRouteNameText NOTIFY changed)
    Q_PROPERTY(bool homeOnTop READ isHomeOnTop NOTIFY changed)
    Q_PROPERTY(bool canPop READ canPop NOTIFY changed)
public:
    // Not default-constructible, so that QML takes the process instance through create().
    explicit AppNavigation(QObject* parent);
    ~AppNavigation() override;

    // QML's singleton: the instance of appNavigationPod.
    static AppNavigation* create(QQmlEngine*, QJSEngine*);

    // --- wiring -----------------------------------------------------------------
    // The signed-in user, as currentUserPod() tells it now.
    std::optional<SignedInUser> currentUser() const;
    // Receives the screen views the observers report (the analytics service).
    void setScreenViewReporter(std::function<void(const QString&)> reporter);
    // Opens the application's page in the system settings (the permission service).
    void setOpenAppSettings(std::function<void()> open);
    // Whether a route is an onboarding step (the onboarding flow supplies it).
    void setOnboardingStepCheck(std::function<bool(RouteName)> isStep);
    // Durations of page transitions are multiplied by this (0 in tests: instant).
    void setTransitionScale(double scale);
    // Tells the views that the signed-in user changed (the avatar of the profile tab);
    // runs on every change of the current user.
    void notifySessionChanged();

    // --- the route table --------------------------------------------------------
    const std::vector<AppRoute>& tabRoutes() const { return tabRoutes_; }
    const std::vector<AppRoute>& redirectRoutes() const { return redirectRoutes_; }
    const std::vector<AppRoute>& globalRoutes() const { return globalRoutes_; }

    // Resolves a location through every redirect rule until none applies.
    std::expected<QUrl, QString> resolve(const QUrl& location, const QVariant& extra = {}) const;

    // --- moving -----------------------------------------------------------------
    // Builds the router at its initial location "/" when it is not built yet.
    void ensureStarted();
    bool isStarted() const { return started_; }
    // Replaces the page stack by the pages of the location. False when refused.
    Q_INVOKABLE bool go(const QString& location, const QVariant& extra = {});
    // Goes to the route of the name with the given query values.
    Q_INVOKABLE bool goNamed(const QString& name, const QVariantMap& query = {}, const QVariant& extra = {});
    // Pushes the page of the location on top of the current one.
    Q_INVOKABLE bool push(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE bool pushNamed(const QString& name, const QVariantMap& query = {}, const QVariant& extra = {});
    // Pops the top page (or sheet) with an optional result.
    Q_INVOKABLE bool pop(const QVariant& result = {});
    bool canPop() const;
    // Goes back one page, or to the start-up check when there is nothing to pop.
    Q_INVOKABLE void goBack();
    // A tap on the tab bar item at the index.
    Q_INVOKABLE void tapTab(int index);

    void redirectOnUserChange(bool isSignedIn);
    void redirectToRestoreOnboardingSession();
    void clearStackAndRedirect(RouteName route);

    // --- pages outside the route table -----------------------------------------------
    // Pushes a full-screen page by name on the root navigator (not in the route table) and
    // gives its key; the page's properties get "pageKey", with which it closes itself.
    int pushPage(const QString& name, PageScreen screen, TransitionStyle transition);
    // Pushes such a page and completes with the value it is closed with once it is gone
    // (closed, popped, replaced or cleared with the stack).
    QCoro::Task<QVariant> showPage(QString name, PageScreen screen, TransitionStyle transition);
    // Removes the root page of the key (a sheet or a page) with a result; false when absent.
    Q_INVOKABLE bool closePage(int key, const QVariant& result = {});
    // Puts a new named page in the place of the root page of the key; its key, or 0 when
    // the page is gone.
    int replacePage(int key, const QString& name, PageScreen screen, TransitionStyle transition);

    // --- sheets -----------------------------------------------------------------
    // Opens a sheet; the task completes with the value it is closed with (none: invalid).
    // Every opener (the QML form too, dialogs aside) gives a light haptic. The dynamic-height
    // sheet is as high as its content (at most 0.9 of the window) and the only one drawn with
    // a grab handle; the flexible sheet rests at fractions of the window (its initial height,
    // minimum, anchors and maximum) and follows a drag, closing when let go below the lowest;
    // the draggable sheet fills the window above the keyboard and closes the same way.
    QCoro::Task<QVariant> openDynamicHeightModal(PageScreen content, ModalRouteName name,
                                                 DynamicModalOptions options = {});
    QCoro::Task<QVariant> openFlexibleBottomSheet(PageScreen content, ModalRouteName name,
                                                  FlexibleSheetOptions options = {});
    QCoro::Task<QVariant> openModalBottomSheet(PageScreen content);
    QCoro::Task<void> showGoToAppSettingsDialog(std::optional<QString> subtitle = std::nullopt);
    // QML form of the sheets: returns the sheet's page key.
    Q_INVOKABLE int openSheet(const QUrl& url, const QVariantMap& properties, const QString& modalName,
                              const QString& kind = QStringLiteral("dynamic"), const QVariantMap& options = {});
    // Closes the sheet of the key with a result.
    Q_INVOKABLE void closeSheet(int key, const QVariant& result = {});
    // The settings dialog's action "pages.settings".
    Q_INVOKABLE void openAppSettings();

    // --- reading ----------------------------------------------------------------
    // The page stacks as they are now (the models may still hold a page animating out).
    const std::vector<PageEntry>& rootStack() const { return root_; }
    const std::vector<PageEntry>& tabStack() const { return tab_; }
    PageListModel& rootPages() { return rootModel_; }
    PageListModel& tabPages() { return tabModel_; }
    QObject* rootPagesObject() { return &rootModel_; }
    QObject* tabPagesObject() { return &tabModel_; }
    QVariantList tabItems() const;
    int selectedTabIndex() const { return selectedTab_; }
    QString currentLocation() const;
    // The name of the current route; none before the router is built, "unknown" when
    // the current route has no name.
    std::optional<QString> currentRouteName() const;
    QString currentRouteNameText() const { return currentRouteName().value_or(QString()); }
    // The name of the last route of the current location (sheets not counted), or "".
    QString lastRouteName() const;
    // Whether the home tab is the visible top of the navigation.
    bool isHomeOnTop() const;
    // Names of the pages of each navigator, as the observers log them.
    QStringList rootStackNames() const;
    QStringList tabStackNames() const;

signals:
    void changed();
    void sheetClosed(int key, const QVariant& result);
    // A root page that is not a sheet went away.
    void pageClosed(int key, const QVariant& result);

private:
    struct Match {
        std::vector<const AppRoute*> chain;
        QMap<QString, QString> pathParameters;
    };
    std::optional<Match> match(const QString& path) const;
    RouterState stateFor(const QUrl& uri, const Match& m, const AppRoute& route, const QVariant& extra) const;
    std::expected<std::vector<PageEntry>, QString> buildPages(const QUrl& uri, const Match& m, const QVariant& extra,
                                                              const std::vector<PageEntry>& reuse) const;
    bool isShellRoute(const AppRoute* route) const;
    void apply(std::vector<PageEntry> root, std::vector<PageEntry> tab, bool shellIsNew);
    int nextKey() { return ++lastKey_; }
    PageEntry shellEntry(const QUrl& location);
    std::optional<QString> namedLocation(const QString& name, const QVariantMap& query) const;
    void buildRoutes();
    QCoro::Task<QVariant> waitForSheet(int key);
    QCoro::Task<QVariant> waitForClosing(int key, void (AppNavigation::*closed)(int, const QVariant&));
    int pushSheet(PageEntry sheet);

    std::function<void(const QString&)> screenViewReporter_;
    std::function<void()> openAppSettings_;
    std::function<bool(RouteName)> isOnboardingStep_;
    std::vector<AppRoute> tabRoutes_;
    std::vector<AppRoute> redirectRoutes_;
    std::vector<AppRoute> globalRoutes_;
    PageListModel rootModel_;
    PageListModel tabModel_;
    std::vector<PageEntry> root_;
    std::vector<PageEntry> tab_;
    int selectedTab_ = -1;
    int lastKey_ = 0;
    int resultKey_ = 0;  // the sheet being closed with result_
    QVariant result_;
    bool started_ = false;
    AppNavigationObserver mainObserver_;
    AppNavigationObserver tabObserver_;
};

extern const Pod<AppNavigation> appNavigationPod;

}  // namespace tavirol
