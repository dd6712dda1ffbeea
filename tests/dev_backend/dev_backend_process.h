#pragma once
// The development backend started for one test on a free loopback port, with a folder of its
// own, and the application's public API client pointed at it.
#include "api/public_api/public_api_service.h"
#include "base/session/current_user.h"
#include "platform/identity_token.h"
#include "support/build_paths.h"
#include "support/fake_client_environment.h"
#include "support/fake_package_info.h"
#include "support/temp_dir_fixture.h"

#include <QDateTime>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

namespace tavirol::test {


// ID tokens as the desktop identity layer issues them, signed with a given key.
class SignedTokenSource final : public IdTokenSource {
public:
    SignedTokenSource(QByteArray key, QString uid) : signer_(std::move(key)), uid_(std::move(uid)) {}
    QCoro::Task<std::optional<QString>> idToken(bool) override {
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        co_return std::optional<QString>(signer_.issue({uid_, false, now, now + 600}));
    }

private:
    IdentityTokenSigner signer_;
    QString uid_;
};

// Starts the development backend with `arguments` and waits for its first line; `port`
// gets the port it listens on. Fatal failures end the calling function (check
// HasFatalFailure() after it).
inline void launchDevBackend(QProcess& backend, const QStringList& arguments, QString* port) {
    // The backend goes with the test program, even when that one crashes.
    backend.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    backend.start(test::devBackendProgram(), arguments);
    ASSERT_TRUE(backend.waitForStarted(5000));
    QByteArray line;
    while (!line.contains('\n')) {
        ASSERT_TRUE(backend.waitForReadyRead(10000)) << backend.readAllStandardError().constData();
        line += backend.readAllStandardOutput();
    }
    ASSERT_TRUE(line.startsWith("listening on 127.0.0.1:")) << line.constData();
    *port = QString::fromLatin1(line.mid(23).trimmed());
}

class DevBackendProcessTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        startBackend();
    }
    void TearDown() override {
        stopBackend();
        TempDirTest::TearDown();
    }

    // Fatal failures here end the test before its body runs.
    void startBackend(int readTimeoutMs = 15000) {
        bindFakeClientSources();
        backend = std::make_unique<QProcess>();
        QString port;
        // The user's built dictionary unless the test names its own in extraArguments.
        QStringList arguments = {"--port", "0", "--data", path("backend"), "--key", path("support/identity_token.key"),
                                 "--dictionary", builtDictionaryFile()};
        if (testGrants) arguments << QStringLiteral("--allow-test-grants");
        arguments << extraArguments;
        launchDevBackend(*backend, arguments, &port);
        if (HasFatalFailure()) return;
        const QString base = QStringLiteral("http://127.0.0.1:") + port;
        baseUrl = base;
        publicApiServicePod.overrideWith(std::make_shared<PublicApiService>(base, HttpTimeouts{5000, 5000, readTimeoutMs}));
    }
    void stopBackend() {
        if (!backend) return;
        backend->terminate();
        if (!backend->waitForFinished(5000)) backend->kill();
    }

    std::unique_ptr<QProcess> backend;
    bool testGrants = true;  // started with --allow-test-grants
    QStringList extraArguments;  // further arguments of the backend
    QString baseUrl;             // the running backend's address
};

}  // namespace tavirol::test
