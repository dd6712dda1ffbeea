// The route table, redirects, page stacks and the observer, without drawing anything.
#include "core/navigation/app_navigation.h"
#include "core/navigation/query_params.h"
#include "platform/haptics.h"
#include "services/logger/log_file.h"
#include "services/logger/logger_service.h"
#include "shared/stores/feedback_switches.h"
#include "support/fake_haptics.h"
#include "support/log_text.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

namespace tavirol {
namespace {

using test::logText;

// Every test runs against its own AppNavigation, built without drawing anything, on top of the
// temporary directory fixture. Tests drive it through go, push and pop, then read the two stacks,
// the current location, the log text and the reported screen views.
class NavigationTest : public test::TempDirTest {
protected:
    // The base fixture comes first because the navigation and the log are used on top of it. The
    // reporter captures this, so the navigation must not outlive the fixture. The log is cleared
    // last, so log checks see only what the test itself caused.
    void SetUp() override {
        TempDirTest::SetUp();
        nav = std::make_unique<AppNavigation>(nullptr);
        nav->setScreenViewReporter([this](const QString& name) { screenViews << name; });
        logFilePod().clearLogsFile();
    }
    // Tears down in the reverse order of SetUp. A test may already have reset nav itself;
    // resetting an empty unique_ptr does nothing.
    void TearDown() override {
        nav.reset();
        TempDirTest::TearDown();
    }
    // Maps the user column of the case tables to a sign-in state. A kind that matches none of the
    // three leaves the previous user in place without failing, so a misspelt table row would run
    // with the user of the row before.
    void setUser(const std::string& kind) {
        if (kind == "none") test::signOut();
        if (kind == "anonymous") test::signInAnonymously();
        if (kind == "signedIn") test::signIn();
    }
    // The parameter lines the placeholder page of the current location shows.
    QStringList shownParameters() const {
        // With the shell on top of the root stack, the page in view is the last one of the tab
        // stack; otherwise it is the last root page. Both stacks are read with back(), so a go
        // must have succeeded before this is called.
        const auto& pages = nav->rootStack().back().isShell ? nav->tabStack() : nav->rootStack();
        const QVariantMap& properties = pages.back().screen.properties;
        if (properties.contains(QStringLiteral("parameters")))
            return properties.value(QStringLiteral("parameters")).toStringList();
        // A built screen takes what it read as its own properties.
        QStringList shown;
        // Builds the same "key: value" form as the placeholder's lines, so one expected text fits
        // both kinds of page: a bool property showGift set to true becomes "showGift: true".
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) shown << it.key() + QStringLiteral(": ") + it.value().toString();
        return shown;
    }

    // Held by pointer so that a test can destroy the navigation midway and check what happens
    // afterwards.
    std::unique_ptr<AppNavigation> nav;
    // Names in the order they were reported. Tests that care only about later views clear it
    // first.
    QStringList screenViews;
};

// Pins the sizes of the route lists, so adding or removing a route means changing these numbers on
// purpose.
TEST_F(NavigationTest, RouteTableHasEveryRouteOnce) {
    EXPECT_EQ(RouteNames::all().size(), 79u);
    EXPECT_EQ(ModalRouteNames::all().size(), 61u);
    EXPECT_EQ(nav->tabRoutes().size(), 5u);
    EXPECT_EQ(nav->redirectRoutes().size(), 3u);
    EXPECT_EQ(nav->globalRoutes().size(), 70u);
    QSet<QString> paths;
    for (RouteName r : RouteNames::all()) {
        // A round trip from route to name and back. The lookup returns an optional, so a name that
        // is not found compares unequal and fails here too.
        EXPECT_TRUE(RouteNames::fromStringName(RouteNames::name(r)) == r);
        paths.insert(RouteNames::path(r));
    }
    // The set drops duplicates, so 79 entries for 79 routes means that no two routes share a path.
    EXPECT_EQ(paths.size(), 79);
    EXPECT_EQ(ModalRouteNames::name(ModalRouteName::termView), QStringLiteral("termView"));
    EXPECT_EQ(ModalRouteNames::fromStringName(QStringLiteral("confirmAccountDeletion")), ModalRouteName::confirmAccountDeletion);
    EXPECT_EQ(ModalRouteNames::fromStringName(QStringLiteral("confirmLogout")), ModalRouteName::confirmLogout);
    // The text name of a modal need not be spelt like its enumerator, so it has to be looked up
    // and not derived.
    EXPECT_EQ(ModalRouteNames::fromStringName(QStringLiteral("audio_lists/delete_audio_list")), ModalRouteName::deleteAudioList);
}

TEST_F(NavigationTest, FromStringNameIsExact) {
    EXPECT_EQ(RouteNames::fromStringName(QStringLiteral("home")), RouteName::home);
    // There is no case folding and a path is not accepted for a name. Empty text yields no route
    // instead of a default one.
    for (const char* text : {"Home", "/home", ""}) {
        EXPECT_FALSE(RouteNames::fromStringName(QString::fromLatin1(text)).has_value()) << text;
    }
}

// One row: the kind of user as setUser takes it, the location asked for, and the location left
// once all redirects have run.
struct RedirectCase {
    std::string user;
    const char* location;
    const char* expected;
};

// A redirect may lead to a location that has its own rule, so the rows check only the final place.
// Signed out, /redirect-from-splash-screen ends on /welcome. Anonymous users may stay on /welcome,
// while signed-in users are sent on to /home. The navigation is shared by all rows, so each one
// starts where the row before ended.
TEST_F(NavigationTest, SignInRulesResolveToAFixedPoint) {
    const RedirectCase cases[] = {
        {"none", "/home", "/welcome"},
        {"none", "/welcome", "/welcome"},
        {"none", "/flashcards/learning/results", "/welcome"},
        {"none", "/term/addition/success", "/welcome"},
        {"none", "/auth-check", "/welcome"},
        {"anonymous", "/home", "/home"},
        {"anonymous", "/welcome", "/welcome"},
        {"anonymous", "/flashcards/learning/results", "/flashcards/learning/results"},
        {"anonymous", "/term/addition/success", "/home"},
        {"anonymous", "/auth-check", "/home"},
        {"signedIn", "/home", "/home"},
        {"signedIn", "/welcome", "/home"},
        {"signedIn", "/flashcards/learning/results", "/flashcards/learning/results"},
        {"signedIn", "/term/addition/success", "/home"},
        {"signedIn", "/auth-check", "/home"},
        // the success page keeps its sign-in rule and needs a readable term id
        {"signedIn", "/term/addition/success?termId=12", "/term/addition/success?termId=12"},
        {"signedIn", "/term/addition/success?termId=abc", "/home"},
        {"none", "/term/addition/success?termId=12", "/welcome"},
        // the start-up chain
        {"none", "/redirect-from-splash-screen", "/welcome"},
        {"anonymous", "/redirect-from-splash-screen", "/home"},
        {"signedIn", "/redirect-after-onboarding", "/home"},
        {"none", "/flashcards/learning", "/welcome"},
        {"anonymous", "/flashcards/learning", "/flashcards/learning"},
    };
    for (const auto& c : cases) {
        setUser(c.user);
        // go returns true even when a redirect lands somewhere else, so the location needs its own
        // check.
        ASSERT_TRUE(nav->go(QString::fromLatin1(c.location))) << c.user << " " << c.location;
        EXPECT_EQ(nav->currentLocation(), QString::fromLatin1(c.expected)) << c.user << " " << c.location;
    }
}

TEST_F(NavigationTest, AuthCheckLogsItsDecision) {
    test::signIn(QStringLiteral("u-42"));
    nav->go(QStringLiteral("/auth-check"));
    // The log is not cleared between the two halves. That does no harm because the user and the
    // target differ, so the first line cannot satisfy the second check.
    EXPECT_TRUE(logText().contains(QStringLiteral("➡️ Auth check (user: u-42) redirecting to: /home")));
    test::signOut();
    nav->go(QStringLiteral("/auth-check"));
    EXPECT_TRUE(logText().contains(QStringLiteral("➡️ Auth check (user: null) redirecting to: /welcome")));
}

// A missing, empty or non-numeric termId sends the user home. Spaces around the number are
// accepted: %207%20 decodes to a 7 with a space on each side, and the location is kept.
TEST_F(NavigationTest, RoutesWithoutTheirRequiredValueGoHome) {
    test::signIn();
    const std::pair<const char*, const char*> cases[] = {
        {"/term/update", "/home"},
        {"/term/update?termId=x", "/home"},
        {"/term/update?termId=%207%20", "/term/update?termId=%207%20"},
        {"/create-recording", "/home"},
        {"/pick-deck-words", "/home"},
        {"/shared-deck-ready", "/home"},
        {"/term/addition/success", "/home"},
        {"/term/addition/success?termId=", "/home"},
        {"/term/addition/success?termId=12", "/term/addition/success?termId=12"},
    };
    for (const auto& [location, expected] : cases) {
        ASSERT_TRUE(nav->go(QString::fromLatin1(location))) << location;
        // QUrl's toString turns %20 into a plain space, so the expected text is brought into that
        // form before it is compared with the current location.
        EXPECT_EQ(nav->currentLocation(), QUrl(QString::fromLatin1(expected)).toString()) << location;
    }
    // This route gets its value as the second argument of go, not from the address. The same path
    // without it went home in the table above.
    ASSERT_TRUE(nav->go(QStringLiteral("/create-recording"), QVariant(QStringLiteral("word"))));
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/create-recording"));
}

// Unlike a redirect, a refused location makes go return false and leaves the current page where it
// was.
TEST_F(NavigationTest, UnknownLocationsAndPagelessRoutesAreRefused) {
    test::signIn();
    ASSERT_TRUE(nav->go(QStringLiteral("/profile")));
    EXPECT_FALSE(nav->go(QStringLiteral("/no/such/place")));
    EXPECT_FALSE(nav->go(QStringLiteral("/term/addition/tab-link")));
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/profile"));
}

// A capital at the very start gets no underscore, so ShowGift and showGift give the same key.
// Digits cause no break, and neighbouring capitals are split one by one: aBC becomes a_b_c.
TEST(QueryParamsTest, SnakeCaseKeysBreakOnlyBeforeCapitals) {
    const std::pair<const char*, const char*> cases[] = {
        {"showGift", "show_gift"}, {"collectionId", "collection_id"}, {"ShowGift", "show_gift"},
        {"cards32", "cards32"},    {"", ""},                          {"aBC", "a_b_c"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(camelToSnakeCase(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    EXPECT_EQ(queryKey(QueryParam::showGift), QStringLiteral("show_gift"));
    EXPECT_EQ(queryKey(QueryParam::collectionId), QStringLiteral("collection_id"));
}

// The optional bool tells three cases apart: no value when the key is absent, false when it is
// present with anything but the exact text true, and true otherwise. Camel case keys count as
// absent, and when a key is repeated the last value wins, as in collection_id=1&collection_id=2,
// which gives 2.
TEST(QueryParamsTest, ReadsOnlyKnownKeysAndExactTrue) {
    struct Case {
        const char* location;
        std::optional<bool> showGift;
        std::optional<QString> collectionId;
    };
    const Case cases[] = {
        {"/home?show_gift=true", true, std::nullopt},
        {"/home?show_gift=yes", false, std::nullopt},
        {"/home?show_gift=1", false, std::nullopt},
        {"/home?show_gift=TRUE", false, std::nullopt},
        {"/home?show_gift=", false, std::nullopt},
        {"/home?showGift=true", std::nullopt, std::nullopt},
        {"/home", std::nullopt, std::nullopt},
        {"/term/picker?collection_id=42", std::nullopt, QStringLiteral("42")},
        {"/term/picker?collectionId=42", std::nullopt, std::nullopt},
        {"/term/picker?collection_id=1&collection_id=2", std::nullopt, QStringLiteral("2")},
    };
    for (const auto& c : cases) {
        const auto params = QueryParams::fromUri(QUrl(QString::fromLatin1(c.location)));
        EXPECT_EQ(params.getBool(QueryParam::showGift), c.showGift) << c.location;
        EXPECT_EQ(params.get(QueryParam::collectionId), c.collectionId) << c.location;
    }
}

// Outer spaces, a sign and a 0x prefix are accepted; 0x1F is 1 * 16 + 15 = 31. The whole text must
// be a number, so 12a gives nothing rather than 12. An absent input stays absent.
TEST(QueryParamsTest, IntegersParseLeniently) {
    const std::pair<std::optional<QString>, std::optional<qint64>> cases[] = {
        {QStringLiteral("42"), 42},     {QStringLiteral(" 42 "), 42},  {QStringLiteral("-3"), -3},
        {QStringLiteral("+7"), 7},      {QStringLiteral("0x1F"), 31},  {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral(""), std::nullopt}, {QStringLiteral("4.5"), std::nullopt}, {QStringLiteral("12a"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(parseIntLenient(in), out) << in.value_or(QStringLiteral("<absent>")).toStdString();
}

// Covers the fallbacks as well as the values: an unreadable list id becomes -1, an unknown tab
// becomes catalog, and a collection id under the wrong key shows as none. The origin in the last
// row comes from the path, not from the query.
TEST_F(NavigationTest, RoutesReadTheirParametersFromTheLocation) {
    test::signIn();
    const std::pair<const char*, const char*> cases[] = {
        {"/home?show_gift=true", "showGift: true"},
        {"/home?showGift=true", "showGift: false"},
        {"/word-list?wordListId=abc", "wordListId: -1"},
        {"/word-list?wordListId=5", "wordListId: 5"},
        {"/shared-deck?listId=abc", "listId: -1"},
        {"/explore?tab=publicDecks", "tab: publicDecks"},
        {"/explore?tab=public_decks", "tab: catalog"},
        {"/term/picker?collection_id=42", "collectionId: \"42\""},
        {"/term/picker?collectionId=42", "collectionId: none"},
        {"/languages/new/translation/de", "origin: de"},
    };
    for (const auto& [location, line] : cases) {
        ASSERT_TRUE(nav->go(QString::fromLatin1(location))) << location;
        // contains on a string list compares whole entries, so a line that merely includes the
        // expected text does not pass.
        EXPECT_TRUE(shownParameters().contains(QString::fromLatin1(line))) << location << " " << shownParameters().join('|').toStdString();
    }
}

// The root stack holds the shell as a single entry, shown by the name null, and the tab pages live
// on a second stack inside it.
TEST_F(NavigationTest, ShellKeepsTabPagesOnItsOwnStack) {
    test::signIn();
    ASSERT_TRUE(nav->go(QStringLiteral("/home")));
    EXPECT_EQ(nav->rootStackNames(), QStringList{QStringLiteral("null")});
    EXPECT_EQ(nav->tabStackNames(), QStringList{QStringLiteral("home")});
    EXPECT_EQ(nav->selectedTabIndex(), 0);
    EXPECT_TRUE(nav->isHomeOnTop());

    // streak-calendar opens inside the shell
    ASSERT_TRUE(nav->goNamed(QStringLiteral("streakCalendar")));
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/home/streak-calendar"));
    EXPECT_EQ(nav->tabStackNames(), (QStringList{QStringLiteral("home"), QStringLiteral("streakCalendar")}));
    EXPECT_FALSE(nav->isHomeOnTop());

    // a root page above the shell keeps the shell and its index
    ASSERT_TRUE(nav->push(QStringLiteral("/user-preferences/sound")));
    EXPECT_EQ(nav->rootStackNames(), (QStringList{QStringLiteral("null"), QStringLiteral("settingsSound")}));
    EXPECT_EQ(nav->selectedTabIndex(), 0);
    // The first pop takes the sound settings off the root stack and the second takes the streak
    // calendar off the tab stack. Only home is left then, so nothing more can be popped.
    EXPECT_TRUE(nav->pop());
    EXPECT_TRUE(nav->pop());
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/home"));
    EXPECT_FALSE(nav->canPop());

    // entering a new shell at a path of no tab selects nothing
    test::signInAnonymously();
    nav->go(QStringLiteral("/welcome"));
    EXPECT_EQ(nav->selectedTabIndex(), -1);
    // The same path kept index 0 earlier because the shell was already open on home. Leaving for
    // /welcome dropped that shell, so there is no earlier selection to keep.
    nav->go(QStringLiteral("/home/streak-calendar"));
    EXPECT_EQ(nav->selectedTabIndex(), -1);
}

// The mascot's peeks are stacked over home and the map's introduction, over no other page.
TEST_F(NavigationTest, TheEasterEggLayerLiesOverHomeAndTheMapIntroductionOnly) {
    test::signIn();
    nav->setTransitionScale(0);  // no page left on its way out
    const QUrl layer(QStringLiteral("qrc:/Tavirol/features/easter_eggs/EasterEggsWrapper.qml"));
    struct Case {
        const char* location;
        bool inShell;
        QUrl overlay;
    } cases[] = {
        {"/home", true, layer},
        {"/home/streak-calendar", true, {}},
        {"/audio", true, {}},
        {"/onboarding/universe-map-intro", false, layer},
        {"/user-preferences/sound", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        ASSERT_TRUE(nav->go(QString::fromLatin1(c.location)));
        // Pages in the shell and pages beside it sit in different models, so each case says which
        // one holds its top page.
        const auto& pages = (c.inShell ? nav->tabPages() : nav->rootPages()).pages();
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back().overlay, c.overlay);
        // The overlay is checked a second time through the model role. The row number fits the top
        // page only because no leaving page takes up a row.
        const QModelIndex top = (c.inShell ? nav->tabPages() : nav->rootPages()).index(int(pages.size()) - 1);
        EXPECT_EQ(top.data(PageListModel::OverlayRole).toUrl(), c.overlay);
    }
}

TEST_F(NavigationTest, TabTapsSwitchTabsExceptTheAddTermTab) {
    test::signIn();
    nav->go(QStringLiteral("/home"));
    nav->tapTab(4);
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/profile"));
    EXPECT_EQ(nav->selectedTabIndex(), 4);
    // Tab 2 opens its page on the root stack above the shell instead of switching tabs, so the
    // selected index stays at 4 from the tap before.
    nav->tapTab(2);
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/term/addition"));
    EXPECT_EQ(nav->rootStackNames(), (QStringList{QStringLiteral("null"), QStringLiteral("termAddition")}));
    EXPECT_EQ(nav->selectedTabIndex(), 4);
}

// The line builder is checked on its own first. A missing page name is written as null, and a
// missing stack as [null].
TEST_F(NavigationTest, ObserverLogsEveryChangeOfTheTop) {
    EXPECT_EQ(AppNavigationObserver::changeTopLine(std::nullopt, QStringLiteral("home"), QStringList{QStringLiteral("home")},
                                                   QStringLiteral("tab_router")),
              QStringLiteral("change_top: null -> home. stack: [home], router: tab_router"));
    EXPECT_EQ(AppNavigationObserver::changeTopLine(QStringLiteral("a"), std::nullopt, std::nullopt, QStringLiteral("main_router")),
              QStringLiteral("change_top: a -> null. stack: [null], router: main_router"));

    nav->go(QStringLiteral("/welcome"));
    nav->push(QStringLiteral("/sign-in"));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("change_top: null -> welcome. stack: [welcome], router: main_router")));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "change_top: welcome -> signInIntroScreen. stack: [welcome, signInIntroScreen], router: main_router")));
    EXPECT_EQ(screenViews, (QStringList{QStringLiteral("welcome"), QStringLiteral("signInIntroScreen")}));

    // Entering the shell starts a new tab stack, so the tab router reports null as the previous
    // top although other pages were open before.
    test::signIn();
    nav->go(QStringLiteral("/home"));
    EXPECT_TRUE(logText().contains(QStringLiteral("change_top: null -> home. stack: [home], router: tab_router")));
}

TEST_F(NavigationTest, SheetsAreNamedPagesOfTheRootNavigator) {
    test::signIn();
    nav->go(QStringLiteral("/home"));
    screenViews.clear();
    QVariant result;
    bool done = false;
    // The lambda captures by reference, and the coroutine reaches those captures through the
    // lambda object. Both run and the variables must therefore stay alive until the task has
    // completed.
    auto run = [&]() -> QCoro::Task<void> {
        const PageScreen empty;
        DynamicModalOptions options;
        options.padding = 12;
        result = co_await nav->openDynamicHeightModal(empty, ModalRouteName::termView, options);
        done = true;
    };
    // The task starts at once and runs until it waits for the sheet, so the sheet is already on
    // the stack in the next line.
    auto task = run();
    EXPECT_EQ(nav->rootStackNames(), (QStringList{QStringLiteral("null"), QStringLiteral("termView")}));
    // The padding of 12 set in the options does not turn up as topPadding.
    EXPECT_EQ(nav->rootStack().back().sheetOptions.value(QStringLiteral("topPadding")).toDouble(), 0.0);
    EXPECT_TRUE(logText().contains(QStringLiteral("change_top: null -> termView. stack: [null, termView], router: main_router")));
    // A dynamic height sheet logs a change of the top but reports no screen view. The flexible
    // sheet further down does report one.
    EXPECT_TRUE(screenViews.isEmpty());
    EXPECT_EQ(nav->currentRouteName(), QStringLiteral("home"));  // sheets are not locations
    ASSERT_TRUE(nav->pop(42));
    // The popped value reaches the waiting coroutine, which sets done only after storing the
    // result, so the result may be read once done is true.
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(result.toInt(), 42);

    auto flexible = [&]() -> QCoro::Task<void> {
        auto opening = nav->openFlexibleBottomSheet(PageScreen{}, ModalRouteName::termView);
        co_await std::move(opening);
    };
    auto task2 = flexible();
    EXPECT_EQ(screenViews, QStringList{QStringLiteral("termView")});
    // going elsewhere removes the sheet with its page; its task completes without a result
    nav->go(QStringLiteral("/profile"));
    EXPECT_EQ(nav->rootStackNames(), QStringList{QStringLiteral("null")});
}

// Every sheet opener, the QML one included, gives one light haptic; dialogs give none, and
// nothing comes while vibration is off.
TEST_F(NavigationTest, EverySheetOpensWithALightHaptic) {
    test::signIn();
    nav->go(QStringLiteral("/home"));
    auto haptics = std::make_shared<test::FakeHaptics>();
    hapticsPod.overrideWith(haptics);
    const QUrl url(QStringLiteral("qrc:/nothing.qml"));
    struct Case {
        const char* opener;
        std::function<void()> open;
        QStringList expected;
    };
    // The returned tasks are kept until the end of the test, because the sheets they wait for stay
    // open through all the cases.
    std::vector<QCoro::Task<QVariant>> opened;
    std::vector<QCoro::Task<void>> dialogs;
    const std::vector<Case> cases{
        {"dynamic height", [&] { opened.push_back(nav->openDynamicHeightModal(PageScreen{url, {}}, ModalRouteName::termView)); },
         {"light"}},
        {"flexible", [&] { opened.push_back(nav->openFlexibleBottomSheet(PageScreen{url, {}}, ModalRouteName::termView)); },
         {"light"}},
        {"draggable", [&] { opened.push_back(nav->openModalBottomSheet(PageScreen{url, {}})); }, {"light"}},
        {"QML sheet", [&] { nav->openSheet(url, {}, QStringLiteral("termView"), QStringLiteral("dynamic"), {}); }, {"light"}},
        {"QML flexible sheet", [&] { nav->openSheet(url, {}, QStringLiteral("termView"), QStringLiteral("flexible"), {}); },
         {"light"}},
        {"QML dialog", [&] { nav->openSheet(url, {}, QStringLiteral("goToStoreListingDialog"), QStringLiteral("dialog"), {}); },
         {}},
        {"settings dialog", [&] { dialogs.push_back(nav->showGoToAppSettingsDialog()); }, {}},
    };
    for (bool vibration : {true, false}) {
        vibrationOnPod().set(vibration);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.opener) + (vibration ? "" : ", vibration off"));
            haptics->calls.clear();
            // Nothing is closed between cases and the stack keeps growing, so each case compares
            // with the size just before it and not with a fixed number.
            const auto before = nav->rootStack().size();
            c.open();
            EXPECT_EQ(nav->rootStack().size(), before + 1) << "the sheet opened";
            // With vibration off the expected list is empty for every opener, yet the sheet must
            // still have opened.
            EXPECT_EQ(haptics->calls, vibration ? c.expected : QStringList{});
        }
    }
    // a failing haptic keeps no sheet from opening
    haptics->failKey = QStringLiteral("errors.haptics");
    vibrationOnPod().set(true);
    const auto before = nav->rootStack().size();
    opened.push_back(nav->openFlexibleBottomSheet(PageScreen{url, {}}, ModalRouteName::termView));
    EXPECT_EQ(nav->rootStack().size(), before + 1);
    nav->go(QStringLiteral("/profile"));  // closes them all
}

TEST_F(NavigationTest, NamedPagesOutsideTheRouteTableCloseReplaceAndComplete) {
    test::signIn();
    nav->go(QStringLiteral("/home"));
    const TransitionStyle fade{QStringLiteral("fade"), 350, 350};
    QVariant result;
    int completed = 0;
    // The name is taken by value so that the coroutine owns a copy. A reference to the caller's
    // temporary would dangle once the coroutine is suspended.
    auto show = [&](QString name) -> QCoro::Task<void> {
        auto showing = nav->showPage(name, PageScreen{}, fade);
        result = co_await showing;
        ++completed;
    };
    auto first = show(QStringLiteral("streak-repair"));
    EXPECT_EQ(nav->rootStackNames(), (QStringList{QStringLiteral("null"), QStringLiteral("streak-repair")}));
    // This refers to an entry inside the stack, so it must not be used after the stack has
    // changed. All reads of it come no later than the replacePage call.
    const PageEntry& page = nav->rootStack().back();
    EXPECT_FALSE(page.isModal);
    EXPECT_EQ(page.transition, fade);
    // The screen is given its own key as a property, the same number that closePage and
    // replacePage take.
    EXPECT_EQ(page.screen.properties.value(QStringLiteral("pageKey")).toInt(), page.key);
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/home")) << "such pages are not locations";

    // replaced: the first wait completes and the new page takes its place
    const int replaced = nav->replacePage(page.key, QStringLiteral("streak-freeze-saved"), PageScreen{}, fade);
    ASSERT_NE(replaced, 0);
    ASSERT_TRUE(test::waitUntil([&] { return completed == 1; }));
    EXPECT_EQ(nav->rootStackNames(), (QStringList{QStringLiteral("null"), QStringLiteral("streak-freeze-saved")}));
    // This page was opened by replacePage and not by show, so closing it completes no wait of the
    // test and the count stays at 1.
    EXPECT_TRUE(nav->closePage(replaced, 7));
    EXPECT_FALSE(nav->closePage(replaced)) << "already gone";
    EXPECT_EQ(nav->replacePage(replaced, QStringLiteral("x"), PageScreen{}, fade), 0);

    // closed with a result; a page cleared with the stack completes without one
    auto second = show(QStringLiteral("streak-freeze-saved"));
    EXPECT_TRUE(nav->closePage(nav->rootStack().back().key, 7));
    ASSERT_TRUE(test::waitUntil([&] { return completed == 2; }));
    EXPECT_EQ(result.toInt(), 7);
    auto third = show(QStringLiteral("streak-freeze-saved"));
    nav->go(QStringLiteral("/profile"));
    ASSERT_TRUE(test::waitUntil([&] { return completed == 3; }));
    // The result still held 7 from the second page, so an invalid value here proves that the third
    // wait ended and overwrote it with nothing.
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(nav->rootStackNames(), QStringList{QStringLiteral("null")});

    // two pages cleared in one change: both waits complete, once each
    auto fourth = show(QStringLiteral("streak-repair"));
    auto fifth = show(QStringLiteral("streak-freeze-saved"));
    nav->clearStackAndRedirect(RouteName::home);
    ASSERT_TRUE(test::waitUntil([&] { return completed == 5; }));
    // The wait above stops as soon as the count reaches 5. Running the pending events once more
    // gives a second completion of the same page the chance to show up as 6.
    QCoreApplication::processEvents();
    EXPECT_EQ(completed, 5);
}

// The start page is opened under one user, then the user changes and the redirect is asked for.
// Sign-in pages stay open while signed out, and a signed-in user stays on /profile but leaves
// /welcome for /home.
TEST_F(NavigationTest, RedirectOnUserChange) {
    struct Case {
        std::string user;
        const char* start;
        bool signedIn;
        const char* expected;
    };
    const Case cases[] = {
        {"none", "/sign-in/email", false, "/sign-in/email"},
        {"none", "/reset-password", false, "/reset-password"},
        {"signedIn", "/welcome", true, "/home"},
        {"signedIn", "/profile", true, "/profile"},
        {"none", "/home", false, "/welcome"},
        {"none", "/welcome", false, "/welcome"},
    };
    for (const auto& c : cases) {
        setUser(c.user == "none" ? "anonymous" : c.user);  // be able to open the start page
        // A signed-in user would be redirected from /welcome at once, so these rows open it signed
        // out and take on their own user only afterwards.
        if (std::string(c.start) == "/welcome") test::signOut();
        ASSERT_TRUE(nav->go(QString::fromLatin1(c.start)));
        setUser(c.user);
        nav->redirectOnUserChange(c.signedIn);
        EXPECT_EQ(nav->currentLocation(), QString::fromLatin1(c.expected)) << c.start;
    }
}

// On an onboarding step the call changes nothing. From elsewhere it rebuilds the root stack with
// welcome at the bottom, so there is a page to go back to from the restore page.
TEST_F(NavigationTest, RestoreOnboardingSessionUnlessOnAStep) {
    nav->go(QStringLiteral("/onboarding/age-question"));
    nav->redirectToRestoreOnboardingSession();
    EXPECT_EQ(nav->rootStackNames(), QStringList{QStringLiteral("onboardingAgeQuestion")});
    test::signInAnonymously();
    nav->go(QStringLiteral("/home"));
    nav->redirectToRestoreOnboardingSession();
    EXPECT_EQ(nav->rootStackNames(), (QStringList{QStringLiteral("welcome"), QStringLiteral("onboardingRestoreSession")}));
}

// With no page underneath, going back decides by the user: signed out stays on /welcome, signed in
// goes from /flashcards/learning to /home. The last step has a page below and simply returns to
// it.
TEST_F(NavigationTest, GoingBackFromTheOnlyPageChecksTheSession) {
    nav->go(QStringLiteral("/welcome"));
    nav->goBack();
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/welcome"));
    test::signIn();
    nav->go(QStringLiteral("/flashcards/learning"));
    nav->goBack();
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/home"));
    nav->push(QStringLiteral("/treats"));
    nav->goBack();
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/home"));
}

TEST_F(NavigationTest, FollowsTheCurrentUser) {
    nav->go(QStringLiteral("/welcome"));
    QSignalSpy changed(nav.get(), &AppNavigation::changed);
    // Reads the tab items anew on each call, so it always shows the present state. Index 4 is the
    // profile tab.
    const auto photoOfProfileTab = [&] { return nav->tabItems().at(4).toMap().value(QStringLiteral("photoUrl")).toString(); };

    test::signIn(QStringLiteral("u-1"), QStringLiteral("file:///photo.png"));
    // One change of user must give exactly one signal, even though both the uid and the photo are
    // new.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(nav->currentUser()->uid, QStringLiteral("u-1"));
    EXPECT_EQ(photoOfProfileTab(), QStringLiteral("file:///photo.png"));
    // the sign-in rules read the user of the moment
    ASSERT_TRUE(nav->go(QStringLiteral("/welcome")));
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/home"));

    changed.clear();
    test::signIn(QStringLiteral("u-1"));  // the photo went away
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(photoOfProfileTab(), QString());
    test::signIn(QStringLiteral("u-1"));  // nothing changed: no news
    EXPECT_EQ(changed.count(), 1);

    test::signOut();
    // The spy was cleared before the photo went away, so the two signals are that change and this
    // sign-out; the repeated sign-in added none.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(nav->currentUser().has_value());
    ASSERT_TRUE(nav->go(QStringLiteral("/home")));
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/welcome"));

    // a navigation that is gone is no longer called (this would crash otherwise)
    nav.reset();
    test::signIn();
}

TEST(PageListModelTest, APoppedPageStaysWhileItAnimatesOut) {
    // Makes a minimal page entry. The key is what tells the model whether a page in a new list is
    // one it already holds.
    auto page = [](int key, std::optional<AppPageTransition> t) {
        PageEntry p;
        p.key = key;
        p.transition = transitionStyle(t);
        return p;
    };
    PageListModel model;
    model.setDurationScale(0.01);  // 300 ms become 3 ms
    model.setPages({page(1, AppPageTransition::instant), page(2, AppPageTransition::fade)});
    // Page 2 is missing from the new list but keeps its row while it fades out. Page 1 has to be
    // visible again beneath it, hence a first visible row of 0.
    model.setPages({page(1, AppPageTransition::instant)});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.isLeaving(2));
    EXPECT_EQ(model.firstVisible(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return model.rowCount() == 1; }));

    // a page pushed while another leaves goes under it; a page without a way out goes at once
    model.setPages({page(1, AppPageTransition::instant), page(3, AppPageTransition::slideUp)});
    // Page 3 starts to leave as page 4 arrives. The rows are then 1, 4, 3, so the leaving page is
    // drawn above the new one until it is gone.
    model.setPages({page(1, AppPageTransition::instant), page(4, AppPageTransition::fadeInInstantOut)});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1), PageListModel::KeyRole).toInt(), 4);
    EXPECT_TRUE(model.data(model.index(2), PageListModel::LeavingRole).toBool());
    model.setPages({page(1, AppPageTransition::instant)});
    // No wait is needed here. Page 4 has no animation out, and page 3, which was still leaving, is
    // gone from the rows as well.
    EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace tavirol
