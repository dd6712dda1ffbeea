#include "main/composition_root.h"

#include "base/time/clock.h"
#include "api/client_environment.h"
#include "main/isar_collections.h"
#include "platform/clipboard.h"
#include "platform/haptics.h"
#include "platform/cloud_app.h"
#include "platform/cloud_functions.h"
#include "platform/cloud_identity.h"
#include "platform/crash_reporter.h"
#include "platform/document_store.h"
#include "platform/file_storage.h"
#include "platform/product_analytics_sink.h"
#include "platform/push_messaging.h"
#include "platform/vendor_id.h"
#include "services/firebase/db_service.h"
#include "services/firebase/firebase_service.h"
#include "platform/host_assets.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "platform/remote_config_source.h"
#include "platform/share_sheet.h"
#include "platform/toast_presenter.h"
#include "services/file_system/file_system_service.h"
#include "services/i18n/i18n_service.h"
#include "services/isar/isar_service.h"
#include "services/logger/log_file.h"
#include "shared/components/toast_service.h"
#include "shared/services/migration_helper.h"

namespace tavirol {

void composeServices(const HostContext& context) {
    // Base: time and the desktop's platform layers.
    clockPod.bind([] { return std::make_shared<SystemClock>(); });
    keyValueStorePod.bind([] { return std::make_shared<IniKeyValueStore>(); });
    packageInfoSourcePod.bind([] { return std::make_shared<DesktopPackageInfoSource>(); });
    clipboardPod.bind([] { return std::make_shared<DesktopClipboard>(); });
    shareSheetPod.bind([] { return std::make_shared<DesktopShareSheet>(); });
    hostAssetsPod.bind([folder = context.assetsPath] { return std::make_shared<HostAssets>(folder); });
    // Toasts are shown by the interface kit's toast service, over every page.
    toastPresenterPod.bind([]() -> std::shared_ptr<ToastPresenter> { return toastServicePod.get(); });
    hapticsPod.bind([] { return std::make_shared<DesktopHaptics>(); });
    remoteConfigSourcePod.bind([] { return std::make_shared<DesktopRemoteConfigSource>(); });

    // The cloud side: small layers that keep on this machine what would have been sent
    // (files under "cloud/" in the support folder). Nobody is signed in to the cloud identity
    // until sign-in is built on it.
    cloudAppPod.bind([] { return std::make_shared<DesktopCloudApp>(); });
    cloudIdentityPod.bind([] { return std::make_shared<NobodyCloudIdentity>(); });
    documentStorePod.bind([] { return std::make_shared<DesktopDocumentStore>(); });
    fileStoragePod.bind([] {
        QString bucket;
        try {
            bucket = firebaseServicePod().appOptions().storageBucket;
        } catch (const std::exception&) {
            // No options: the cloud start logs that; the storage still names its objects.
        }
        return std::make_shared<DesktopFileStorage>(bucket);
    });
    cloudFunctionsPod.bind([] { return std::make_shared<DesktopCloudFunctions>(); });
    productAnalyticsSinkPod.bind([] { return std::make_shared<DesktopProductAnalyticsSink>(); });
    crashReporterPod.bind([] { return std::make_shared<DesktopCrashReporter>(); });
    pushMessagingPod.bind([] { return std::make_shared<DesktopPushMessaging>(); });
    vendorIdSourcePod.bind([] { return std::make_shared<DesktopVendorIdSource>(); });
    // The backend clients' device header is the user document's device identifier.
    deviceIdSourcePod.bind([] { return std::make_shared<DbServiceDeviceIdSource>(); });
    // Keys are translated by the localisation layer.
    uiTranslatorPod.bind([]() -> std::shared_ptr<UiTranslator> { return i18nServicePod.get(); });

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
        service->setRepairs(std::make_shared<MigrationRepairs>());
        return service;
    });
}

}  // namespace tavirol
