#pragma once
// The add-widget guide's state for as long as its page shows (what `useHomeWidgetGuide`
// keeps): the step (0 to 2), the steps video's state and whether the video is offered.
// The guide page and the onboarding page each make one with their source ("settings",
// "onboarding"). Answers of the widget service that arrive after the page has gone, or
// after the video state has moved on, are dropped.
#include "platform/app_lifecycle.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class HomeWidgetGuideController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(int phone READ phone CONSTANT)
    Q_PROPERTY(bool isLastStep READ isLastStep NOTIFY changed)
    Q_PROPERTY(bool isVideoPlaying READ isVideoPlaying NOTIFY changed)
    Q_PROPERTY(QString videoState READ videoStateName NOTIFY changed)
    Q_PROPERTY(bool videoSupported READ videoSupported NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    // The main button's key; empty means the caller's done label.
    Q_PROPERTY(QString buttonKey READ buttonKey NOTIFY changed)
    Q_PROPERTY(QString secondaryKey READ secondaryKey NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    enum class Video { none, starting, playing, back, unavailable };

    explicit HomeWidgetGuideController(QObject* parent = nullptr);
    ~HomeWidgetGuideController() override;

    void classBegin() override {}
    void componentComplete() override;

    QString source() const { return source_; }
    void setSource(const QString& source);
    bool active() const { return active_; }
    void setActive(bool active);
    int step() const { return step_; }
    int phone() const { return 0; }
    bool isLastStep() const { return step_ == 2; }
    bool isVideoPlaying() const { return video_ == Video::playing; }
    Video video() const { return video_; }
    QString videoStateName() const;
    bool videoSupported() const { return videoSupported_; }
    QString titleKey() const;
    QString buttonKey() const;
    QString secondaryKey() const;
    bool busy() const { return busy_; }

    // Moves on; true when the guide is finished.
    QCoro::Task<bool> next();
    // One step back; false on the first step.
    Q_INVOKABLE bool back();
    Q_INVOKABLE void again();
    // The main button: runs `next` unless busy; `finished` when the guide is done.
    Q_INVOKABLE void pressMain();
    // The text with its first letter upper case (the labels the guide takes from elsewhere).
    Q_INVOKABLE static QString capitalised(const QString& text);
    // The application's lifecycle (the page follows the host's; tests call it directly).
    void onLifecycle(AppLifecycleState state);

signals:
    void sourceChanged();
    void activeChanged();
    void changed();
    void busyChanged();
    void finished();

private:
    bool startsVideo() const;
    bool hasVideo() const;
    void setVideo(Video video);
    void logStep();
    QCoro::Task<void> playVideo();
    QCoro::Task<void> askVideoSupport();
    QCoro::Task<void> runMain();
    void stopVideo();

    QString source_ = QStringLiteral("settings");
    bool active_ = true;
    bool complete_ = false;
    int step_ = 0;
    Video video_ = Video::none;
    bool videoSupported_ = false;
    bool wentAway_ = false;
    bool busy_ = false;
    DevLogger log_{QStringLiteral("home-widget")};
};

}  // namespace tavirol
