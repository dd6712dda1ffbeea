// The screen harness fails a test on any warning a screen logs while it runs, and lets pass
// only Qt-internal messages that name no file of ours.
#include "support/qt_message_capture.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest-spi.h>

namespace tavirol::test {
namespace {

class ScreenHarnessTest : public TempDirTest {};

// Loads the QML into a harness that is torn down at the end, as a screen test does.
void runScreen(const QByteArray& qml) {
    ScreenHarness h;
    EXPECT_TRUE(h.loadQml(qml)) << h.lastErrors().toStdString();
    h.waitForFrames(2);
}

TEST_F(ScreenHarnessTest, AScreenThatLogsAWarningFailsTheTest) {
    struct Case {
        const char* name;
        QByteArray qml;
        const char* reported;
    };
    const Case cases[] = {
        {"binding loop",
         "import QtQuick\n"
         "Item {\n"
         "    Rectangle { id: box; width: label.implicitWidth + 2; height: 10 }\n"
         "    Text { id: label; text: \"loop\"; width: box.width - 2 }\n"
         "    Item { id: a; width: b.width + 1 }\n"
         "    Item { id: b; width: a.width + 1 }\n"
         "}\n",
         "Binding loop detected for property \"width\""},
        {"type error in a binding",
         "import QtQuick\n"
         "Item { property var missing: null; width: missing.width }\n",
         "TypeError: Cannot read property 'width' of null"},
        {"picture of ours that does not load",
         "import QtQuick\n"
         "Image { source: \"qrc:/Tavirol/no/such/picture.png\" }\n",
         "Cannot open: qrc:/Tavirol/no/such/picture.png"},
        {"value of the wrong type",
         "import QtQuick\n"
         "Item { property int count: \"many\" + {} ; }\n",
         "Unable to assign"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NONFATAL_FAILURE(runScreen(c.qml), c.reported);
    }
}

TEST_F(ScreenHarnessTest, ACleanScreenPassesAndAWarningTakenOnPurposeDoesNotFail) {
    // A clean screen: the test fails when the harness reports anything.
    runScreen("import QtQuick\n"
              "Item {\n"
              "    Rectangle { id: box; width: label.implicitWidth + 2; height: label.implicitHeight }\n"
              "    Text { id: label; text: \"fits\" }\n"
              "}\n");

    // A test that brings a warning about on purpose takes it and checks it.
    QtMessageCapture outer;
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\n"
                          "Image { source: \"qrc:/Tavirol/no/such/picture.png\" }\n"))
        << h.lastErrors().toStdString();
    const QStringList taken = h.takeQmlWarnings();
    ASSERT_EQ(taken.size(), 1) << taken.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(taken.first().contains(QStringLiteral("Cannot open"))) << taken.first().toStdString();
    EXPECT_TRUE(h.qmlWarnings().isEmpty());
    // A capture the test made before the harness still hears the message.
    EXPECT_EQ(outer.containing(QStringLiteral("Cannot open")).size(), 1);
}

TEST_F(ScreenHarnessTest, OnlyQtInternalMessagesThatNameNoFileOfOursPass) {
    struct Case {
        const char* name;
        QtLoggedMessage message;
        bool passes;
    };
    const Case cases[] = {
        {"a binding loop in a file of ours",
         {QtWarningMsg, QStringLiteral("qml"), QStringLiteral("qrc:/Tavirol/kit/Chip.qml"),
          QStringLiteral("qrc:/Tavirol/kit/Chip.qml:12:5: QML Text: Binding loop detected for property \"width\"")},
         false},
        {"a binding loop without a location is still a warning",
         {QtWarningMsg, QStringLiteral("qml"), {}, QStringLiteral("QML Text: Binding loop detected for property \"width\"")},
         false},
        {"a message that names no file of ours and is on no list",
         {QtWarningMsg, QStringLiteral("default"), {}, QStringLiteral("DelegateModel::cancel: index out range 7 2")},
         false},
        {"Qt on the machine: no runtime folder",
         {QtWarningMsg, QStringLiteral("default"), {},
          QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'")},
         true},
        {"the same Qt message naming a file of ours",
         {QtWarningMsg, QStringLiteral("default"), QStringLiteral("qrc:/Tavirol/main/RootView.qml"),
          QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'")},
         false},
        {"a debug line is no warning",
         {QtDebugMsg, QStringLiteral("qml"), QStringLiteral("qrc:/Tavirol/kit/Chip.qml"), QStringLiteral("tapped")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenHarness::warningsIn({c.message}).isEmpty(), c.passes);
    }
}

}  // namespace
}  // namespace tavirol::test
