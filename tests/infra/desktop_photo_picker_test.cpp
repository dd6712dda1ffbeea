// The desktop photo picker: no camera on this machine fails with "camera_unavailable", the
// library answers its chooser's file (scaled down to the limit when larger) or nothing.
#include "platform/photo_picker.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QImage>
#include <QImageReader>
#include <QCameraDevice>
#include <QMediaDevices>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using DesktopPhotoPickerTest = TempDirTest;

// Wraps a ready answer as the task a chooser returns. path is taken by value, so the coroutine
// keeps its own copy.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> path) { co_return path; }

TEST_F(DesktopPhotoPickerTest, WithoutAVideoInputTheCameraIsUnavailable) {
    // The outcome depends on the hardware, so a machine with a camera skips the test.
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    DesktopPhotoPicker picker(path("photos"));
    try {
        runTask(picker.pickImage(PhotoSource::camera, 2560, 2560));
        ADD_FAILURE() << "the camera gave a picture";
    } catch (const PhotoPickerError& e) {
        EXPECT_EQ(e.code(), "camera_unavailable");
    }
}

TEST_F(DesktopPhotoPickerTest, TheLibraryAnswersTheChosenFileWithinTheLimit) {
    QImage big(3000, 1500, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    ASSERT_TRUE(big.save(path("big.png")));
    QImage small(800, 600, QImage::Format_RGB32);
    small.fill(Qt::darkRed);
    ASSERT_TRUE(small.save(path("small.png")));
    // Creates an empty file that exists but holds no image; the temporary QFile closes it at once.
    ASSERT_TRUE(QFile(path("note.txt")).open(QIODevice::WriteOnly));

    DesktopPhotoPicker picker(path("photos"));
    EXPECT_EQ(runTask(picker.pickImage(PhotoSource::library, 2560, 2560)), std::nullopt);  // no chooser

    std::optional<QString> chosen;
    // chosen is captured by reference and read at each pick, so the steps below only assign it.
    // While it is empty, the chooser answers as a user who backed out.
    picker.setLibraryChooser([&chosen] { return answer(chosen); });
    EXPECT_EQ(runTask(picker.pickImage(PhotoSource::library, 2560, 2560)), std::nullopt);  // backed out

    chosen = path("small.png");
    // 800 x 600 lies within the limit, so the answer is the chosen path itself and not a copy.
    EXPECT_EQ(runTask(picker.pickImage(PhotoSource::library, 2560, 2560)), path("small.png"));

    chosen = path("big.png");
    const auto scaled = runTask(picker.pickImage(PhotoSource::library, 2560, 2560));
    ASSERT_TRUE(scaled);
    // The scaled picture goes to the directory given to the constructor; the user's own file is
    // not the one answered.
    EXPECT_TRUE(scaled->startsWith(path("photos")));
    // The longer side goes from 3000 to 2560, and the same factor takes 1500 to 1280, so the shape
    // is kept.
    EXPECT_EQ(QImageReader(*scaled).size(), QSize(2560, 1280));

    chosen = path("note.txt");
    try {
        runTask(picker.pickImage(PhotoSource::library, 2560, 2560));
        ADD_FAILURE() << "a text file was taken for a picture";
    } catch (const PhotoPickerError& e) {
        EXPECT_EQ(e.code(), "invalid_image");
    }
}

}  // namespace
}  // namespace tavirol::test
