#pragma once
// The loader shown while a recording is made: a pie that creeps along
// AsymptoticProgressSimulation while RecordingCreateNotifier::saveRecording runs (once; a
// second start while one runs is ignored), then fills to 1.0 in 700 ms (ease-out cubic),
// closes itself and the create screen, opens the player with the positive sound and plays.
// A failed save toasts "recordings_page.infoToast.failedToCreateRecording" and goes to the
// recordings tab. A result that arrives after the loader is gone is not acted upon.
//
// The curve reads clockPod(); a timer asks for frames while the loader shows (`tick`).
#include "base/time/instant.h"
#include "services/logger/logger_service.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

class CreateRecordingLoaderViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool completing READ completing NOTIFY progressChanged)
public:
    static constexpr double kCompletionMs = 700.0;

    explicit CreateRecordingLoaderViewModel(QObject* parent = nullptr);

    // The shown progress, 0 to 1.
    double progress() const;
    double rawProgress() const { return progress_; }
    QString title() const;
    bool completing() const { return completeStart_.has_value(); }
    bool running() const { return running_; }

    // Starts the curve and the save (once).
    Q_INVOKABLE void start();
    // Moves the curve to the clock's time.
    Q_INVOKABLE void tick();

signals:
    void progressChanged();

private:
    QCoro::Task<void> startProcesses();
    void setProgress(double value);
    void navigateToAudioPlayer();
    void fail();
    double secondsSince(Instant from) const;

    std::optional<Instant> startedAt_;
    std::optional<Instant> completeStart_;
    double completeFrom_ = 0.0;
    double progress_ = 0.0;
    bool running_ = false;
    bool finished_ = false;
    QTimer frames_;
    DevLogger log_{QStringLiteral("create_recording_loader")};
};

}  // namespace tavirol
