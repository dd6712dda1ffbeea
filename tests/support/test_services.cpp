#include "support/build_paths.h"
#include "support/test_services.h"

#include "base/time/clock.h"
#include "platform/clipboard.h"
#include "support/fake_url_launcher.h"
#include "platform/haptics.h"
#include "platform/reduced_motion.h"
#include "platform/host_assets.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "platform/remote_config_source.h"
#include "platform/share_sheet.h"
#include "platform/short_links.h"
#include "platform/toast_presenter.h"
#include "services/file_system/file_system_service.h"
#include "services/logger/log_file.h"
#include "support/fake_audio.h"
#include "support/fake_media_controls.h"
#include "support/fake_speech_recognizer.h"

namespace tavirol::test {

void bindTestServices() {
    // Sounds never reach a device in tests: a noting session and scripted players.
    audioSessionPod.bind([] { return std::make_shared<FakeAudioSession>(); });
    soundPlayerFactoryPod.bind([] { return std::make_shared<FakeSoundPlayerFactory>(); });
    // No system media controls: the fake keeps what the player publishes.
    mediaControlsPod.bind([] { return std::make_shared<FakeMediaControls>(); });
    clockPod.bind([] { return std::make_shared<SystemClock>(); });
    keyValueStorePod.bind([] { return std::make_shared<IniKeyValueStore>(); });
    packageInfoSourcePod.bind([] { return std::make_shared<DesktopPackageInfoSource>(); });
    clipboardPod.bind([] { return std::make_shared<DesktopClipboard>(); });
    shareSheetPod.bind([] { return std::make_shared<DesktopShareSheet>(); });
    shortLinkServicePod.bind([] { return std::make_shared<DesktopShortLinks>(); });
    // No test opens a browser: the fake answers like the desktop and only records.
    urlLauncherPod.bind([] { return std::make_shared<test::FakeUrlLauncher>(); });
    toastPresenterPod.bind([] { return std::make_shared<NullToastPresenter>(); });
    remoteConfigSourcePod.bind([] { return std::make_shared<DesktopRemoteConfigSource>(); });
    hapticsPod.bind([] { return std::make_shared<DesktopHaptics>(); });
    reducedMotionPod.bind([] { return std::make_shared<DesktopReducedMotion>(); });
    // No microphone: tests that dictate put a recogniser or an engine of their own in place.
    speechRecognizerPod.bind([] { return std::make_shared<FakeSpeechRecognizer>(); });
    // The host's assets as they ship: translation tables, pictures, fonts.
    hostAssetsPod.bind([] { return std::make_shared<HostAssets>(test::hostAssetsDir()); });
    // The temporary folder is asked on each use, so every line goes to the folder of the
    // test that writes it (each test points TMPDIR at its own).
    logFilePod.bind([] {
        return std::make_shared<LogFile>([] { return fileSystemServicePod().appTemporaryDirectory(); });
    });
}

}  // namespace tavirol::test
