#pragma once
// The fixture of the backend-client tests: a fake backend on loopback, the client
// environment replaced by fakes, short time-outs, and a way to run a task to its end.
#include "api/public_api/public_api_service.h"
#include "base/di/pod.h"
#include "base/session/current_user.h"
#include "platform/package_info.h"
#include "services/logger/log_file.h"
#include "support/log_text.h"
#include "support/fake_backend.h"
#include "support/fake_client_environment.h"
#include "support/fake_package_info.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QCoro/QCoroTask>
#include <QFile>

namespace tavirol::test {

class ApiTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        identity = std::make_shared<FakeIdTokenSource>();
        deviceIds = std::make_shared<FakeDeviceIdSource>();
        device = std::make_shared<FakeDeviceContextSource>();
        translator = std::make_shared<FakeUiTranslator>();
        packageInfo = std::make_shared<FakePackageInfoSource>();
        deviceIdSourcePod.overrideWith(deviceIds);
        deviceContextSourcePod.overrideWith(device);
        uiTranslatorPod.overrideWith(translator);
        packageInfoSourcePod.overrideWith(packageInfo);
        api = std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{2000, 2000, 2000});
        publicApiServicePod.overrideWith(api);
    }
    void TearDown() override {
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }

    template <class T>
    static T run(QCoro::Task<T>&& task) {
        return runTask(std::move(task));
    }
    static void run(QCoro::Task<void>&& task) { runTask(std::move(task)); }

    // Runs the task and gives the exception it ended with (fails the test when none).
    template <class E, class T>
    static E failureOf(QCoro::Task<T>&& task) {
        try {
            run(std::move(task));
        } catch (const E& e) {
            return e;
        }
        ADD_FAILURE() << "the task did not fail with the expected exception";
        throw std::runtime_error("no failure");
    }

    // Signs a user in whose ID tokens come from `identity`; signOut() leaves nobody signed in.
    void signIn() { currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("user-1"), .idTokens = identity}); }
    static void signOut() { currentUserPod().signOut(); }


    FakeBackend backend;
    std::shared_ptr<FakeIdTokenSource> identity;
    std::shared_ptr<FakeDeviceIdSource> deviceIds;
    std::shared_ptr<FakeDeviceContextSource> device;
    std::shared_ptr<FakeUiTranslator> translator;
    std::shared_ptr<FakePackageInfoSource> packageInfo;
    std::shared_ptr<PublicApiService> api;
};

}  // namespace tavirol::test
