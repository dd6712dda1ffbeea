#pragma once
// What the audio tab shows of the listening player: its status, how far the recording has
// played and the "position/total" label. Follows audioPlayerStateProvider.
#include "services/logger/logger_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

struct AudioPlayerState;

// "loading" while a recording loads, else "playing", "paused" or "stopped".
QString audioTabStatus(const AudioPlayerState& state);
// Position over total duration, in whole milliseconds; 0 when the total is under 1 ms.
double audioTabProgress(const AudioPlayerState& state);
// "1:05/3:20".
QString audioTabPositionLabel(const AudioPlayerState& state);

class AudioTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString positionLabel READ positionLabel NOTIFY changed)
public:
    explicit AudioTabState(QObject* parent = nullptr);

    QString status() const { return status_; }
    double progress() const { return progress_; }
    QString positionLabel() const { return positionLabel_; }

signals:
    void changed();

private:
    void refresh();

    QString status_ = QStringLiteral("stopped");
    double progress_ = 0;
    QString positionLabel_;
    DevLogger log_{QStringLiteral("AudioTabState")};
};

}  // namespace tavirol
