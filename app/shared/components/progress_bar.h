#pragma once
// The progress bar's decisions: the filled fraction of value / max (clamped to 0...1; a max
// of 0 or less is an empty bar), and the flash after a change: green (`success`) when the
// value grew, red (`failure`) when it shrank or when the owner reports a failed answer
// through its ProgressBarController. The flash lasts `flashMs`; ProgressBar.qml draws.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

enum class ProgressBarTransition { success, failure, neutral };

// The filled fraction; not finite or out of range values are clamped (max 0 → 0).
double progressFraction(double value, double max);

class ProgressBarState;

// Lets the owner of a bar trigger the failure flash; does nothing without a bar.
class ProgressBarController : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    Q_INVOKABLE void triggerFailureAnimation();
    void attach(ProgressBarState* bar);
    void detach(ProgressBarState* bar);
    bool attached() const { return bar_ != nullptr; }

private:
    QPointer<ProgressBarState> bar_;
};

class ProgressBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(tavirol::ProgressBarController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString transition READ transitionName NOTIFY flashChanged)
    Q_PROPERTY(bool flashing READ flashing NOTIFY flashChanged)
    Q_PROPERTY(int flashMs READ flashMs WRITE setFlashMs NOTIFY flashMsChanged)
public:
    static constexpr int kFlashMs = 800;
    explicit ProgressBarState(QObject* parent = nullptr);
    ~ProgressBarState() override;

    int value() const { return value_; }
    void setValue(int value);
    int max() const { return max_; }
    void setMax(int max);
    ProgressBarController* controller() const { return controller_; }
    void setController(ProgressBarController* controller);
    ProgressBarTransition transition() const { return transition_; }
    QString transitionName() const;
    bool flashing() const { return flashTimer_.isActive(); }
    int flashMs() const { return flashMs_; }
    void setFlashMs(int ms);

    // The fraction of a (possibly animated) value of this bar's max.
    Q_INVOKABLE double fractionOf(double animatedValue) const { return progressFraction(animatedValue, max_); }
    void flashFailure();

signals:
    void valueChanged();
    void maxChanged();
    void controllerChanged();
    void flashChanged();
    void flashMsChanged();

private:
    void flash(ProgressBarTransition t);
    int value_ = 0;
    int max_ = 0;
    bool valueSet_ = false;
    QPointer<ProgressBarController> controller_;
    ProgressBarTransition transition_ = ProgressBarTransition::neutral;
    int flashMs_ = kFlashMs;
    QTimer flashTimer_;
};

}  // namespace tavirol
