#pragma once
// The view model of the player screens (AudioPlayerScreen with AudioListScreen or
// AudioStoryScreen): what the screens show of AudioPlayerNotifier's state, the buttons of
// the panel, the position slider and where the item list scrolls.
//
// `items` holds one map per part. A list item: "id", "term", "translation", "example"
// (empty when hidden: an empty text, or a render spec that does not speak it), "visible"
// (any line shown), "current", and "speaking" ("term", "translation", "example" or "")
// for the current item. A story item: "id", "text" and "spoken" (the segment being spoken
// when it lies in this paragraph).
//
// Scrolling: the screens report where their items lie (fractions of the viewport, 0 the top
// edge, 1 the bottom) to listScroll / storyScroll, which answer {"scroll", "index",
// "alignment", "durationMs"}; QML animates.
#include "features/audio_player/audio_player_scroll.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class AudioPlayerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY changed)
    Q_PROPERTY(bool isStory READ isStory NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(double sliderMax READ sliderMax NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString speedIcon READ speedIcon NOTIFY changed)
    Q_PROPERTY(QString replayIcon READ replayIcon NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY changed)
public:
    explicit AudioPlayerViewModel(QObject* parent = nullptr);

    bool hasRecording() const;
    bool isStory() const;
    bool isLoading() const;
    QString title() const;
    bool playing() const;
    double sliderValue() const;
    double sliderMax() const;
    QString elapsedText() const;
    QString totalText() const;
    QVariantList items() const { return items_; }
    int currentIndex() const { return currentIndex_; }
    QString speedIcon() const;
    QString replayIcon() const;
    bool dragging() const { return dragging_; }

    // "audioPlayerX125X24" for 1.25, ...
    static QString speedIconName(double speed);

    Q_INVOKABLE void playPause();
    Q_INVOKABLE void forward();
    Q_INVOKABLE void backward();
    Q_INVOKABLE void cycleSpeed();
    Q_INVOKABLE void cycleReplay();
    Q_INVOKABLE void tapItem(int index);
    Q_INVOKABLE void dragStarted(double value);
    Q_INVOKABLE void dragMoved(double value);
    Q_INVOKABLE void dragEnded();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void close();
    // With nothing loaded and nothing loading, the recordings tab.
    Q_INVOKABLE void leaveWhenEmpty();
    // The word tapped in a story: its term sheet; an added term goes to "Story words".
    Q_INVOKABLE void openWord(const QString& word);

    // Where to scroll now; see audio_player_scroll.h. The arguments are the leading and
    // trailing edges of the first, current and last items (NaN when not laid out).
    Q_INVOKABLE QVariantMap listScroll(double firstLeading, double firstTrailing, double currentLeading,
                                       double currentTrailing, double lastLeading, double lastTrailing) const;
    Q_INVOKABLE QVariantMap storyScroll(double firstLeading, double firstTrailing, double currentLeading,
                                        double currentTrailing, double lastLeading, double lastTrailing) const;

signals:
    void changed();
    void itemsChanged();
    void currentIndexChanged();

private:
    void refresh();
    QVariantMap toMap(const ScrollDecision& d) const;

    QVariantList items_;
    int currentIndex_ = -1;
    bool dragging_ = false;
    DevLogger log_{QStringLiteral("AudioPlayerScreen")};
};

}  // namespace tavirol
