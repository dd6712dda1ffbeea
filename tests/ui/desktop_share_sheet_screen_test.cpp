// The desktop's own share sheet over the root view: a shared picture shows with its path,
// its text and two actions; a link is on the clipboard as the sheet opens; closing the sheet
// without an action is a dismissal (logged, no toast), an action makes it a share.
#include "core/navigation/app_navigation.h"
#include "platform/toast_presenter.h"
#include "services/file_system/file_system_service.h"
#include "shared/widgets/window_share_sheet.h"

#include "support/fake_share_sheet.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Drives the desktop share sheet through the root view, with recording fakes standing in for the
// clipboard, the folder opener and the toasts. Each test signs in, loads the root view and goes to
// the home page, then starts a share coroutine that stays suspended while the sheet is open. The
// test inspects the sheet's items by object name, clicks its actions and reads what the fakes
// recorded. Popping the navigation closes the sheet, which lets the coroutine finish and write its
// result into a local of the test.
class RecordingShareSheetActions final : public ShareSheetActions {
public:
    // Filled by braces in declaration order in copyFile. Path and text are both strings, so
    // swapping those two fields would still compile and record them the wrong way round.
    struct Copy {
        QString path;
        bool picture = false;
        QString text;
    };
    QStringList folders;
    std::vector<Copy> files;
    QStringList texts;
    bool openFolder(const QString& folder) override {
        folders << folder;
        // Reports success without opening anything, so the sheet always sees a folder that opened.
        return true;
    }
    void copyFile(const QString& path, bool picture, const QString& text) override { files.push_back({path, picture, text}); }
    void copyText(const QString& text) override { texts << text; }
};

class DesktopShareSheetScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the two sheet folders below are built with the
        // fixture's path().
        TempDirTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        // The pods share ownership of the same objects as the fixture's fields, so a test reads
        // directly what the sheet did.
        shareSheetActionsPod.overrideWith(actions);
        toastPresenterPod.overrideWith(toasts);
        // The files land in the fixture's downloads folder.
        shareSheetPod.overrideWith(std::make_shared<WindowShareSheet>(
            std::make_shared<DesktopShareSheet>(path(QStringLiteral("downloads")), path(QStringLiteral("links")))));
        appNavigationPod().setTransitionScale(0);
    }
    QString picture() {
        QImage image(360, 640, QImage::Format_RGB32);
        image.fill(QColor(0x2F, 0x54, 0xE2));
        const QString file = path(QStringLiteral("card.png"));
        // An ASSERT cannot stand here: it returns without a value, and this function returns a
        // QString.
        EXPECT_TRUE(image.save(file));
        return file;
    }
    // The file name is taken by value because the coroutine outlives the caller's expression; a
    // reference to the temporary from picture() would dangle once it suspends. The answer is
    // written through a pointer, so the caller's variable must live until the share ends.
    static QCoro::Task<void> share(QString file, std::optional<bool>* answer) {
        auto sharing = fileSystemServicePod().shareFile(file, QStringLiteral("Tavirol"), QStringLiteral("My week in words"));
        *answer = co_await std::move(sharing);
    }
    // A link share yields no yes or no, so the flag only tells that the await has returned.
    static QCoro::Task<void> shareLink(QString link, bool* done) {
        auto sharing = fileSystemServicePod().shareUrl(link);
        co_await std::move(sharing);
        *done = true;
    }
    static bool closeTopSheet() { return appNavigationPod().pop(); }

    std::shared_ptr<RecordingShareSheetActions> actions = std::make_shared<RecordingShareSheetActions>();
    std::shared_ptr<test::FakeToastPresenter> toasts = std::make_shared<test::FakeToastPresenter>();
};

TEST_F(DesktopShareSheetScreenTest, APictureShowsWithItsPathAndTextAndAnActionMakesItAShare) {
    test::signIn(QStringLiteral("u-1"));
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_home")) != nullptr; }));

    // Three states matter: empty while the sheet is open, then true or false once the share has
    // ended.
    std::optional<bool> answer;
    auto sharing = share(picture(), &answer);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("desktopShareSheetPicture")) != nullptr; }));
    // The sheet shows the copy in the downloads folder, not the source card.png that lies one
    // level above it.
    const QString copy = path(QStringLiteral("downloads/card.png"));
    EXPECT_EQ(h.find(QStringLiteral("desktopShareSheetPath"))->property("text").toString(), copy);
    EXPECT_EQ(h.find(QStringLiteral("desktopShareSheetText"))->property("text").toString(), QStringLiteral("My week in words"));
    EXPECT_NE(h.find(QStringLiteral("desktopShareSheetOpenFolder")), nullptr);
    // The screenshot and the positions compared below need the sheet at rest.
    h.waitForAnimations();
    EXPECT_FALSE(h.savePng(QStringLiteral("desktop_share_sheet_picture")).isEmpty());
    // Both labels fit half the width: the actions stand side by side.
    EXPECT_EQ(h.find(QStringLiteral("desktopShareSheetOpenFolder"))->y(), h.find(QStringLiteral("desktopShareSheetCopy"))->y());

    ASSERT_TRUE(h.click(QStringLiteral("desktopShareSheetCopy")));
    // Fatal on a wrong count, since the next lines index the first entry.
    ASSERT_EQ(actions->files.size(), 1u);
    EXPECT_EQ(actions->files[0].path, copy);
    EXPECT_TRUE(actions->files[0].picture);
    EXPECT_EQ(actions->files[0].text, QStringLiteral("My week in words"));
    ASSERT_TRUE(h.click(QStringLiteral("desktopShareSheetOpenFolder")));
    EXPECT_EQ(actions->folders, QStringList{path(QStringLiteral("downloads"))});
    // Neither action ends the share. The answer comes only when the sheet closes, so a user can
    // copy and open the folder in one visit.
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(closeTopSheet());
    ASSERT_TRUE(h.waitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(test::logText().contains(QStringLiteral("File shared successfully: card.png")));
    EXPECT_TRUE(toasts->errors.isEmpty());
}

// A label that does not fit half the width (a long word in some languages, a narrow window)
// puts the actions one above the other, each whole, rather than cutting it.
TEST_F(DesktopShareSheetScreenTest, ActionsThatDoNotFitSideBySideStandOneAboveTheOther) {
    test::signIn(QStringLiteral("u-1"));
    // The narrow window, 260 wide, is what forces the stacked layout.
    ScreenHarness h(QSize(260, 844));
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_home")) != nullptr; }));
    std::optional<bool> answer;
    auto sharing = share(picture(), &answer);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("desktopShareSheetOpenFolder")) != nullptr; }));
    h.waitForAnimations();
    QQuickItem* open = h.find(QStringLiteral("desktopShareSheetOpenFolder"));
    QQuickItem* copy = h.find(QStringLiteral("desktopShareSheetCopy"));
    EXPECT_GT(copy->y(), open->y());
    EXPECT_EQ(open->width(), copy->width());
    // The content's natural width plus both paddings is the least width that shows the label
    // uncut. A wider button also passes, as stacked actions may stretch.
    EXPECT_GE(open->width(), open->property("implicitContentWidth").toReal() + open->property("leftPadding").toReal() +
                                 open->property("rightPadding").toReal())
        << "the label is whole";
    ASSERT_TRUE(closeTopSheet());
    // Waiting here lets the coroutine write its answer while the local it points to still exists.
    ASSERT_TRUE(h.waitFor([&] { return answer.has_value(); }));
}

TEST_F(DesktopShareSheetScreenTest, ClosingWithoutAnActionIsADismissal) {
    test::signIn(QStringLiteral("u-1"));
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_home")) != nullptr; }));

    // A file that is no picture shows its name.
    const QString csv = path(QStringLiteral("words.csv"));
    {
        // The inner scope closes the file, which flushes the text to disk before the sheet reads
        // it.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("word,translation\n");
    }
    std::optional<bool> answer;
    auto sharing = share(csv, &answer);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("desktopShareSheetFileName")) != nullptr; }));
    EXPECT_EQ(h.find(QStringLiteral("desktopShareSheetFileName"))->property("text").toString(), QStringLiteral("words.csv"));
    EXPECT_EQ(h.find(QStringLiteral("desktopShareSheetPicture")), nullptr);
    ASSERT_TRUE(closeTopSheet());
    ASSERT_TRUE(h.waitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(test::logText().contains(QStringLiteral("User dismissed share dialog")));
    // The file name is part of the text looked for, so only a success entry for this very file
    // would fail the check.
    EXPECT_FALSE(test::logText().contains(QStringLiteral("File shared successfully: words.csv")));
    EXPECT_TRUE(toasts->errors.isEmpty());
    EXPECT_TRUE(toasts->infos.isEmpty());
    EXPECT_TRUE(actions->files.empty());
}

TEST_F(DesktopShareSheetScreenTest, ALinkIsOnTheClipboardAsTheSheetOpens) {
    test::signIn(QStringLiteral("u-1"));
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_home")) != nullptr; }));
    const QString link = QStringLiteral("https://tavirol.link/deck?~feature=shared_list&code=AB12");
    bool done = false;
    auto linking = shareLink(link, &done);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("desktopShareSheetLink")) != nullptr; }));
    // Nothing has been clicked yet: this one entry comes from the sheet opening.
    EXPECT_EQ(actions->texts, QStringList{link});
    EXPECT_EQ(h.find(QStringLiteral("desktopShareSheetLink"))->property("text").toString(), link);
    // A link has no file behind it, so there is no folder to open.
    EXPECT_EQ(h.find(QStringLiteral("desktopShareSheetOpenFolder")), nullptr);
    h.waitForAnimations();
    EXPECT_FALSE(h.savePng(QStringLiteral("desktop_share_sheet_link")).isEmpty());
    ASSERT_TRUE(h.click(QStringLiteral("desktopShareSheetCopy")));
    // The click copies the link a second time, giving two equal entries. The extra parentheses
    // keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(actions->texts, (QStringList{link, link}));
    ASSERT_TRUE(closeTopSheet());
    ASSERT_TRUE(h.waitFor([&] { return done; }));
    // Shared: no "copied to clipboard" fallback toast.
    EXPECT_TRUE(toasts->infos.isEmpty());
}

}  // namespace
}  // namespace tavirol
