// The desktop's picture library page: a folder's entries, and the way up above them.
#include "features/term_addition/photo_file_chooser.h"
#include "support/qt_message_capture.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class PhotoFileChooserPageScreenTest : public TempDirTest {};

// The ".." row shows while the folder has a parent and takes the page one folder up; the
// page logs nothing while it lists.
TEST_F(PhotoFileChooserPageScreenTest, TheWayUpShowsAndLeadsToTheParentFolder) {
    const QString library = path(QStringLiteral("library"));
    ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/trip")));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(library + QStringLiteral("/trip/beach.png")));

    QtMessageCapture log;
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/term_addition/PhotoFileChooserPage.qml")))
        << h.lastErrors().toStdString();
    auto* chooser = h.root()->findChild<PhotoFileChooserModel*>();
    ASSERT_TRUE(chooser);
    chooser->setFolder(library + QStringLiteral("/trip"));
    ASSERT_TRUE(chooser->canGoUp());
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("photoFileChooserUp")) != nullptr; }));
    h.savePng(QStringLiteral("photo_file_chooser_page"));

    ASSERT_TRUE(h.click(QStringLiteral("photoFileChooserUp")));
    EXPECT_TRUE(h.waitFor([&] { return chooser->folder() == QDir(library).absolutePath(); })) << chooser->folder().toStdString();
    EXPECT_TRUE(log.containing(QStringLiteral("not ready")).isEmpty())
        << log.containing(QStringLiteral("not ready")).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace tavirol::test
