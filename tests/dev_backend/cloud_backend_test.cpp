// The desktop's cloud on the development backend: the "/cloud/v1" routes driven through the
// desktop's own clients (identity, documents, storage, callables), several homes on one
// backend, the backend stopped and started again, the move of a home's own accounts, the
// reset codes, and an account's deletion down to its last row.
#include "platform/desktop_cloud_auth.h"
#include "platform/document_store.h"
#include "services/firebase/cloud_backend_auth.h"
#include "services/firebase/auth_service.h"
#include "services/firebase/cloud_backend_services.h"
#include "support/fault_proxy.h"
#include "support/run_task.h"
#include "dev_backend_process.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <sqlite3.h>

namespace tavirol::test {
namespace {

// Runs the desktop's cloud clients against a development backend process and checks what the homes
// and the backend hold afterwards. The homes of a test share one CloudBackendClient, while each
// has its own auth object and folder; actAs() picks whose session the document, storage and
// callable clients use. The client gets the address through a callback, so it follows a backend
// that comes back on another port. Failures are compared as CloudError codes, and some tests read
// or write the backend's SQLite store directly to plant or count rows.
class CloudBackendTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        // Assigned, not appended, so a fixture that needs more arguments must add them in
        // beforeStart(), which runs after this line and before the process starts.
        extraArguments = {QStringLiteral("--password-iterations"), QStringLiteral("1000")};
        beforeStart();
        startBackend();
        // A fatal assertion inside startBackend() returns only from that function, so the failure
        // is looked up here to stop the set-up as well.
        if (HasFatalFailure()) return;
        // The lambda captures the fixture and reads baseUrl when it is called, not here. The
        // server-error test relies on this: it puts a proxy's address into baseUrl after set-up
        // and the same client goes there.
        client = std::make_shared<CloudBackendClient>([this] { return baseUrl; });
    }

    // The files and arguments a fixture's backend starts with.
    virtual void beforeStart() {}

    struct Home {
        // Shared, because actAs() also hands it to cloudAuthPod, which can then hold it longer
        // than the Home that made it.
        std::shared_ptr<CloudBackendAuth> auth;
        QString folder;
    };
    // A home of its own folder; its requests go to the running backend.
    Home home(const QString& name) {
        // The lambdas below take the folder by value, as they outlive this call. Calling home()
        // twice with one name gives a second auth object over the same files, which is how the
        // tests play a restart of the application.
        const QString folder = path(name);
        return Home{std::make_shared<CloudBackendAuth>(
                        client, [folder] { return folder + QStringLiteral("/identity"); },
                        [folder] { return folder + QStringLiteral("/firestore"); }),
                    folder};
    }
    // The documents, storage and callables act for this home's user.
    static void actAs(const Home& h) { cloudAuthPod.overrideWith(h.auth); }

    static QString codeOf(const std::function<void()>& f) {
        // Only a CloudError becomes a code; another exception passes through and fails the test.
        // Success gives "ok", so one table of cases can hold both allowed and refused calls.
        try {
            f();
        } catch (const CloudError& e) {
            return e.code();
        }
        return QStringLiteral("ok");
    }
    // The status of a request to another family of the backend with `token`.
    int statusWith(const QString& route, const QString& token, const char* header = "Authorization",
                   const char* method = "GET") {
        // A client of its own, outside the homes, so the request carries exactly the token passed
        // in. That lets a test present a token whose account has been deleted, or use the other
        // header name that the older deletion route takes.
        HttpClient http(baseUrl, HttpTimeouts{5000, 5000, 5000, 10000}, HttpHeaders{});
        HttpRequest request = makeRequest(method, route);
        request.headers.set(header, "Bearer " + token.toUtf8());
        try {
            return runTask(http.fetch(std::move(request))).statusCode;
        } catch (const HttpException& e) {
            // The status may come with the response or inside an exception; -1 marks an exception
            // without one and equals no status a test expects.
            return e.statusCode().value_or(-1);
        }
    }
    // The rows of `uid` in a table of the backend's store.
    long rowsOf(const char* table, const char* column, const QString& uid) {
        sqlite3* db = nullptr;
        // Opened read-only next to the running backend: counting cannot change the store, and a
        // missing file is an error instead of a new empty database.
        EXPECT_EQ(sqlite3_open_v2(path("backend/dev_backend.sqlite").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        // SQL parameters can stand for values but not for table or column names, so the names are
        // joined into the text and only the uid is bound. Callers pass the names as literals.
        const std::string sql = std::string("SELECT count(*) FROM ") + table + " WHERE " + column + "=?";
        // Stays -1 when the statement cannot be prepared, so a misspelt table fails a check for 0
        // rows instead of passing it.
        long n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            // SQLITE_TRANSIENT makes SQLite take its own copy; the bytes from toUtf8() are gone
            // once this statement ends, before the step reads them.
            sqlite3_bind_text(s, 1, uid.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
        }
        // The statement has to be finalized before the close, which refuses a connection with open
        // statements. Finalizing null, after a failed prepare, does nothing.
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    }
    void execOnStore(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path("backend/dev_backend.sqlite").toUtf8().constData(), &db), SQLITE_OK);
        // The backend has the same file open, so a lock it holds is waited for, up to 5 seconds,
        // instead of failing the statement at once.
        sqlite3_busy_timeout(db, 5000);
        char* error = nullptr;
        // One call runs all the statements of the string, separated by semicolons, and stops at
        // the first that fails.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // The message is allocated by SQLite and has to be released with its own function; null,
        // when there was no error, is accepted.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    QList<Json> outbox() {
        QList<Json> lines;
        QFile file(path("backend/outbox.jsonl"));
        // A file that cannot be opened counts as no mail. The reset test needs this, as it looks
        // here before any mail has been written.
        if (!file.open(QIODevice::ReadOnly)) return lines;
        // One JSON object per line. The newline after the last one leaves an empty piece when
        // split, which would not parse and is skipped.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) lines.append(Json::parse(line.toStdString()));
        return lines;
    }

    QByteArray key;
    std::shared_ptr<CloudBackendClient> client;
};

class CloudBackendAuthTest : public CloudBackendTest {};

void writeFile(const QString& file, const QByteArray& bytes) {
    // The fatal checks here end only this function; a caller goes on with its next line although
    // the test is already marked as failed.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

// A backend whose dictionary folder holds built word dictionaries, over a seed folder of its
// own with an older en.csv.
class CloudBackendStorageTest : public CloudBackendTest {
protected:
    // Everything is in place before the process starts, since the dictionaries are copied at a
    // start. en.csv is in both folders and es.csv only in the seed, which shows which source wins
    // and that the other fills in. The remaining names each differ from a served one in a single
    // way: upper case, four letters, another ending.
    void beforeStart() override {
        writeFile(path("seed/dictionaries_v2/word_dictionaries/en.csv"), "seed en\n");
        writeFile(path("seed/dictionaries_v2/word_dictionaries/es.csv"), "seed es\n");
        for (const auto& [name, bytes] : std::vector<std::pair<QString, QByteArray>>{
                 {"de.csv", "built de\n"}, {"en.csv", "built en\n"}, {"deu.csv", "built deu\n"},
                 {"DE.csv", "upper case\n"}, {"abcd.csv", "four letters\n"}, {"de.csv.bak", "backup\n"},
                 {"notes.txt", "notes\n"}})
            writeFile(built(name), bytes);
        writeFile(path("elsewhere/secret.csv"), "outside\n");
        // The link has a name that would be served, so only its target outside the dictionary
        // folder can keep it out.
        ASSERT_TRUE(QFile::link(path("elsewhere/secret.csv"), built("fr.csv")));
        // A folder under a name that would be served, so that the name alone is not enough.
        ASSERT_TRUE(QDir().mkpath(built("it.csv")));
        // Appended to the list that SetUp() has just assigned; the process is started with the
        // result right after this returns.
        extraArguments << QStringLiteral("--dictionary") << path("built/dictionary.sqlite") << QStringLiteral("--storage-seed")
                       << path("seed");
    }
    QString built(const QString& name) const { return path("built/word_dictionaries/") + name; }
    // Relative to the storage folder: the same path that ref() builds from its parts, here for
    // reaching the copy on disk.
    static QString storedCopy(const QString& name) { return QStringLiteral("dictionaries_v2/word_dictionaries/") + name; }

    StorageRef ref(CloudBackendFileStorage& storage, const QString& name) {
        return storage.root().child("dictionaries_v2").child("word_dictionaries").child(name);
    }
    // The object's bytes through the download route; its metadata must give their size.
    std::optional<QByteArray> served(CloudBackendFileStorage& storage, const QString& name) {
        StorageMetadata meta;
        try {
            meta = runTask(storage.metadata(ref(storage, name)));
        } catch (const CloudError& e) {
            // Absence has to be reported with this one code; any other is recorded as a failure,
            // though the result is still none. The try covers the metadata only, so an object that
            // has metadata but cannot be downloaded throws out of here.
            EXPECT_EQ(e.code(), QStringLiteral("object-not-found")) << name.toStdString();
            return std::nullopt;
        }
        const QString local = path("downloads/") + name;
        runTask(storage.download(ref(storage, name), local));
        QFile in(local);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = in.readAll();
        EXPECT_EQ(meta.size, bytes.size()) << name.toStdString();
        return bytes;
    }
    Instant updatedOf(CloudBackendFileStorage& storage, const QString& name) {
        const auto updated = runTask(storage.metadata(ref(storage, name))).updated;
        EXPECT_TRUE(updated) << name.toStdString();
        // The fallback only lets the function return after the failure recorded above; it is no
        // time to compare with.
        return updated.value_or(Instant{});
    }
};
class DevBackendAccountDeletionTest : public CloudBackendTest {};
class CloudBackendDocumentStoreTest : public CloudBackendTest {};

TEST_F(CloudBackendAuthTest, OneAccountServesEveryHomeAndOnlyTheSessionIsKept) {
    Home a = home("a");
    Home b = home("b");
    // Registered with capitals and a trailing space, then signed in to in lower case from the
    // other home: both spellings have to lead to one account.
    const AuthResult created = runTask(a.auth->createUserWithEmail("Ann@Example.com ", "secret1"));
    EXPECT_TRUE(created.isNewUser);
    const AuthResult signedIn = runTask(b.auth->signInWithEmail("ann@example.com", "secret1"));
    EXPECT_EQ(signedIn.user.uid, created.user.uid);
    EXPECT_EQ(signedIn.user.providerIds, QStringList{provider_ids::kPassword});

    actAs(a);
    CloudBackendDocumentStore store(client);
    runTask(store.set("users", created.user.uid, Json{{"displayName", "Ann"}, {"devices", Json::array({"a"})}}, true));
    actAs(b);
    // A union adds only what is missing, at the end: ["a"] with "b" and "a" becomes ["a", "b"],
    // without a second "a". A plain overwrite would have given ["b", "a"].
    runTask(store.update("users", created.user.uid, {FieldChange::arrayUnion("devices", Json::array({"b", "a"}))}));
    actAs(a);
    const auto doc = runTask(store.get("users", created.user.uid));
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["devices"], Json::array({"a", "b"})) << "both homes write the one user document";

    // The home keeps its session only: no password, no digest, mode 0600.
    const QString session = a.folder + QStringLiteral("/identity/session.json");
    QFile file(session);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("secret1"));
    EXPECT_FALSE(text.contains("digest"));
    EXPECT_TRUE(text.contains("refresh_token"));
    // The mask keeps the read and write bits of group and others, and none of them may be set; the
    // owner's bits are not compared.
    EXPECT_EQ(QFileInfo(session).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QDir(a.folder + QStringLiteral("/identity")).entryList(QDir::Files), QStringList{"session.json"});

    // A restart finds the same user and a working token.
    Home again = home("a");
    ASSERT_TRUE(again.auth->currentUser());
    EXPECT_EQ(again.auth->currentUser()->uid, created.user.uid);
    const auto token = runTask(again.auth->idToken(false));
    ASSERT_TRUE(token);
    EXPECT_EQ(statusWith("/api/v1/public/me", *token), 200) << "the backend's own token opens its other families";
}

TEST_F(CloudBackendAuthTest, RefusalsCarryTheIdentityServiceCodes) {
    Home a = home("a");
    runTask(a.auth->createUserWithEmail("bo@example.com", "secret1"));
    struct Case {
        const char* name;
        std::function<void(CloudBackendAuth&)> act;
        const char* code;
    };
    // The first two cases expect one code, so a caller cannot tell a wrong password from an
    // unknown address. The taken address is written with capitals, which shows that the comparison
    // ignores case.
    const std::vector<Case> cases{
        {"wrong password", [](CloudBackendAuth& h) { runTask(h.signInWithEmail("bo@example.com", "wrong1")); },
         "invalid-credential"},
        {"unknown address, refused alike", [](CloudBackendAuth& h) { runTask(h.signInWithEmail("no@example.com", "secret1")); },
         "invalid-credential"},
        {"address taken", [](CloudBackendAuth& h) { runTask(h.createUserWithEmail("BO@example.com", "other12")); },
         "email-already-in-use"},
        {"short password", [](CloudBackendAuth& h) { runTask(h.createUserWithEmail("cy@example.com", "abc")); },
         "weak-password"},
        {"not an address", [](CloudBackendAuth& h) { runTask(h.createUserWithEmail("cy at example", "secret1")); },
         "invalid-email"},
        {"checking a wrong password", [](CloudBackendAuth& h) { runTask(h.verifyEmailCredential("bo@example.com", "x")); },
         "invalid-credential"},
    };
    for (const auto& c : cases) {
        // Each case gets a home of its own, so no session from an earlier case can affect the
        // check for a current user. The folder name comes from the case: "unknown address, refused
        // alike" gives "b-unknown-address-refused-alike".
        Home b = home(QStringLiteral("b-") + QString::fromUtf8(c.name).replace(' ', '-').remove(','));
        EXPECT_EQ(codeOf([&] { c.act(*b.auth); }), QString::fromUtf8(c.code)) << c.name;
        EXPECT_FALSE(b.auth->currentUser()) << c.name;
    }
}

TEST_F(CloudBackendAuthTest, TheLogInMessageDoesNotTellWhichAddressesHaveAccounts) {
    Home a = home("a");
    runTask(a.auth->createUserWithEmail("bea@example.com", "secret1"));
    Home b = home("b");
    actAs(b);
    const auto keyOf = [](const char* email, const char* password) {
        try {
            runTask(authServicePod().signInWithEmail(FirebaseAuthRequestParams{email, password}));
        } catch (const AuthKeyError& e) {
            // The key belongs to the message shown for the failure, one layer above the codes that
            // codeOf() returns.
            return e.key();
        }
        return QStringLiteral("signed in");
    };
    EXPECT_EQ(keyOf("bea@example.com", "wrong12"), QStringLiteral("firebase.auth.userNotFound"));
    EXPECT_EQ(keyOf("nobody@example.com", "wrong12"), QStringLiteral("firebase.auth.userNotFound"));
    // The right password comes last, to show that the two equal refusals above are not simply what
    // this service answers to everything.
    EXPECT_EQ(keyOf("bea@example.com", "secret1"), QStringLiteral("signed in"));
}

TEST_F(CloudBackendAuthTest, AnonymousUserLinksKeepingItsUid) {
    Home a = home("a");
    const CloudUser anonymous = runTask(a.auth->signInAnonymously());
    EXPECT_TRUE(anonymous.isAnonymous);
    // Attached after the anonymous sign-in, so that change of user is not counted and the 0 below
    // speaks of the linking alone.
    QSignalSpy idChanges(a.auth.get(), &CloudAuth::authStateChanged);
    const AuthResult linked = runTask(a.auth->linkWithEmail("di@example.com", "secret1"));
    EXPECT_EQ(linked.user.uid, anonymous.uid);
    EXPECT_FALSE(linked.user.isAnonymous);
    EXPECT_EQ(idChanges.count(), 0) << "linking keeps the user";
    runTask(a.auth->updateProfile(QStringLiteral("Di"), std::nullopt));
    Home b = home("b");
    runTask(b.auth->signInWithEmail("di@example.com", "secret1"));
    // Home A set the name and B asks the backend for the profile, so the name has travelled
    // through the account and not through local files.
    runTask(b.auth->reload());
    EXPECT_EQ(b.auth->currentUser()->displayName, QStringLiteral("Di"));
    // A password is already linked, so even an address nobody has used is refused.
    EXPECT_EQ(codeOf([&] { runTask(a.auth->linkWithEmail("di2@example.com", "secret1")); }),
              QStringLiteral("provider-already-linked"));
}

TEST_F(CloudBackendAuthTest, WithoutTheBackendAHomeStartsSignedInAndResumesLater) {
    Home a = home("a");
    const AuthResult created = runTask(a.auth->createUserWithEmail("ed@example.com", "secret1"));
    stopBackend();

    // Made while the backend is down, so the user, uid and address checked below can only come
    // from the files of home "a".
    Home restarted = home("a");
    actAs(restarted);
    ASSERT_TRUE(restarted.auth->currentUser()) << "a restart without a backend keeps the user";
    EXPECT_EQ(restarted.auth->currentUser()->uid, created.user.uid);
    EXPECT_EQ(restarted.auth->currentUser()->email, QStringLiteral("ed@example.com"));
    CloudBackendDocumentStore store(client);
    CloudBackendFunctions functions(client);
    // One outage has two names: identity calls fail with "network-request-failed", documents and
    // callables with "unavailable". Code that handles being offline has to know both.
    EXPECT_EQ(codeOf([&] { runTask(restarted.auth->idToken(true)); }), QStringLiteral("network-request-failed"));
    EXPECT_EQ(codeOf([&] { runTask(store.get("users", created.user.uid)); }), QStringLiteral("unavailable"));
    EXPECT_EQ(codeOf([&] { runTask(functions.call("receiveUserFeedback", Json{{"message", "hi"}})); }),
              QStringLiteral("unavailable"));
    EXPECT_EQ(codeOf([&] { runTask(restarted.auth->signInWithEmail("ed@example.com", "secret1")); }),
              QStringLiteral("network-request-failed"));
    EXPECT_EQ(restarted.auth->currentUser()->uid, created.user.uid) << "failed requests sign nobody out";

    startBackend();  // another port, the same data folder
    ASSERT_FALSE(HasFatalFailure());
    // The store and the session are the ones from before the outage; nobody signs in again, and
    // the client finds the new port by itself.
    runTask(store.set("users", created.user.uid, Json{{"timeZone", "UTC"}}, true));
    EXPECT_EQ((*runTask(store.get("users", created.user.uid)))["timeZone"], "UTC");
    EXPECT_TRUE(runTask(restarted.auth->idToken(true)));
}

TEST_F(CloudBackendAuthTest, AHomesOwnAccountsAndDocumentsMoveToTheBackendOnce) {
    // What a home kept before: its identity store and its user documents.
    const QString folder = path("a");
    QString uid;
    {
        // The inner scope ends both local stores before their files are copied and before a
        // CloudBackendAuth opens the same folder.
        DesktopCloudAuth local([folder] { return folder + QStringLiteral("/identity"); }, 1000);
        runTask(local.createUserWithEmail("fy@example.com", "secret1"));
        uid = local.currentUser()->uid;
        DesktopDocumentStore documents([folder] { return folder + QStringLiteral("/firestore"); });
        runTask(documents.set("users", uid, Json{{"swipeSessionsCount", 7}}, false));
    }
    QDir().mkpath(path("c"));
    ASSERT_TRUE(QDir().mkpath(path("c/identity")));
    // Copied before the move, because the move deletes users.json from home "a". Home "c" gets the
    // identity files only, not the user document.
    ASSERT_TRUE(QFile::copy(folder + "/identity/users.json", path("c/identity/users.json")));
    ASSERT_TRUE(QFile::copy(folder + "/identity/session.json", path("c/identity/session.json")));

    // Stopped before the home is made, so that the state ahead of the move can be looked at:
    // signed in, no token to be had, the old files still there.
    stopBackend();
    Home a = home("a");
    ASSERT_TRUE(a.auth->currentUser()) << "signed in before the move, without a backend too";
    EXPECT_EQ(a.auth->currentUser()->uid, uid);
    EXPECT_EQ(codeOf([&] { runTask(a.auth->idToken(false)); }), QStringLiteral("network-request-failed"));
    EXPECT_TRUE(QFile::exists(folder + "/identity/users.json")) << "kept until the backend has it";

    startBackend();
    ASSERT_FALSE(HasFatalFailure());
    // The first requests of a start come together: the move happens once, for all of them.
    auto first = a.auth->idToken(false);
    auto second = a.auth->idToken(true);
    ASSERT_TRUE(runTask(std::move(first)));
    ASSERT_TRUE(runTask(std::move(second)));
    ASSERT_TRUE(a.auth->currentUser()) << "a second move would have found the user taken and signed it out";
    EXPECT_EQ(a.auth->currentUser()->uid, uid);
    // The old files may go only once the backend holds their content, which the sign-in and the
    // document read from home "b" then confirm.
    EXPECT_FALSE(QFile::exists(folder + "/identity/users.json"));
    EXPECT_FALSE(QFile::exists(folder + "/firestore/users/" + uid + ".json"));

    Home b = home("b");
    EXPECT_EQ(runTask(b.auth->signInWithEmail("fy@example.com", "secret1")).user.uid, uid) << "the old password works";
    actAs(b);
    CloudBackendDocumentStore store(client);
    // The 7 was written to the old document store of home "a" and is read here by another home, so
    // it now comes from the backend.
    EXPECT_EQ((*runTask(store.get("users", uid)))["swipeSessionsCount"], 7);

    // A copy of the same files moves nothing twice: that home signs in again.
    Home c = home("c");
    EXPECT_EQ(c.auth->currentUser()->uid, uid);
    // The result is an empty token, not an exception: the backend already has this user, so the
    // copied files are not taken over and the home is signed out. Before this request it still
    // showed the user.
    EXPECT_FALSE(runTask(c.auth->idToken(false)));
    EXPECT_FALSE(c.auth->currentUser());
    EXPECT_EQ(runTask(c.auth->signInWithEmail("fy@example.com", "secret1")).user.uid, uid);
}

// A gateway in front of the backend answers a server error (the backend behind it failed or
// is away): a token renewal then fails as an unreachable backend does, and the home stays
// signed in until a renewal goes through again.
TEST_F(CloudBackendAuthTest, AServerErrorAtTokenRenewalKeepsTheSession) {
    FaultProxy proxy(QUrl(baseUrl).port());
    // Replaced before the home makes its first request, so the account is created through the
    // proxy too and only the schedule decides what fails.
    baseUrl = proxy.baseUrl();
    Home a = home("a");
    const QString uid = runTask(a.auth->createUserWithEmail("hu@example.com", "secret1")).user.uid;
    for (const ProxyFault fault : {ProxyFault::status500, ProxyFault::status503}) {
        SCOPED_TRACE(toString(fault));
        // The function ignores its arguments and gives the same fault for each request, so a
        // client that tries again still meets the error.
        proxy.setSchedule([fault](const std::string&, const std::string&, int) { return fault; });
        EXPECT_EQ(codeOf([&] { runTask(a.auth->idToken(true)); }), QStringLiteral("network-request-failed"));
        ASSERT_TRUE(a.auth->currentUser()) << "signed out by a server error";
        EXPECT_EQ(a.auth->currentUser()->uid, uid);
    }
    // An empty schedule ends the faults. The renewal that follows uses the session kept through
    // both errors, without a new sign-in.
    proxy.setSchedule({});
    EXPECT_TRUE(runTask(a.auth->idToken(true)));
    EXPECT_EQ(a.auth->currentUser()->uid, uid);
}

TEST_F(CloudBackendAuthTest, ResetCodesAreShortSingleUseAndOnlyForKnownAddresses) {
    Home a = home("a");
    runTask(a.auth->createUserWithEmail("gu@example.com", "secret1"));
    // This must return without an error, as for a known address; the difference shows only in the
    // outbox.
    runTask(a.auth->sendPasswordResetEmail("nobody@example.com"));
    EXPECT_TRUE(outbox().isEmpty()) << "no mail, and the same answer, for an unknown address";
    runTask(a.auth->sendPasswordResetEmail("GU@example.com"));
    const auto mails = outbox();
    // Fatal, because the lines below read the first mail. Exactly one also means that the request
    // for the unknown address added nothing later.
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["to"], "gu@example.com");
    const QString code = QString::fromStdString(mails[0]["code"].get<std::string>());
    EXPECT_LE(code.size(), 8);

    struct Case {
        const char* name;
        QString code;
        const char* password;
        const char* result;
    };
    // The cases share one code and depend on their order. The wrong code and the short password
    // must leave it usable, the lower-case entry uses it up, and the last is refused although its
    // password is long enough, so the spent code is the only reason.
    const std::vector<Case> cases{
        {"wrong code", QStringLiteral("ZZZZ2222"), "newpass1", "invalid-action-code"},
        {"too short a password keeps the code", code, "abc", "weak-password"},
        {"the code, in lower case", code.toLower(), "newpass1", "ok"},
        {"the same code again", code, "other123", "invalid-action-code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codeOf([&] { runTask(a.auth->confirmPasswordReset(c.code, QString::fromUtf8(c.password))); }),
                  QString::fromUtf8(c.result))
            << c.name;
    Home b = home("b");
    // A reset replaces the password: the old one is refused like any wrong one, and only the new
    // one opens the account.
    EXPECT_EQ(codeOf([&] { runTask(b.auth->signInWithEmail("gu@example.com", "secret1")); }),
              QStringLiteral("invalid-credential"));
    EXPECT_EQ(codeOf([&] { runTask(b.auth->signInWithEmail("gu@example.com", "newpass1")); }), QStringLiteral("ok"));
}

TEST_F(CloudBackendAuthTest, ADeletedAccountIsGoneToItsLastRowAndItsOtherHomesSignOut) {
    Home a = home("a");
    Home b = home("b");
    const QString uid = runTask(a.auth->createUserWithEmail("hal@example.com", "secret1")).user.uid;
    runTask(b.auth->signInWithEmail("hal@example.com", "secret1"));
    // Kept as a plain string, so it can still be presented after the account is gone, without any
    // home renewing or dropping it.
    const QString oldToken = *runTask(b.auth->idToken(false));
    actAs(a);
    CloudBackendDocumentStore store(client);
    runTask(store.set("users", uid, Json{{"uid", uid.toStdString()}}, true));
    ASSERT_EQ(statusWith("/api/v1/public/me", oldToken), 200);  // the user's row of the public families
    // Rows of the other families, as their routes would have made them.
    const std::string u = uid.toStdString();
    // Planted directly, each row tied to the user by the table's own column. The deck term has no
    // uid and hangs on deck d1, so it can go only by way of its deck.
    execOnStore("INSERT INTO sync_terms(uid, client_id, record, change_id) VALUES ('" + u + "', 't1', '{}', 1);"
                "INSERT INTO sync_settings(uid, client_id, record, change_id) VALUES ('" + u + "', 's1', '{}', 2);"
                "INSERT INTO sync_change_ids(uid) VALUES ('" + u + "');"
                "INSERT INTO term_list_shares(uid, list_client_id, code, visibility) VALUES ('" + u + "', 'l1', 'C0DE', 'link');"
                "INSERT INTO public_decks(id, owner_uid, name, description, is_public, learning, translation, created_at, "
                "updated_at) VALUES ('d1', '" + u + "', 'n', '', 1, 'en', 'es', 'x', 'x');"
                "INSERT INTO public_deck_terms(id, deck_id, text, translation, example, english, ord) "
                "VALUES ('pt1', 'd1', 'a', 'b', '', '', 0);"
                "INSERT INTO analytics_events(event_id, uid, event_name, body, received_at) VALUES ('e', '" + u + "', 'x', '{}', 'x');");

    runTask(a.auth->deleteCurrentUser());
    EXPECT_FALSE(a.auth->currentUser());
    // The column differs by table: a user document has the uid as its id, and a deck names its
    // owner in owner_uid. A new table with user rows needs an entry here and a row above, or its
    // clean-up goes unchecked.
    for (const auto& [table, column] : std::vector<std::pair<const char*, const char*>>{
             {"users", "uid"}, {"cloud_accounts", "uid"}, {"cloud_refresh_tokens", "uid"}, {"cloud_documents", "id"},
             {"sync_terms", "uid"}, {"sync_settings", "uid"}, {"sync_change_ids", "uid"}, {"term_list_shares", "uid"},
             {"public_decks", "owner_uid"}, {"analytics_events", "uid"}})
        EXPECT_EQ(rowsOf(table, column, uid), 0) << table;
    EXPECT_EQ(rowsOf("public_deck_terms", "deck_id", QStringLiteral("d1")), 0);

    // Home B's kept token opens nothing and makes nothing again; B signs out on its next request.
    EXPECT_EQ(statusWith("/api/v1/public/me", oldToken), 401);
    // Counted after the refused request on purpose: the same route made the user's row earlier,
    // and a token of a deleted account must not bring it back.
    EXPECT_EQ(rowsOf("users", "uid", uid), 0);
    // Attached before the request that signs home B out, so that exactly one signal is counted and
    // its argument can be checked to hold no user.
    QSignalSpy signedOut(b.auth.get(), &CloudAuth::authStateChanged);
    actAs(b);
    // The store is the one home A used; after actAs(b) it sends B's session, which the deletion
    // has ended.
    EXPECT_EQ(codeOf([&] { runTask(store.get("users", uid)); }), QStringLiteral("user-token-expired"));
    EXPECT_FALSE(b.auth->currentUser());
    ASSERT_EQ(signedOut.count(), 1);
    EXPECT_FALSE(signedOut.at(0).at(0).value<std::optional<CloudUser>>());
    EXPECT_EQ(codeOf([&] { runTask(b.auth->signInWithEmail("hal@example.com", "secret1")); }),
              QStringLiteral("invalid-credential"));
}

TEST_F(DevBackendAccountDeletionTest, TheOlderBackendsDeletionTakesTheSyncRowsAndKeepsTheIdentity) {
    Home a = home("a");
    const QString uid = runTask(a.auth->createUserWithEmail("jo@example.com", "secret1")).user.uid;
    const QString token = *runTask(a.auth->idToken(false));
    const std::string u = uid.toStdString();
    // Besides checking the token, this first request makes the row in users that the deletion
    // below has to remove.
    ASSERT_EQ(statusWith("/api/v1/public/me", token), 200);
    // The row of someone-else has the same client_id, t1, as the user's own, so a deletion that
    // matched on client_id instead of uid would show in the count below.
    execOnStore("INSERT INTO sync_terms(uid, client_id, record, change_id) VALUES ('" + u + "', 't1', '{}', 1);"
                "INSERT INTO sync_lists(uid, client_id, record, change_id) VALUES ('" + u + "', 'l1', '{}', 2);"
                "INSERT INTO sync_lessons(uid, client_id, record, change_id) VALUES ('" + u + "', 'x1', '{}', 3);"
                "INSERT INTO sync_terms(uid, client_id, record, change_id) VALUES ('someone-else', 't1', '{}', 4);");
    // The older route takes the token under a header name of its own and answers 204, without a
    // body.
    EXPECT_EQ(statusWith("/auth", token, "Authorization-Firebase", "DELETE"), 204);
    for (const char* table : {"users", "sync_terms", "sync_lists", "sync_lessons"}) EXPECT_EQ(rowsOf(table, "uid", uid), 0) << table;
    EXPECT_EQ(rowsOf("sync_terms", "uid", QStringLiteral("someone-else")), 1) << "another user's rows stay";
    EXPECT_EQ(rowsOf("cloud_accounts", "uid", uid), 1) << "the identity deletion comes after";
    // Comes after the counts, because this route makes the user's row again and would spoil the
    // check for 0 rows in users.
    EXPECT_EQ(statusWith("/api/v1/public/me", token), 200) << "the token still opens the families until then";
}

TEST_F(CloudBackendDocumentStoreTest, OnlyTheOwnUserDocumentAndTheOpenedMarkAreAllowed) {
    Home a = home("a");
    const QString uid = runTask(a.auth->signInAnonymously()).uid;
    actAs(a);
    // Written into the store directly: the client may only mark a log as opened, so it has no way
    // to create one for this test.
    execOnStore("INSERT INTO cloud_documents(collection, id, data) VALUES ('notificationLogs', 'log1', '{\"uid\":\"x\"}')");
    CloudBackendDocumentStore store(client);
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* result;
    };
    // The cases run in order on the same documents. The two merges each bring one key of "a", and
    // the check after the loop finds both, {"x": 1, "y": 2}: a merge goes into nested objects
    // instead of replacing them.
    const std::vector<Case> cases{
        {"own document, merged", [&] { runTask(store.set("users", uid, Json{{"a", Json{{"x", 1}}}}, true)); }, "ok"},
        {"own document, merged again", [&] { runTask(store.set("users", uid, Json{{"a", Json{{"y", 2}}}}, true)); }, "ok"},
        {"own document, changed",
         [&] {
             // The changes apply in the order given: "l" is missing at first, the union makes it
             // [1, 2], and the removal of 1 leaves [2]. The other way round the result would be
             // [1, 2].
             runTask(store.update("users", uid,
                                  {FieldChange::set("at", documentTimestamp(Instant::fromMillis(1000))),
                                   FieldChange::arrayUnion("l", Json::array({1, 2})), FieldChange::arrayRemove("l", Json::array({1}))}));
         },
         "ok"},
        {"another user's document", [&] { runTask(store.get("users", "someone-else")); }, "permission-denied"},
        {"another collection", [&] { runTask(store.set("terms", uid, Json::object(), true)); }, "permission-denied"},
        {"a log's opened mark", [&] { runTask(store.update("notificationLogs", "log1", {FieldChange::set("opened", true)})); }, "ok"},
        {"another field of a log", [&] { runTask(store.update("notificationLogs", "log1", {FieldChange::set("uid", "me")})); },
         "permission-denied"},
        {"reading a log", [&] { runTask(store.get("notificationLogs", "log1")); }, "permission-denied"},
        {"the mark of a missing log", [&] { runTask(store.update("notificationLogs", "log2", {FieldChange::set("opened", true)})); },
         "not-found"},
        {"a name that is no one segment", [&] { runTask(store.get("users", "../x")); }, "invalid-argument"},
    };
    for (const auto& c : cases) EXPECT_EQ(codeOf(c.act), QString::fromUtf8(c.result)) << c.name;
    const auto doc = runTask(store.get("users", uid));
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["a"], (Json{{"x", 1}, {"y", 2}}));
    // The time goes to the backend as a document timestamp and has to come back as the same 1000
    // ms.
    EXPECT_EQ(timestampOf((*doc)["at"]), Instant::fromMillis(1000));
    EXPECT_EQ((*doc)["l"], Json::array({2}));
    runTask(store.remove("users", uid));
    // A missing document is an empty result and not an error, unlike an update of a missing log,
    // which gives "not-found".
    EXPECT_FALSE(runTask(store.get("users", uid)));
}

TEST_F(CloudBackendDocumentStoreTest, StorageAndCallablesAnswerFromTheBackend) {
    Home a = home("a");
    const QString uid = runTask(a.auth->createUserWithEmail("io@example.com", "secret1")).user.uid;
    actAs(a);
    CloudBackendFileStorage storage(QStringLiteral("bucket"), client);
    const StorageRef en = storage.root().child("dictionaries_v2").child("word_dictionaries").child("en.csv");
    const StorageMetadata meta = runTask(storage.metadata(en));
    EXPECT_EQ(meta.name, "en.csv");
    EXPECT_GT(meta.size, 0);
    EXPECT_TRUE(meta.updated);
    runTask(storage.download(en, path("out/en.csv")));
    // The size announced by the metadata has to be that of the file written, so a cut-off download
    // would be noticed.
    EXPECT_EQ(QFileInfo(path("out/en.csv")).size(), meta.size);
    EXPECT_EQ(codeOf([&] { runTask(storage.metadata(storage.root().child("dictionaries_v2").child("xx.csv"))); }),
              QStringLiteral("object-not-found"));

    CloudBackendFunctions functions(client);
    struct Case {
        const char* name;
        Json data;
        Json result;
    };
    // The order matters for updateNotificationTime: the first call sets 9 and gets "updated", the
    // second asks for 9 again and gets "duplicate". The address with capitals shows that
    // checkUserExists ignores case.
    const std::vector<Case> cases{
        {"receiveUserFeedback", Json{{"topic", "t"}, {"message", "m"}}, true},
        {"checkUserExists", Json{{"email", "IO@example.com"}}, Json{{"exists", true}}},
        {"checkUserExists", Json{{"email", "no@example.com"}}, Json{{"exists", false}}},
        {"updateNotificationTime", Json{{"userId", uid.toStdString()}, {"newNotificationTime", 9}}, Json{{"status", "updated"}}},
        {"updateNotificationTime", Json{{"userId", uid.toStdString()}, {"newNotificationTime", 9}, {"oldNotificationTime", 8}},
         Json{{"status", "duplicate"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(runTask(functions.call(c.name, c.data)), c.result) << c.name << c.data.dump();
    // Only the presence of a status is checked, not its value.
    EXPECT_TRUE(runTask(functions.call("scheduleRevivalPushIfNeeded", Json())).contains("status"));
    // The userId in the data must be that of the signed-in user; an unknown callable has a code of
    // its own, "not-found".
    EXPECT_EQ(codeOf([&] { runTask(functions.call("updateNotificationTime", Json{{"userId", "other"}, {"newNotificationTime", 1}})); }),
              QStringLiteral("permission-denied"));
    EXPECT_EQ(codeOf([&] { runTask(functions.call("noSuchCallable", Json())); }), QStringLiteral("not-found"));
    CloudBackendDocumentStore store(client);
    // Read through the document client, which shows that the callable wrote into the same user
    // document that the homes read.
    EXPECT_EQ((*runTask(store.get("users", uid)))["notificationTime"], 9);
}

TEST_F(CloudBackendStorageTest, TheBuiltWordDictionariesAreServedAndCopiedAgainOnlyWhenChanged) {
    Home a = home("a");
    runTask(a.auth->signInAnonymously());
    actAs(a);
    CloudBackendFileStorage storage(QStringLiteral("bucket"), client);
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;  // none: not served
    };
    const std::vector<Case> cases{
        {"de.csv", "built de\n"},
        {"deu.csv", "built deu\n"},
        {"en.csv", "built en\n"},  // over the seed's
        {"es.csv", "seed es\n"},   // the seed fills what the build lacks
        {"fr.csv", std::nullopt},   // a link out of the folder
        {"DE.csv", std::nullopt},
        {"abcd.csv", std::nullopt},
        {"de.csv.bak", std::nullopt},
        {"notes.txt", std::nullopt},
        {"it.csv", std::nullopt},   // a folder
    };
    // The comparison is between optionals, so an object served with no bytes would not pass for
    // one that is not served.
    for (const auto& c : cases) EXPECT_EQ(served(storage, c.name), c.bytes) << c.name;
    // Looks into the backend's own folder, since a file could be copied there and still not be
    // served. The names come sorted, so the order of the expected list counts.
    EXPECT_EQ(QDir(path("backend/storage/dictionaries_v2/word_dictionaries")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"de.csv", "deu.csv", "en.csv", "es.csv"}))
        << "nothing else is copied, and no partial copy is left";

    // Copies an hour old: a start with an unchanged build keeps their time, a changed file
    // (the same size, other bytes) is copied again with a new one.
    namespace fs = std::filesystem;
    for (const char* name : {"de.csv", "en.csv"}) {
        const fs::path copy = path("backend/storage/" + storedCopy(name)).toStdString();
        // Both copies are set back, so the one that stays unchanged and the one that is replaced
        // later start from the same age.
        fs::last_write_time(copy, fs::last_write_time(copy) - std::chrono::hours(1));
    }
    const Instant deBefore = updatedOf(storage, "de.csv");
    const Instant enBefore = updatedOf(storage, "en.csv");
    // Confirms that the reported time follows the file's: an hour back has to lie before a limit
    // of 30 minutes ago. Without this the comparisons below would prove nothing.
    ASSERT_LT(enBefore, Instant::fromDateTime(QDateTime::currentDateTimeUtc()).addMinutes(-30));

    stopBackend();
    startBackend();
    ASSERT_FALSE(HasFatalFailure());
    // The reported times must be equal, not just close: copying the file again would have given it
    // the time of this start.
    EXPECT_EQ(updatedOf(storage, "de.csv"), deBefore);
    EXPECT_EQ(updatedOf(storage, "en.csv"), enBefore);

    // "built EN" is as long as "built en", so a comparison by size alone would keep the old copy.
    writeFile(built("en.csv"), "built EN\n");
    stopBackend();
    startBackend();
    ASSERT_FALSE(HasFatalFailure());
    // The other file was not touched, so a change to one dictionary must not renew its neighbours.
    EXPECT_EQ(updatedOf(storage, "de.csv"), deBefore);
    // Half an hour separates the outcomes: a copy that was kept would report the old time, a new
    // one is about an hour later.
    EXPECT_GT(updatedOf(storage, "en.csv"), enBefore.addMinutes(30));
    EXPECT_EQ(served(storage, "en.csv"), QByteArray("built EN\n"));
}

}  // namespace
}  // namespace tavirol::test
