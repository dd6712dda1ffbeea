// Screen tests: the root view with the tab shell, sheets and the shell components, drawn
// offscreen by the software renderer. Pictures go to <build>/screenshots/.
#include "core/navigation/app_navigation.h"
#include "shared/components/confirmation_modal.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

namespace tavirol {
namespace {

using test::ScreenHarness;

// Drives the app's root view offscreen and checks it from two sides: the navigation object, for
// the current location and the stack of pages and sheets, and the QML items, looked up by object
// name. A test usually signs a user in, loads the root view, moves with go or push, and waits for
// the page's item before it clicks or drags. Navigation is shared between the test and the QML, so
// a change made on one side shows up on the other. The later tests load small pieces of QML
// instead, to read the theme and to draw the shell components.
class ScreensTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The scale belongs to the navigation instance, which is dropped after every test, so it
        // is set here for each test and not once for the suite.
        nav().setTransitionScale(0);  // pages appear at once
        // the program reads its environment before any screen; the services behind the
        // home tab need it (the addresses lead nowhere)
        test::loadClosedLoopbackEnvironment();
    }
    // The instance QML's singleton hands out (dropped after every test).
    static AppNavigation& nav() { return appNavigationPod(); }

    // Opens the term-deletion confirmation; counts confirmations and notes when it closed.
    static QCoro::Task<void> openDeleteConfirmation(int& confirmed, bool& closed) {
        // The coroutine holds references to the caller's counter and flag across its suspension,
        // so both must outlive the sheet. The tests declare them before the task for that reason.
        const QString confirmLabel = QStringLiteral("common.actions.delete");
        std::function<void()> onConfirm = [&confirmed] { ++confirmed; };
        ConfirmationModal::Options options;
        options.prompt = QStringLiteral("Delete this term?");
        options.cancelLabel = QStringLiteral("common.actions.cancel");
        // Suspends here until the sheet is gone, so the caller gets its task back while the sheet
        // is still open and can press the buttons. The label is a named local and therefore stays
        // alive in the coroutine frame during the wait.
        co_await ConfirmationModal::openModal(confirmLabel, std::move(onConfirm), ModalRouteName::confirmTermDeletion,
                                              std::move(options));
        // Reached after cancel as well as after confirm. The flag only tells that the sheet has
        // finished; which button did it can be read from the counter.
        closed = true;
    }
};

TEST_F(ScreensTest, RootViewShowsTheInitialPage) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    nav().go(QStringLiteral("/"));
    // The lookup gives null until the page's item exists, so it is repeated by waitFor and not
    // done once right after the navigation.
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("initialScreen")) != nullptr; }));
    EXPECT_FALSE(h.savePng(QStringLiteral("root_initial")).isEmpty());
}

TEST_F(ScreensTest, TabShellSwitchesTabsAndOpensTermAdditionOnTop) {
    test::signIn(QStringLiteral("u-1"));
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(nav().go(QStringLiteral("/home")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_home")) != nullptr; }));
    EXPECT_TRUE(h.find(QStringLiteral("tabBar")));
    h.savePng(QStringLiteral("shell_home_tab"));

    ASSERT_TRUE(h.click(QStringLiteral("tab_profile")));
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/profile"));
    // The index is that of the profile tab. It is checked again further down, after term addition
    // opens, to show that the selection has not moved.
    EXPECT_EQ(nav().selectedTabIndex(), 4);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_profile")) != nullptr; }));
    // Searches inside the page's item, not the whole window, so the screen is known to sit in the
    // profile page. The pointer can be used without a check because the wait above has just found
    // it.
    EXPECT_NE(h.find(QStringLiteral("page_profile"))->findChild<QQuickItem*>(QStringLiteral("profileScreen")), nullptr);
    EXPECT_FALSE(h.savePng(QStringLiteral("shell_profile_tab")).isEmpty());

    ASSERT_TRUE(h.click(QStringLiteral("tab_termAdditionTabLink")));
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/term/addition"));
    // Term addition has a button in the tab bar but is no tab of its own: the location changes
    // while the selected index stays at 4, the profile tab underneath.
    EXPECT_EQ(nav().selectedTabIndex(), 4);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_termAddition")) != nullptr; }));
    h.savePng(QStringLiteral("shell_term_addition"));

    // a slow drag to the right (10 or less per move) keeps the slide-up page ...
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("page_termAddition"), 80, 10));
    // Speed decides, not distance. Here 80 is covered in 10 moves, which is 8 per move and within
    // the limit; the next drag covers only 60, but in 2 moves, which is 30 per move, and closes
    // the page.
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/term/addition"));
    // ... a fast one closes it
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("page_termAddition"), 60, 2));
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/profile"));
    // The location has already changed at this point, while the item may take longer to disappear,
    // so its removal is waited for.
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_termAddition")) == nullptr; }));
}

TEST_F(ScreensTest, ProfileTabShowsThePhotoInGreyUntilSelected) {
    QImage photo(64, 64, QImage::Format_RGB32);
    photo.fill(QColor(0xE0, 0x40, 0x30));
    const QString file = path(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(file));
    // Sign-in takes the photo as an address, so the path in the temporary folder is turned into a
    // file URL first.
    test::signIn(QStringLiteral("u-1"), QUrl::fromLocalFile(file).toString());
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(nav().go(QStringLiteral("/home")));
    // The avatarPhoto item stands for a photo that is really shown: the end of this test expects
    // it to be absent when the picture cannot be loaded. Waiting for it therefore also covers the
    // loading.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("avatarPhoto")) != nullptr; }));
    EXPECT_TRUE(h.find(QStringLiteral("avatarPhoto"))->property("greyscale").toBool());
    ASSERT_TRUE(h.click(QStringLiteral("tab_profile")));
    // Looked up again after the click, so the test does not rely on the same item surviving the
    // change of tab.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("avatarPhoto")) != nullptr; }));
    EXPECT_FALSE(h.find(QStringLiteral("avatarPhoto"))->property("greyscale").toBool());
    h.savePng(QStringLiteral("shell_profile_photo"));

    // an address that cannot be loaded shows the outline (the tab follows the user by itself)
    test::signIn(QStringLiteral("u-1"), QUrl::fromLocalFile(path(QStringLiteral("missing.png"))).toString());
    // The user id is still u-1 and only the photo address differs, so the tab has to react to the
    // changed address and not to a change of user.
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("avatarPhoto")) == nullptr; }));
}

TEST_F(ScreensTest, GoingBackFromASinglePageLandsOnWelcomeOrHome) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    test::signInAnonymously();
    // Opened with go and not push, so no page lies underneath and going back has to choose a
    // destination itself. It chooses by the user: /welcome when nobody is signed in, /home when
    // somebody is.
    ASSERT_TRUE(nav().go(QStringLiteral("/flashcards/learning/results?sessionEnded=true")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_flashcardsLearningResult")) != nullptr; }));
    // The user leaves while the page is already showing, so the destination must depend on who is
    // signed in when goBack runs, not on who opened the page.
    test::signOut();
    nav().goBack();
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/welcome"));
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_welcome")) != nullptr; }));

    test::signIn();
    ASSERT_TRUE(nav().go(QStringLiteral("/treats")));
    nav().goBack();
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/home"));
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_home")) != nullptr; }));

    // the back button of a pushed page pops it
    ASSERT_TRUE(nav().push(QStringLiteral("/user-preferences/sound")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_settingsSound")) != nullptr; }));
    // Uses the button drawn on the page and not goBack, which ties the visible control to the
    // navigation. The push above left /home underneath, and that is where the pop ends.
    ASSERT_TRUE(h.click(QStringLiteral("backIconButton")));
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/home"));
}

TEST_F(ScreensTest, OnboardingStepGoesBackOnASwipeFromTheEdge) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(nav().go(QStringLiteral("/welcome")));
    // The step is pushed over /welcome so that the swipe has a page to uncover.
    ASSERT_TRUE(nav().push(QStringLiteral("/onboarding/learning-language")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_onboardingLearningLanguage")) != nullptr; }));
    // a swipe that does not start at the edge, or stops short, keeps the step
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("page_onboardingLearningLanguage"), 250, 10, 100));
    // The drag starts at 100 and is as long and as fast as the one that succeeds below, 250 in 10
    // moves, so the starting point alone makes the difference.
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/onboarding/learning-language"));
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("page_onboardingLearningLanguage"), 60, 6, 5));
    // This one starts near the edge, at 5, but covers only 60. The last drag keeps the start at 5
    // and covers 250, and only that one goes back to /welcome.
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/onboarding/learning-language"));
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("page_onboardingLearningLanguage"), 250, 10, 5));
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/welcome"));
}

TEST_F(ScreensTest, ConfirmationSheetRunsItsActionOnConfirm) {
    test::signIn();
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(nav().go(QStringLiteral("/profile")));
    int confirmed = 0;
    bool closed = false;
    // A plain lambda that passes on the task of openDeleteConfirmation. It is no coroutine itself,
    // so what suspends refers directly to the test's locals and not to the lambda's captures.
    auto open = [&] { return openDeleteConfirmation(confirmed, closed); };
    auto task = open();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmButton")) != nullptr; }));
    EXPECT_EQ(nav().rootStackNames().last(), QStringLiteral("confirmTermDeletion"));
    h.savePng(QStringLiteral("sheet_confirmation"));
    ASSERT_TRUE(h.click(QStringLiteral("cancelButton")));
    ASSERT_TRUE(h.waitFor([&] { return closed; }));
    // Cancel completes the awaited sheet without running the action.
    EXPECT_EQ(confirmed, 0);

    // Reset before the sheet opens again; otherwise the second wait for closed would succeed at
    // once on the value left by the first round.
    closed = false;
    auto again = open();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmButton")) != nullptr; }));
    ASSERT_TRUE(h.click(QStringLiteral("confirmButton")));
    ASSERT_TRUE(h.waitFor([&] { return closed; }));
    EXPECT_EQ(confirmed, 1);
    // With the sheet gone the root stack is back to its single bottom entry, whose name is the
    // literal text "null".
    EXPECT_EQ(nav().rootStackNames(), QStringList{QStringLiteral("null")});
}

// The sheet's buttons close the sheet they are on, not whatever is on top by then: a page
// pushed over the sheet, or another sheet, stays.
TEST_F(ScreensTest, ConfirmationSheetClosesItselfOnlyWhenNotOnTop) {
    struct Row {
        const char* button;
        bool sheetOnTop;  // else a page is pushed over it
        int confirmed;
    };
    // The third binding is renamed because the body has its own counter called confirmed. The rows
    // cover both buttons under a page, and confirm under another sheet.
    for (const auto& [button, sheetOnTop, expectedConfirmed] :
         std::vector<Row>{{"confirmButton", false, 1}, {"cancelButton", false, 0}, {"confirmButton", true, 1}}) {
        SCOPED_TRACE(std::string(button) + (sheetOnTop ? " under another sheet" : " under a page"));
        test::signIn();
        ScreenHarness h;
        ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
        ASSERT_TRUE(nav().go(QStringLiteral("/profile")));
        int confirmed = 0;
        bool closed = false;
        auto task = openDeleteConfirmation(confirmed, closed);
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmButton")) != nullptr; }));
        // Holds the names expected above the confirmation sheet. The same list serves for the
        // check before the press and the one after it.
        QStringList over;
        if (sheetOnTop) {
            nav().openSheet(QUrl(QStringLiteral("qrc:/Tavirol/shared/components/Loading.qml")), {},
                            QStringLiteral("debugModal"));
            over = {QStringLiteral("debugModal")};
        } else {
            ASSERT_TRUE(nav().push(QStringLiteral("/treats")));
            over = {QStringLiteral("treats")};
        }
        // mid(1) skips the bottom entry. With a page on top the rest reads confirmTermDeletion,
        // treats before the press and just treats afterwards: the entry is taken out from below
        // and the top one stays.
        ASSERT_EQ(nav().rootStackNames().mid(1),
                  QStringList{QStringLiteral("confirmTermDeletion")} + over);
        h.settle();

        // The sheet is covered, so the press reaches its button directly.
        const auto buttons = h.findAll(QString::fromLatin1(button));
        // Exactly one match is required before front() is used: an empty list has no front, and
        // with two it would be unclear which sheet was pressed.
        ASSERT_EQ(buttons.size(), 1);
        // The signal is found by name at run time, and invokeMethod returns false when there is
        // none, so the assertion also catches a button without a clicked signal.
        ASSERT_TRUE(QMetaObject::invokeMethod(buttons.front(), "clicked"));
        ASSERT_TRUE(h.waitFor([&] { return closed; }));
        EXPECT_EQ(confirmed, expectedConfirmed);
        EXPECT_EQ(nav().rootStackNames().mid(1), over);
    }
}

TEST_F(ScreensTest, PermissionDialogOpensTheSettingsAndCloses) {
    test::signIn();
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(nav().go(QStringLiteral("/home")));
    int opened = 0;
    // The callback replaces the opening of the system settings with a count, and it refers to a
    // local variable while being stored in the shared navigation object.
    nav().setOpenAppSettings([&] { ++opened; });
    bool closed = false;
    // This lambda is a coroutine and reaches its captures through the lambda object. It must stay
    // a named variable that outlives the task; calling a temporary would leave the captures
    // dangling after the first suspension.
    auto show = [&]() -> QCoro::Task<void> {
        co_await nav().showGoToAppSettingsDialog();
        closed = true;
    };
    auto task = show();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("settingsButton")) != nullptr; }));
    h.savePng(QStringLiteral("dialog_go_to_app_settings"));
    ASSERT_TRUE(h.click(QStringLiteral("settingsButton")));
    ASSERT_TRUE(h.waitFor([&] { return closed; }));
    EXPECT_EQ(opened, 1);
    // The dialog is not a location of its own, so the page under it remains the current one.
    EXPECT_EQ(nav().currentLocation(), QStringLiteral("/home"));
    // Taken out again because the counter it refers to ends with this test.
    nav().setOpenAppSettings(nullptr);
}

TEST_F(ScreensTest, ThemeIsReadableFromQml) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Text {
    objectName: "probe"
    readonly property var style: Theme.buttonStyle(["small", "filledTertiary"])
    text: Theme.colors.primary + " " + Theme.texts.labelSmall.font.pixelSize + " " + Theme.texts.labelSmall.lineHeight
          + " " + Theme.uniqueColors.chipGold + " " + Theme.sizes.screenPaddingBottom + " " + style.radius
          + " " + Theme.questionable.shadowBlack12
})")) << h.lastErrors().toStdString();
    // Colours turn into text as #rrggbb when opaque and as #aarrggbb otherwise, hence the longer
    // last value with alpha 1f in front. The 24 is the radius of the merged button style; 8 and
    // 1.5 are the pixel size and line height of labelSmall.
    EXPECT_EQ(h.text(QStringLiteral("probe")), QStringLiteral("#2f54e2 8 1.5 #d8bf42 48 24 #1f000000"));
}

// One picture per group of shell components, each in its states.
TEST_F(ScreensTest, ShellComponentsInTheirStates) {
    // The name becomes the picture's file name, and the body is QML that goes into a column, where
    // parent.width is the full width of the window.
    struct Gallery {
        const char* name;
        const char* body;
    };
    const Gallery galleries[] = {
        {"components_app_bars", R"(
    CustomAppBar { width: parent.width; title: "Pushed screen" }
    CustomAppBar { width: parent.width; title: "With border and action"; bottomBorder: true; actionsEdgePadding: 16
        CrossIconButton { tint: Theme.colors.onSurface } }
    Rectangle { width: parent.width; height: 64; color: Theme.colors.primary
        CustomAppBar { anchors.fill: parent; title: "On primary"; onPrimary: true } }
    CustomAppBar { width: parent.width; title: "No back button"; showBackButton: false }
    TabScreenAppBar { width: parent.width; title: "Practice"; bottomSpacing: 8 }
    TabScreenAppBar { width: parent.width; title: "Profile"; showTreatsCounter: true; treatsAvailable: true }
    Row { spacing: 8
        BackIconButton { type: "onBackground" }
        Rectangle { width: 48; height: 48; color: Theme.colors.primary; BackIconButton { type: "onPrimary" } }
        Rectangle { width: 48; height: 48; color: Theme.colors.primary; CrossIconButton {} } }
)"},
        {"components_buttons_and_boxes", R"(
    Item { width: parent.width; height: 64
        FooterButton { label: "common.actions.continue" } }
    Item { width: parent.width; height: 64
        FooterButton { label: "Disabled"; hasAction: false } }
    WarningInfoContainer { width: parent.width - 32; x: 16; title: "Warning"; description: "Something needs your attention." }
    Section { width: parent.width - 32; x: 16; title: "Section"; subtitle: "A subtitle"; dividerUnderHeader: true
        Text { text: "Row one" } Text { text: "Row two" } }
    Row { spacing: 8; x: 16
        ContainerSkeleton { width: 150; height: 40; kind: "surface" }
        ContainerSkeleton { width: 150; height: 40; kind: "background" } }
    Row { spacing: 8; x: 16
        AppButton { text: "Primary"; presets: ["small", "filledPrimary"] }
        AppButton { text: "Tertiary"; presets: ["small", "filledTertiary"] }
        AppButton { text: "Error"; presets: ["small", "filledError"] }
        AppButton { text: "Off"; presets: ["small", "filledPrimary"]; enabled: false } }
    Rectangle { width: parent.width; height: 150; color: Theme.colors.surfaceContainerHighest
        DebugModal { width: parent.width; actions: [{ label: "Debug action" }] } }
)"},
        {"components_states", R"(
    ConfirmationModal { width: parent.width; prompt: "Delete this term?"; promptDescription: "It cannot be undone.";
        confirmLabel: "Delete"; cancelLabel: "Cancel" }
    ConfirmationModal { width: parent.width; prompt: "Delete your account?"; confirmLabel: "Delete";
        cancelLabel: "Keep it"; cancelIsPrimary: true; bottomPadding: 8 }
)"},
        {"components_empty_states", R"(
    AppEmptyState { width: parent.width; height: 400; title: "Nothing here"; subtitle: "Try again later" }
    AppEmptyState { width: parent.width; height: 330; title: "Refreshing"; subtitle: "The catalogue reloads"; refreshing: true; showAnimation: false }
)"},
        {"components_loading", R"(
    Row {
        Loading { width: 195; height: 250; size: 120 }
        GlobalLoadingScreen { width: 195; height: 250; onPrimary: true } }
    GlobalLoadingScreen { width: parent.width; height: 250 }
    WithLoader { width: parent.width; height: 100; loading: false
        Text { text: "Child without overlay" } }
)"},
    };
    for (const auto& g : galleries) {
        ScreenHarness h;
        // The head opens a rectangle and a column and the tail closes both, so a body must balance
        // its own braces. No picture is compared with a stored one; a gallery fails when it does
        // not load, cannot be saved or logs a warning.
        const QByteArray qml = QByteArray("import QtQuick\nimport Tavirol\nRectangle {\n color: Theme.pageBackground\n"
                                          " Column { width: parent.width; spacing: 8\n") +
                               g.body + "\n }\n}\n";
        ASSERT_TRUE(h.loadQml(qml)) << g.name << ": " << h.lastErrors().toStdString();
        EXPECT_FALSE(h.savePng(QString::fromLatin1(g.name)).isEmpty()) << g.name;
    }

    // the loader's overlay covers the whole window while loading
    ScreenHarness h;
    // The alias lifts the loader's flag to the root item, where the test can set it from C++.
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: Theme.pageBackground
    property alias busy: wrapper.loading
    WithLoader { id: wrapper; anchors.fill: parent; Text { text: "Under the overlay" } }
})")) << h.lastErrors().toStdString();
    // The overlay is absent, not just hidden, while nothing loads, so a null lookup is the right
    // check. Setting the property below makes the item appear.
    EXPECT_EQ(h.find(QStringLiteral("loading")), nullptr);
    h.root()->setProperty("busy", true);
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("loading")) != nullptr; }));
    EXPECT_FALSE(h.savePng(QStringLiteral("components_with_loader_loading")).isEmpty());
}

}  // namespace
}  // namespace tavirol
