#pragma once
// The welcome story's player state: which page shows, whether it plays, and the page
// timer (3 s a page; it goes round again after the last page). Play and pause are the
// commands the screen sends; a page shown is reported through `pageShown`.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class StoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The welcome view model owns it")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(int pageDurationMs READ pageDurationMs CONSTANT)
    // What is left of the current page when it last started or resumed, in ms.
    Q_PROPERTY(int remainingMs READ remainingMs NOTIFY playingChanged)
public:
    explicit StoryController(int pageDurationMs, QObject* parent = nullptr);

    int count() const { return count_; }
    int currentIndex() const { return index_; }
    bool playing() const { return playing_; }
    int pageDurationMs() const { return durationMs_; }
    int remainingMs() const { return remainingMs_; }

    // A new set of pages; `startAt` is shown (pages before it count as shown).
    void setPages(int count, int startAt);
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // Closed: no command has an effect any more.
    void close();

signals:
    void countChanged();
    void currentIndexChanged();
    void playingChanged();
    void pageShown(int index);

private:
    void show(int index);

    QTimer timer_;
    QElapsedTimer started_;
    int durationMs_;
    int remainingMs_;
    int count_ = 0;
    int index_ = 0;
    bool closed_ = false;
    // Kept apart from the timer: the single-shot timer is no longer active when it fires.
    bool playing_ = false;
};

}  // namespace tavirol
