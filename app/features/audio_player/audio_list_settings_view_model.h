#pragma once
// The view model of the player's listening settings page (AudioListSettingsScreen). Leaving
// the page goes back at once; when the settings or a voice changed meanwhile, it then shows
// "audio_list_settings.toasts.updating_audio_list", clears the mark and renders and plays
// the loaded recording again.
#include "services/logger/logger_service.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class AudioListSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AudioListSettingsViewModel(QObject* parent = nullptr);

    Q_INVOKABLE void leave();
    // The back handling; completes once the rebuild ended (or at once without a change).
    QCoro::Task<void> leaveAndRebuild();

private:
    DevLogger log_{QStringLiteral("AudioListSettingsScreen")};
};

}  // namespace tavirol
