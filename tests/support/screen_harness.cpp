#include "support/build_paths.h"
#include "support/screen_harness.h"

#include "core/theme/app_fonts.h"
#include "main/image_cache_factory.h"
#include "main/main.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <unordered_set>

namespace tavirol::test {

namespace {

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (!item) return;
    if (item->objectName() == name) out << item;
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (QQuickItem* c : children) collect(c, name, out);
}

// The objects with the name that items hold without drawing them (a QtObject inside an Item).
void collectObjects(QQuickItem* item, const QString& name, QList<QObject*>& out) {
    if (!item) return;
    for (QObject* o : item->children()) {
        if (!qobject_cast<QQuickItem*>(o) && o->objectName() == name) out << o;
    }
    for (QQuickItem* c : item->childItems()) collectObjects(c, name, out);
}

bool isAnimation(const QObject* o) {
    for (const QMetaObject* m = o->metaObject(); m; m = m->superClass()) {
        if (qstrcmp(m->className(), "QQuickAbstractAnimation") == 0) return true;
    }
    return false;
}

// True when an animation under the object runs and will end by itself (endless loops and
// paused animations do not count).
bool finiteAnimationRuns(QObject* o, std::unordered_set<QObject*>& seen) {
    if (!o || !seen.insert(o).second) return false;
    if (isAnimation(o) && o->property("running").toBool() && !o->property("paused").toBool() &&
        o->property("loops").toInt() != -1)
        return true;
    auto* item = qobject_cast<QQuickItem*>(o);
    // A page stack's pages under its top opaque page are covered: what moves there (a story
    // that goes round, say) is not on screen and never ends by itself.
    const bool pageStack = item && item->property("isPageStack").toBool();
    int topOpaque = -1;
    if (pageStack) {
        for (QQuickItem* c : item->childItems()) {
            if (!c->property("pageKey").isValid()) continue;
            if (!c->property("isModal").toBool() && !c->property("leaving").toBool())
                topOpaque = std::max(topOpaque, c->property("index").toInt());
        }
    }
    const auto covered = [&](QObject* c) {
        return pageStack && c->property("pageKey").isValid() && c->property("index").toInt() < topOpaque;
    };
    for (QObject* c : o->children())
        if (!covered(c) && finiteAnimationRuns(c, seen)) return true;
    if (item) {
        for (QQuickItem* c : item->childItems())
            if (!covered(c) && finiteAnimationRuns(c, seen)) return true;
    }
    return false;
}

}  // namespace

ScreenHarness::ScreenHarness(QSize size) {
    static const bool softwareSet = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    (void)softwareSet;
    // Screens draw in the typefaces the host ships, as they do in the program.
    static const bool fontsRegistered = [] {
        registerFontFolder(hostAssetsDir() + QStringLiteral("/fonts"));
        return true;
    }();
    (void)fontsRegistered;
    registerQmlModule();
    view_ = std::make_unique<QQuickView>();
    view_->engine()->addImportPath(QStringLiteral("qrc:/"));
    auto factory = std::make_shared<ImageCacheNetworkFactory>(ImageCacheNetworkFactory::defaultFolder());
    view_->engine()->setNetworkAccessManagerFactory(factory.get());
    networkFactory_ = factory;
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->resize(size);
    QObject::connect(view_.get(), &QQuickWindow::frameSwapped, [this] { ++framesDrawn_; });
}

ScreenHarness::~ScreenHarness() {
    view_->setSource(QUrl());
    view_.reset();
    // What the view logged up to its end, its tear-down included, and not taken by the test.
    const QStringList warnings = qmlWarnings();
    if (!warnings.isEmpty()) {
        ADD_FAILURE() << "the screen logged " << warnings.size() << " warning(s):\n"
                      << warnings.join(QLatin1Char('\n')).toStdString();
    }
}

QStringList ScreenHarness::takeQmlWarnings() {
    QStringList out = qmlWarnings();
    log_.clear();
    return out;
}

QStringList ScreenHarness::warningsIn(const QList<QtLoggedMessage>& logged) {
    QStringList out;
    for (const auto& m : logged) {
        if (m.type == QtDebugMsg || m.type == QtInfoMsg || qtInternalWarning(m)) continue;
        out << m.message;
    }
    return out;
}

bool ScreenHarness::qtInternalWarning(const QtLoggedMessage& m) {
    // A message that names a file of ours (a QML file of the module, an inline file of a test,
    // a source or asset file) is ours to fix, whatever it says.
    static const QRegularExpression ours(QStringLiteral(R"(qrc:/Tavirol/|\.qml\b|screen_harness/|/app/|/host/assets/)"));
    if (ours.match(m.file).hasMatch() || ours.match(m.message).hasMatch()) return false;
    // Qt's own, about the machine the tests run on rather than about the screen:
    static const QList<QRegularExpression> allowed = {
        // QStandardPaths when the machine gives no runtime folder (a container, CI): Qt
        // takes one of its own under /tmp.
        QRegularExpression(QStringLiteral(R"(^QStandardPaths: XDG_RUNTIME_DIR not set)")),
    };
    for (const auto& re : allowed)
        if (re.match(m.message).hasMatch()) return true;
    return false;
}

bool ScreenHarness::finishLoad() {
    errors_.clear();
    if (view_->status() == QQuickView::Error || !view_->rootObject()) {
        for (const auto& e : view_->errors()) errors_ += e.toString() + QLatin1Char('\n');
        return false;
    }
    view_->show();
    settle();
    return true;
}

bool ScreenHarness::load(const QUrl& url, const QVariantMap& properties) {
    view_->setInitialProperties(properties);
    view_->setSource(url);
    return finishLoad();
}

bool ScreenHarness::loadModuleFile(const QString& path, const QVariantMap& properties) {
    return load(QUrl(QStringLiteral("qrc:/Tavirol/") + path), properties);
}

bool ScreenHarness::loadRootView() { return load(rootViewUrl()); }

bool ScreenHarness::loadQml(const QByteArray& qml, const QVariantMap& properties) {
    // Written to a temporary file so the view can load it like any other source.
    const QString dir = QDir::tempPath() + QStringLiteral("/screen_harness");
    QDir().mkpath(dir);
    static int counter = 0;
    const QString file = dir + QStringLiteral("/Inline%1.qml").arg(++counter);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        errors_ = QStringLiteral("cannot write ") + file;
        return false;
    }
    f.write(qml);
    f.close();
    return load(QUrl::fromLocalFile(file), properties);
}

QQuickItem* ScreenHarness::root() const { return view_->rootObject(); }

QList<QQuickItem*> ScreenHarness::findAll(const QString& objectName) const {
    QList<QQuickItem*> out;
    collect(view_->contentItem(), objectName, out);
    return out;
}

QList<QObject*> ScreenHarness::findObjects(const QString& objectName, QQuickItem* under) const {
    QList<QObject*> out;
    collectObjects(under ? under : view_->contentItem(), objectName, out);
    return out;
}

QQuickItem* ScreenHarness::find(const QString& objectName) const {
    const auto all = findAll(objectName);
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if ((*it)->isVisible()) return *it;
    }
    return nullptr;
}

QString ScreenHarness::text(const QString& objectName) const {
    QQuickItem* item = find(objectName);
    if (!item) {
        const auto all = findAll(objectName);
        if (all.isEmpty()) return {};
        item = all.last();
    }
    return item->property("text").toString();
}

bool ScreenHarness::click(QQuickItem* item) {
    if (!item || !item->isVisible()) return false;
    settle();  // let a freshly created item get its final place
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view_.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
    return true;
}

bool ScreenHarness::click(const QString& objectName) { return click(find(objectName)); }

bool ScreenHarness::dragHorizontally(const QString& objectName, int dx, int steps, int fromX) {
    QQuickItem* item = find(objectName);
    if (!item || steps <= 0) return false;
    settle();
    const double startX = fromX < 0 ? item->width() / 4 : fromX;
    QPoint p = item->mapToScene(QPointF(startX, item->height() / 2)).toPoint();
    QTest::mousePress(view_.get(), Qt::LeftButton, Qt::NoModifier, p);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(view_.get(), p + QPoint(dx * i / steps, 0), 16);
    }
    QTest::mouseRelease(view_.get(), Qt::LeftButton, Qt::NoModifier, p + QPoint(dx, 0));
    settle();
    return true;
}

void ScreenHarness::type(const QString& text, const QString& objectName) {
    if (!objectName.isEmpty()) click(objectName);
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, view_.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    settle();
}

bool ScreenHarness::waitFor(const std::function<bool()>& cond, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

bool ScreenHarness::waitForFrames(int count, int timeoutMs) {
    const int target = framesDrawn_ + count;
    return waitFor(
        [&] {
            if (framesDrawn_ >= target) return true;
            view_->update();
            return false;
        },
        timeoutMs);
}

void ScreenHarness::settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A frame asked for now polishes every item that waits for it (layouts, texts) first.
    waitForFrames(1);
}

bool ScreenHarness::waitForAnimations(int timeoutMs) {
    const bool still = waitFor(
        [&] {
            std::unordered_set<QObject*> seen;
            return !finiteAnimationRuns(view_->contentItem(), seen) && !finiteAnimationRuns(view_->rootObject(), seen);
        },
        timeoutMs);
    settle();
    return still;
}

bool ScreenHarness::pauseWelcomeStory() {
    if (!waitFor([&] { return find(QStringLiteral("storyPlayer")) != nullptr; })) return false;
    QObject* controller = qvariant_cast<QObject*>(find(QStringLiteral("storyPlayer"))->property("controller"));
    if (!controller || !QMetaObject::invokeMethod(controller, "pause")) return false;
    settle();
    return true;
}

std::optional<bool> ScreenHarness::animationMoves(const QObject* object, const QString& animationName) {
    const auto* animation = object ? object->findChild<QObject*>(animationName) : nullptr;
    if (!animation) return std::nullopt;
    return animation->property("running").toBool() && !animation->property("paused").toBool();
}

QImage ScreenHarness::grab() {
    settle();
    return view_->grabWindow();
}

QString ScreenHarness::screenshotsDir() {
    // the build folder is the nearest parent of the test program holding CMakeCache.txt
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt")))) {
            return dir.filePath(QStringLiteral("screenshots"));
        }
    } while (dir.cdUp());
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
}

QString ScreenHarness::savePng(const QString& name) {
    const QString dir = screenshotsDir();
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage image = grab();
    if (image.isNull() || !image.save(path, "PNG")) return {};
    return path;
}

}  // namespace tavirol::test
