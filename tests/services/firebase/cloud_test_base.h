/*
 * SetUp makes each fake, keeps it in a member and binds it to its pod, so the test and the code
 * under test work on the same object. A test prepares state through the member, runs the service,
 * and then reads the fake to see what arrived. Remote config differs: a real RemoteConfig is bound
 * over a fake source. Derived fixtures call this SetUp first and then rebind what they need to
 * replace.
 */
#pragma once
// The fixture of the cloud-service tests: every cloud layer replaced by its fake, a cloud
// user that can be signed in and out, the backend on loopback (for the analytics events),
// a fixed clock and device.
#include "../../api/api_test_base.h"
#include "base/time/clock.h"
#include "platform/key_value_store.h"
#include "services/firebase/firebase_service.h"
#include "services/firebase/remote_config.h"
#include "support/fake_cloud.h"
#include "support/fake_key_value_store.h"
#include "support/fake_remote_config_source.h"

namespace tavirol::test {

class CloudTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // The time lies 123 ms past a full second, so a result that was cut to whole seconds can
        // be told from one that kept the milliseconds.
        clock = std::make_shared<ManualClock>(Instant::fromMillis(1'765'000'000'123));
        clockPod.overrideWith(clock);
        prefs = std::make_shared<FakeKeyValueStore>();
        keyValueStorePod.overrideWith(prefs);
        cloudApp = std::make_shared<FakeCloudApp>();
        cloudAppPod.overrideWith(cloudApp);
        identity2 = std::make_shared<FakeCloudIdentity>();
        cloudIdentityPod.overrideWith(identity2);
        store = std::make_shared<FakeDocumentStore>();
        documentStorePod.overrideWith(store);
        storage = std::make_shared<FakeFileStorage>();
        fileStoragePod.overrideWith(storage);
        functions = std::make_shared<FakeCloudFunctions>();
        cloudFunctionsPod.overrideWith(functions);
        analytics = std::make_shared<FakeProductAnalyticsSink>();
        productAnalyticsSinkPod.overrideWith(analytics);
        crashes = std::make_shared<FakeCrashReporter>();
        crashReporterPod.overrideWith(crashes);
        push = std::make_shared<FakePushMessaging>();
        pushMessagingPod.overrideWith(push);
        vendorIds = std::make_shared<FakeVendorIdSource>();
        vendorIdSourcePod.overrideWith(vendorIds);
        // The package info and the device are not made here, so the base SetUp has to run before
        // these lines.
        packageInfo->info.version = QStringLiteral("3.2.1");
        device->zone = QStringLiteral("Europe/Paris");
        // Tests change settings through the values of this source, where even a switch is text
        // such as "true" or "false".
        remoteSource = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(remoteSource));
    }

    // Signs a cloud user in (without telling the listeners).
    CloudUser signInCloud(CloudUser user) {
        // Only sets the field on the fake. The user is handed back so that a test can go on using
        // its uid.
        identity2->user = user;
        return user;
    }
    // Only the uid varies: two accounts made here share address, name and provider. The creation
    // time lies 65,000,000 s, about 752 days, before the test's clock.
    static CloudUser account(const QString& uid = QStringLiteral("u1")) {
        return CloudUser{.uid = uid,
                         .isAnonymous = false,
                         .email = QStringLiteral("ann@example.com"),
                         .displayName = QStringLiteral("Ann Lee"),
                         .providerIds = {QStringLiteral("google.com")},
                         .creationTime = Instant::fromMillis(1'700'000'000'000)};
    }
    // The other fields keep their defaults, so this user has no address, name or provider set
    // here.
    static CloudUser anonymous(const QString& uid = QStringLiteral("anon")) {
        return CloudUser{.uid = uid, .isAnonymous = true};
    }

    // Reads the fake store directly and not through a service, so a test sees what was really
    // written under "users".
    std::optional<Json> userDocument(const QString& uid = QStringLiteral("u1")) const {
        return store->document(QStringLiteral("users"), uid);
    }

    // A second SetUp within one test replaces all these fakes. A pointer or reference taken before
    // it still leads to the old ones, which the pods no longer serve.
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<FakeKeyValueStore> prefs;
    std::shared_ptr<FakeCloudApp> cloudApp;
    std::shared_ptr<FakeCloudIdentity> identity2;
    std::shared_ptr<FakeDocumentStore> store;
    std::shared_ptr<FakeFileStorage> storage;
    std::shared_ptr<FakeCloudFunctions> functions;
    std::shared_ptr<FakeProductAnalyticsSink> analytics;
    std::shared_ptr<FakeCrashReporter> crashes;
    std::shared_ptr<FakePushMessaging> push;
    std::shared_ptr<FakeVendorIdSource> vendorIds;
    std::shared_ptr<FakeRemoteConfigSource> remoteSource;
};

}  // namespace tavirol::test
