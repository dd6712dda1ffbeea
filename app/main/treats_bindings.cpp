/*
 * Binds the remote configuration source and the lesson reporter; both factories look up what they
 * need when they run, not when they are bound.
 */
#include "main/treats_bindings.h"

#include "platform/host_assets.h"
#include "platform/remote_config_source.h"
#include "shared/managers/learning_manager_ports.h"
#include "shared/services/treats_service/treats_service.h"

namespace tavirol {

void bindRemoteConfigSource() {
    remoteConfigSourcePod.bind([] {
        return std::make_shared<DesktopRemoteConfigSource>(DesktopRemoteConfigSource::defaultFilePath(),
                                                           hostAssetsPod().path(QStringLiteral("remote_config.json")));
    });
}

void bindTreatsServices() {
    // The treats service itself serves as the reporter; the explicit return type converts its
    // pointer to the interface.
    lessonTreatsReporterPod.bind([]() -> std::shared_ptr<LessonTreatsReporter> { return treatsServiceProvider.get(); });
}

}  // namespace tavirol
