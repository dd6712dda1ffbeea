#pragma once
// The widget on the desktop: a frameless window that follows the timeline as the widget
// framework would (the next entry at its moment, a new timeline at the end, after a
// button's action and when the application stores new data), runs the buttons' actions,
// holds a lock in <group>/placed/ while it shows, and on a tap outside the buttons marks
// <group>/opened and opens "tavirol://" with the desktop's URL handler, which starts the
// application or brings the running one to the front. It draws in the desktop's colour
// scheme and follows its changes.
#include "timeline/word_entry.h"
#include "views/word_widget.h"

#include <QFileSystemWatcher>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace tavirol::widget {

class WordStore;
class WordProvider;
class WordSpeaker;
class WordWidgetModel;
class WidgetViewHost;
class WidgetClock;
class ColorScheme;
class UrlOpener;

class WidgetWindow final : public QObject {
    Q_OBJECT
public:
    static inline const QString kOpenLink = QStringLiteral("tavirol://");

    WidgetWindow(QString groupFolder, WordStore& store, const WordProvider& provider, WordSpeaker& speaker,
                 WidgetClock& clock, ColorScheme& scheme, UrlOpener& opener, WidgetFamily family, int osVersion);
    ~WidgetWindow() override;

    // Shows the window; false with the reason when it cannot.
    bool show(QString* error);

    // What it shows, for tests.
    WordWidgetModel& model() { return *model_; }
    WidgetViewHost& host() { return *host_; }

private:
    void reload();
    void showDueEntry();
    void markOpened();

    QString group_;
    WordStore& store_;
    const WordProvider& provider_;
    WordSpeaker& speaker_;
    WidgetClock& clock_;
    ColorScheme& scheme_;
    UrlOpener& opener_;
    WidgetFamily family_;
    int osVersion_;
    WordTimeline timeline_;
    std::unique_ptr<WordWidgetModel> model_;
    std::unique_ptr<WidgetViewHost> host_;
    std::unique_ptr<QLockFile> placed_;
    QFileSystemWatcher watcher_;
    // Drops the waits of an older timeline.
    std::unique_ptr<QObject> generation_;
};

}  // namespace tavirol::widget
