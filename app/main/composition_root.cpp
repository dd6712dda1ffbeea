#include "main/composition_root.h"

#include "base/time/clock.h"
#include "main/isar_collections.h"
#include "platform/clipboard.h"
#include "platform/host_assets.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "platform/remote_config_source.h"
#include "platform/share_sheet.h"
#include "platform/toast_presenter.h"
#include "services/file_system/file_system_service.h"
#include "services/isar/isar_service.h"
#include "services/logger/log_file.h"

namespace tavirol {

void composeServices(const HostContext& context) {
    // Base: time and the desktop's platform layers.
    clockPod.bind([] { return std::make_shared<SystemClock>(); });
    keyValueStorePod.bind([] { return std::make_shared<IniKeyValueStore>(); });
    packageInfoSourcePod.bind([] { return std::make_shared<DesktopPackageInfoSource>(); });
    clipboardPod.bind([] { return std::make_shared<DesktopClipboard>(); });
    shareSheetPod.bind([] { return std::make_shared<DesktopShareSheet>(); });
    hostAssetsPod.bind([folder = context.assetsPath] { return std::make_shared<HostAssets>(folder); });
    toastPresenterPod.bind([] { return std::make_shared<NullToastPresenter>(); });
    remoteConfigSourcePod.bind([] { return std::make_shared<DesktopRemoteConfigSource>(); });

    // The log: "logs.txt" in the application's temporary folder, asked with each line so
    // that a folder the system emptied is made again and a refused folder's note is logged.
    // The log file keeps the folder service it asks: a line logged while the process ends
    // must not reach for a provider that is already gone.
    logFilePod.bind([] {
        return std::make_shared<LogFile>(
            [files = fileSystemServicePod.get()] { return files->appTemporaryDirectory(); });
    });

    // The object database: "<documents>/isar", holding the application's collections.
    isarServicePod.bind([] {
        auto service = std::make_shared<IsarService>([] { return fileSystemServicePod().appDocumentsDirectory(); });
        service->setCollections(isarCollections());
        return service;
    });
}

}  // namespace tavirol
