/*
 * Defines the media controls pod and the variant for a missing bus, whose start only writes a log
 * line.
 */
#include "platform/media_controls.h"

#include "services/logger/logger_service.h"

namespace tavirol {

const Pod<MediaControls> mediaControlsPod;

void NoMediaControls::start(const MediaControlsConfiguration&) {
    DevLogger(QStringLiteral("media_controls"))
        .info(QStringLiteral("No session bus: the system media controls are not shown"));
}

}  // namespace tavirol
