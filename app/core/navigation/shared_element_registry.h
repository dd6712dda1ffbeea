#pragma once
// Shared elements: a mark that appears on two pages (the same tag on both) moves from its
// place on one page to its place on the other when a page enters or leaves, instead of
// vanishing and reappearing. `SharedElement.qml` wraps the mark and registers it here; the
// page stack tells the registry when a page has entered and when it starts to leave. The
// registry pairs the marks and announces each move; the elements draw it (a copy flies in
// the window's top-level overlay while both marks are hidden).
//
// A move runs only between two live elements of the same non-empty tag on different
// pages, the partner being visible, and never while the platform asks for reduced motion.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tavirol {

class SharedElementRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The tags, in their text form.
    Q_PROPERTY(QString onboardingAppBar READ onboardingAppBar CONSTANT)
    Q_PROPERTY(QString pageBottomActionsTransition READ pageBottomActionsTransition CONSTANT)
    Q_PROPERTY(QString streakGraphCalendarTransition READ streakGraphCalendarTransition CONSTANT)
public:
    // The length of a move when the page that causes it has no transition of its own.
    static constexpr int kDefaultDurationMs = 300;

    using QObject::QObject;

    QString onboardingAppBar() const;
    QString pageBottomActionsTransition() const;
    QString streakGraphCalendarTransition() const;

    // An element came to life or went away (its tag is read when a page moves).
    Q_INVOKABLE void add(QQuickItem* element);
    Q_INVOKABLE void remove(QQuickItem* element);
    // A page was created on top of the stack; its transition lasts `durationMs` (0: none).
    // The pairing waits for the event loop, so that the page's content has loaded; an
    // element that appears later while the page is still entering (content shown once its
    // data has loaded) moves for the rest of the transition.
    Q_INVOKABLE void pageEntered(QQuickItem* page, int durationMs);
    // A page started to leave over `durationMs`: its elements move back to their partners.
    Q_INVOKABLE void pageLeaving(QQuickItem* page, int durationMs);
    // The flight of the id reached its end (or lost an element): both elements show again.
    Q_INVOKABLE void land(int flightId);
    // Whether the element is hidden for a move now.
    Q_INVOKABLE bool isFlying(QQuickItem* element) const;

signals:
    // A copy of `copied` flies from `from`'s place to `to`'s; both are hidden meanwhile.
    void flightStarted(int flightId, QQuickItem* from, QQuickItem* to, QQuickItem* copied, int durationMs);
    void flightEnded(int flightId);

private:
    struct Flight {
        int id = 0;
        QPointer<QQuickItem> from;
        QPointer<QQuickItem> to;
    };
    enum class Direction { in, out };
    struct Entering {
        QPointer<QQuickItem> page;
        QElapsedTimer since;
        int durationMs = 0;
    };

    void pair(QQuickItem* page, int durationMs, Direction direction);
    void pairElement(QQuickItem* element, QQuickItem* page, int durationMs, Direction direction);
    void pairLateArrival(QQuickItem* element);
    QQuickItem* partnerOf(QQuickItem* element, const QString& tag, QQuickItem* page) const;
    void endFlightsOf(QQuickItem* element);
    static QString tagOf(const QQuickItem* element);

    std::vector<QPointer<QQuickItem>> elements_;  // in the order they came
    std::vector<Flight> flights_;
    std::vector<Entering> entering_;  // pages whose transition may still be running
    int lastFlightId_ = 0;
};

}  // namespace tavirol
