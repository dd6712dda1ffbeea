// The desktop identity service: stored users, salted digests, the session across starts,
// tokens the development backend accepts, reset mails; and what the log never holds.
#include "auth_test_base.h"

#include "platform/desktop_cloud_auth.h"
#include "platform/identity_token.h"
#include "services/file_system/file_system_service.h"
#include "support/log_text.h"

#include <QFile>

namespace tavirol::test {
namespace {

class DesktopCloudAuthTest : public AuthTest {
protected:
    // Gives empty bytes when the file cannot be opened, so a check for absent text needs a
    // positive check beside it, such as the count of users.
    QByteArray usersFile() const {
        QFile f(path(QStringLiteral("identity/users.json")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Turns the outcome into a string: the code of a CloudError, or an empty string on success.
    // Other exceptions pass through and fail the test.
    static QString codeOf(QCoro::Task<AuthResult>&& task) {
        try {
            runTask(std::move(task));
        } catch (const CloudError& e) {
            return e.code();
        }
        return {};
    }
};

// Both users get the same password, so a difference between their stored entries cannot come from
// the password itself.
TEST_F(DesktopCloudAuthTest, PasswordsAreKeptOnlyAsSaltedDigests) {
    auto desk = makeDesktopAuth();
    run(desk->createUserWithEmail(QStringLiteral("ann@example.com"), QStringLiteral("correct horse")));
    run(desk->signOut());
    run(desk->createUserWithEmail(QStringLiteral("bob@example.com"), QStringLiteral("correct horse")));
    const QByteArray stored = usersFile();
    // Searches the raw bytes rather than one field, so the plain password is found wherever it
    // might stand in the file.
    EXPECT_FALSE(stored.contains("correct horse"));
    const Json users = Json::parse(stored.constData());
    ASSERT_EQ(users.size(), 2u);
    // The salt is stored as base64 text; 16 bytes take 24 characters there, so the length is
    // checked after decoding.
    const auto salt0 = QByteArray::fromBase64(QByteArray::fromStdString(users[0]["salt"].get<std::string>()));
    const auto salt1 = QByteArray::fromBase64(QByteArray::fromStdString(users[1]["salt"].get<std::string>()));
    EXPECT_EQ(salt0.size(), 16);
    EXPECT_NE(salt0, salt1) << "each password has its own salt";
    EXPECT_NE(users[0]["digest"], users[1]["digest"]);
    // The mask keeps only the two read bits for group and others, and both must be off. The
    // owner's bits are not compared.
    EXPECT_EQ(QFile(path(QStringLiteral("identity/users.json"))).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST_F(DesktopCloudAuthTest, SignInCasesAndTheSessionAcrossStarts) {
    auto desk = makeDesktopAuth();
    run(desk->createUserWithEmail(QStringLiteral("Ann@Example.com"), QStringLiteral("secret1")));
    const QString uid = desk->currentUser()->uid;
    run(desk->signOut());
    const std::vector<std::tuple<const char*, const char*, const char*>> cases{
        {"ann@example.com", "nope", "wrong-password"},
        {"who@example.com", "secret1", "user-not-found"},
        {" ANN@example.com ", "secret1", ""},
    };
    for (const auto& [email, password, code] : cases)
        EXPECT_EQ(codeOf(desk->signInWithEmail(QString::fromUtf8(email), QString::fromUtf8(password))), QString::fromUtf8(code)) << email;
    // The first object is still alive here, so the session must have been written at sign-in and
    // not when the object is destroyed.
    EXPECT_EQ(makeDesktopAuth()->currentUser()->uid, uid) << "a new start finds the signed-in user";
    // The address differs from the registered one only in case and still counts as taken, even
    // with another password.
    EXPECT_EQ(codeOf(desk->createUserWithEmail(QStringLiteral("ann@example.com"), QStringLiteral("secret2"))),
              QStringLiteral("email-already-in-use"));
    // Custom tokens and the Apple provider are refused with a code of their own, which callers can
    // tell from a wrong password.
    EXPECT_EQ(codeOf(desk->signInWithCustomToken(QStringLiteral("t"))), QStringLiteral("operation-not-allowed"));
    EXPECT_EQ(codeOf(desk->signInWithProvider(provider_ids::kApple, {}, {})), QStringLiteral("operation-not-allowed"));
}

TEST_F(DesktopCloudAuthTest, VerifyingAndLinkingKeepTheAnonymousUser) {
    auto desk = makeDesktopAuth();
    run(desk->createUserWithEmail(QStringLiteral("ann@example.com"), QStringLiteral("secret1")));
    run(desk->signOut());
    const CloudUser anon = run(desk->signInAnonymously());
    // A wrong password throws and a right one returns, yet neither may replace the current user.
    // The uid check after both calls covers the two outcomes.
    EXPECT_THROW(run(desk->verifyEmailCredential(QStringLiteral("ann@example.com"), QStringLiteral("bad"))), CloudError);
    run(desk->verifyEmailCredential(QStringLiteral("ann@example.com"), QStringLiteral("secret1")));
    EXPECT_EQ(desk->currentUser()->uid, anon.uid);
    // Linking turns the anonymous user into an e-mail user under the same uid, so data kept under
    // that uid still belongs to the user.
    const auto linked = run(desk->linkWithEmail(QStringLiteral("cy@example.com"), QStringLiteral("secret3")));
    EXPECT_EQ(linked.user.uid, anon.uid);
    EXPECT_FALSE(linked.user.isAnonymous);
    run(desk->signOut());
    // Signing out and in again proves that the link was stored, and not just set on the current
    // user.
    EXPECT_EQ(run(desk->signInWithEmail(QStringLiteral("cy@example.com"), QStringLiteral("secret3"))).user.uid, anon.uid);
}

TEST_F(DesktopCloudAuthTest, TokensAreSignedForTheDevelopmentBackend) {
    auto desk = makeDesktopAuth();
    // With nobody signed in the result is empty and nothing is thrown.
    EXPECT_EQ(run(desk->idToken(false)), std::nullopt);
    const CloudUser anon = run(desk->signInAnonymously());
    const auto token = run(desk->idToken(false));
    ASSERT_TRUE(token.has_value());
    // The signer takes its key from the app support directory, as the backend's side would.
    // Verification can succeed only if the desktop service signed with that same key; a newly made
    // one would not match.
    const IdentityTokenSigner signer(IdentityTokenSigner::loadOrCreateKey(
        IdentityTokenSigner::keyFileIn(fileSystemServicePod().appSupportDirectory())));
    // The time comes from the test's clock, cut to whole seconds: 1,765,000,000,123 ms becomes
    // 1,765,000,000 s.
    const auto claims = signer.verify(*token, clock->now().micros / Instant::kMicrosPerSecond);
    ASSERT_TRUE(claims.has_value());
    EXPECT_EQ(claims->uid, anon.uid);
    EXPECT_TRUE(claims->isAnonymous);
    EXPECT_EQ(run(desk->idToken(false)), token) << "kept until renewal is due";
}

TEST_F(DesktopCloudAuthTest, ResetMailsGoToTheOutboxForKnownAddresses) {
    auto desk = makeDesktopAuth();
    run(desk->createUserWithEmail(QStringLiteral("ann@example.com"), QStringLiteral("secret1")));
    // An unknown address completes without an error and leaves no mail, so the outbox must hold
    // just the one line from the next call.
    run(desk->sendPasswordResetEmail(QStringLiteral("nobody@example.com")));
    run(desk->sendPasswordResetEmail(QStringLiteral("ANN@example.com")));
    QFile outbox(fileSystemServicePod().appSupportDirectory() + QStringLiteral("/cloud/outbox.jsonl"));
    ASSERT_TRUE(outbox.open(QIODevice::ReadOnly));
    // Trimming drops the newline at the end; without it the split would give an empty second
    // element and a count of 2 for one mail.
    const auto lines = outbox.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Json::parse(lines[0].constData())["to"], "ann@example.com");
}

TEST_F(DesktopCloudAuthTest, TheLogHoldsNeitherAddressNorToken) {
    auto desk = makeDesktopAuth();
    // Both pods are rebound before service() is called, so the whole login runs through the
    // desktop sign-in and its real tokens.
    cloudAuthPod.overrideWith(desk);
    cloudIdentityPod.overrideWith(desk);
    run(desk->createUserWithEmail(QStringLiteral("private.person@example.com"), QStringLiteral("hunter22")));
    run(desk->signOut());
    auto& s = service();
    s.startListeningUserMessages();
    // Two sign-ins in a row give two users, hence the wait for at least two login requests.
    // Listening starts before them so that both changes are seen.
    run(s.signInAnonymously());
    run(s.signInWithEmail({QStringLiteral("private.person@example.com"), QStringLiteral("hunter22")}));
    // The e-mail user may count as synced before its own login has reached the backend.
    waitUntil([&] { return s.backendBootstrapState().isSyncedFor(desk->currentUser()->uid) && loginRequests() >= 2u; });
    const auto token = run(desk->idToken(false));
    ASSERT_TRUE(token.has_value());
    EXPECT_GE(loginRequests(), 2u);
    const QString log = logText();
    // An expected message must be there first: it proves that the log was captured, without which
    // the checks for absent text would pass on an empty log.
    EXPECT_TRUE(log.contains(QStringLiteral("Deferred auth bootstrap completed")));
    EXPECT_FALSE(log.contains(QStringLiteral("private.person"), Qt::CaseInsensitive));
    EXPECT_FALSE(log.contains(QStringLiteral("hunter22")));
    // Sections count from 0, so in "a.b.c" section 2 is "c". Going line by line shows which
    // message holds that part; the checks below then cover the whole log.
    for (const auto& line : log.split(QLatin1Char('\n')))
        if (line.contains(token->section(QLatin1Char('.'), 2, 2))) ADD_FAILURE() << line.toStdString();
    EXPECT_FALSE(log.contains(token->section(QLatin1Char('.'), 1, 1)));
    EXPECT_FALSE(log.contains(token->section(QLatin1Char('.'), 2, 2)));
}

}  // namespace
}  // namespace tavirol::test
