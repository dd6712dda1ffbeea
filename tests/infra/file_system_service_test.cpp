#include "services/file_system/file_system_service.h"
#include "services/logger/log_file.h"
#include "support/fake_share_sheet.h"
#include "support/qt_printers.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QFile>

namespace tavirol {
namespace {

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
        PodRegistry::resetAll();
        test::TempDirTest::TearDown();
    }
    static void touch(const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    static QString logText() {
        QFile f(logFilePod().getFile());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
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
    EXPECT_EQ(fileSystemServicePod().voiceDirectory("en-GB Voice 1"), voice);
    EXPECT_TRUE(QDir(voice).exists());

    const QString thumb = fileSystemServicePod().termImageThumb("42");
    EXPECT_EQ(thumb, temp + "/termImagesThumbs/42.webp");
    EXPECT_TRUE(QDir(temp + "/termImagesThumbs").exists());
    EXPECT_FALSE(QFile::exists(thumb));

    const QString artifact = fileSystemServicePod().recordingArtifactTempDirectory(7, "part");
    EXPECT_EQ(artifact, fileSystemServicePod().appSupportDirectory() + "/audio_recordings/7/part.tmp");
    EXPECT_TRUE(QDir(artifact).exists());
}

TEST_F(FileSystemServiceTest, NamesFromOutsideDataCannotLeaveTheirFolder) {
    for (const QString& bad : {QString(), QString("."), QString(".."), QString("../x"), QString("a/b"),
                               QString("a\\b"), QString("a") + QChar(0) + "b"}) {
        EXPECT_THROW(fileSystemServicePod().voiceDirectory(bad), UnsafePathNameError) << bad.toStdString();
        EXPECT_THROW(fileSystemServicePod().deleteVoiceDirectorySync(bad), UnsafePathNameError);
    }
    for (const QString& bad : {QString("a/b"), QString("../up"), QString("..\\x"), QString("a") + QChar(0)}) {
        EXPECT_THROW(fileSystemServicePod().recordingArtifactTempDirectory(1, bad), UnsafePathNameError);
    }
    EXPECT_THROW(fileSystemServicePod().termImageThumb("../../etc/passwd"), UnsafePathNameError);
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
    for (const char* name : {"7_a.mp3", "7_b_c.mp3", "12_x.mp3", "17_a.mp3", "127_a.mp3", "7", "70.mp3"}) touch(dir + "/" + name);
    QDir(dir).mkpath("12_voice");
    QDir(dir).mkpath("Voice 7");
    touch(dir + "/12_voice/inner.mp3");
    const int deleted = QCoro::waitFor(fileSystemServicePod().deleteTermsAudiosByIds({7, 12}));
    EXPECT_EQ(deleted, 5);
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
    QCoro::waitFor(fileSystemServicePod().deleteDirectory(other));
    EXPECT_TRUE(logText().contains("Directory does not exist: " + other));
}

TEST_F(FileSystemServiceTest, SharingAFileReportsEachOutcome) {
    const QString file = path("export.csv");
    touch(file);
    struct Case {
        ShareResultStatus status;
        bool throws;
        bool expected;
        const char* log;
        QString toast;
    };
    const Case cases[] = {
        {ShareResultStatus::success, false, true, "File shared successfully: export.csv", {}},
        {ShareResultStatus::dismissed, false, true, "User dismissed share dialog", {}},
        {ShareResultStatus::unavailable, false, false, "File download error: not found export.csv",
         "No apps available to share file"},
        {ShareResultStatus::success, true, false, "Platform Error: File download error", "Failed to share file: denied"},
    };
    for (const auto& c : cases) {
        toasts->errors.clear();
        sheet->status = c.status;
        sheet->failWith = c.throws ? std::function<void()>([] { throw PlatformShareError("E", "denied"); }) : nullptr;
        EXPECT_EQ(QCoro::waitFor(fileSystemServicePod().saveOrShareFile(file)), c.expected) << c.log;
        EXPECT_TRUE(logText().contains(c.log)) << c.log;
        EXPECT_EQ(toasts->errors, c.toast.isEmpty() ? QStringList() : QStringList({c.toast}));
    }
    EXPECT_EQ(sheet->calls.front().subject, "Tavirol Words Export");
    EXPECT_EQ(sheet->calls.front().files, QStringList({file}));

    sheet->failWith = [] { throw std::runtime_error("odd"); };
    toasts->errors.clear();
    EXPECT_FALSE(QCoro::waitFor(fileSystemServicePod().shareFile(file, "Tavirol", QString("caption"))));
    EXPECT_EQ(toasts->errors, QStringList({"Failed to share file"}));
    EXPECT_TRUE(logText().contains("👾") && logText().contains("Unknown error: File download error"));
}

TEST_F(FileSystemServiceTest, SharingAMissingFileOpensNoSheet) {
    EXPECT_FALSE(QCoro::waitFor(fileSystemServicePod().saveOrShareFile(path("gone.csv"))));
    EXPECT_TRUE(sheet->calls.empty());
    EXPECT_EQ(toasts->translatedErrors, QStringList({"errors.file_not_found"}));
    EXPECT_TRUE(logText().contains("File does not exist: " + path("gone.csv")));
}

TEST_F(FileSystemServiceTest, LinksThatCannotBeSharedGoToTheClipboard) {
    QCoro::waitFor(fileSystemServicePod().shareUrl("https://127.0.0.1/d/abc"));
    ASSERT_EQ(sheet->calls.size(), 1u);
    EXPECT_EQ(sheet->calls[0].uri, QUrl("https://127.0.0.1/d/abc"));
    EXPECT_TRUE(toasts->infos.isEmpty());

    QCoro::waitFor(fileSystemServicePod().shareUrl("http://exa mple.com/%%"));
    EXPECT_EQ(sheet->calls.size(), 1u);
    EXPECT_EQ(clipboard->value, "http://exa mple.com/%%");
    EXPECT_EQ(toasts->infos, QStringList({"Deck link copied to clipboard"}));
    EXPECT_TRUE(logText().contains("Unknown error: Share error"));
}

TEST(SharePositionTest, FallbackAndCentre) {
    const QRectF fallback(0, 0, 1, 1);
    EXPECT_EQ(FileSystemService::sharePositionOriginFor(std::nullopt, 2), fallback);
    EXPECT_EQ(FileSystemService::sharePositionOriginFor(QSizeF(0, 0), 2), fallback);
    EXPECT_EQ(FileSystemService::sharePositionOriginFor(QSizeF(100, 100), 0), fallback);
    EXPECT_EQ(FileSystemService::sharePositionOriginFor(QSizeF(780, 1688), 2), QRectF(194.5, 421.5, 1, 1));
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
    // QCoro::waitFor does not carry exceptions out; catch inside a coroutine.
    auto failsWithPlatformError = [](DesktopShareSheet& sheet, QStringList files, QString subject) -> QCoro::Task<bool> {
        try {
            co_await sheet.shareFiles(files, subject, std::nullopt, QRectF());
        } catch (const PlatformShareError&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(QCoro::waitFor(failsWithPlatformError(sheet, {dir.filePath("none")}, "s")));
}

}  // namespace
}  // namespace tavirol
