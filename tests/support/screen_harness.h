#pragma once
// The screen-test harness: loads a QML component of the Tavirol module, or the whole root
// view, into an offscreen window drawn by the software renderer, and drives it the way a
// person would: find items by objectName, click, type, wait, read texts, take pictures.
//
//   ScreenHarness h;
//   ASSERT_TRUE(h.loadRootView());
//   h.click("tab_profile");
//   EXPECT_TRUE(h.waitFor([&] { return h.find("page_profile"); }));
//   h.savePng("profile_tab");   // -> <build>/screenshots/profile_tab.png
//
// Every warning Qt logs while a harness lives (binding loops, unknown properties, type errors,
// a picture of ours that does not load, ...) fails the test when the harness is torn down,
// with the warnings listed; only the Qt-internal messages of qtInternalWarning() pass.
#include "support/qt_message_capture.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol::test {

class ScreenHarness {
public:
    explicit ScreenHarness(QSize size = QSize(390, 844));
    ~ScreenHarness();

    // Loads a component by URL ("qrc:/Tavirol/shared/components/Loading.qml") with
    // initial properties. False (and the errors in lastErrors()) when it fails.
    bool load(const QUrl& url, const QVariantMap& properties = {});
    // Loads a component by its path inside the module ("shared/components/Loading.qml").
    bool loadModuleFile(const QString& path, const QVariantMap& properties = {});
    // Loads app/main/RootView.qml as the host does.
    bool loadRootView();
    // Loads inline QML text (it may `import Tavirol`).
    bool loadQml(const QByteArray& qml, const QVariantMap& properties = {});

    QQuickView& view() { return *view_; }
    QQuickItem* root() const;
    QString lastErrors() const { return errors_; }
    // Every warning logged since the harness was made or the last takeQmlWarnings() that is
    // not a Qt-internal one (qtInternalWarning()), as Qt logs it, one per entry. What is
    // left when the harness is torn down fails the test.
    QStringList qmlWarnings() const { return warningsIn(log_.logged()); }
    // The same, and forgets them: for a test that brings a warning about on purpose and
    // checks it, so that it does not fail the test.
    QStringList takeQmlWarnings();

    // The messages of `logged` that fail a screen test: every warning or error, less the
    // Qt-internal ones.
    static QStringList warningsIn(const QList<QtLoggedMessage>& logged);
    // Whether a message is a Qt-internal one that names no file of ours, which a screen test
    // lets pass (the list and why each is there are in screen_harness.cpp).
    static bool qtInternalWarning(const QtLoggedMessage& message);

    // The visible item with the objectName (the topmost drawn one when several match), or null.
    QQuickItem* find(const QString& objectName) const;
    // Every item with the objectName, visible or not.
    QList<QQuickItem*> findAll(const QString& objectName) const;
    // Every object with that objectName that is no item but lives in one (a QtObject such as
    // an entrance), under `under` (the whole window when null), visible or not.
    QList<QObject*> findObjects(const QString& objectName, QQuickItem* under = nullptr) const;
    // The item's "text" property, or an empty text.
    QString text(const QString& objectName) const;

    // Left click in the centre of the item; false when no visible item has the name.
    bool click(const QString& objectName);
    bool click(QQuickItem* item);
    // Drags horizontally across the item by dx in the given number of moves, starting at
    // fromX inside the item (a quarter of its width when negative).
    bool dragHorizontally(const QString& objectName, int dx, int steps, int fromX = -1);
    // Types text into the item holding the focus (clicking the named item first when given).
    void type(const QString& text, const QString& objectName = {});

    // Runs the event loop until the condition holds; false after the time-out. The deadline
    // is generous so that a loaded machine still gets there.
    bool waitFor(const std::function<bool()>& cond, int timeoutMs = kDeadlineMs);
    // Lets pending events and deletions, pending polish (layouts) and one drawn frame happen.
    // It waits for those, not for a fixed time.
    void settle();
    // Runs the event loop until no animation of the window that ends by itself is running
    // (page and sheet entries, fades, moves; endless loops are left out), then settles. False
    // after the time-out. Use it before a picture that needs the entry motion over.
    bool waitForAnimations(int timeoutMs = kDeadlineMs);
    // Pauses the welcome page's story, which goes round for ever: a sheet over the welcome
    // page can then wait for its animations. False when no story shows.
    bool pauseWelcomeStory();
    // Runs the event loop until the window has drawn `count` more frames.
    bool waitForFrames(int count = 1, int timeoutMs = kDeadlineMs);

    // A condition that holds returns at once; the margin is for a loaded two-core machine,
    // where a page or an animation renderer can take several seconds to get its turn.
    static constexpr int kDeadlineMs = 20000;

    // Whether the animation with the objectName under `object` runs and is not paused (while
    // it does not, what it drives cannot move); none when there is no such object.
    static std::optional<bool> animationMoves(const QObject* object, const QString& animationName);

    QImage grab();
    // Writes <build>/screenshots/<name>.png and returns its path (empty on failure).
    QString savePng(const QString& name);
    static QString screenshotsDir();

private:
    bool finishLoad();
    // First member: it hears what the view logs while it is made and torn down.
    QtMessageCapture log_;
    // Network pictures go through the image cache, as in the program (outlives the view).
    std::shared_ptr<void> networkFactory_;
    std::unique_ptr<QQuickView> view_;
    int framesDrawn_ = 0;
    QString errors_;
};

}  // namespace tavirol::test
