// Two devices of one account end to end. Each device is the driver program (the
// application's own composition root and start-up, without the root view) in a home folder
// of its own; both reach a started development backend through a fault proxy on 127.0.0.1,
// which can hold or drop a request while a device is killed. After every case both devices
// and the backend hold the same terms (every synced field), lists, lesson records,
// histories and settings, nothing waits to be sent, and nothing is there twice.
#include "support/host_assets.h"
#include "support/build_paths.h"
#include "support/fault_proxy.h"
#include "support/temp_dir_fixture.h"
#include "shared/utils/json.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <atomic>
#include <csignal>
#include <future>
#include <iostream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <sys/prctl.h>

namespace tavirol::test {
namespace {

constexpr int kDeadlineMs = 60000;
const char* const kEmail = "ann@example.com";
const char* const kPassword = "secret12";
const std::string kTermsPath = "/api/v1/public/user-data/terms/changes";

std::string str(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One device: the driver program in its own home folder.
class Device {
public:
    Device(QString name, QString root, QString assets) : name_(std::move(name)), root_(std::move(root)), assets_(std::move(assets)) {
        for (const char* sub : {"home", "data", "config", "cache", "runtime", "tmp"}) QDir(root_).mkpath(sub);
        QFile::setPermissions(root_ + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Device() { kill(); }

    const QString& name() const { return name_; }

    // Starts the program over what its home holds; false when it does not get ready.
    bool start() {
        process_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", root_ + "/home");
        env.insert("XDG_DATA_HOME", root_ + "/data");
        env.insert("XDG_CONFIG_HOME", root_ + "/config");
        env.insert("XDG_CACHE_HOME", root_ + "/cache");
        env.insert("XDG_RUNTIME_DIR", root_ + "/runtime");
        env.insert("TMPDIR", root_ + "/tmp");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process_->setProcessEnvironment(env);
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        process_->setStandardErrorFile(root_ + "/driver.log", QIODevice::Append);
        // The device goes with the test program, even when that one crashes.
        process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_->start(twoDevicesDriverProgram(), {"--assets", assets_});
        if (!process_->waitForStarted(10000)) return false;
        const Json ready = readLine(kDeadlineMs);
        return ready.value("ready", false);
    }

    // One command and its answer; a failed answer fails the calling test.
    Json call(Json cmd, int timeoutMs = kDeadlineMs) {
        if (!process_ || process_->state() != QProcess::Running) {
            ADD_FAILURE() << name_.toStdString() << " is not running for " << cmd.dump();
            return Json::object();
        }
        const std::string line = cmd.dump() + "\n";
        process_->write(line.data(), static_cast<qint64>(line.size()));
        process_->waitForBytesWritten(5000);
        Json out = readLine(timeoutMs);
        EXPECT_TRUE(out.value("ok", false)) << name_.toStdString() << ": " << cmd.dump() << " -> " << out.dump();
        return out;
    }
    // Writes a command without waiting for its answer.
    void send(Json cmd) {
        const std::string line = cmd.dump() + "\n";
        process_->write(line.data(), static_cast<qint64>(line.size()));
        process_->waitForBytesWritten(5000);
    }
    Json state() { return call({{"cmd", "dump"}}).value("state", Json::object()); }
    bool sync() { return call({{"cmd", "sync"}}).value("settled", false); }

    void add(const std::string& text, const std::string& translation) {
        call({{"cmd", "add"}, {"text", text}, {"translation", translation}});
    }
    void answer(const std::string& text, const std::string& outcome) {
        call({{"cmd", "answer"}, {"text", text}, {"outcome", outcome}});
    }

    // SIGKILL, as the system ends a program.
    void kill() {
        if (!process_) return;
        if (process_->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_->processId()), SIGKILL);
            process_->waitForFinished(10000);
        }
        process_.reset();
    }
    void quit() {
        if (!process_) return;
        send({{"cmd", "quit"}});
        if (!process_->waitForFinished(20000)) kill();
        process_.reset();
    }

private:
    Json readLine(int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (!process_->canReadLine()) {
            if (process_->state() != QProcess::Running && !process_->canReadLine()) return Json{{"error", "the device ended"}};
            if (t.elapsed() > timeoutMs) return Json{{"error", "no answer in time"}};
            process_->waitForReadyRead(200);
        }
        const QByteArray line = process_->readLine();
        Json j = Json::parse(line.constData(), nullptr, false);
        if (j.is_discarded()) return Json{{"error", "unreadable answer"}, {"line", line.toStdString()}};
        return j;
    }

    QString name_;
    QString root_;
    QString assets_;
    std::unique_ptr<QProcess> process_;
};

// What the backend holds for one user, read from its database file.
struct BackendState {
    std::map<std::string, Json> terms;     // live, by client id
    std::set<std::string> deletedTerms;    // client ids
    std::map<std::string, Json> lists;     // live, by client id
    std::map<std::string, Json> lessons;   // by client id
    std::map<std::string, Json> settings;  // by name
    int accounts = 0;                      // identity accounts of the uid
};

BackendState readBackend(const QString& file, const std::string& uid) {
    BackendState out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        sqlite3_close(db);
        return out;
    }
    sqlite3_busy_timeout(db, 10000);
    const auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return;  // a table the backend has not made (yet)
        }
        sqlite3_bind_text(st, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    };
    const auto textAt = [](sqlite3_stmt* st, int i) {
        const auto* t = sqlite3_column_text(st, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    const auto table = [&](const char* name, std::map<std::string, Json>* live, std::set<std::string>* deleted) {
        const std::string sql = std::string("SELECT client_id, record, deleted_at FROM ") + name + " WHERE uid=?";
        each(sql.c_str(), [&](sqlite3_stmt* st) {
            const std::string id = textAt(st, 0);
            if (sqlite3_column_type(st, 2) != SQLITE_NULL) {
                if (deleted) deleted->insert(id);
                return;
            }
            (*live)[id] = Json::parse(textAt(st, 1), nullptr, false);
        });
    };
    table("sync_terms", &out.terms, &out.deletedTerms);
    table("sync_lists", &out.lists, nullptr);
    table("sync_lessons", &out.lessons, nullptr);
    table("sync_settings", &out.settings, nullptr);
    each("SELECT COUNT(*) FROM cloud_accounts WHERE uid=?", [&](sqlite3_stmt* st) { out.accounts = sqlite3_column_int(st, 0); });
    sqlite3_close(db);
    return out;
}

// A time in microseconds since the epoch: a device gives a number, the backend an ISO text
// with up to six decimals.
std::optional<std::int64_t> microsOf(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (it->is_number()) return it->get<std::int64_t>();
    QString text = QString::fromStdString(it->get<std::string>());
    std::int64_t fraction = 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        qsizetype end = dot + 1;
        while (end < text.size() && text[end].isDigit()) ++end;
        const QString digits = (text.mid(dot + 1, end - dot - 1) + QStringLiteral("000000")).left(6);
        fraction = digits.toLongLong();
        text.remove(dot, end - dot);
    }
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) return std::nullopt;
    return t.toSecsSinceEpoch() * 1000000 + fraction;
}

// The same JSON whatever the order of object keys.
nlohmann::json plain(const Json& j) { return nlohmann::json::parse(j.dump()); }

// The synced fields of a term as a device shows them.
Json syncedFields(const Json& t) {
    Json j = Json::object();
    for (const char* key : {"sync_id", "remote_id", "text", "translation", "definition", "example", "lexical_category",
                            "sense_id", "lexeme_id", "repetitions", "last_repetition_at", "next_repetition_at",
                            "course", "course_remote_id"})
        j[key] = t.contains(key) ? t[key] : Json(nullptr);
    return j;
}

std::map<std::string, Json> byKey(const Json& items, const char* key) {
    std::map<std::string, Json> out;
    for (const auto& i : items) out[str(i, key)] = i;
    return out;
}

class TwoDevices : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startBackend());
        proxy = std::make_unique<FaultProxy>(backendPort);
        ASSERT_NO_FATAL_FAILURE(writeAssets(proxy->baseUrl()));
        a = std::make_unique<Device>("A", path("device-a"), path("assets"));
        b = std::make_unique<Device>("B", path("device-b"), path("assets"));
    }
    void TearDown() override {
        // A failure's story: what each device and the backend logged as going wrong.
        if (HasFailure()) {
            for (const char* log : {"device-a/driver.log", "device-b/driver.log", "backend.log"}) {
                QFile f(path(log));
                if (!f.open(QIODevice::ReadOnly)) continue;
                int shown = 0;
                for (const QByteArray& line : f.readAll().split('\n')) {
                    const QByteArray lower = line.toLower();
                    if (shown < 40 && (lower.contains("error") || lower.contains("fail") || lower.contains(" 4") ||
                                       lower.contains(" 5"))) {
                        std::cerr << log << ": " << line.left(300).constData() << "\n";
                        ++shown;
                    }
                }
            }
        }
        if (a) a->quit();
        if (b) b->quit();
        a.reset();
        b.reset();
        proxy.reset();
        stopBackend();
        TempDirTest::TearDown();
    }

    // The backend on a free port the first time, on the same port after a stop.
    void startBackend() {
        backend = std::make_unique<QProcess>();
        backend->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        backend->setStandardErrorFile(path("backend.log"), QIODevice::Append);
        const QString port = backendPort ? QString::number(backendPort) : QStringLiteral("0");
        backend->start(devBackendProgram(), {"--port", port, "--data", path("backend"), "--password-iterations", "1000"});
        ASSERT_TRUE(backend->waitForStarted(10000));
        QByteArray line;
        while (!line.contains('\n')) {
            ASSERT_TRUE(backend->waitForReadyRead(20000)) << "the backend did not start";
            line += backend->readAllStandardOutput();
        }
        ASSERT_TRUE(line.startsWith("listening on 127.0.0.1:")) << line.constData();
        backendPort = line.mid(23).trimmed().toInt();
    }
    void stopBackend() {
        if (!backend) return;
        backend->terminate();
        if (!backend->waitForFinished(10000)) backend->kill();
        backend.reset();
    }

    // The host's assets as they ship, with an environment file that points at the proxy.
    void writeAssets(const QString& base) { writeHostAssets(path("assets"), base); }

    // A signs up and fills its course; B signs in by e-mail and downloads it.
    void startSignedIn(const std::vector<std::pair<std::string, std::string>>& terms) {
        ASSERT_TRUE(a->start());
        uid = str(a->call({{"cmd", "signUp"}, {"email", kEmail}, {"password", kPassword}, {"name", "Ann"}}), "uid");
        ASSERT_FALSE(uid.empty());
        for (const auto& [text, translation] : terms) a->add(text, translation);
        ASSERT_TRUE(b->start());
        EXPECT_EQ(str(b->call({{"cmd", "signIn"}, {"email", kEmail}, {"password", kPassword}}), "uid"), uid);
    }

    BackendState backendState() { return readBackend(path("backend/dev_backend.sqlite"), uid); }

    static bool nothingPending(const Json& s) {
        for (const char* kind : {"terms", "lists", "lessons"})
            for (const auto& item : s[kind])
                if (item.value("pending", true)) return false;
        return !s.value("running", true);
    }

    // Both devices pass in turn until neither has anything left to send and both hold the same.
    void settle() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kDeadlineMs) {
            a->sync();
            b->sync();
            a->sync();
            const Json sa = a->state();
            const Json sb = b->state();
            if (nothingPending(sa) && nothingPending(sb) && sa["terms"].size() == sb["terms"].size()) return;
        }
        ADD_FAILURE() << "the devices did not settle";
    }

    // Both devices and the backend hold the same, nothing is pending, nothing is there twice.
    // Gives A's state.
    Json expectConverged() {
        settle();
        const Json sa = a->state();
        const Json sb = b->state();
        EXPECT_TRUE(nothingPending(sa)) << sa.dump();
        EXPECT_TRUE(nothingPending(sb)) << sb.dump();
        const BackendState be = backendState();

        // Terms: every synced field on both devices, and the backend's record.
        const auto ta = byKey(sa["terms"], "sync_id");
        const auto tb = byKey(sb["terms"], "sync_id");
        EXPECT_EQ(ta.size(), sa["terms"].size()) << "a sync id twice on A";
        std::set<std::string> ids, idsB, idsBackend;
        for (const auto& [id, t] : ta) ids.insert(id);
        for (const auto& [id, t] : tb) idsB.insert(id);
        for (const auto& [id, t] : be.terms) idsBackend.insert(id);
        EXPECT_EQ(ids, idsB) << "A and B hold other terms";
        EXPECT_EQ(ids, idsBackend) << "the backend holds other terms";
        std::set<std::string> wordings;
        for (const auto& [id, t] : ta) {
            SCOPED_TRACE(str(t, "text"));
            EXPECT_TRUE(wordings.insert(str(t, "text") + "\x1f" + str(t, "course")).second) << "the same word twice";
            EXPECT_EQ(str(t, "course"), "en-US_es-ES");
            EXPECT_EQ(str(t, "pair"), "en-US_es-ES");
            if (tb.contains(id)) {
                EXPECT_EQ(syncedFields(t), syncedFields(tb.at(id)));
                EXPECT_EQ(str(tb.at(id), "pair"), "en-US_es-ES");
            }
            if (!be.terms.contains(id)) continue;
            const Json& r = be.terms.at(id);
            for (const char* key : {"text", "translation", "definition", "example", "lexical_category", "repetitions"})
                EXPECT_EQ(str(t, key), str(r, key)) << key;
            if (!str(t, "repetitions").empty()) {
                EXPECT_EQ(microsOf(t, "last_repetition_at"), microsOf(r, "last_repetition_at"));
                EXPECT_EQ(microsOf(t, "next_repetition_at"), microsOf(r, "next_repetition_at"));
            }
        }

        // Lists: names and members.
        const auto la = byKey(sa["lists"], "sync_id");
        const auto lb = byKey(sb["lists"], "sync_id");
        EXPECT_EQ(la.size(), sa["lists"].size());
        std::set<std::string> listIds, listIdsB, listIdsBackend;
        for (const auto& [id, l] : la) listIds.insert(id);
        for (const auto& [id, l] : lb) listIdsB.insert(id);
        for (const auto& [id, l] : be.lists) listIdsBackend.insert(id);
        EXPECT_EQ(listIds, listIdsB);
        EXPECT_EQ(listIds, listIdsBackend);
        for (const auto& [id, l] : la) {
            SCOPED_TRACE(str(l, "name"));
            if (lb.contains(id)) {
                EXPECT_EQ(l["name"], lb.at(id)["name"]);
                EXPECT_EQ(l["members"], lb.at(id)["members"]);
            }
            if (!be.lists.contains(id)) continue;
            auto members = be.lists.at(id).value("members", std::vector<std::string>{});
            std::sort(members.begin(), members.end());
            EXPECT_EQ(l["members"].get<std::vector<std::string>>(), members);
            EXPECT_EQ(str(l, "name"), str(be.lists.at(id), "title"));
        }

        // Lesson records: every answer on both devices and the backend, each once.
        const auto sa_lessons = byKey(sa["lessons"], "sync_id");
        const auto sb_lessons = byKey(sb["lessons"], "sync_id");
        EXPECT_EQ(sa_lessons.size(), sa["lessons"].size()) << "a lesson twice on A";
        std::set<std::string> lessonIds, lessonIdsB, lessonIdsBackend;
        for (const auto& [id, l] : sa_lessons) lessonIds.insert(id);
        for (const auto& [id, l] : sb_lessons) lessonIdsB.insert(id);
        for (const auto& [id, l] : be.lessons) lessonIdsBackend.insert(id);
        EXPECT_EQ(lessonIds, lessonIdsB);
        EXPECT_EQ(lessonIds, lessonIdsBackend);
        for (const auto& [id, l] : sa_lessons) {
            if (sb_lessons.contains(id)) EXPECT_EQ(l["answers"], sb_lessons.at(id)["answers"]);
            if (!be.lessons.contains(id)) continue;
            const Json& answers = be.lessons.at(id)["answers"];
            EXPECT_EQ(answers.size(), l["answers"].size());
            for (std::size_t i = 0; i < answers.size() && i < l["answers"].size(); ++i) {
                EXPECT_EQ(str(answers[i], "word"), str(l["answers"][i], "word"));
                EXPECT_EQ(str(answers[i], "outcome"), str(l["answers"][i], "outcome"));
                EXPECT_EQ(microsOf(answers[i], "answered_at"), microsOf(l["answers"][i], "answered_at"));
            }
        }

        // Settings.
        EXPECT_EQ(plain(sa["settings"]), plain(sb["settings"]));
        if (be.settings.contains("sounds"))
            EXPECT_EQ(plain(sa["settings"]["sounds"]), plain(be.settings.at("sounds")["value"]));
        return sa;
    }

    // The term of that text in a state (null when none).
    static Json termOf(const Json& state, const std::string& text) {
        for (const auto& t : state["terms"])
            if (str(t, "text") == text) return t;
        return nullptr;
    }
    // Every answer the lesson records hold for the term of that text.
    static std::size_t answersFor(const Json& state, const std::string& text) {
        const Json t = termOf(state, text);
        if (t.is_null()) return 0;
        std::size_t n = 0;
        for (const auto& l : state["lessons"])
            for (const auto& ans : l["answers"])
                if (str(ans, "word") == str(t, "sync_id")) ++n;
        return n;
    }

    std::unique_ptr<QProcess> backend;
    int backendPort = 0;
    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;
    std::string uid;
};

const std::vector<std::pair<std::string, std::string>> kTwelve = {
    {"cat", "gato"},   {"dog", "perro"},  {"house", "casa"},  {"water", "agua"},   {"bread", "pan"},  {"tree", "árbol"},
    {"book", "libro"}, {"road", "camino"}, {"night", "noche"}, {"friend", "amigo"}, {"milk", "leche"}, {"river", "río"},
};

// B signs in by e-mail to A's account and gets every term, list, lesson record and setting.
TEST_F(TwoDevices, firstDownload) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({}));
    b->quit();
    for (const auto& [text, translation] : kTwelve) a->add(text, translation);
    a->call({{"cmd", "list"}, {"name", "Pets"}, {"add", {"cat", "dog"}}});
    a->call({{"cmd", "list"}, {"name", "Home"}, {"add", {"house", "water", "bread"}}});
    a->answer("cat", "remember");
    a->answer("house", "dontRemember");
    a->answer("cat", "almost");
    a->call({{"cmd", "setting"}, {"name", "sounds"}, {"key", "vibration"}, {"value", false}});
    EXPECT_TRUE(a->sync());

    ASSERT_TRUE(b->start());
    // The signed-in user alone starts B's engine on a full pass: no pass is asked for.
    EXPECT_TRUE(waitUntil([&] { return b->state()["terms"].size() == kTwelve.size(); }, kDeadlineMs))
        << b->state().dump();
    const Json sa = expectConverged();
    EXPECT_EQ(sa["terms"].size(), kTwelve.size());
    for (const auto& [text, translation] : kTwelve) EXPECT_EQ(str(termOf(sa, text), "translation"), translation) << text;
    EXPECT_EQ(str(termOf(sa, "cat"), "repetitions").size(), 2u);
    EXPECT_EQ(sa["lists"].size(), 2u);
    EXPECT_EQ(answersFor(sa, "cat"), 2u);
    EXPECT_EQ(sa["settings"]["sounds"]["vibration"], false);
}

// An edit and a deletion on each side, and a list member taken out, reach the other side.
TEST_F(TwoDevices, editsAndDeletes) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({{"cat", "gato"}, {"dog", "perro"}, {"house", "casa"}, {"water", "agua"}}));
    a->call({{"cmd", "list"}, {"name", "Pets"}, {"add", {"cat", "dog", "house"}}});
    expectConverged();

    a->call({{"cmd", "edit"}, {"text", "cat"}, {"translation", "gatito"}});
    // A local change is pushed by itself shortly after.
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& [id, r] : backendState().terms)
            if (str(r, "text") == "cat") return str(r, "translation") == "gatito";
        return false;
    }, kDeadlineMs)) << "the edit was not pushed";
    a->call({{"cmd", "delete"}, {"text", "dog"}});
    b->call({{"cmd", "edit"}, {"text", "water"}, {"translation", "agüita"}});
    b->call({{"cmd", "delete"}, {"text", "house"}});
    b->call({{"cmd", "list"}, {"name", "Pets"}, {"remove", {"cat"}}});
    const Json sa = expectConverged();
    EXPECT_EQ(str(termOf(sa, "cat"), "translation"), "gatito");
    EXPECT_EQ(str(termOf(sa, "water"), "translation"), "agüita");
    EXPECT_TRUE(termOf(sa, "dog").is_null());
    EXPECT_TRUE(termOf(sa, "house").is_null());
    EXPECT_EQ(backendState().deletedTerms.size(), 2u);
    ASSERT_EQ(sa["lists"].size(), 1u);
    EXPECT_TRUE(sa["lists"][0]["members"].empty()) << sa["lists"][0].dump();
}

// The same word added on both devices while the backend is away is one term with both
// devices' answers and the later wording.
TEST_F(TwoDevices, sameWordOffline) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({{"cat", "gato"}}));
    expectConverged();
    stopBackend();
    a->add("sun", "sol");
    a->answer("sun", "remember");
    b->call({{"cmd", "add"}, {"text", "sun"}, {"translation", "sol"}, {"definition", "the star of the day"}});
    b->answer("sun", "dontRemember");
    b->answer("sun", "almost");
    ASSERT_NO_FATAL_FAILURE(startBackend());
    const Json sa = expectConverged();
    ASSERT_FALSE(termOf(sa, "sun").is_null());
    EXPECT_EQ(str(termOf(sa, "sun"), "repetitions").size(), 3u) << termOf(sa, "sun").dump();
    EXPECT_EQ(str(termOf(sa, "sun"), "definition"), "the star of the day");
    EXPECT_EQ(answersFor(sa, "sun"), 3u);
}

// Setting changes made while the backend is away: a key changed on one device keeps that
// change, a key changed on both keeps the later change, whichever device syncs first.
TEST_F(TwoDevices, settingsOffline) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({{"cat", "gato"}}));
    expectConverged();
    stopBackend();
    const auto set = [](Device& d, const char* key, bool on) {
        d.call({{"cmd", "setting"}, {"name", "sounds"}, {"key", key}, {"value", on}});
    };
    set(*a, "effects", false);    // A first, B later: B's wins
    set(*a, "vibration", false);  // A only
    set(*b, "effects", false);
    set(*b, "effects", true);
    set(*b, "words", false);      // B only
    ASSERT_NO_FATAL_FAILURE(startBackend());
    // The device that changed later syncs first: the older change must not undo it.
    b->sync();
    a->sync();
    const Json sa = expectConverged();
    EXPECT_EQ(sa["settings"]["sounds"]["effects"], true) << sa["settings"].dump();
    EXPECT_EQ(sa["settings"]["sounds"]["vibration"], false) << sa["settings"].dump();
    EXPECT_EQ(sa["settings"]["sounds"]["words"], false) << sa["settings"].dump();
}

// Answers on both devices, to the same term and to others, all arrive, each once.
TEST_F(TwoDevices, answersOnBoth) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({{"cat", "gato"}, {"dog", "perro"}, {"house", "casa"}}));
    expectConverged();
    a->answer("cat", "remember");
    a->answer("dog", "almost");
    b->answer("cat", "dontRemember");
    b->answer("house", "remember");
    a->sync();
    b->answer("cat", "remember");
    const Json sa = expectConverged();
    EXPECT_EQ(str(termOf(sa, "cat"), "repetitions").size(), 3u) << termOf(sa, "cat").dump();
    EXPECT_EQ(str(termOf(sa, "dog"), "repetitions").size(), 1u);
    EXPECT_EQ(str(termOf(sa, "house"), "repetitions").size(), 1u);
    EXPECT_EQ(answersFor(sa, "cat"), 3u);
    EXPECT_EQ(sa["lessons"].size(), 5u);
}

// A device killed while its term upload is out (before the backend took it, and after the
// backend applied it but before the answer came back) starts again, answers more, and every
// answer is there once.
TEST_F(TwoDevices, killedMidPass) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({{"cat", "gato"}, {"dog", "perro"}}));
    expectConverged();
    struct Case {
        const char* name;
        bool applied;  // the backend applied the upload before the kill
    };
    for (const Case& c : {Case{"before the backend took it", false}, Case{"after the backend applied it", true}}) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> held{false};
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        proxy->setSchedule([&, released, applied = c.applied](const std::string& method, const std::string& path, int) {
            if (method != "POST" || path != kTermsPath || held.exchange(true)) return ProxyFault::none;
            if (applied) return ProxyFault::dropAfterCommit;
            released.wait();
            return ProxyFault::status503;
        });
        const std::size_t before = str(termOf(a->state(), "cat"), "repetitions").size();
        a->answer("cat", "remember");
        a->send({{"cmd", "sync"}});
        ASSERT_TRUE(waitUntil([&] { return held.load(); }, kDeadlineMs)) << "no term upload";
        if (c.applied) {
            ASSERT_TRUE(waitUntil([&] {
                const BackendState be = backendState();
                for (const auto& [id, r] : be.terms)
                    if (str(r, "text") == "cat") return str(r, "repetitions").size() == before + 1;
                return false;
            }, kDeadlineMs)) << "the backend did not apply the upload";
        }
        a->kill();
        release.set_value();
        // A starts again and answers once more before its first term upload goes through, so
        // that the change it sends again is no longer the one the backend applied.
        std::atomic<int> refused{0};
        proxy->setSchedule([&refused](const std::string& method, const std::string& path, int) {
            if (method != "POST" || path != kTermsPath) return ProxyFault::none;
            ++refused;
            return ProxyFault::status503;
        });
        ASSERT_TRUE(a->start());
        ASSERT_TRUE(waitUntil([&] { return refused.load() > 0; }, kDeadlineMs)) << "no term upload after the start";
        a->answer("cat", "dontRemember");
        proxy->setSchedule({});
        const Json sa = expectConverged();
        EXPECT_EQ(str(termOf(sa, "cat"), "repetitions").size(), before + 2) << termOf(sa, "cat").dump();
    }
}

// With the backend stopped every pass fails and keeps its changes; once it is back they all arrive.
TEST_F(TwoDevices, backendDown) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({{"cat", "gato"}, {"dog", "perro"}}));
    expectConverged();
    stopBackend();
    a->add("moon", "luna");
    a->answer("cat", "remember");
    a->call({{"cmd", "edit"}, {"text", "dog"}, {"translation", "perrito"}});
    b->call({{"cmd", "list"}, {"name", "Sky"}, {"add", {"cat"}}});
    b->answer("dog", "almost");
    EXPECT_FALSE(a->sync());
    EXPECT_FALSE(b->sync());
    EXPECT_FALSE(nothingPending(a->state()));
    // A is killed while the backend is away and starts again with what it stored.
    a->kill();
    ASSERT_TRUE(a->start());
    EXPECT_EQ(str(a->state(), "uid"), uid) << "A starts signed in without its backend";
    ASSERT_NO_FATAL_FAILURE(startBackend());
    const Json sa = expectConverged();
    EXPECT_EQ(str(termOf(sa, "moon"), "translation"), "luna");
    EXPECT_EQ(str(termOf(sa, "dog"), "translation"), "perrito");
    EXPECT_EQ(str(termOf(sa, "cat"), "repetitions").size(), 1u);
    EXPECT_EQ(str(termOf(sa, "dog"), "repetitions").size(), 1u);
    ASSERT_EQ(sa["lists"].size(), 1u);
    EXPECT_EQ(sa["lists"][0]["members"].size(), 1u);
}

// Deleting the account on B (signed in there by e-mail) removes everything of it from the
// backend, and A is signed out.
TEST_F(TwoDevices, accountDeleted) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({{"cat", "gato"}, {"dog", "perro"}}));
    a->call({{"cmd", "list"}, {"name", "Pets"}, {"add", {"cat"}}});
    a->answer("cat", "remember");
    a->call({{"cmd", "setting"}, {"name", "sounds"}, {"key", "effects"}, {"value", false}});
    expectConverged();
    ASSERT_FALSE(backendState().terms.empty());

    b->call({{"cmd", "deleteAccount"}});
    EXPECT_EQ(str(b->state(), "uid"), "");
    const BackendState be = backendState();
    EXPECT_EQ(be.accounts, 0);
    EXPECT_TRUE(be.terms.empty());
    EXPECT_TRUE(be.deletedTerms.empty());
    EXPECT_TRUE(be.lists.empty());
    EXPECT_TRUE(be.lessons.empty());
    EXPECT_TRUE(be.settings.empty());
    // A's next requests are refused and send nothing for the gone account; at its next
    // token renewal (here: its next start) A is signed out.
    a->answer("dog", "remember");
    a->sync();
    EXPECT_TRUE(backendState().terms.empty());
    a->quit();
    ASSERT_TRUE(a->start());
    EXPECT_TRUE(waitUntil([&] { return str(a->state(), "uid").empty(); }, kDeadlineMs)) << "A is still signed in";
    EXPECT_TRUE(backendState().terms.empty());
}

}  // namespace
}  // namespace tavirol::test
