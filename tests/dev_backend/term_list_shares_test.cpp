// The development backend's term-list shares, driven through the application's shares
// client over lists synced with the change client: codes, the owner-only rule, the test
// switches, the refusals of bad input and the covers.
#include "api/shared_lists/shared_lists_api.h"
#include "api/user_data/user_data_api.h"
#include "api/user_term_pictures/user_term_pictures_api.h"
#include "api/user_terms/user_terms_api.h"
#include "dev_backend_process.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

namespace tavirol::test {
namespace {

// Every test starts as user-1 with one course, and lists go into that course. syncList() puts a
// list on the backend, which has to come before sharing it; the shares client then gives it a
// code. put() sends the share request directly for input the client would not produce, and
// setSwitches() changes how the backend answers from then on, until it is set again or the process
// ends.
class DevBackendTermListSharesTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        startBackend();
        if (HasFatalFailure()) return;
        signIn("user-1");
        // Created while user-1 is signed in, so the lists that syncList() adds are that user's.
        courseId = runTask(userDataApiPod().createCourse({"es", "en"})).id.toLongLong();
    }
    void TearDown() override {
        currentUserPod().signOut();
        DevBackendProcessTest::TearDown();
    }
    void signIn(const QString& uid) {
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = std::make_shared<SignedTokenSource>(key, uid)});
    }
    void syncList(const QString& clientId, const QString& title) {
        const auto sent = runTask(userTermsApiPod().uploadLists({UserTermListChange{
            .clientId = clientId, .learningCourseId = courseId, .title = title, .source = "createdByUser",
            .current = std::vector<QString>{}}}));
        // A fatal failure here ends only this helper; the test that called it goes on.
        ASSERT_EQ(sent.results.at(0).status, UserTermResultStatus::applied);
    }
    static void setSwitches(const Json& body) {
        runTask(publicApiServicePod().http().fetch(makeRequest("PUT", "/api/v1/public/test/term-list-shares", body)));
    }
    // Gives the status together with the answer's JSON, so that a test can see which field was
    // refused. A call that does not throw counts as 200.
    static std::pair<int, Json> put(const QString& listId, const Json& body) {
        try {
            const auto answer = runTask(publicApiServicePod().http().fetch(makeRequest("PUT", SharedListsApi::pathOf(listId), body)));
            return {200, answer.data};
        } catch (const HttpException& e) {
            return {e.statusCode().value_or(-1), e.responseData()};
        }
    }

    QByteArray key;
    std::int64_t courseId = 0;
};

TEST_F(DevBackendTermListSharesTest, CodesAreUniqueInTheAlphabetAndKeptAcrossChanges) {
    // Eight characters out of 31: the digits 2 to 9 and the letters without i, l and o, which are
    // easily mistaken for 1 and 0.
    static const QRegularExpression alphabet(QStringLiteral("^[2-9a-hjkmnp-z]{8}$"));
    // A repeated code would be stored once, so a size of 12 after twelve shares proves them all
    // different.
    std::set<QString> codes;
    for (int i = 0; i < 12; ++i) {
        const QString id = QStringLiteral("list-") + QString::number(i);
        syncList(id, QStringLiteral("Deck ") + QString::number(i));
        const auto share = runTask(sharedListsApiPod().share(std::nullopt, id, QStringLiteral("Ann"), DeckVisibility::link));
        EXPECT_TRUE(alphabet.match(share.code).hasMatch()) << share.code.toStdString();
        // The title was never passed to share(); it comes from the synced list.
        EXPECT_EQ(share.title, QStringLiteral("Deck ") + QString::number(i));
        codes.insert(share.code);
    }
    EXPECT_EQ(codes.size(), 12u);

    // A private share keeps its code; a later change keeps the description unless sent.
    const auto first = runTask(sharedListsApiPod().share(QStringLiteral("About fruit"), "list-0", QString(), DeckVisibility::link));
    const auto hidden = runTask(sharedListsApiPod().share(std::nullopt, "list-0", QString(), DeckVisibility::private_));
    EXPECT_EQ(hidden.code, first.code);
    EXPECT_EQ(hidden.visibility, DeckVisibility::private_);
    EXPECT_EQ(hidden.description, QStringLiteral("About fruit"));
    const auto mine = runTask(sharedListsApiPod().myShares());
    // The private share is still counted: hiding a list is not the same as stopping its sharing.
    EXPECT_EQ(mine.size(), 12u);
    EXPECT_EQ(mine.at("list-0").code, first.code);

    // Another user cannot share or stop a list that is not theirs.
    signIn("user-2");
    // For user-2 the list does not exist, so the refusal is "not found" and not a matter of
    // rights.
    EXPECT_THROW(runTask(sharedListsApiPod().share(std::nullopt, "list-0", QString(), DeckVisibility::public_)),
                 SharedListNotFound);
    EXPECT_TRUE(runTask(sharedListsApiPod().myShares()).empty());
    signIn("user-1");
    runTask(sharedListsApiPod().stopSharing("list-0"));
    // Stopping removes the share of list-0 alone and leaves eleven of the twelve.
    EXPECT_EQ(runTask(sharedListsApiPod().myShares()).size(), 11u);
}

TEST_F(DevBackendTermListSharesTest, BadInputIsRefusedAndARefusalStoresNothing) {
    syncList("list-1", "Fruit");
    struct Case {
        const char* what;
        QString list;
        Json body;
        int status;
        std::string field;
    };
    // The public name and the description are each one over their limit, at 26 and 201 characters.
    // The last row is well formed, but its list was never synced.
    const std::vector<Case> cases{
        {"unknown visibility", "list-1", Json{{"visibility", "friends"}}, 400, "visibility"},
        {"no visibility", "list-1", Json::object(), 400, "visibility"},
        {"long public name", "list-1", Json{{"visibility", "link"}, {"public_name", std::string(26, 'a')}}, 400, "public_name"},
        {"long description", "list-1", Json{{"visibility", "link"}, {"description", std::string(201, 'a')}}, 400, "description"},
        {"a list never synced", "list-9", Json{{"visibility", "link"}}, 404, ""},
    };
    for (const auto& c : cases) {
        auto [status, body] = put(c.list, c.body);
        EXPECT_EQ(status, c.status) << c.what;
        // The 404 row names no field, so only its status is compared.
        if (!c.field.empty()) EXPECT_EQ(body["details"]["field"], c.field) << c.what;
    }
    // 25 code points fit, though most take two code units.
    QString flags;
    for (int i = 0; i < 24; ++i) flags += QString::fromUtf8("\xF0\x9F\x87\xAC");
    // The name is 24 characters of two code units each and one "a": 25 code points but 49 code
    // units, so counting units would refuse it.
    EXPECT_EQ(put("list-1", Json{{"visibility", "link"}, {"public_name", (flags + "a").toStdString()}}).first, 200);
    // Clears the share that the accepted name has just made; otherwise the empty list of shares
    // further down would prove nothing.
    runTask(sharedListsApiPod().stopSharing("list-1"));

    // Refuses public shares only; the same list is shared by link below while this switch is still
    // on.
    setSwitches(Json{{"refuse_public", "public_paused"}});
    try {
        runTask(sharedListsApiPod().share(std::nullopt, "list-1", QString(), DeckVisibility::public_));
        // Reached only when the share went through. The exception is caught by hand because its
        // reason is checked as well.
        ADD_FAILURE() << "public was not refused";
    } catch (const DeckPublicRefused& e) {
        EXPECT_EQ(e.reason(), PublicRefusal::paused);
    }
    EXPECT_TRUE(runTask(sharedListsApiPod().myShares()).empty());
    EXPECT_EQ(runTask(sharedListsApiPod().share(std::nullopt, "list-1", QString(), DeckVisibility::link)).visibility,
              DeckVisibility::link);

    setSwitches(Json{{"enabled", false}});
    // With sharing switched off, even reading one's own shares is refused, not only making new
    // ones.
    EXPECT_THROW(runTask(sharedListsApiPod().myShares()), SharedListsPaused);
    EXPECT_THROW(runTask(sharedListsApiPod().share(std::nullopt, "list-1", QString(), DeckVisibility::link)),
                 SharedListsPaused);

    currentUserPod().signOut();
    // Sharing is still switched off here, so the missing user is noticed before the switch is.
    EXPECT_EQ(put("list-1", Json{{"visibility", "link"}}).first, 401);
}

TEST_F(DevBackendTermListSharesTest, CoversHoldTheFirstWordsAndTheTermsOwnPicturesOnThisMachine) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The buffer writes into jpeg, which then holds the bytes to upload.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    const auto uploaded = runTask(userTermPicturesApiPod().upload(jpeg));
    ASSERT_TRUE(uploaded.picture);

    const Instant when = Instant::fromDateTime(QDateTime::fromString(QStringLiteral("2024-05-01T10:00:00.000Z"), Qt::ISODateWithMs));
    std::vector<UserTermChange> terms;
    const struct {
        const char* id;
        const char* text;
        // Marks t-2 and t-5, which both get the one uploaded picture, so its address is expected
        // twice in the covers.
        bool picture;
    } words[] = {{"t-1", "perro", false}, {"t-2", "gato", true}, {"t-3", "pato", false}, {"t-4", "oso", false}, {"t-5", "lobo", true}};
    for (const auto& w : words)
        terms.push_back(UserTermChange{
            .clientId = QString::fromLatin1(w.id), .learningCourseId = courseId, .source = "manual", .addedAt = when,
            .content = UserTermContent{.text = QString::fromLatin1(w.text), .translation = "x",
                                       .pictureId = w.picture ? std::optional(uploaded.picture->id) : std::nullopt,
                                       .changedAt = when}});
    // The terms are uploaded before the list that names them by their ids.
    runTask(userTermsApiPod().upload(terms));
    const auto sent = runTask(userTermsApiPod().uploadLists({UserTermListChange{
        .clientId = "list-p", .learningCourseId = courseId, .title = "Animals", .source = "createdByUser",
        .current = std::vector<QString>{"t-1", "t-2", "t-3", "t-4", "t-5"}}}));
    ASSERT_EQ(sent.results.at(0).status, UserTermResultStatus::applied);

    const auto share = runTask(sharedListsApiPod().share(std::nullopt, "list-p", QStringLiteral("Ann"), DeckVisibility::public_));
    // The list has five words and the cover takes the first four, so "lobo" is left out. Its
    // picture still counts below: the pictures are not limited to those four terms.
    EXPECT_EQ(share.coverWords, (std::vector<QString>{"perro", "gato", "pato", "oso"}));
    // The pictures of the terms that have one, as the upload answered them: plain http to
    // this machine, which covers load.
    EXPECT_EQ(share.coverImageUrls, (std::vector<QString>{uploaded.picture->thumbUrl, uploaded.picture->thumbUrl}));
    for (const auto& address : share.coverImageUrls) {
        EXPECT_TRUE(address.contains("/user-pictures/")) << address.toStdString();
        const QUrl url(address);
        EXPECT_EQ(url.scheme(), "http") << address.toStdString();
        EXPECT_TRUE(url.host() == "127.0.0.1" || url.host() == "localhost") << address.toStdString();
    }
    // Reading the shares later must give the same covers as the answer to share() did.
    EXPECT_EQ(runTask(sharedListsApiPod().myShares()).at("list-p").coverImageUrls, share.coverImageUrls);
}

}  // namespace
}  // namespace tavirol::test
