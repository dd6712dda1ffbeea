/*
 * Checks where the application's files go, which names and folders are turned down, what deletion
 * removes and how sharing reports its outcome, using real folders on disk and fakes for the share
 * sheet, toasts and clipboard. The fixtures stack: the base one installs the fakes in their pods,
 * the next one clears the umask, and a parametrised one serves tests that plant a bad entry where
 * the temporary folder should be. The service keeps its choice of temporary folder, so the test
 * that varies XDG_RUNTIME_DIR resets the pods before asking again. Log text is part of the checked
 * result, because refusals and failed shares give their reason there. The desktop share sheet
 * tests need no fixture and build the sheet directly on temporary folders.
 */
#include "services/file_system/file_system_service.h"
#include "services/logger/log_file.h"
#include "services/logger/logger_service.h"
#include "support/log_text.h"
#include "support/fake_share_sheet.h"
#include "support/qt_printers.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tavirol {
namespace {

using test::logText;

// Puts fakes behind the three pods that sharing goes through and keeps a pointer to each, so a
// test can set how the sheet behaves and then read what was shown or copied.
class FileSystemServiceTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        sheet = std::make_shared<test::FakeShareSheet>();
        toasts = std::make_shared<test::FakeToastPresenter>();
        clipboard = std::make_shared<test::FakeClipboard>();
        shareSheetPod.overrideWith(sheet);
        toastPresenterPod.overrideWith(toasts);
        clipboardPod.overrideWith(clipboard);
    }
    void TearDown() override {
        // Resetting the pods before the base fixture's teardown drops the fakes and the service,
        // so the next test does not start with this one's state.
        PodRegistry::resetAll();
        test::TempDirTest::TearDown();
    }
    // Makes a one-byte file; the QFile closes as it leaves scope. ASSERT_TRUE needs a function
    // returning void, and a failure returns from this helper but does not stop the calling test.
    static void touch(const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    std::shared_ptr<test::FakeShareSheet> sheet;
    std::shared_ptr<test::FakeToastPresenter> toasts;
    std::shared_ptr<test::FakeClipboard> clipboard;
};

TEST_F(FileSystemServiceTest, FoldersLieInsideTheApplicationFolders) {
    const QString temp = QCoro::waitFor(fileSystemServicePod().getAppTemporaryDirectory());
    EXPECT_TRUE(temp.startsWith(tempPath()));
    EXPECT_TRUE(fileSystemServicePod().appSupportDirectory().startsWith(tempPath()));
    EXPECT_TRUE(fileSystemServicePod().appDocumentsDirectory().startsWith(fileSystemServicePod().appSupportDirectory()));
    EXPECT_EQ(fileSystemServicePod().termsAudioDirectory(), temp + "/termsAudios");

    const QString voice = QCoro::waitFor(fileSystemServicePod().getVoiceDirectory("en-GB Voice 1"));
    EXPECT_EQ(voice, temp + "/termsAudios/en-GB Voice 1");
    // The plain call and the awaited one must give the same path for the same name. The spaces in
    // the name are kept as they are.
    EXPECT_EQ(fileSystemServicePod().voiceDirectory("en-GB Voice 1"), voice);
    EXPECT_TRUE(QDir(voice).exists());

    const QString thumb = fileSystemServicePod().termImageThumb("42");
    EXPECT_EQ(thumb, temp + "/termImagesThumbs/42.webp");
    EXPECT_TRUE(QDir(temp + "/termImagesThumbs").exists());
    // Asking for a thumbnail path makes its folder but not the file, so a caller still has to
    // check whether the image is there.
    EXPECT_FALSE(QFile::exists(thumb));

    const QString artifact = fileSystemServicePod().recordingArtifactTempDirectory(7, "part");
    // The name gets the suffix ".tmp" and lies under the recording's number: 7 and "part" give
    // "audio_recordings/7/part.tmp". It is a folder in spite of its suffix, and the call creates
    // it.
    EXPECT_EQ(artifact, fileSystemServicePod().appSupportDirectory() + "/audio_recordings/7/part.tmp");
    EXPECT_TRUE(QDir(artifact).exists());
}

TEST_F(FileSystemServiceTest, NamesFromOutsideDataCannotLeaveTheirFolder) {
    // Covers the empty name, the two dot names, both kinds of slash and an embedded null
    // character. The null matters because a C path ends there, so "a", null, "b" would reach the
    // system as plain "a".
    for (const QString& bad : {QString(), QString("."), QString(".."), QString("../x"), QString("a/b"),
                               QString("a\\b"), QString("a") + QChar(0) + "b"}) {
        EXPECT_THROW(fileSystemServicePod().voiceDirectory(bad), UnsafePathNameError) << bad.toStdString();
        // Deletion has to make the same check as creation: ".." would otherwise point at the
        // temporary folder itself and "." at the folder of all voices.
        EXPECT_THROW(fileSystemServicePod().deleteVoiceDirectorySync(bad), UnsafePathNameError);
    }
    // The bare dot names are not in this list: with the suffix added, ".." becomes "...tmp", which
    // no longer means the parent folder.
    for (const QString& bad : {QString("a/b"), QString("../up"), QString("..\\x"), QString("a") + QChar(0)}) {
        EXPECT_THROW(fileSystemServicePod().recordingArtifactTempDirectory(1, bad), UnsafePathNameError);
    }
    EXPECT_THROW(fileSystemServicePod().termImageThumb("../../etc/passwd"), UnsafePathNameError);
    // From termsAudios, "../x" leads to "x" in the temporary folder. Its absence shows that the
    // name was turned down before a folder was made, not after.
    EXPECT_FALSE(QDir(fileSystemServicePod().appTemporaryDirectory() + "/x").exists());
    // Caught like every other application error, with the name in the log text.
    try {
        fileSystemServicePod().voiceDirectory("..");
        ADD_FAILURE() << "\"..\" accepted";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Unsafe file or folder name: \"..\"");
    }
}

TEST_F(FileSystemServiceTest, DeletingTermAudiosMatchesTheIdBeforeTheFirstUnderscore) {
    const QString dir = fileSystemServicePod().termsAudioDirectory();
    // With ids 7 and 12, the files that match are "7_a.mp3", "7_b_c.mp3", "12_x.mp3" and "7",
    // whose whole name counts as the id because it has no underscore. "17_a.mp3", "127_a.mp3" and
    // "70.mp3" guard against matching just a part of the number.
    for (const char* name : {"7_a.mp3", "7_b_c.mp3", "12_x.mp3", "17_a.mp3", "127_a.mp3", "7", "70.mp3"}) touch(dir + "/" + name);
    QDir(dir).mkpath("12_voice");
    QDir(dir).mkpath("Voice 7");
    touch(dir + "/12_voice/inner.mp3");
    const int deleted = QCoro::waitFor(fileSystemServicePod().deleteTermsAudiosByIds({7, 12}));
    // Four files and the folder "12_voice" make 5. A matching folder goes with its contents and
    // counts once, so "inner.mp3" adds nothing.
    EXPECT_EQ(deleted, 5);
    // Sorted by name, character by character, which is why "127_a.mp3" comes before "17_a.mp3" in
    // the expected list.
    QStringList left = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, QStringList({"127_a.mp3", "17_a.mp3", "70.mp3", "Voice 7"}));
    EXPECT_TRUE(logText().contains("Deleted 5 audio files from temporary directory"));
}

TEST_F(FileSystemServiceTest, DeleteDirectoryAndVoiceDirectory) {
    const QString voice = fileSystemServicePod().voiceDirectory("v");
    touch(voice + "/a.mp3");
    fileSystemServicePod().deleteVoiceDirectorySync("v");
    EXPECT_FALSE(QDir(voice).exists());
    EXPECT_TRUE(logText().contains("Deleted voice directory: " + voice));

    const QString other = path("other");
    QDir().mkpath(other + "/deep");
    QCoro::waitFor(fileSystemServicePod().deleteDirectory(other));
    EXPECT_FALSE(QDir(other).exists());
    // Deleting the same folder a second time is not an error: the call completes and leaves a log
    // line.
    QCoro::waitFor(fileSystemServicePod().deleteDirectory(other));
    EXPECT_TRUE(logText().contains("Directory does not exist: " + other));
}

TEST_F(FileSystemServiceTest, SharingAFileReportsEachOutcome) {
    const QString file = path("export.csv");
    touch(file);
    // One outcome of the sheet and what must follow from it. When throws is set the sheet raises
    // an error, expected is the value returned to the caller, and an empty toast means that no
    // error toast may appear.
    struct Case {
        ShareResultStatus status;
        bool throws;
        bool expected;
        const char* log;
        QString toast;
    };
    // Dismissing the dialog returns true like a success, since the user chose it. No available
    // application and a platform error both return false and show a toast.
    const Case cases[] = {
        {ShareResultStatus::success, false, true, "File shared successfully: export.csv", {}},
        {ShareResultStatus::dismissed, false, true, "User dismissed share dialog", {}},
        {ShareResultStatus::unavailable, false, false, "File download error: not found export.csv",
         "No apps available to share file"},
        {ShareResultStatus::success, true, false, "Platform Error: File download error", "Failed to share file: denied"},
    };
    for (const auto& c : cases) {
        // Toasts pile up in the fake, so they are cleared for an exact comparison. The log is not
        // cleared, which works because the expected log texts differ from case to case.
        toasts->errors.clear();
        sheet->status = c.status;
        // The explicit std::function gives both branches of the conditional a common type; a bare
        // lambda and nullptr have none.
        sheet->failWith = c.throws ? std::function<void()>([] { throw PlatformShareError("E", "denied"); }) : nullptr;
        EXPECT_EQ(QCoro::waitFor(fileSystemServicePod().saveOrShareFile(file)), c.expected) << c.log;
        EXPECT_TRUE(logText().contains(c.log)) << c.log;
        EXPECT_EQ(toasts->errors, c.toast.isEmpty() ? QStringList() : QStringList({c.toast}));
    }
    EXPECT_EQ(sheet->calls.front().subject, "Tavirol Words Export");
    EXPECT_EQ(sheet->calls.front().files, QStringList({file}));

    // An exception of an unforeseen type must still end in false and a toast. The platform error
    // above put its message "denied" in the toast, while here the text "odd" is left out.
    sheet->failWith = [] { throw std::runtime_error("odd"); };
    toasts->errors.clear();
    EXPECT_FALSE(QCoro::waitFor(fileSystemServicePod().shareFile(file, "Tavirol", QString("caption"))));
    EXPECT_EQ(toasts->errors, QStringList({"Failed to share file"}));
    EXPECT_TRUE(logText().contains("👾") && logText().contains("Unknown error: File download error"));
}

TEST_F(FileSystemServiceTest, SharingAMissingFileOpensNoSheet) {
    EXPECT_FALSE(QCoro::waitFor(fileSystemServicePod().saveOrShareFile(path("gone.csv"))));
    // The file is checked before the sheet is involved, so a missing one leaves no call behind,
    // just a toast given by its translation key.
    EXPECT_TRUE(sheet->calls.empty());
    EXPECT_EQ(toasts->translatedErrors, QStringList({"errors.file_not_found"}));
    EXPECT_TRUE(logText().contains("File does not exist: " + path("gone.csv")));
}

TEST_F(FileSystemServiceTest, LinksThatCannotBeSharedGoToTheClipboard) {
    QCoro::waitFor(fileSystemServicePod().shareUrl("https://127.0.0.1/d/abc"));
    ASSERT_EQ(sheet->calls.size(), 1u);
    EXPECT_EQ(sheet->calls[0].uri, QUrl("https://127.0.0.1/d/abc"));
    EXPECT_TRUE(toasts->infos.isEmpty());

    // The space in the host makes this an invalid QUrl. The call count stays at 1, and the
    // clipboard gets the text exactly as it was passed, not a repaired form.
    QCoro::waitFor(fileSystemServicePod().shareUrl("http://exa mple.com/%%"));
    EXPECT_EQ(sheet->calls.size(), 1u);
    EXPECT_EQ(clipboard->value, "http://exa mple.com/%%");
    // The fallback is announced as information and not as an error, because the user still ends up
    // with the link.
    EXPECT_EQ(toasts->infos, QStringList({"Deck link copied to clipboard"}));
    EXPECT_TRUE(logText().contains("Unknown error: Share error"));
}

// ---- The private temporary folder ----

// The permission bits and kind of what is at the path, not following a link.
struct Entry {
    bool exists = false;
    bool link = false;
    bool folder = false;
    uid_t owner = 0;
    mode_t mode = 0;
};
// Uses lstat so that a link is described itself, even when its target is missing. If lstat fails,
// the default Entry with exists false comes back. The mask 07777 keeps the setuid, setgid and
// sticky bits, so a folder with one of them does not pass for 0700.
Entry entryAt(const QString& p) {
    struct stat st {};
    if (::lstat(QFile::encodeName(p).constData(), &st) != 0) return {};
    return {true, S_ISLNK(st.st_mode), S_ISDIR(st.st_mode), st.st_uid, static_cast<mode_t>(st.st_mode & 07777)};
}

// Hidden and System are needed to list dot files and dangling links, which QDir otherwise leaves
// out. A folder that does not exist also gives an empty list, so an empty result alone does not
// prove that the folder is there.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A real folder of this user that nobody else can open.
void expectPrivateFolder(const QString& p) {
    const Entry e = entryAt(p);
    EXPECT_TRUE(e.exists && e.folder && !e.link) << p.toStdString();
    // New files belong to the effective user, so that id is compared and not the real one.
    EXPECT_EQ(e.owner, ::geteuid()) << p.toStdString();
    EXPECT_EQ(e.mode, 0700u) << p.toStdString();
}

// Runs with umask 0, so a mode that only the umask made private would show as open.
class TemporaryFolderTest : public FileSystemServiceTest {
protected:
    void SetUp() override {
        FileSystemServiceTest::SetUp();
        // umask sets the new mask and returns the old one. The mask belongs to the whole process,
        // so it must be put back for the tests that follow.
        savedMask_ = ::umask(0);
    }
    void TearDown() override {
        ::umask(savedMask_);
        FileSystemServiceTest::TearDown();
    }
    // "$XDG_RUNTIME_DIR/<application name>" and the folder under it.
    QString runtimeAppFolder() const { return path("runtime/") + QCoreApplication::applicationName(); }
    QString preferredFolder() const { return runtimeAppFolder() + "/tmp"; }
    QString cacheFolder() const { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/tmp"; }

private:
    mode_t savedMask_ = 0;
};

TEST_F(TemporaryFolderTest, TheFolderAndWhatIsMadeInItArePrivate) {
    const QString folder = fileSystemServicePod().appTemporaryDirectory();
    EXPECT_EQ(folder, preferredFolder());
    expectPrivateFolder(runtimeAppFolder());
    expectPrivateFolder(folder);
    // Folders made inside the private one must be private in their own right. With the umask at 0,
    // a plain mkdir would leave them at 0777.
    for (const QString& sub : {fileSystemServicePod().termsAudioDirectory(), fileSystemServicePod().voiceDirectory("Voice 1"),
                               fileSystemServicePod().termsImagesThumbsDirectory()}) {
        EXPECT_TRUE(sub.startsWith(folder + "/"));
        expectPrivateFolder(sub);
    }

    DevLogger("g").info("first line");
    const QString log = logFilePod().getFile();
    EXPECT_EQ(log, folder + "/logs.txt");
    // The log file needs an explicit 0600 as well, since a file opened the usual way would be 0666
    // under this umask.
    EXPECT_EQ(entryAt(log).mode, 0600u);
    EXPECT_TRUE(logText().contains("first line"));

    // The system empties the folder: the next line makes it again, as private.
    ASSERT_TRUE(QDir(runtimeAppFolder()).removeRecursively());
    DevLogger("g").info("after emptying");
    expectPrivateFolder(folder);
    EXPECT_EQ(entryAt(log).mode, 0600u);
    EXPECT_TRUE(logText().contains("after emptying"));
    // A folder that has vanished is made again at the same path and is not treated as refused.
    // Refusal is for something unsuitable found in its place.
    EXPECT_FALSE(logText().contains("Refused"));
}

TEST_F(TemporaryFolderTest, ARuntimeFolderThatIsNotPrivateLeavesTheFolderToTheCache) {
    const QString mine = path("runtime");
    const QString open = path("open-runtime");
    const QString linked = path("linked-runtime");
    // Each hex digit of Qt's permission flags is one rwx group, so 0x7777 opens the folder to
    // everyone. The umask of 0 lets the mode through whole; under 022 it would be 0755 and the
    // expected "mode 0777" would not appear.
    ASSERT_TRUE(QDir().mkdir(open, QFile::Permissions(0x7777)));
    ASSERT_TRUE(QFile::link(mine, linked));
    struct Case {
        const char* name;
        std::optional<QString> runtime;  // nothing: not set
        QString note;                    // in the log; empty: nothing logged
    };
    const Case cases[] = {
        {"not set", std::nullopt, {}},
        {"relative", QString("runtime"), "XDG_RUNTIME_DIR runtime is not an absolute path"},
        {"missing", path("none"), "XDG_RUNTIME_DIR " + path("none") + " cannot be inspected"},
        {"open to everyone", open, "XDG_RUNTIME_DIR " + open + " is open to other users (mode 0777)"},
        {"a link to a private folder", linked, "XDG_RUNTIME_DIR " + linked + " is a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The service keeps its choice of folder, so without a reset the cases after the first
        // would see the earlier answer and not the new environment.
        PodRegistry::resetAll();
        if (c.runtime) qputenv("XDG_RUNTIME_DIR", c.runtime->toUtf8()); else qunsetenv("XDG_RUNTIME_DIR");
        const QString folder = fileSystemServicePod().appTemporaryDirectory();
        EXPECT_EQ(folder, cacheFolder());
        expectPrivateFolder(folder);
        if (!c.note.isEmpty()) EXPECT_TRUE(logText().contains(c.note)) << logText().toStdString();
        // Neither runtime folder may gain an entry. The private one is checked too, because the
        // link case leads there.
        EXPECT_EQ(entriesOf(open), QStringList());
        EXPECT_EQ(entriesOf(mine), QStringList());
        // Removed so that the next case has to make the cache folder itself, and its mode is
        // tested on a newly made folder.
        ASSERT_TRUE(QDir(cacheFolder()).removeRecursively());
    }
}

// Something in the place of the preferred folder (or of the application's folder above it)
// that is not this user's private folder.
struct RefusedCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // just letters and digits.
    const char* name;
    bool atApplicationFolder;  // in place of "$XDG_RUNTIME_DIR/<app>", else of ".../tmp"
    // Makes the entry at the path; `victim` is a folder of the user's outside the folder.
    std::function<void(const QString& at, const QString& victim)> make;
    const char* problem;  // the reason in the log
    // Giving a folder to another user takes root rights; such a case is skipped for anyone else.
    bool needsRoot = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// RefusedCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// mkdir applies the umask to the mode, so the exact modes in the table depend on the fixture
// having set it to 0.
void makeFolder(const QString& at, QFile::Permissions mode) { ASSERT_TRUE(QDir().mkdir(at, mode)); }

// The lambdas run inside the test body, after the fixture has set up its paths. The dangling link
// points at "made" inside the victim folder, so anything created through it would show up when
// that folder is listed.
const RefusedCase kRefusedCases[] = {
    {"LinkToAFolder", false, [](const QString& at, const QString& victim) { ASSERT_TRUE(QFile::link(victim, at)); },
     "is a symbolic link"},
    {"DanglingLink", false,
     [](const QString& at, const QString& victim) { ASSERT_TRUE(QFile::link(victim + "/made", at)); },
     "is a symbolic link"},
    {"File", false,
     [](const QString& at, const QString&) {
         QFile f(at);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
     },
     "is not a folder"},
    {"OpenToEveryone", false, [](const QString& at, const QString&) { makeFolder(at, QFile::Permissions(0x7777)); },
     "is open to other users (mode 0777)"},
    {"OpenToTheGroup", false,
     [](const QString& at, const QString&) {
         // Owner rwx gives 7, group r-x gives 5 and nothing for others gives 0, hence the 0750 in
         // the message. Read access for the group is enough for a refusal.
         makeFolder(at, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
     },
     "is open to other users (mode 0750)"},
    {"OwnedByAnotherUser", false,
     [](const QString& at, const QString&) {
         // The mode is the right one, 0700, so the owner is the one thing wrong with this folder.
         makeFolder(at, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         ASSERT_EQ(::chown(QFile::encodeName(at).constData(), 65534, 65534), 0);
     },
     "is owned by another user", true},
    {"ApplicationFolderIsALink", true,
     [](const QString& at, const QString& victim) { ASSERT_TRUE(QFile::link(victim, at)); },
     "which is a symbolic link"},
};

// Adds the parameter through WithParamInterface because TestWithParam derives from testing::Test,
// and the fixture would then have that base twice.
class RefusedTemporaryFolderTest : public TemporaryFolderTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTemporaryFolderTest, IsNotUsedAndAFreshPrivateFolderServesInstead) {
    const RefusedCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
    const QString victim = path("victim");
    ASSERT_TRUE(QDir().mkdir(victim, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString at = c.atApplicationFolder ? runtimeAppFolder() : preferredFolder();
    // When the bad entry stands in place of "tmp", the folder above must exist and be private.
    // Otherwise the link or folder could not be made, or the refusal would have another cause.
    if (!c.atApplicationFolder) ASSERT_TRUE(QDir().mkdir(runtimeAppFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    c.make(at, victim);
    // Taken before the service runs, for comparison once it has worked around the entry.
    const Entry before = entryAt(at);

    const QString folder = fileSystemServicePod().appTemporaryDirectory();
    // The fallback is a folder in the test's "tmp" named after the application, with a hyphen and
    // a further part that differs from one folder to the next.
    EXPECT_TRUE(folder.startsWith(path("tmp/") + QCoreApplication::applicationName() + "-")) << folder.toStdString();
    expectPrivateFolder(folder);
    DevLogger("g").info("first line after the refusal");
    const QString voice = fileSystemServicePod().voiceDirectory("v");
    const QString thumb = fileSystemServicePod().termImageThumb("1");

    // The logger starts in the fallback folder with the refusal and the first line.
    EXPECT_EQ(logFilePod().getFile(), folder + "/logs.txt");
    EXPECT_EQ(entryAt(folder + "/logs.txt").mode, 0600u);
    const QString log = logText();
    // The message names the preferred folder even if the fault lies with the application folder
    // above it. That is why that case expects the wording "which is a symbolic link".
    EXPECT_TRUE(log.contains("Refused the temporary folder " + preferredFolder() + ": it ")) << log.toStdString();
    EXPECT_TRUE(log.contains(c.problem)) << log.toStdString();
    EXPECT_TRUE(log.contains("first line after the refusal"));
    EXPECT_TRUE(voice.startsWith(folder + "/") && thumb.startsWith(folder + "/"));

    // The choice holds for the rest of the service's life.
    EXPECT_EQ(fileSystemServicePod().appTemporaryDirectory(), folder);
    // Nothing went through the link or into the refused folder, which is left as it was.
    EXPECT_EQ(entriesOf(victim), QStringList());
    const Entry after = entryAt(at);
    EXPECT_EQ(after.link, before.link);
    EXPECT_EQ(after.mode, before.mode);
    // Lists the entry just for a real folder: a link would show the victim's contents, and a plain
    // file has none.
    if (before.folder && !before.link) EXPECT_EQ(entriesOf(at), QStringList());

    // A fallback the system emptied is replaced by another fresh one, not by the refused folder.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString again = fileSystemServicePod().appTemporaryDirectory();
    // The same service is asked again with no reset, so this shows that it looks at its chosen
    // folder on later calls too and does not merely repeat the stored path.
    EXPECT_NE(again, folder);
    EXPECT_TRUE(again.startsWith(path("tmp/")));
    expectPrivateFolder(again);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTemporaryFolderTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// QDir::removeRecursively, given a link to a folder, deletes what the folder holds: the
// reason the service deletes with its own walk.
TEST_F(TemporaryFolderTest, QtRemoveRecursivelyGoesThroughALinkItIsGiven) {
    const QString outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    touch(outside + "/keep.txt");
    ASSERT_TRUE(QFile::link(outside, path("link")));
    QDir(path("link")).removeRecursively();
    EXPECT_FALSE(QFile::exists(outside + "/keep.txt"));
}

TEST_F(TemporaryFolderTest, DeletingNeverFollowsALink) {
    const QString outside = path("outside");
    const QString audios = fileSystemServicePod().termsAudioDirectory();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> act;
        QStringList gone;  // paths that no longer exist afterwards
    };
    // The target comes first and the place of the new link second, as in QFile::link.
    const auto link = [](const QString& target, const QString& at) { ASSERT_TRUE(QFile::link(target, at)); };
    const Case cases[] = {
        {"the folder given is a link", [&] { link(outside, path("given")); },
         [&] { fileSystemServicePod().deleteDirectorySync(path("given")); }, {path("given")}},
        {"a folder holding links to a folder and a file",
         [&] {
             // Puts a link to a folder one level down and a link to a file at the top, so the walk
             // meets both kinds and at different depths.
             ASSERT_TRUE(QDir().mkpath(path("tree/deep")));
             link(outside, path("tree/deep/to-folder"));
             link(outside + "/keep.txt", path("tree/to-file"));
         },
         [&] { QCoro::waitFor(fileSystemServicePod().deleteDirectory(path("tree"))); }, {path("tree")}},
        {"a voice folder that is a link", [&] { link(outside, audios + "/Voice"); },
         [&] { fileSystemServicePod().deleteVoiceDirectorySync("Voice"); }, {audios + "/Voice"}},
        {"term audio entries that are or hold links",
         [&] {
             // One matching entry is itself a link and the other is a real folder with a link
             // inside. Each counts once, which gives the 2 expected from the deletion.
             link(outside, audios + "/7_voice");
             ASSERT_TRUE(QDir().mkpath(audios + "/7_deep"));
             link(outside, audios + "/7_deep/inner");
         },
         [&] { EXPECT_EQ(fileSystemServicePod().deleteTermsAudiosByIdsSync({7}), 2); },
         {audios + "/7_voice", audios + "/7_deep"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled again for each case, so that losses in one case do not make the next one fail as
        // well.
        ASSERT_TRUE(QDir().mkpath(outside + "/sub"));
        touch(outside + "/keep.txt");
        touch(outside + "/sub/keep.txt");
        c.arrange();
        c.act();
        // Checked with lstat, as QFile::exists follows links and would report a link left dangling
        // as gone.
        for (const QString& p : c.gone) EXPECT_FALSE(entryAt(p).exists) << p.toStdString();
        EXPECT_EQ(entriesOf(outside), QStringList({"keep.txt", "sub"}));
        EXPECT_EQ(entriesOf(outside + "/sub"), QStringList({"keep.txt"}));
    }
}

TEST_F(TemporaryFolderTest, AFolderUnderItThatIsALinkIsRefused) {
    const QString outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    // The link is planted before the thumbnail folder is first asked for. Unlike a bad temporary
    // folder, a bad folder under it has no substitute: the call throws.
    ASSERT_TRUE(QFile::link(outside, fileSystemServicePod().appTemporaryDirectory() + "/termImagesThumbs"));
    EXPECT_THROW(fileSystemServicePod().termImageThumb("1"), FileSystemError);
    EXPECT_EQ(entriesOf(outside), QStringList());
}

TEST(SharePositionTest, FallbackAndCentre) {
    const QRectF fallback(0, 0, 1, 1);
    EXPECT_EQ(FileSystemService::sharePositionOriginFor(std::nullopt, 2), fallback);
    EXPECT_EQ(FileSystemService::sharePositionOriginFor(QSizeF(0, 0), 2), fallback);
    // A pixel ratio of 0 would mean dividing by zero, so it gives the fallback, as do a missing
    // and an empty size.
    EXPECT_EQ(FileSystemService::sharePositionOriginFor(QSizeF(100, 100), 0), fallback);
    // 780 by 1688 pixels at ratio 2 are 390 by 844 logical units, with the centre at (195, 422). A
    // 1 by 1 rectangle around that point starts half a unit earlier, at (194.5, 421.5).
    EXPECT_EQ(FileSystemService::sharePositionOriginFor(QSizeF(780, 1688), 2), QRectF(194.5, 421.5, 1, 1));
}

// Shared files land in the user's Downloads folder, or the home folder without one, under
// a free name; links stay in the folder of their own.
TEST(DesktopShareSheetTest, FilesGoToTheDownloadsFolderElseHome) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    // Puts HOME back from a destructor, so that an early return by ASSERT_TRUE or GTEST_SKIP
    // restores it too. Being declared after the temporary folder, it runs before that folder is
    // removed.
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("HOME", value); }
    } restore{oldHome};
    const QString src = home.filePath("words.csv");
    {
        // The inner block closes the file, so its contents are on disk before the sheet copies it.
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The desktop's own settings can place Downloads outside HOME. Skipping then keeps the test
    // from writing to the user's real folder.
    if (downloads.isEmpty() || !downloads.startsWith(home.path())) GTEST_SKIP() << "the Downloads folder is set elsewhere";
    // The Downloads path is known but the folder is not there yet, so home is the answer until
    // mkpath below creates it.
    EXPECT_EQ(DesktopShareSheet::downloadsFolder(), QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(downloads));
    EXPECT_EQ(DesktopShareSheet::downloadsFolder(), downloads);

    DesktopShareSheet sheet(DesktopShareSheet::downloadsFolder(), home.filePath("links"));
    // The same source is shared twice: the first copy keeps its name and the second gets "(2)"
    // before the extension, so nothing is overwritten.
    for (const char* name : {"words.csv", "words (2).csv"}) {
        EXPECT_EQ(QCoro::waitFor(sheet.shareFiles({src}, "s", std::nullopt, {})), ShareResultStatus::success);
        EXPECT_EQ(sheet.lastDelivered(), QStringList{QDir(downloads).absoluteFilePath(QString::fromLatin1(name))});
        EXPECT_TRUE(QFile::exists(QDir(downloads).filePath(QString::fromLatin1(name))));
    }
    EXPECT_EQ(QCoro::waitFor(sheet.shareUri(QUrl("https://example.invalid/x"), {})), ShareResultStatus::success);
    EXPECT_TRUE(QFile::exists(home.filePath("links/links.txt")));
    EXPECT_FALSE(QFile::exists(QDir(downloads).filePath("links.txt")));
}

TEST(DesktopShareSheetTest, CopiesFilesIntoTheSharedFolder) {
    QTemporaryDir dir;
    const QString src = dir.filePath("a.csv");
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    DesktopShareSheet sheet(dir.filePath("shared"));
    EXPECT_EQ(QCoro::waitFor(sheet.shareFiles({src}, "s", std::nullopt, {})), ShareResultStatus::success);
    EXPECT_EQ(QCoro::waitFor(sheet.shareFiles({src}, "s", std::nullopt, {})), ShareResultStatus::success);
    EXPECT_TRUE(QFile::exists(dir.filePath("shared/a.csv")));
    EXPECT_TRUE(QFile::exists(dir.filePath("shared/a (2).csv")));
    // Holds the files of the latest call and not a running list, so the first copy is no longer in
    // it.
    EXPECT_EQ(sheet.lastDelivered(), QStringList{QFileInfo(dir.filePath("shared/a (2).csv")).absoluteFilePath()});
    // No text was passed with these two calls, so no caption file may appear.
    EXPECT_FALSE(QFile::exists(dir.filePath("shared/a.csv.txt")));
    // The text that goes with a file lies beside its copy.
    EXPECT_EQ(QCoro::waitFor(sheet.shareFiles({src}, "s", QStringLiteral("Look \u2192 https://x"), {})),
              ShareResultStatus::success);
    // The caption takes the name of the copy and not of the source: the third share makes "a
    // (3).csv", so its text is in "a (3).csv.txt". The arrow in the text shows that it is written
    // as UTF-8.
    QFile caption(dir.filePath("shared/a (3).csv.txt"));
    ASSERT_TRUE(caption.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(caption.readAll()), QStringLiteral("Look \u2192 https://x"));
    // QCoro::waitFor does not carry exceptions out; catch inside a coroutine.
    auto failsWithPlatformError = [](DesktopShareSheet& sheet, QStringList files, QString subject) -> QCoro::Task<bool> {
        try {
            co_await sheet.shareFiles(files, subject, std::nullopt, QRectF());
        } catch (const PlatformShareError&) {
            co_return true;
        }
        // Reached when the share raised nothing, so the expectation below fails if a missing
        // source file is accepted.
        co_return false;
    };
    EXPECT_TRUE(QCoro::waitFor(failsWithPlatformError(sheet, {dir.filePath("none")}, "s")));
}

}  // namespace
}  // namespace tavirol
