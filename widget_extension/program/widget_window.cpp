/*
 * Keeps a frameless window on the entry that is due. show() takes the lock, builds the model and
 * the view, and connects the buttons, the colour scheme and the file watcher; until it has run
 * there is no model or host to ask for. Button actions, changed files and the end of a timeline
 * lead to reload(), which fetches a new timeline and drops the waits of the old one.
 * showDueEntry() then shows the current entry and sets at most one wait for the next step.
 */
#include "widget_window.h"

#include "intents/word_intents.h"
#include "intents/word_speaker.h"
#include "platform/desktop_look.h"
#include "platform/widget_clock.h"
#include "store/word_store.h"
#include "texts/widget_texts.h"
#include "timeline/word_provider.h"
#include "views/widget_view_host.h"
#include "views/word_widget_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickView>
#include <QUrl>
#include <cstdio>

namespace tavirol::widget {

namespace {

// Closes the window on Escape.
class EscapeCloses final : public QObject {
public:
    using QObject::QObject;
    // Returning true stops the key press here, so the view never sees Escape. quit() ends the
    // whole event loop and not just this window; other events go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            QCoreApplication::quit();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Only stores its arguments. The referenced objects belong to the caller and must outlive the
// window.
WidgetWindow::WidgetWindow(QString groupFolder, WordStore& store, const WordProvider& provider, WordSpeaker& speaker,
                           WidgetClock& clock, ColorScheme& scheme, UrlOpener& opener, WidgetFamily family, int osVersion)
    : group_(std::move(groupFolder)),
      store_(store),
      provider_(provider),
      speaker_(speaker),
      clock_(clock),
      scheme_(scheme),
      opener_(opener),
      family_(family),
      osVersion_(osVersion) {}

// Defined here because the header only declares the model and host types, and unique_ptr needs
// them complete to delete them. Members go in reverse order, so the host is destroyed before the
// model it draws.
WidgetWindow::~WidgetWindow() = default;

// `error` must not be null, since the failure paths write through it. A refused start leaves the
// buttons and the watcher unconnected.
bool WidgetWindow::show(QString* error) {
    const QString placedFolder = QDir(group_).filePath(QStringLiteral("placed"));
    if (!QDir().mkpath(placedFolder)) {
        *error = QStringLiteral("cannot create ") + placedFolder;
        return false;
    }
    // The process id and the family are both in the name, so windows of different processes hold
    // separate lock files in the same folder.
    placed_ = std::make_unique<QLockFile>(QDir(placedFolder).filePath(
        QStringLiteral("widget-%1-%2.lock").arg(QCoreApplication::applicationPid()).arg(WidgetFamilies::shortName(family_))));
    // Zero turns off ageing: an existing lock file isn't taken over merely for being old, as it
    // would be after QLockFile's default of thirty seconds.
    placed_->setStaleLockTime(0);
    if (!placed_->tryLock(0)) {
        *error = QStringLiteral("cannot hold the placed lock in ") + placedFolder;
        return false;
    }
    model_ = std::make_unique<WordWidgetModel>(store_, WidgetTexts::current());
    // A window on the desktop has no transparent corners.
    model_->setRounded(false);
    // An entry without a word gives the view something to load with; reload() below replaces it
    // before the window appears.
    model_->show({clock_.now(), std::nullopt}, family_, osVersion_, scheme_.dark());
    host_ = std::make_unique<WidgetViewHost>(*model_);
    if (!host_->load(error)) return false;

    connect(model_.get(), &WordWidgetModel::previousRequested, this, [this] {
        PreviousWordIntent().perform(store_);
        reload();
    });
    connect(model_.get(), &WordWidgetModel::nextRequested, this, [this] {
        NextWordIntent().perform(store_);
        reload();
    });
    connect(model_.get(), &WordWidgetModel::speakRequested, this, [this](const QString& sound) {
        // The speaker belongs to the caller and may finish after this window is gone. The pointer
        // is then null and the reload is skipped.
        QPointer<WidgetWindow> alive(this);
        SpeakWordIntent{{}, sound}.perform(speaker_, [alive] {
            if (alive) alive->reload();
        });
    });
    connect(model_.get(), &WordWidgetModel::openRequested, this, &WidgetWindow::markOpened);
    // The desktop's scheme changed: the same entry in the other colours.
    connect(&scheme_, &ColorScheme::changed, this,
            [this] { model_->show(model_->entry(), family_, osVersion_, scheme_.dark()); });

    // New data from the application: the framework would be asked to reload.
    watcher_.addPath(group_);
    // The folder's watch notices this file being created or replaced, the file's own watch notices
    // changes made in place. A path can only be watched once it exists.
    const QString defaults = QDir(group_).filePath(QStringLiteral("defaults.json"));
    if (QFile::exists(defaults)) watcher_.addPath(defaults);
    // The watcher drops a file that was removed or replaced, so the path is added again when it's
    // back. Without this, later changes in place would go unnoticed.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this, defaults] {
        if (QFile::exists(defaults) && !watcher_.files().contains(defaults)) watcher_.addPath(defaults);
        reload();
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this, defaults] {
        if (QFile::exists(defaults) && !watcher_.files().contains(defaults)) watcher_.addPath(defaults);
        reload();
    });

    QQuickView& window = host_->window();
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setTitle(WordWidget::displayName());
    window.resize(WidgetFamilies::pointSize(family_));
    window.installEventFilter(new EscapeCloses(this));
    // Runs before window.show(), so the window opens with the entry that is due.
    reload();
    window.show();
    return true;
}

// Destroying the old generation object cancels the waits tied to it. It is replaced before
// showDueEntry(), which ties its new wait to the new object.
void WidgetWindow::reload() {
    timeline_ = provider_.timeline({});
    generation_ = std::make_unique<QObject>();
    showDueEntry();
}

// Picks the last entry whose date isn't after now, which expects the dates in rising order. With
// entries at 10:00, 11:00 and 12:00 and a clock at 11:30, `due` is 1 and the wait is 1800000 ms.
// If all dates lie ahead, the first entry is shown.
void WidgetWindow::showDueEntry() {
    // An empty timeline leaves the present picture and sets no wait, so only a button or a changed
    // file brings another reload.
    if (timeline_.entries.isEmpty()) return;
    const QDateTime now = clock_.now();
    qsizetype due = 0;
    for (qsizetype i = 0; i < timeline_.entries.size(); ++i)
        if (timeline_.entries.at(i).date <= now) due = i;
    model_->show(timeline_.entries.at(due), family_, osVersion_, scheme_.dark());
    if (due + 1 < timeline_.entries.size()) {
        // The entry is chosen afresh from the clock on waking, so a late wake-up skips entries
        // that have already passed.
        const qint64 wait = std::max<qint64>(now.msecsTo(timeline_.entries.at(due + 1).date), 0);
        clock_.after(wait, generation_.get(), [this] { showDueEntry(); });
    } else if (timeline_.policy == ReloadPolicy::AtEnd) {
        // The last entry shows from its moment on; the framework asks for the next timeline
        // once that moment has passed.
        const qint64 wait = std::max<qint64>(now.msecsTo(timeline_.entries.last().date), 0) + 1000;
        // With the last date already past, the wait is 0 + 1000 ms; that second also keeps a
        // timeline that is over at once from reloading in a tight loop.
        clock_.after(wait, generation_.get(), [this] { reload(); });
    }
}

void WidgetWindow::markOpened() {
    QFile mark(QDir(group_).filePath(QStringLiteral("opened")));
    // WriteOnly creates the file or empties an existing one, so its presence is the whole mark. A
    // failure here doesn't stop the line on stdout or the opening of the link.
    if (mark.open(QIODevice::WriteOnly)) mark.close();
    std::fputs("opened\n", stdout);
    std::fflush(stdout);
    // As the phone's system does on a tap: the application opens (or comes to the front).
    if (!opener_.open(QUrl(kOpenLink))) std::fputs("no handler opened tavirol://\n", stderr);
}

}  // namespace tavirol::widget
