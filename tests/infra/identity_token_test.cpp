/*
 * Checks how signed identity tokens are issued and verified, and how the signing key is kept on
 * disk. The token tests sign claims with a fixed key, pass the token or an altered one to verify
 * together with a fixed time, and compare the claims or the reason for rejection. The key tests
 * work on real files in the fixture's temporary folder and look at mode, reuse, creation by
 * several threads at once, and refusal.
 */
#include "platform/identity_token.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tavirol::test {
namespace {

// Passed to verify as the current time, so the results do not depend on the machine's clock. The
// hand-written payload below repeats it: iat 1800000000 is kNow and exp 1800003600 is kNow + 3600.
constexpr std::int64_t kNow = 1'800'000'000;
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

const QByteArray kKey(32, 'k');

QString part(const QString& token, int i) { return token.section(QLatin1Char('.'), i, i); }

QString withPayload(const QString& token, const QByteArray& json) {
    return part(token, 0) + QLatin1Char('.') + QString::fromLatin1(json.toBase64(kB64)) + QLatin1Char('.') +
           part(token, 2);
}

class IdentityTokenSignerTest : public TempDirTest {};

TEST_F(IdentityTokenSignerTest, AnIssuedTokenVerifiesToItsClaims) {
    const IdentityTokenSigner signer(kKey);
    const IdentityClaims claims{QStringLiteral("user-1"), true, kNow - 10, kNow + 3600};
    const QString token = signer.issue(claims);
    EXPECT_TRUE(token.startsWith(QStringLiteral("tvl1.")));
    const auto verified = signer.verify(token, kNow);
    ASSERT_TRUE(verified.has_value());
    EXPECT_EQ(*verified, claims);
}

TEST_F(IdentityTokenSignerTest, AnyOtherTokenIsRejected) {
    const IdentityTokenSigner signer(kKey);
    const QString good = signer.issue({QStringLiteral("user-1"), false, kNow, kNow + 3600});
    const QString signatureOfGood = part(good, 2);
    QString flipped = good;
    // Changes the last character but one, because the last character of unpadded base64 can hold
    // bits that decoding drops, and changing only those would leave the same signature. An 'A'
    // becomes 'B' and anything else becomes 'A', so the text always differs.
    flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    struct Case {
        const char* name;
        QString token;
        TokenRejection rejection;
    };
    // The expired case has exp equal to kNow, so a token is already refused in the second its
    // expiry names. The future case lies 5 seconds beyond the allowed skew. The empty uid is
    // signed with the right key: issue lets it through and verify turns it down.
    const std::vector<Case> cases{
        {"signed with another key",
         IdentityTokenSigner(QByteArray(32, 'o')).issue({QStringLiteral("user-1"), false, kNow, kNow + 3600}),
         TokenRejection::badSignature},
        {"payload swapped for another user",
         withPayload(good, R"({"uid":"user-2","anon":false,"iat":1800000000,"exp":1800003600})"),
         TokenRejection::badSignature},
        {"signature changed", flipped, TokenRejection::badSignature},
        {"no signature", part(good, 0) + QLatin1Char('.') + part(good, 1) + QLatin1Char('.'), TokenRejection::malformed},
        {"two parts", part(good, 0) + QLatin1Char('.') + part(good, 1), TokenRejection::malformed},
        {"another prefix", QStringLiteral("tvl2.") + part(good, 1) + QLatin1Char('.') + signatureOfGood,
         TokenRejection::malformed},
        {"signature not base64url", part(good, 0) + QLatin1Char('.') + part(good, 1) + QStringLiteral(".@@@"),
         TokenRejection::malformed},
        {"empty", QString(), TokenRejection::malformed},
        {"overlong", QString(5000, QLatin1Char('a')), TokenRejection::malformed},
        {"expired", signer.issue({QStringLiteral("user-1"), false, kNow - 7200, kNow}), TokenRejection::expired},
        {"issued in the future",
         signer.issue({QStringLiteral("user-1"), false, kNow + IdentityTokenSigner::kClockSkewSeconds + 5, kNow + 9000}),
         TokenRejection::notYetValid},
        {"empty uid", signer.issue({QString(), false, kNow, kNow + 3600}), TokenRejection::malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto verified = signer.verify(c.token, kNow);
        // Ends the test at the first accepted token, since there is no error to read from a result
        // that holds claims.
        ASSERT_FALSE(verified.has_value());
        EXPECT_EQ(verified.error(), c.rejection) << toString(verified.error()).toStdString();
    }
}

TEST_F(IdentityTokenSignerTest, TheKeyFileIsMadeOnceOwnerOnlyAndThenReused) {
    const QString file = IdentityTokenSigner::keyFileIn(path("support/nested"));
    const QByteArray first = IdentityTokenSigner::loadOrCreateKey(file);
    EXPECT_EQ(first.size(), IdentityTokenSigner::kKeyBytes);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(IdentityTokenSigner::loadOrCreateKey(file), first);
    EXPECT_NE(IdentityTokenSigner::loadOrCreateKey(path("other.key")), first);

    // Several processes starting together end with one key.
    const QString raced = path("raced.key");
    std::vector<QFuture<QByteArray>> runs;
    for (int i = 0; i < 8; ++i) runs.push_back(QtConcurrent::run([raced] { return IdentityTokenSigner::loadOrCreateKey(raced); }));
    for (auto& r : runs) EXPECT_EQ(r.result(), runs.front().result());
}

TEST_F(IdentityTokenSignerTest, AnUnsafeKeyFileIsRefused) {
    const auto write = [&](const QString& name, const QByteArray& bytes, QFile::Permissions mode) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Set explicitly once the file exists, so the umask at creation does not alter the mode
        // under test.
        f.setPermissions(mode);
        return path(name);
    };
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Has a usable length and mode, so the link to it can be refused only for being a link.
    const QString target = write("target.key", QByteArray(32, 'a'), ownerOnly);
    ASSERT_TRUE(QFile::link(target, path("link.key")));
    ASSERT_TRUE(QDir().mkpath(path("folder.key")));
    struct Case {
        const char* name;
        QString file;
    };
    const std::vector<Case> cases{
        {"readable by others", write("open.key", QByteArray(32, 'a'), ownerOnly | QFile::ReadOther)},
        {"writable by the group", write("group.key", QByteArray(32, 'a'), ownerOnly | QFile::WriteGroup)},
        {"too short", write("short.key", QByteArray(8, 'a'), ownerOnly)},
        {"a symbolic link", path("link.key")},
        {"a folder", path("folder.key")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(IdentityTokenSigner::loadOrCreateKey(c.file), IdentityKeyError);
    }
    EXPECT_THROW(IdentityTokenSigner(QByteArray(16, 'a')), IdentityKeyError);
}

}  // namespace
}  // namespace tavirol::test
