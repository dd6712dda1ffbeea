// The development backend's own term pictures, reached through the application's upload
// client: a picture is kept and served under "/user-pictures/", a file that is no picture
// is refused as invalid, an upload needs a signed-in user, and the day's limit answers 429.
// Deleting the account removes the user's pictures; the legal pages are served as HTML.
#include "api/public_api/public_api_service.h"
#include "api/user_term_pictures/user_term_pictures_api.h"
#include "base/session/current_user.h"
#include "platform/identity_token.h"
#include "support/run_task.h"
#include "dev_backend_process.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoro/QCoroNetworkReply>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Runs a backend for each test and talks to it as a signed-in user, uploading through the
// application's client and reading the results back over plain HTTP. SetUp makes the signing key
// and then starts the backend; signIn puts a token source built from the same key into the shared
// current user, which the upload client depends on for its identity. The helpers jpeg and fetch
// close the loop: one encodes a picture of a known size, the other decodes what the served address
// returns. Tests can switch users at any point by calling signIn again.
class DevBackendTermPicturesTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        // Calls TempDirTest directly, past DevBackendProcessTest, because the key file has to
        // exist before startBackend runs. path() needs the temporary directory, so this comes
        // first.
        TempDirTest::SetUp();
        // The key the backend checks tokens with, made before it starts so tests can sign.
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        startBackend();
    }
    void TearDown() override {
        // The current user outlives the fixture object, so it is cleared here while the backend is
        // still there.
        currentUserPod().signOut();
        DevBackendProcessTest::TearDown();
    }

    void signIn(const QString& uid) {
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = std::make_shared<SignedTokenSource>(key, uid)});
    }

    static QByteArray jpeg(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        QByteArray bytes;
        // QBuffer writes straight into bytes, so the array is complete once save returns, even
        // with the buffer still open.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        return bytes;
    }

    // The picture at a served address, decoded.
    static QImage fetch(const QString& address) {
        QNetworkAccessManager network;
        // The lambda captures nothing and takes its inputs as parameters, which are copied into
        // the coroutine's frame. The manager is passed by pointer and stays valid because runTask
        // finishes before this function returns.
        return runTask([](QNetworkAccessManager* n, QUrl url) -> QCoro::Task<QImage> {
            const QNetworkRequest request(url);
            std::unique_ptr<QNetworkReply> reply(co_await n->get(request));
            // The HTTP status is not looked at: an error page or an empty body does not decode and
            // gives a null image. The deletion test relies on this.
            co_return QImage::fromData(reply->readAll());
        }(&network, QUrl(address)));
    }

    QByteArray key;
};

TEST_F(DevBackendTermPicturesTest, KeepsAndServesAPictureWithItsThumbnail) {
    signIn("user-1");
    const auto result = runTask(userTermPicturesApiPod().upload(jpeg(1280, 960)));
    ASSERT_TRUE(result.picture);
    EXPECT_FALSE(result.picture->id.isEmpty());
    EXPECT_TRUE(result.picture->fullUrl.contains("/user-pictures/"));
    EXPECT_NE(result.picture->thumbUrl, result.picture->fullUrl);
    EXPECT_EQ(fetch(result.picture->fullUrl).size(), QSize(1280, 960));
    // The thumbnail keeps the 4:3 shape: 1280 x 960 divided by four is 320 x 240.
    EXPECT_EQ(fetch(result.picture->thumbUrl).size(), QSize(320, 240));
}

TEST_F(DevBackendTermPicturesTest, RefusesANonPictureAnUnknownUserAndTheDayAfterItsLimit) {
    signIn("user-2");
    // A refused file comes back as a value in the result, while the missing user below arrives as
    // an HttpException.
    EXPECT_EQ(runTask(userTermPicturesApiPod().upload("not a picture")).refusal, WordPictureRefusal::invalid);

    currentUserPod().signOut();
    try {
        runTask(userTermPicturesApiPod().upload(jpeg(10, 10)));
        // Reached when upload returns normally; without it the test would pass although nothing
        // was thrown.
        ADD_FAILURE() << "an upload without a user was taken";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.statusCode(), 401);
    }

    signIn("user-3");
    const QByteArray small = jpeg(16, 16);
    // Uploads 0 to 19 must all be taken, or the refusal of the 21st would prove nothing about the
    // limit. user-3 is new here, so the count starts at zero.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(runTask(userTermPicturesApiPod().upload(small)).picture) << i;
    EXPECT_EQ(runTask(userTermPicturesApiPod().upload(small)).refusal, WordPictureRefusal::dailyLimit);
    signIn("user-4");  // another user's day is their own
    EXPECT_TRUE(runTask(userTermPicturesApiPod().upload(small)).picture);
}

// One request with an optional bearer token in "Authorization-Firebase": the status and body.
std::pair<int, QByteArray> devBackendRequest(const QByteArray& verb, const QUrl& url, const QString& token = {}) {
    // Goes around the application's client so that a test can choose the verb and leave the token
    // out.
    QNetworkAccessManager network;
    return runTask([](QNetworkAccessManager* n, QByteArray v, QUrl u, QString t) -> QCoro::Task<std::pair<int, QByteArray>> {
        QNetworkRequest request(u);
        // An empty token sends no header at all, which is how the 401 case is made.
        if (!t.isEmpty()) request.setRawHeader("Authorization-Firebase", "Bearer " + t.toUtf8());
        std::unique_ptr<QNetworkReply> reply(co_await n->sendCustomRequest(request, v));
        // If no HTTP answer arrived the attribute is unset and toInt gives 0, which matches none
        // of the expected statuses.
        co_return std::pair<int, QByteArray>(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
    }(&network, verb, url, token));
}

TEST_F(DevBackendTermPicturesTest, DeletingTheAccountRemovesItsPicturesAndTheLegalPagesAreServed) {
    signIn("user-4");
    const auto mine = runTask(userTermPicturesApiPod().upload(jpeg(40, 30)));
    signIn("user-5");
    const auto theirs = runTask(userTermPicturesApiPod().upload(jpeg(40, 30)));
    ASSERT_TRUE(mine.picture && theirs.picture);
    // The backend's scheme, host and port are taken from a served address, so the test needs no
    // knowledge of the port.
    QUrl origin(mine.picture->fullUrl);
    origin.setPath(QString());

    // user-5 is the one signed in now, so the token for user-4 is signed by hand; the account
    // deleted is the token's.
    const QString token = *runTask(SignedTokenSource(key, QStringLiteral("user-4")).idToken(false));
    QUrl auth = origin;
    auth.setPath(QStringLiteral("/auth"));
    EXPECT_EQ(devBackendRequest("DELETE", auth).first, 401) << "a deletion needs the user's token";
    EXPECT_EQ(devBackendRequest("DELETE", auth, token).first, 204);
    EXPECT_TRUE(fetch(mine.picture->fullUrl).isNull());
    EXPECT_TRUE(fetch(mine.picture->thumbUrl).isNull());
    // Also shows that the backend still serves pictures, so the two null images above are not just
    // failed connections.
    EXPECT_FALSE(fetch(theirs.picture->fullUrl).isNull()) << "another user's pictures stay";

    for (const auto& [path, title] : {std::pair{"/terms", "Terms of use"}, std::pair{"/privacy", "Privacy policy"}}) {
        QUrl page = origin;
        page.setPath(QString::fromLatin1(path));
        const auto [status, body] = devBackendRequest("GET", page);
        EXPECT_EQ(status, 200) << path;
        EXPECT_TRUE(body.contains(title)) << path;
    }
}

}  // namespace
}  // namespace tavirol::test
