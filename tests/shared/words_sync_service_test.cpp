// The sync engine against the development backend: two databases stand for two devices of
// one account, the timers are moved by hand.
#include "api/user_data/user_data_api.h"
#include "api/user_terms/user_terms_api.h"
#include "dev_backend/dev_backend_process.h"
#include "repository_test_base.h"
#include "shared/repositories/word_lists_repository.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/words_sync/settings_sync.h"
#include "shared/services/words_sync/words_sync_mapper.h"
#include "shared/services/words_sync/words_sync_service.h"
#include "support/fake_client_environment.h"
#include "support/fake_debounce_timers.h"
#include "support/fault_proxy.h"
#include "support/qt_printers.h"

#include <QScopeGuard>
#include <QUuid>
#include <atomic>
#include <future>
#include <random>
#include <set>
#include <utility>

namespace tavirol::test {

// One device: its own database and its own engine, for the signed-in user "u1".
struct SyncDevice {
    // Built by open() with a folder of its own. The engine's callbacks in start() keep a raw
    // pointer to the SyncDevice, so a device must stay at its address for as long as its engine
    // lives.
    std::shared_ptr<IsarService> service;
    std::shared_ptr<WordsSyncService> engine;
    std::shared_ptr<FakeDeviceIdSource> deviceId;  // sent with each request
    // Read by the engine through `isBusy` at each call, so a test can flip it between passes or
    // even while a page is being written.
    bool busy = false;
    // Raised once per `reloadDeck` call. Nothing is really reloaded; tests compare the count to
    // see when the engine asked for it.
    int reloads = 0;
    // Raised once per `syncCourses` call by the engine. Courses a test syncs itself through
    // LearningCoursesService are not counted.
    int courseSyncs = 0;
    // With `withSettings`, the engine keeps two settings of this device in step: "learning"
    // (key by key) and "course" (whole), their values held here as their owners would.
    bool withSettings = false;
    // Survives start(), which fills in a default only for a name that is absent. A restarted
    // engine therefore meets the values the device held before.
    std::map<std::string, Json> settings;

    // Needs open() to have finished, since it dereferences what the service publishes.
    isar::Isar& db() const { return *service->published(); }
    // Points the shared database entry and the device id at this device (services built
    // later use them).
    void use() const {
        // These entries are shared by the whole process, so one device is current at a time. Code
        // that looks them up works on whichever device called use() last, which is why the helpers
        // call it again before they touch an engine or a repository.
        isarServicePod.overrideWith(service);
        if (deviceId) deviceIdSourcePod.overrideWith(deviceId);
    }
};

class WordsSyncServiceTest : public RepositoryTest {
protected:
    void SetUp() override {
        // Set before the base SetUp runs, because a later change would come too late for it. The
        // databases of these tests are opened per device in open().
        openDatabase = false;
        RepositoryTest::SetUp();
        // Two kinds of time are moved by hand: `timers` decides when a delayed push fires, `clock`
        // decides the timestamps written into records. Advancing one does not advance the other.
        timers = std::make_shared<ManualDebounceTimers>();
        debounceTimersPod.overrideWith(timers);
        bindFakeClientSources();
        const QString keyFile = path("support/identity_token.key");
        // The same key file is handed to the backend below, so the tokens that signIn() signs with
        // this key are ones the backend can verify.
        key = IdentityTokenSigner::loadOrCreateKey(keyFile);
        backend = std::make_unique<QProcess>();
        QString port;
        // Port 0 asks for any free port, and the port really taken comes back in `port`. Fixed
        // numbers would make parallel runs collide.
        launchDevBackend(*backend, {"--port", "0", "--data", path("backend"), "--key", keyFile}, &port);
        // A fatal assertion inside a helper returns from that helper only, so SetUp has to stop by
        // itself here. Without this the proxy would be pointed at a port that was not filled in.
        if (HasFatalFailure()) return;
        proxy = std::make_unique<FaultProxy>(port.toInt());
        // The API talks to the proxy, not to the backend itself. That is what lets a test delay,
        // count, spoil or answer requests without the engine knowing.
        publicApiServicePod.overrideWith(
            std::make_shared<PublicApiService>(proxy->baseUrl(), HttpTimeouts{5000, 5000, 15000}));
        signIn("u1");
    }
    void TearDown() override {
        // The engines go first, while the API, the proxy and the databases they use still exist.
        // An engine can be null here: several tests open just one device, and TearDown also runs
        // after a SetUp that failed halfway.
        for (auto* d : {&a, &b})
            if (d->engine) d->engine->dispose();
        a.engine.reset();
        b.engine.reset();
        // The overrides outlive the fixture object, so they are cleared; otherwise the next test
        // could find an API bound to this test's proxy.
        publicApiServicePod.overrideWith(nullptr);
        userTermsApiPod.overrideWith(nullptr);
        userDataApiPod.overrideWith(nullptr);
        learningCoursesServiceProvider.overrideWith(nullptr);
        proxy.reset();
        if (backend) {
            // Asks the process to end and gives it five seconds before killing it, so that a
            // hanging backend cannot block the whole run.
            backend->terminate();
            if (!backend->waitForFinished(5000)) backend->kill();
        }
        RepositoryTest::TearDown();
    }

    void signIn(const QString& uid) {
        // Changes the signed-in account for the API alone. An engine learns of its user separately
        // through setUser(), so moving to another account takes both steps, as freshAccount()
        // does.
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = std::make_shared<SignedTokenSource>(key, uid)});
    }

    // A device with its own database folder; its engine is built over it.
    void open(SyncDevice& d, const QString& name) {
        // The folder name doubles as the device id, so "device-a" and "device-b" reach the backend
        // as two different devices. Opening with a new name gives an empty database, opening with
        // an old one would find its records again.
        QDir().mkpath(path(name));
        d.deviceId = std::make_shared<FakeDeviceIdSource>();
        d.deviceId->id = name;
        d.service = std::make_shared<IsarService>([folder = path(name)] { return folder; });
        // The collections must be registered before init(), which opens the database with them.
        d.service->setCollections(isarCollections());
        d.use();
        runTask(d.service->init());
        waitUntil([] { return logText().contains("database stats:"); });
        start(d);
    }
    // A new engine over the device's database, as after a restart of the application.
    void start(SyncDevice& d) {
        // The old engine is disposed before its successor exists, so two engines do not work on
        // one database at once. What carries over is the database and the SyncDevice fields;
        // everything the old engine held in memory is lost, as in a real restart.
        if (d.engine) d.engine->dispose();
        d.use();
        WordsSyncCollaborators c;
        // Captured as a pointer by each callback below. The callbacks that are coroutines keep
        // their captures in the closure, not in the coroutine frame, so the closures must live on
        // while a call is suspended; the engine receives them with the collaborators.
        SyncDevice* device = &d;
        // All ids are removed in one transaction, so a watcher or reader does not see a
        // half-deleted batch.
        c.deleteWords = [device](std::vector<std::int64_t> ids) -> QCoro::Task<void> {
            device->db().writeTxn([&] {
                for (const auto id : ids) device->db().collection<WordIsar>().remove(id);
            });
            co_return;
        };
        c.reloadDeck = [device]() -> QCoro::Task<void> {
            ++device->reloads;
            co_return;
        };
        c.syncCourses = [device]() -> QCoro::Task<void> {
            ++device->courseSyncs;
            // The engine may resume after the test has made the other device current, and
            // LearningCoursesService works on the current one. Without this line the courses could
            // land in the wrong database.
            device->use();
            // Lives in the coroutine frame, so the service still exists while its task is awaited.
            LearningCoursesService courses;
            QCoro::Task<void> syncing = courses.syncCourses();
            co_await std::move(syncing);
        };
        c.isBusy = [device] { return device->busy; };
        c.isEnabled = [] { return true; };
        if (d.withSettings) {
            std::vector<SyncedSettingDefinition> defs;
            // The flag is `keyed`: "learning" is merged key by key, "course" is taken as one
            // value. The names must exist in kSettingDefaults, because at() throws for an unknown
            // one.
            for (const auto& [name, keyed] : {std::pair<std::string, bool>{"learning", true}, {"course", false}}) {
                SyncedSettingDefinition def;
                def.name = QString::fromStdString(name);
                def.keyed = keyed;
                def.defaultValue = kSettingDefaults.at(name);
                def.read = [device, name](QString) -> QCoro::Task<SyncedSettingValue> {
                    // Wraps the held Json as a present value even when it is null, which is the
                    // default of "course".
                    const SyncedSettingValue out(std::in_place, device->settings.at(name));
                    co_return out;
                };
                // As the owners do: a keyed value takes the keys given, the course is replaced.
                def.write = [device, name, keyed](QString, Json value) -> QCoro::Task<void> {
                    Json& held = device->settings[name];
                    // With {"words_per_lesson": 25, "order": "recommended", "typing": true} held,
                    // a keyed write of {"typing": false} changes that key and keeps the other two.
                    // If either side is not an object, the new value replaces the old one whole.
                    if (keyed && value.is_object() && held.is_object()) held.update(value);
                    else held = std::move(value);
                    co_return;
                };
                // Seeds a value on the first start only. Overwriting here would make a restart
                // look like a user resetting the settings.
                if (!device->settings.contains(name)) device->settings[name] = def.defaultValue;
                defs.push_back(std::move(def));
            }
            c.settingsSync = std::make_shared<SettingsSync>(std::make_shared<UserTermsApi>(publicApiServicePod.get()),
                                                            nullptr, std::move(defs));
        }
        // The new engine has no user yet; syncOn() gives it one on first use, or the test calls
        // setUser() itself.
        d.engine = std::make_shared<WordsSyncService>(std::move(c), std::make_shared<UserTermsApi>(publicApiServicePod.get()));
    }

    // Runs one engine call with the device's database in place.
    bool syncOn(SyncDevice& d, bool pull = true) {
        d.use();
        // An engine that already has a user keeps it, so accounts set by freshAccount() are not
        // overwritten with "u1". Setting a user starts a pass of its own, and the call below is
        // then a request made beside that pass.
        if (!d.engine->userId()) d.engine->setUser(QStringLiteral("u1"));
        // With `pull` false the call asks for an upload alone. The result tells whether the pass
        // succeeded; tests that inject failures expect false or ignore it.
        return runTask(pull ? d.engine->sync() : d.engine->push(), 120'000);
    }
    void settle(SyncDevice& d, int timeoutMs = 5000) {
        d.use();
        // Meant for passes nobody awaits, such as those started by setUser() or by a timer. A
        // timeout is recorded as a failure but does not end the test.
        EXPECT_TRUE(waitUntil([&] { return !d.engine->isRunning(); }, timeoutMs));
    }

    // A course of the device known to the backend.
    LearningCourse pushedCourse(SyncDevice& d) {
        d.use();
        LearningCourse c = LearningCourse::create("en-US", "en-US_es-ES", "es-ES", QStringLiteral("u1"));
        // Marks the course as one the backend has yet to create, which is what makes
        // pushToServer() send it.
        c.syncStatus = LearningCourseSyncStatus::pendingCreate;
        d.db().writeTxn([&] { d.db().collection<LearningCourse>().put(c); });
        LearningCoursesService courses;
        runTask(courses.pushToServer());
        // Read again from the database because the push stores the remote id there, not in the
        // local `c`. The callers need that id to compare courses across devices.
        return *d.db().collection<LearningCourse>().get(c.id);
    }

    WordIsar addTerm(SyncDevice& d, const LearningCourse& course, const QString& text, const QString& translation) {
        // The caller gets a copy as it was at the time of writing. Later answers and sync results
        // are in the database only, so tests read the term again through terms() or by its id.
        WordIsar t = WordIsar::create("u1", {.course = course, .text = text, .translation = translation});
        t.information = TermInformation::create("en-US", text, translation, "es-ES");
        // The second argument is true where the wording is new or edited and left out where only
        // answers were added. The edits later in this document follow the same rule.
        WordsSyncRepository::markChanged(t, true);
        d.db().writeTxn([&] { WordIsarLinks::putWithLinks(d.db(), t); });
        return t;
    }
    WordList addList(SyncDevice& d, const LearningCourse& course, const QString& name, std::vector<WordIsar> members) {
        WordList l = WordList::create(name, {.course = course});
        l.userId = "u1";
        l.words = std::move(members);
        // Marked as changed before it is written, so the pending mark and the members are stored
        // together and the next upload finds the list.
        WordsSyncRepository::markListChanged(l);
        d.db().writeTxn([&] { WordListLinks::putWithLinks(d.db(), l); });
        return l;
    }
    FlashcardsSession addLesson(SyncDevice& d, const LearningCourse& course, const WordIsar& term) {
        FlashcardsSession s = FlashcardsSession::create("en-US_es-ES", {.course = course});
        // Builds a lesson with a single remembered answer, timed by the manual clock. Tests that
        // need lessons at different times advance the clock between two calls.
        s.userId = "u1";
        WordFlashcardsSessionStats answer = WordFlashcardsSessionStats::fromWordIsar(term);
        answer.answeredAt = clock->now();
        answer.wasRemembered = true;
        s.wordStats.push_back(answer);
        LessonsSyncRepository::markChanged(s);
        d.db().writeTxn([&] {
            auto sessions = d.db().collection<FlashcardsSession>();
            // The put comes first because setLink needs the id it gives the session. Both are in
            // one transaction, so the lesson is not visible without its course.
            sessions.put(s);
            sessions.setLink(s.id, "course", course.id);
        });
        return s;
    }

    std::vector<WordIsar> terms(SyncDevice& d) {
        auto all = d.db().collection<WordIsar>().findAll();
        // findAll() returns bare records; the course and the wording are links and have to be
        // loaded for the comparisons below.
        for (auto& t : all) WordIsarLinks::load(d.db(), t);
        // Sorted by text because local ids and insertion order differ between devices. Index i
        // then means the same word on both, provided both hold the same terms. The order is by
        // character code, so capitals come before small letters.
        std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return textOf(x) < textOf(y); });
        return all;
    }
    // Takes the wording from the linked information, and falls back to the term's own text when no
    // information is linked.
    static QString textOf(const WordIsar& t) { return t.information ? t.information->text : t.text; }
    // Every field a term carries through the backend, with its course by key and remote id
    // (local ids differ between devices).
    static std::vector<std::string> syncedFields(const WordIsar& t) {
        const WordSyncContent c = WordsSyncMapper::contentOf(t);
        // Shows an absent value as "-", so that missing and 0 do not compare as equal.
        const auto opt = [](const auto& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        const auto at = [](const Instant& i) { return QString::number(i.millis()); };
        // Each value carries its label, so a failed comparison prints which field differs. The
        // pending flag is part of the list: two terms with the same content still differ while one
        // of them waits for upload.
        const QStringList fields{
            "text=" + c.text, "translation=" + c.translation, "definition=" + c.definition, "example=" + c.example,
            "category=" + c.lexicalCategory, "sense=" + opt(c.senseId), "lexeme=" + opt(c.lexemeId),
            "senseExample=" + opt(c.senseExampleId), "picture=" + c.pictureId.value_or("-"),
            "repetitions=" + t.repetitions, "last=" + at(t.lastRepetitionDate), "next=" + at(t.nextRepetitionDate),
            "added=" + at(t.createdAt), "source=" + WordIsarSources::name(t.source), "syncId=" + t.syncId.value_or("-"),
            "remoteId=" + opt(t.remoteId), "pair=" + t.languagePairString,
            "course=" + (t.course ? t.course->normalizedLanguagePair + "/" + t.course->remoteId.value_or("-") : "-"),
            "language=" + (t.information ? t.information->language : "-"),
            "translationLanguage=" + (t.information ? t.information->translationLanguage : "-"),
            "pending=" + QString::number(t.syncPending)};
        std::vector<std::string> out;
        for (const auto& f : fields) out.push_back(f.toStdString());
        return out;
    }
    static std::string courseOf(const std::optional<LearningCourse>& c) {
        // Gives the pair and the remote id, for example "en-US_es-ES/7" for remote id 7, and "-"
        // when nothing is linked. Local course ids are left out because each device numbers its
        // own.
        return c ? (c->normalizedLanguagePair + "/" + c->remoteId.value_or("-")).toStdString() : "-";
    }
    static QString translationOf(const WordIsar& t) { return t.information ? t.information->translation : t.translation; }

    // Shared by start(), which seeds missing values from it, and freshAccount(), which puts both
    // devices back to it. A setting added here also has to be listed in start() before an engine
    // syncs it.
    inline static const std::map<std::string, Json> kSettingDefaults{
        {"learning", Json{{"words_per_lesson", 25}, {"order", "recommended"}, {"typing", true}}},
        {"course", Json(nullptr)}};

    // The user changes a setting on the device; its owner reports it, and the row is stored.
    void changeSetting(SyncDevice& d, const std::string& name, const Json& patch) {
        d.use();
        Json& held = d.settings[name];
        // Follows the same rule as the owner's write in start(): objects are merged, anything else
        // is replaced. Changing "course" from null to an object therefore replaces it.
        if (patch.is_object() && held.is_object()) held.update(patch);
        else held = patch;
        // The stored row holds the canonical text, so the expected value has to be brought to that
        // form before the two can be compared.
        const QString text = SettingsSync::canonical(held);
        d.engine->onSettingChange();
        // Waits for the local row, not for an upload, so the helper also works while the proxy
        // refuses every request. The row must be there before a test restarts the engine or moves
        // the clock, or the change could be lost or dated too late.
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const auto& row : d.db().collection<SyncedSetting>().findAll())
                    if (row.name == QString::fromStdString(name) && row.value == text) return true;
                return false;
            },
            20000));
    }
    // Moves both devices to a fresh account `uid` with the settings at their defaults.
    void freshAccount(const QString& uid) {
        // The account is switched before setUser(), because the pass that setUser() starts already
        // sends requests with the current user's token.
        signIn(uid);
        for (auto* d : {&a, &b}) {
            // Reset before the engine learns of the new user. Otherwise values left from the
            // former account would be what the new one starts from.
            d->settings = kSettingDefaults;
            d->use();
            d->engine->setUser(uid);
            settle(*d, 20000);
        }
    }
    std::map<QString, SyncedSetting> settingRows(SyncDevice& d) {
        std::map<QString, SyncedSetting> out;
        for (auto& r : d.db().collection<SyncedSetting>().findAll())
            if (r.userId == d.engine->userId()) out[r.name] = r;
        return out;
    }

    // Also reachable through debounceTimersPod; kept here so that tests can advance it.
    std::shared_ptr<ManualDebounceTimers> timers;
    QByteArray key;
    std::unique_ptr<QProcess> backend;
    // Stands between the API and the backend. A schedule chooses a fault per request, a responder
    // can answer in the backend's place, and the counters tell how many requests came through.
    std::unique_ptr<FaultProxy> proxy;
    SyncDevice a;
    SyncDevice b;
};

// Walks through a full exchange: A uploads terms, lists and lessons, an empty B downloads them,
// then each side edits a different term and both edits cross over. Records are matched by text,
// sync id and remote id, since local ids mean nothing on the other device.
TEST_F(WordsSyncServiceTest, TwoDevicesOfOneAccountConverge) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    ASSERT_TRUE(course.remoteId);
    // Enough terms, lists and lessons that the download's course lookups hit its cache
    // many times over.
    std::vector<WordIsar> added;
    for (const auto& [text, translation] : std::vector<std::pair<QString, QString>>{
             {"bird", "pájaro"}, {"cat", "gato"}, {"dog", "perro"}, {"fish", "pez"}, {"horse", "caballo"}}) {
        WordIsar t = addTerm(a, course, text, translation);
        TermInformation info = *t.information;
        info.definition = "an animal called " + text;
        info.example = "the " + text + " sleeps";
        info.lexicalCategory = TermLexicalCategory::noun;
        t.information = info;
        // Each word is remembered once, and "dog" is then missed once, so its history is "10"
        // where the others have "1". A mix-up of terms in the download would show in the
        // comparison. The pending mark set by addTerm() still stands, as nothing has been synced
        // yet.
        t.remember();
        if (text == "dog") t.dontRemember();
        // The wording is a record of its own, so an edited `info` is put itself, in the same
        // transaction as the term that links to it.
        a.db().writeTxn([&] {
            a.db().collection<TermInformation>().put(info);
            WordIsarLinks::putWithLinks(a.db(), t);
        });
        added.push_back(t);
    }
    // References into `added`, which no longer grows from here on; another push_back could leave
    // them dangling.
    const WordIsar& cat = added[1];
    const WordIsar& dog = added[2];
    addList(a, course, "Pets", {cat, dog});
    addList(a, course, "Farm", {added[0], added[4]});
    addLesson(a, course, cat);
    // Gives the two lessons different times, a minute apart.
    clock->advanceSeconds(60);
    addLesson(a, course, dog);
    EXPECT_TRUE(syncOn(a));
    for (const auto& t : terms(a)) {
        EXPECT_FALSE(t.syncPending) << t.text.toStdString();
        EXPECT_TRUE(t.remoteId);
    }

    open(b, "device-b");
    syncOn(b);
    EXPECT_EQ(b.courseSyncs, 1);  // the course arrived with the first page's terms
    auto onA = terms(a);
    auto onB = terms(b);
    ASSERT_EQ(onB.size(), onA.size());
    // Sorted order makes index 0 "bird", 1 "cat", 2 "dog", 3 "fish" and 4 "horse" on both devices.
    // The sizes are asserted first so that the loop cannot read past the end.
    for (std::size_t i = 0; i < onA.size(); ++i) EXPECT_EQ(syncedFields(onB[i]), syncedFields(onA[i]));
    EXPECT_EQ(textOf(onB[1]), "cat");
    const auto lists = b.db().collection<WordList>().findAll();
    ASSERT_EQ(lists.size(), 2u);
    for (const auto& list : lists) {
        EXPECT_EQ(list.languagePair, "en-US_es-ES") << list.wordListName.toStdString();
        EXPECT_EQ(courseOf(b.db().collection<WordList>().loadLink<LearningCourse>(list.id, "course")),
                  courseOf(course));
        // Two members in each list: the links were rebuilt to terms of B, not just the list's
        // name.
        EXPECT_EQ(b.db().collection<WordList>().loadLinks<WordIsar>(list.id, "words").size(), 2u);
    }
    EXPECT_EQ(lists[0].wordListName, "Pets");
    const auto lessons = b.db().collection<FlashcardsSession>().findAll();
    ASSERT_EQ(lessons.size(), 2u);
    for (const auto& lesson : lessons) {
        EXPECT_EQ(lesson.languagePairString, "en-US_es-ES");
        EXPECT_EQ(courseOf(b.db().collection<FlashcardsSession>().loadLink<LearningCourse>(lesson.id, "course")),
                  courseOf(course));
        ASSERT_EQ(lesson.wordStats.size(), 1u);
    }
    EXPECT_EQ(lessons[0].wordStats[0].wordIsarId, onB[1].id);  // the answer points at B's own term
    EXPECT_EQ(b.reloads, 1);
    // No course was made of a pair that does not parse.
    EXPECT_EQ(b.db().collection<LearningCourse>().findAll().size(), 1u);

    // An edit on each side reaches the other.
    clock->advanceSeconds(60);
    // Index 1 is "cat". B changes its translation while A, below, answers "dog", so the two edits
    // touch different terms and neither has to lose.
    WordIsar catOnB = onB[1];
    TermInformation info = *catOnB.information;
    info.translation = "gatito";
    catOnB.information = info;
    WordsSyncRepository::markChanged(catOnB, true);
    b.db().writeTxn([&] {
        b.db().collection<TermInformation>().put(info);
        WordIsarLinks::putWithLinks(b.db(), catOnB);
    });
    a.use();
    WordIsar dogOnA = terms(a)[2];
    // A's "dog" goes from "10" to "101", an answer without a change of wording, hence markChanged
    // without the second argument.
    dogOnA.remember();
    WordsSyncRepository::markChanged(dogOnA);
    a.db().writeTxn([&] { WordIsarLinks::putWithLinks(a.db(), dogOnA); });

    // Three passes are needed. B sends "gatito", A sends its answer and receives "gatito", and B
    // has to ask again because its first pass ran before A's answer was on the backend.
    syncOn(b);
    syncOn(a);
    syncOn(b);
    EXPECT_EQ(translationOf(terms(a)[1]), "gatito");
    EXPECT_EQ(terms(b)[2].repetitions, dogOnA.repetitions);
    onA = terms(a);
    onB = terms(b);
    ASSERT_EQ(onB.size(), onA.size());
    for (std::size_t i = 0; i < onA.size(); ++i) {
        EXPECT_EQ(syncedFields(onB[i]), syncedFields(onA[i]));
        EXPECT_FALSE(onB[i].syncPending) << textOf(onB[i]).toStdString();
    }
}

// Records that an earlier download stored with the pair "_" (some linked to a course made of
// it) take the course of their backend records at the next start; an answer given meanwhile
// stays and goes up, and the course "_" is gone.
TEST_F(WordsSyncServiceTest, RecordsStoredWithoutAPairTakeTheirBackendCourseAfterARestart) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    const WordIsar cat = addTerm(a, course, "cat", "gato");
    const WordIsar dog = addTerm(a, course, "dog", "perro");
    addList(a, course, "Pets", {cat, dog});
    addLesson(a, course, cat);
    ASSERT_TRUE(syncOn(a));
    open(b, "device-b");
    syncOn(b);
    ASSERT_EQ(terms(b).size(), 2u);

    // B as the faulty download left it: every record with "_", the cat answered since and
    // linked to a course made of "_", the dog still linked to its course.
    LearningCourse broken = LearningCourse::create("", "_", "", QStringLiteral("u1"));
    broken.syncStatus = LearningCourseSyncStatus::error;
    b.db().writeTxn([&] { b.db().collection<LearningCourse>().put(broken); });
    clock->advanceSeconds(60);
    // Works on copies and writes each back. Both the languages in the wording and the pair string
    // of the term are spoiled, because syncedFields() compares both.
    for (WordIsar t : terms(b)) {
        TermInformation info = *t.information;
        info.language.clear();
        info.translationLanguage.clear();
        t.information = info;
        t.languagePairString = "_";
        if (textOf(t) == "cat") {
            // Only the cat is linked to the broken course and marked as changed. That covers both
            // situations at once: a damaged term waiting for upload and a damaged one with nothing
            // to send.
            t.course = broken;
            t.remember();
            WordsSyncRepository::markChanged(t);
        }
        b.db().writeTxn([&] {
            b.db().collection<TermInformation>().put(info);
            WordIsarLinks::putWithLinks(b.db(), t);
        });
    }
    for (auto list : b.db().collection<WordList>().findAll()) {
        list.languagePair = "_";
        b.db().writeTxn([&] {
            b.db().collection<WordList>().put(list);
            b.db().collection<WordList>().setLink(list.id, "course", broken.id);
        });
    }
    for (auto lesson : b.db().collection<FlashcardsSession>().findAll()) {
        lesson.languagePairString = "_";
        b.db().writeTxn([&] {
            b.db().collection<FlashcardsSession>().put(lesson);
            b.db().collection<FlashcardsSession>().setLink(lesson.id, "course", broken.id);
        });
    }
    // "cat" sorts before "dog", so index 0 is the cat. Its history is "1" here, and mending must
    // not replace it with the empty one the backend still has.
    const QString catAnswers = terms(b)[0].repetitions;

    // A new engine is needed, as the mending is tied to the first pass after a start.
    start(b);
    syncOn(b);
    syncOn(b);  // the mended answer goes up
    syncOn(a);
    const auto onA = terms(a);
    const auto onB = terms(b);
    ASSERT_EQ(onB.size(), 2u);
    EXPECT_EQ(onB[0].repetitions, catAnswers);
    for (std::size_t i = 0; i < onA.size(); ++i) {
        EXPECT_EQ(syncedFields(onB[i]), syncedFields(onA[i]));
        EXPECT_FALSE(onB[i].syncPending) << textOf(onB[i]).toStdString();
    }
    for (const auto& list : b.db().collection<WordList>().findAll()) {
        EXPECT_EQ(list.languagePair, "en-US_es-ES");
        EXPECT_EQ(courseOf(b.db().collection<WordList>().loadLink<LearningCourse>(list.id, "course")),
                  courseOf(course));
        EXPECT_EQ(b.db().collection<WordList>().loadLinks<WordIsar>(list.id, "words").size(), 2u);
    }
    for (const auto& lesson : b.db().collection<FlashcardsSession>().findAll()) {
        EXPECT_EQ(lesson.languagePairString, "en-US_es-ES");
        EXPECT_EQ(courseOf(b.db().collection<FlashcardsSession>().loadLink<LearningCourse>(lesson.id, "course")),
                  courseOf(course));
    }
    const auto courses = b.db().collection<LearningCourse>().findAll();
    // Just one course is left: the broken one must be removed, not merely unlinked.
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courseOf(courses[0]), courseOf(course));
}

// A setting changed while the backend cannot be reached keeps the time it was changed at,
// also over a restart: the other device's later change wins on both devices.
TEST_F(WordsSyncServiceTest, AnOfflineSettingChangeKeepsItsTimeAndLosesToALaterOne) {
    // Has to be set before open(), because start() decides there whether the engine gets a
    // settings sync at all.
    a.withSettings = b.withSettings = true;
    open(a, "device-a");
    open(b, "device-b");
    // The account stays "u1", but this also gives both engines their user and lets their first
    // pass finish while the backend still answers. The changes below then start from a settled
    // state.
    freshAccount("u1");
    const LearningCourse course = pushedCourse(a);
    // Every request is refused with a 503 until the schedule is replaced, which stands for being
    // offline.
    proxy->setSchedule([](const std::string&, const std::string&, int) { return ProxyFault::status503; });
    // Offline: a new term waits for the upload, and the course setting changes.
    addTerm(a, course, "cat", "gato");
    changeSetting(a, "course", Json{{"learning", "de"}, {"translation", "en"}});
    EXPECT_FALSE(syncOn(a));
    // The new engine knows the change from the stored row alone, so the time of the change has to
    // be in the database. The engine has no user until the syncOn(a) further down.
    start(a);                 // and the application restarts
    proxy->setSchedule([](const std::string&, const std::string&, int) { return ProxyFault::none; });

    // With A's change at 0 s, B changes "course" at 60 s and A's upload goes out at 120 s.
    // Ordering by arrival would pick "de"; ordering by time of change picks "fr", which is what
    // both devices must end with.
    clock->advanceSeconds(60);
    const Json later{{"learning", "fr"}, {"translation", "en"}};
    changeSetting(b, "course", later);
    syncOn(b);
    clock->advanceSeconds(60);
    syncOn(a);  // the older change arrives last
    syncOn(b);
    EXPECT_EQ(a.settings.at("course"), later);
    EXPECT_EQ(b.settings.at("course"), later);
    // An older change that lost must also stop being pending, or A would offer it again in each
    // pass.
    EXPECT_FALSE(settingRows(a).at("course").pending.value_or(false));
    EXPECT_FALSE(settingRows(b).at("course").pending.value_or(false));
}

// "learning" merges key by key: a key changed on one device only keeps that change; a key
// changed on both ends with the later change, whichever device reaches the backend first.
TEST_F(WordsSyncServiceTest, SettingsChangedOnBothDevicesMergeKeyByKey) {
    a.withSettings = b.withSettings = true;
    open(a, "device-a");
    open(b, "device-b");
    struct Case {
        const char* what;
        Json onA;  // changed first
        Json onB;  // changed a minute later
        bool aSyncsFirst;
        Json expected;
    };
    // In the last case A sets 30 and typing off, then B sets 40. B's 40 wins for the shared key,
    // while typing stays off because B did not touch it. The pairs that differ only in
    // `aSyncsFirst` show that the order of arrival does not change the result.
    const Case cases[] = {
        {"different keys, the earlier device first", {{"typing", false}}, {{"order", "random"}}, true,
         {{"words_per_lesson", 25}, {"order", "random"}, {"typing", false}}},
        {"different keys, the later device first", {{"typing", false}}, {{"order", "random"}}, false,
         {{"words_per_lesson", 25}, {"order", "random"}, {"typing", false}}},
        {"same key, the earlier device first", {{"words_per_lesson", 30}}, {{"words_per_lesson", 40}}, true,
         {{"words_per_lesson", 40}, {"order", "recommended"}, {"typing", true}}},
        {"same key, the later device first", {{"words_per_lesson", 30}}, {{"words_per_lesson", 40}}, false,
         {{"words_per_lesson", 40}, {"order", "recommended"}, {"typing", true}}},
        {"same key and one more, the later device first", {{"words_per_lesson", 30}, {"typing", false}},
         {{"words_per_lesson", 40}}, false, {{"words_per_lesson", 40}, {"order", "recommended"}, {"typing", false}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Accounts "k1", "k2" and so on start without any settings on the backend, so one case
        // cannot influence the next.
        freshAccount(QStringLiteral("k%1").arg(++n));
        changeSetting(a, "learning", c.onA);
        clock->advanceSeconds(60);
        changeSetting(b, "learning", c.onB);
        clock->advanceSeconds(60);
        SyncDevice& first = c.aSyncsFirst ? a : b;
        SyncDevice& second = c.aSyncsFirst ? b : a;
        // The device that goes first cannot yet see the other's change, so it needs the third pass
        // to receive the merged value.
        syncOn(first);
        syncOn(second);
        syncOn(first);
        EXPECT_EQ(a.settings.at("learning"), c.expected);
        EXPECT_EQ(b.settings.at("learning"), c.expected);
        for (auto* d : {&a, &b}) EXPECT_FALSE(settingRows(*d).at("learning").pending.value_or(false));
    }
}

// The list upload is held at the proxy while the user renames the list: the backend agrees
// to the old name, and the next pass still sends the new one.
TEST_F(WordsSyncServiceTest, ARenameMadeWhileTheListUploadIsOutIsSentByTheNextPass) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    const WordIsar cat = addTerm(a, course, "cat", "gato");
    const WordList pets = addList(a, course, "Pets", {cat});
    // Does two jobs: it tells the test that the upload has reached the proxy, and through
    // exchange() it lets just the first such request wait.
    std::atomic<bool> held{false};
    std::promise<void> release;
    // A shared future can be copied into the schedule's closure; a plain one can only be moved.
    std::shared_future<void> released = release.get_future().share();
    // If an assertion below ends the test early, this still frees the waiting proxy, which would
    // otherwise hang on teardown. On the normal path the promise is already set, and the second
    // set_value() throws the error swallowed here.
    const auto unblock = qScopeGuard([&] {
        try {
            release.set_value();
        } catch (const std::future_error&) {
        }
    });
    proxy->setSchedule([&, released](const std::string& method, const std::string& path, int) {
        if (method == "POST" && QString::fromStdString(path) == UserTermsApi::kListsPath && !held.exchange(true))
            released.wait();
        return ProxyFault::none;
    });
    a.use();
    a.engine->setUser(QStringLiteral("u1"));
    // Started without being awaited, so that the test can rename the list while this upload is
    // held. It is awaited once the proxy has been released.
    auto first = a.engine->push();
    ASSERT_TRUE(waitUntil([&] { return held.load(); }, 20'000));
    // Puts the rename five seconds after the state that was uploaded, so the two have different
    // times.
    clock->advanceSeconds(5);
    WordListsRepository lists;
    runTask(lists.rename(pets.id, QStringLiteral("Meals")));
    // The answer that arrives now confirms "Pets". Clearing the pending mark on that answer would
    // lose the rename, so the engine has to notice that the list has changed since it was sent.
    release.set_value();
    EXPECT_TRUE(runTask(std::move(first), 120'000));
    settle(a, 20'000);
    EXPECT_TRUE(syncOn(a, false));

    open(b, "device-b");
    syncOn(b);
    const auto onB = b.db().collection<WordList>().findAll();
    ASSERT_EQ(onB.size(), 1u);
    EXPECT_EQ(onB[0].wordListName, "Meals");
    a.use();
    const auto onA = a.db().collection<WordList>().get(pets.id);
    ASSERT_TRUE(onA);
    EXPECT_FALSE(onA->syncPending);
    // The name the backend has agreed to has caught up with the local one, so no further upload of
    // the list is due.
    EXPECT_EQ(onA->syncedName, "Meals");
}

TEST_F(WordsSyncServiceTest, TenChangesWithinASecondPushOnceTwoSecondsAfterTheLast) {
    open(a, "device-a");
    // Setting the user starts a pass. It has to end before the count is taken, or it would be
    // mistaken for the delayed push.
    a.engine->setUser(QStringLiteral("u1"));
    settle(a);
    const int before = a.engine->passCount();
    for (int i = 0; i < 10; ++i) {
        // The changes fall at 0, 100, ..., 900 ms. Each one restarts the two-second wait, so the
        // push is due at 900 + 2000 = 2900 ms.
        if (i > 0) timers->advance(100);
        a.engine->onLocalChange();
    }
    timers->advance(1900);  // 1.9 s after the last change
    EXPECT_EQ(a.engine->passCount(), before);
    // Now at 2900 ms, exactly when the push is due: 900 + 1900 + 100.
    timers->advance(100);
    settle(a);
    EXPECT_EQ(a.engine->passCount(), before + 1);
    // Ten further seconds show that the earlier changes left no timers of their own behind.
    timers->advance(10'000);
    settle(a);
    EXPECT_EQ(a.engine->passCount(), before + 1);
}

TEST_F(WordsSyncServiceTest, RequestsDuringAPassCollapseIntoOneFurtherPassThatDownloads) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    addTerm(a, course, "cat", "gato");
    a.engine->setUser(QStringLiteral("u1"));
    settle(a);
    // Added after the first pass has settled, so the push below has something to upload and is
    // still running when the other requests come in.
    addTerm(a, course, "dog", "perro");
    std::vector<std::pair<bool, bool>> passes;
    QObject::connect(a.engine.get(), &WordsSyncService::passFinished,
                     [&](bool pushed, bool pulled) { passes.emplace_back(pushed, pulled); });
    auto first = a.engine->push();  // runs until its upload is out
    ASSERT_TRUE(a.engine->isRunning());
    // One sync and two pushes arrive during the running pass. They share the single pass that
    // follows, and it downloads because at least one of them asked for that.
    auto second = a.engine->sync();
    auto third = a.engine->push();
    auto fourth = a.engine->push();
    // Awaited out of order on purpose: each caller gets its result whichever task is waited for
    // first.
    EXPECT_TRUE(runTask(std::move(fourth)));
    EXPECT_TRUE(runTask(std::move(first)));
    runTask(std::move(second));
    runTask(std::move(third));
    ASSERT_EQ(passes.size(), 2u);
    // The pair is (pushed, pulled). The pass under way is not widened by the later sync request;
    // the download belongs to the second pass.
    EXPECT_EQ(passes[0], std::make_pair(true, false));
    EXPECT_EQ(passes[1], std::make_pair(true, true));
}

TEST_F(WordsSyncServiceTest, AnOpenLessonHoldsBackLessonsDownloadAndDeckReload) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    const WordIsar cat = addTerm(a, course, "cat", "gato");
    addLesson(a, course, cat);
    open(b, "device-b");
    b.db().writeTxn([&] {
        LearningCourse c = course;
        // The id belongs to A's database. Resetting it makes the put insert a new record in B,
        // while the remote id is kept and ties both copies to the same backend course.
        c.id = kUnsavedRecordId;
        b.db().collection<LearningCourse>().put(c);
    });
    addTerm(b, *b.db().collection<LearningCourse>().findAll().begin(), "owl", "búho");
    syncOn(b);

    a.busy = true;
    syncOn(a);
    EXPECT_FALSE(terms(a)[0].syncPending);  // terms go up
    EXPECT_EQ(terms(a).size(), 1u);         // nothing comes down
    // A missing flag counts as not pending here and as pending in the later check, so an unset
    // flag fails either one instead of slipping through.
    EXPECT_TRUE(a.db().collection<FlashcardsSession>().findAll()[0].syncPending.value_or(false));
    a.busy = false;
    syncOn(a);
    EXPECT_EQ(terms(a).size(), 2u);
    EXPECT_FALSE(a.db().collection<FlashcardsSession>().findAll()[0].syncPending.value_or(true));
    // The pass made while the lesson was open asked for no reload; this one comes from the pass
    // that brought "owl".
    EXPECT_EQ(a.reloads, 1);
}

TEST_F(WordsSyncServiceTest, SignOutDuringADownloadAppliesNothingOfIt) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    addTerm(a, course, "cat", "gato");
    syncOn(a);
    open(b, "device-b");
    b.use();
    b.engine->setUser(QStringLiteral("u1"));  // the pass runs until its first request is out
    ASSERT_TRUE(b.engine->isRunning());
    // The first request is still unanswered at this point, so its page arrives for a user who has
    // already left.
    b.engine->setUser(std::nullopt);
    settle(b);
    EXPECT_TRUE(terms(b).empty());
    // No stored position either: a saved one would make the next sign-in skip terms that were not
    // written.
    EXPECT_TRUE(b.db().collection<WordsSyncState>().findAll().empty());
}

TEST_F(WordsSyncServiceTest, TombstonesGoFirstInBatchesOfTwoHundred) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    std::vector<WordSyncTombstone> stones;
    // 250 is more than one batch of two hundred, so a pass that stopped after its first request
    // would leave 50 tombstones behind and fail the check below.
    for (int i = 0; i < 250; ++i) {
        WordSyncTombstone t;
        t.userId = "u1";
        t.syncId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        t.deletedAt = clock->now();
        stones.push_back(t);
    }
    a.db().writeTxn([&] { a.db().collection<WordSyncTombstone>().putAll(stones); });
    // New terms wait alongside the deletions, and one upload has to settle both kinds.
    for (int i = 0; i < 10; ++i) addTerm(a, course, QStringLiteral("t%1").arg(i), QStringLiteral("x"));
    EXPECT_TRUE(syncOn(a, false));
    EXPECT_TRUE(a.db().collection<WordSyncTombstone>().findAll().empty());
    for (const auto& t : terms(a)) EXPECT_FALSE(t.syncPending);
}


TEST_F(WordsSyncServiceTest, TheHundredAndFirstRequestOfAPassIsNeverSent) {
    open(a, "device-a");
    pushedCourse(a);
    std::vector<WordSyncTombstone> stones;
    // One hundred full batches plus one tombstone: the last one would need request number 101.
    for (int i = 0; i < 100 * WordsSyncService::kTermBatch + 1; ++i) {
        WordSyncTombstone t;
        t.userId = "u1";
        t.syncId = QStringLiteral("gone-%1").arg(i);
        t.deletedAt = clock->now();
        stones.push_back(t);
    }
    a.db().writeTxn([&] { a.db().collection<WordSyncTombstone>().putAll(stones); });
    // Creating the course has already gone through the proxy, so the counters are cleared to count
    // the pass alone.
    proxy->resetCounts();
    a.use();
    a.engine->setUser(QStringLiteral("u1"));  // one full pass
    settle(a, 60'000);
    EXPECT_EQ(a.engine->passCount(), 1);
    EXPECT_EQ(proxy->requestCount(), 100);
    // All hundred requests went to the terms path, so the uploads used up the whole allowance and
    // nothing was left for a download.
    EXPECT_EQ(proxy->requestCount(UserTermsApi::kTermsPath.toStdString()), 100);
    EXPECT_EQ(a.db().collection<WordSyncTombstone>().findAll().size(), 1u);
    // The next pass goes on from there.
    EXPECT_TRUE(syncOn(a));
    EXPECT_TRUE(a.db().collection<WordSyncTombstone>().findAll().empty());
}

// A feed of 60,000 terms takes more than one pass's 100 pages: the second pass goes on
// where the first stopped instead of starting the full download again.
TEST_F(WordsSyncServiceTest, AFullDownloadOverSeveralPassesResumesAtItsPage) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    // The course keeps its remote id as text, while the feed below sends it as a number.
    const std::int64_t courseId = course.remoteId->toLongLong();
    constexpr int kItems = 60'000;
    std::vector<std::int64_t> asked;
    // The responder runs for the proxy while the test reads the list, so both sides take this
    // lock.
    std::mutex askedMutex;
    proxy->setResponder([&](const std::string& method, const std::string& path, const std::string& query,
                            const std::string&) -> std::optional<std::pair<int, std::string>> {
        // Returning nothing lets the request through to the real backend, so only the download of
        // terms is invented here.
        if (method != "GET" || path != UserTermsApi::kTermsPath.toStdString()) return std::nullopt;
        // The 6 skips the length of "since=". A request without it counts as starting at 0.
        const auto at = query.find("since=");
        const std::int64_t since = at == std::string::npos ? 0 : std::stoll(query.substr(at + 6));
        {
            std::lock_guard lock(askedMutex);
            asked.push_back(since);
        }
        Json terms = Json::array();
        // Pages hold 500 terms: since=0 gives ids 1 to 500 and next_since 500. The last page
        // starts at 59,500, ends at 60,000 and reports has_more as false, 120 pages in all.
        const std::int64_t end = std::min<std::int64_t>(since + 500, kItems);
        for (std::int64_t i = since; i < end; ++i)
            terms.push_back({{"id", i + 1},
                             {"client_id", "c-" + std::to_string(i)},
                             {"learning_course_id", courseId},
                             {"text", "w" + std::to_string(i)},
                             {"translation", "t"},
                             {"repetitions", ""}});
        const Json page = {{"enabled", true},          {"terms", terms},
                           {"courses", Json::array({{{"id", courseId}, {"deleted", false}}})},
                           {"next_since", end},        {"has_more", end < kItems}};
        return std::make_pair(200, page.dump());
    });
    a.use();
    a.engine->setUser(QStringLiteral("u1"));
    settle(a, 120'000);
    // One hundred pages of 500 terms, the most one pass can fetch.
    EXPECT_EQ(a.db().collection<WordIsar>().count(), 50'000);
    const auto half = a.db().collection<WordsSyncState>().findAll();
    ASSERT_EQ(half.size(), 1u);
    // The full download is dated only once it is complete. A date set at this point would make the
    // remaining 10,000 terms look as if they had been fetched.
    EXPECT_FALSE(half[0].lastFullPullAt);
    syncOn(a);
    EXPECT_EQ(a.db().collection<WordIsar>().count(), kItems);
    std::lock_guard lock(askedMutex);
    // 100 requests in the first pass and 20 in the second. Starting over would have asked for the
    // first pages again, and index 100 is the first request of the second pass.
    ASSERT_EQ(asked.size(), 120u);
    EXPECT_EQ(asked[100], 50'000);  // not 0
    const auto done = a.db().collection<WordsSyncState>().findAll()[0];
    EXPECT_TRUE(done.lastFullPullAt);
    EXPECT_EQ(done.feedVersion, WordsSyncService::kFeedVersion);
    EXPECT_EQ(done.cursor, kItems);
}

// Two devices edit one account while every kind of failure hits their requests; once the
// failures stop, both devices and the backend hold the same terms, none lost or doubled.
// A lesson the backend no longer knows goes again as new; one it deleted stops being sent.
TEST_F(WordsSyncServiceTest, ALessonUnknownToTheBackendIsResentAndADeletedOneIsNot) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    const WordIsar cat = addTerm(a, course, "cat", "gato");
    addLesson(a, course, cat);
    syncOn(a);
    // Reads the lesson afresh at each call, so every check sees what the last pass stored.
    const auto lesson = [&] { return a.db().collection<FlashcardsSession>().findAll().at(0); };
    const std::int64_t firstRemote = lesson().remoteId.value_or(0);
    ASSERT_GT(firstRemote, 0);
    // Makes the lesson pending again with a later time, so the next pass has a reason to send it.
    const auto touch = [&] {
        clock->advanceSeconds(5);
        FlashcardsSession s = lesson();
        s.sessionUpdatedAt = clock->now();
        LessonsSyncRepository::markChanged(s);
        a.db().writeTxn([&] { a.db().collection<FlashcardsSession>().put(s); });
    };
    const auto answerOnce = [&](const char* status) {
        // Held by a shared pointer because the responder lives on after this function returns and
        // has to remember whether it has already answered.
        auto used = std::make_shared<std::atomic<bool>>(false);
        proxy->setResponder([used, status](const std::string& method, const std::string& path, const std::string&,
                                           const std::string& body) -> std::optional<std::pair<int, std::string>> {
            // The conditions are tested in order, so the flag is used up by an upload of lessons
            // and not by some other request. Every later upload goes through to the backend.
            if (method != "POST" || path != UserTermsApi::kLessonsPath.toStdString() || used->exchange(true))
                return std::nullopt;
            const Json sent = Json::parse(body);
            // Echoes the client id of the lesson that was sent, since a result is matched to its
            // lesson by that id.
            const Json answer = {{"enabled", true},
                                 {"results", Json::array({{{"client_id", sent["lessons"][0]["client_id"]},
                                                           {"status", status}}})}};
            return std::make_pair(200, answer.dump());
        });
    };

    touch();
    answerOnce("not_found");
    syncOn(a);
    EXPECT_FALSE(lesson().syncPending.value_or(true));
    EXPECT_TRUE(lesson().remoteId);  // sent again as new and confirmed

    touch();
    answerOnce("deleted");
    syncOn(a);
    EXPECT_FALSE(lesson().syncPending.value_or(true));
    // A rejected lesson is no longer pending but is marked, so it can be told apart from one that
    // was confirmed. The count below shows that the next pass sends nothing to the lessons path.
    EXPECT_TRUE(lesson().syncRejected.value_or(false));
    proxy->resetCounts();
    syncOn(a);
    EXPECT_EQ(proxy->requestCount(UserTermsApi::kLessonsPath.toStdString()), 0);
}

// A term answer that settles nothing ends the term upload, not the pass.
TEST_F(WordsSyncServiceTest, ATermAnswerThatSettlesNothingLetsThePassGoOn) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    const WordIsar cat = addTerm(a, course, "cat", "gato");
    addList(a, course, "Pets", {cat});
    proxy->setResponder([](const std::string& method, const std::string& path, const std::string&,
                           const std::string&) -> std::optional<std::pair<int, std::string>> {
        if (method != "POST" || path != UserTermsApi::kTermsPath.toStdString()) return std::nullopt;
        // A successful reply with no results: the request worked, yet no term is settled. An
        // engine that simply took the next pending batch would pick the same term again and again.
        return std::make_pair(200, std::string(R"({"enabled": true, "results": []})"));
    });
    proxy->resetCounts();
    EXPECT_FALSE(syncOn(a));
    EXPECT_GE(proxy->requestCount(UserTermsApi::kListsPath.toStdString()), 1);  // the lists went up
    EXPECT_EQ(a.db().collection<WordsSyncState>().findAll().size(), 1u);      // and the download ran
    EXPECT_TRUE(terms(a)[0].syncPending);
}

// A downloaded page is written a slice of terms at a time. A lesson that opens, or a
// sign-out, while it is written stops it after the slice under way: the download position
// stays, and the next pass brings the whole page, each term once.
TEST_F(WordsSyncServiceTest, APageStoppedBetweenSlicesKeepsItsPositionAndArrivesWholeLater) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    // Two full slices and 20 more terms, so the page takes three writes and can be stopped between
    // them.
    const int count = 2 * static_cast<int>(WordsSyncService::kApplySlice) + 20;
    for (int i = 0; i < count; ++i) addTerm(a, course, QStringLiteral("word %1").arg(i), QStringLiteral("t"));
    ASSERT_TRUE(syncOn(a));

    struct Case {
        const char* name;
        bool signOut;  // else a lesson opens
    };
    int device = 0;
    for (const Case c : {Case{"a lesson opens", false}, Case{"the user signs out", true}}) {
        SCOPED_TRACE(c.name);
        // Disposed here because open() replaces the database service before start() would get to
        // the old engine.
        if (b.engine) b.engine->dispose();
        open(b, QStringLiteral("device-b%1").arg(++device));
        // The course is put in ahead, so the terms of the page can be linked to it at once.
        b.db().writeTxn([&] {
            LearningCourse copy = course;
            copy.id = kUnsavedRecordId;
            b.db().collection<LearningCourse>().put(copy);
        });
        b.busy = false;
        {
            // Owns the watcher. It goes out of scope before the second sync, which then runs
            // without being interrupted.
            QObject watching;
            bool stopped = false;
            b.db().collection<WordIsar>().watchLazy(&watching, [&] {
                // Acts on the first write of terms alone. By then one slice is stored and the next
                // has not begun.
                if (std::exchange(stopped, true)) return;
                if (c.signOut) b.engine->setUser(std::nullopt);
                else b.busy = true;
            });
            syncOn(b);
            settle(b);
            ASSERT_TRUE(stopped);
        }
        EXPECT_EQ(terms(b).size(), WordsSyncService::kApplySlice);
        // Without a stored position the next pass asks for the page from its start. A position
        // saved here would skip the slices that were not written.
        EXPECT_TRUE(b.db().collection<WordsSyncState>().findAll().empty());

        b.busy = false;
        // After the sign-out case the engine has no user, so syncOn() signs it in again first.
        EXPECT_TRUE(syncOn(b));
        std::set<QString> texts;
        for (const auto& t : terms(b)) {
            texts.insert(textOf(t));
            EXPECT_FALSE(t.syncPending) << textOf(t).toStdString();
        }
        EXPECT_EQ(terms(b).size(), static_cast<std::size_t>(count));
        // The number of records and the number of different texts must both equal `count`: fewer
        // texts than records would mean that the first slice was stored twice.
        EXPECT_EQ(texts.size(), static_cast<std::size_t>(count));
        const auto state = b.db().collection<WordsSyncState>().findAll();
        ASSERT_EQ(state.size(), 1u);
        EXPECT_TRUE(state[0].lastFullPullAt);
    }
}

// An upload answer is written a slice of terms at a time too. A sign-out while it is
// written leaves the later slices pending; signed in again, the next pass settles them and
// the backend holds each term once.
TEST_F(WordsSyncServiceTest, AnUploadAnswerStoppedBetweenSlicesIsSettledByTheNextPass) {
    open(a, "device-a");
    const LearningCourse course = pushedCourse(a);
    const int count = 2 * static_cast<int>(WordsSyncService::kApplySlice) + 20;
    for (int i = 0; i < count; ++i) addTerm(a, course, QStringLiteral("word %1").arg(i), QStringLiteral("t"));
    // Set while the proxy handles a request and read by the watcher, hence atomic.
    std::atomic<bool> sent{false};
    proxy->setSchedule([&](const std::string& method, const std::string& path, int) {
        if (method == "POST" && QString::fromStdString(path) == UserTermsApi::kTermsPath) sent = true;
        return ProxyFault::none;
    });
    {
        QObject watching;
        bool stopped = false;
        // The first term write after the batch went out is the answer's first slice.
        a.db().collection<WordIsar>().watchLazy(&watching, [&] {
            // Writes made before the upload went out are ignored; the sign-out has to hit the
            // writing of the answer.
            if (!sent || std::exchange(stopped, true)) return;
            a.engine->setUser(std::nullopt);
        });
        a.use();
        a.engine->setUser(QStringLiteral("u1"));
        settle(a, 60'000);
        ASSERT_TRUE(stopped);
    }
    const auto all = terms(a);
    const auto pending = std::count_if(all.begin(), all.end(), [](const WordIsar& t) { return t.syncPending; });
    // One slice was settled before the stop, so a slice and 20 terms remain. The backend already
    // has them all, which is what the next pass must recognise.
    EXPECT_EQ(pending, count - static_cast<int>(WordsSyncService::kApplySlice));

    EXPECT_TRUE(syncOn(a, false));
    for (const auto& t : terms(a)) {
        EXPECT_FALSE(t.syncPending) << textOf(t).toStdString();
        EXPECT_TRUE(t.remoteId) << textOf(t).toStdString();
    }
    open(b, "device-b");
    b.db().writeTxn([&] {
        LearningCourse copy = course;
        copy.id = kUnsavedRecordId;
        b.db().collection<LearningCourse>().put(copy);
    });
    // A fresh device downloads the account to show what the backend holds: a second upload stored
    // as new terms would appear here as doubles.
    EXPECT_TRUE(syncOn(b));
    std::set<QString> texts;
    for (const auto& t : terms(b)) texts.insert(textOf(t));
    EXPECT_EQ(terms(b).size(), static_cast<std::size_t>(count));
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(count));
}

// The backend's live terms by client id, read from the whole change feed.
std::map<QString, UserTerm> backendTerms() {
    // Uses the current API entry, so it reads the account signed in at the moment.
    UserTermsApi api(publicApiServicePod.get());
    std::map<QString, UserTerm> out;
    for (std::int64_t since = 0;;) {
        const UserTermsPage page = runTask(api.download(since));
        for (const auto& t : page.terms) {
            // The feed is applied in order, so a deletion removes a term an earlier page brought.
            // The loop follows nextSince until hasMore is false.
            if (t.deletedAt) out.erase(t.clientId);
            else out[t.clientId] = t;
        }
        since = page.nextSince;
        if (!page.hasMore) return out;
    }
}

// Answers `outcomes` ('1' remembered, '0' not) on the device's term, a second apart.
void answer(SyncDevice& d, std::int64_t termId, const QString& outcomes, ManualClock& clock) {
    d.use();
    WordIsar t = *d.db().collection<WordIsar>().get(termId);
    WordIsarLinks::load(d.db(), t);
    for (const QChar c : outcomes) {
        // The clock moves before each answer, so no two answers share a time. An empty `outcomes`
        // adds none but still marks the term as changed, so callers with nothing to answer skip
        // the call.
        clock.advanceSeconds(1);
        if (c == u'1') t.remember();
        else t.dontRemember();
    }
    WordsSyncRepository::markChanged(t);
    d.db().writeTxn([&] { WordIsarLinks::putWithLinks(d.db(), t); });
}

// The same word added on both devices while they were offline, each answering it: one term
// with both devices' answers and the wording written later, on both devices and the backend;
// a list holding the second device's copy holds the one term.
TEST_F(WordsSyncServiceTest, TheSameWordAddedOnBothDevicesOfflineKeepsBothAnswersAndTheLaterWording) {
    open(a, "device-a");
    const LearningCourse courseA = pushedCourse(a);
    open(b, "device-b");
    {
        LearningCoursesService courses;
        // Runs against B, the device open() made current last.
        runTask(courses.syncCourses());  // the course, as signing in brings it
    }
    const LearningCourse courseB = b.db().collection<LearningCourse>().findAll().at(0);
    struct Case {
        QString onA;
        QString onB;
        QString answersOnA;
        QString answersOnB;
        bool bLater;  // B writes its copy after A
    };
    // For "dog", B writes "DOG" first and A writes "dog" a minute later, so the wording is "dog".
    // The histories join in order of upload, A's "10" and B's "1" giving "101". The third case has
    // answers on one side only and must keep "11".
    const std::vector<Case> cases{
        {"Cat", "cat", "1", "0", true},
        {"dog", "DOG", "10", "1", false},
        {"bird", "bird", "", "11", true},
    };
    std::vector<WordIsar> onB;
    for (const auto& c : cases) {
        const auto make = [&](SyncDevice& d, const LearningCourse& course, const QString& text, const QString& answers) {
            clock->advanceSeconds(60);
            d.use();
            const WordIsar t = addTerm(d, course, text, QStringLiteral("tr ") + text.toLower());
            if (!answers.isEmpty()) answer(d, t.id, answers, *clock);
            return t;
        };
        if (c.bLater) {
            make(a, courseA, c.onA, c.answersOnA);
            onB.push_back(make(b, courseB, c.onB, c.answersOnB));
        } else {
            onB.push_back(make(b, courseB, c.onB, c.answersOnB));
            make(a, courseA, c.onA, c.answersOnA);
        }
    }
    addList(b, courseB, "Animals", onB);

    // A's terms reach the backend first, B's then meet them and are joined, and A needs a second
    // pass to learn the result.
    EXPECT_TRUE(syncOn(a));
    EXPECT_TRUE(syncOn(b));
    EXPECT_TRUE(syncOn(a));
    const auto remote = backendTerms();
    ASSERT_EQ(remote.size(), cases.size());
    for (auto* d : {&a, &b}) {
        d->use();
        const auto mine = terms(*d);
        ASSERT_EQ(mine.size(), cases.size());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.onA.toStdString());
            // Compared without regard to case, because either device's spelling may have won; the
            // exact spelling is checked below.
            const auto it = std::find_if(mine.begin(), mine.end(), [&](const WordIsar& t) {
                return textOf(t).compare(c.onA, Qt::CaseInsensitive) == 0;
            });
            ASSERT_NE(it, mine.end());
            EXPECT_EQ(textOf(*it), c.bLater ? c.onB : c.onA);
            EXPECT_EQ(it->repetitions, c.answersOnA + c.answersOnB);  // A's went up first
            EXPECT_FALSE(it->syncPending);
            ASSERT_TRUE(it->syncId && remote.contains(*it->syncId));
            const UserTerm& r = remote.at(*it->syncId);
            EXPECT_EQ(r.text, textOf(*it));
            EXPECT_EQ(r.repetitions, it->repetitions);
            EXPECT_EQ(r.lastRepetitionAt, it->lastRepetitionDate);
        }
        const auto lists = d->db().collection<WordList>().findAll();
        ASSERT_EQ(lists.size(), 1u);
        // The list was built from B's copies. Joining them with A's terms must neither drop a
        // member nor list one twice, also in A's downloaded list.
        EXPECT_EQ(d->db().collection<WordList>().loadLinks<WordIsar>(lists[0].id, "words").size(), cases.size());
        EXPECT_FALSE(lists[0].syncPending);
    }
}

// An upload whose answer is lost (the backend applied it) leaves the term pending; the
// answers given after it go with the next upload, from the same base. The backend adds each
// answer once, also when the other device answered meanwhile.
TEST_F(WordsSyncServiceTest, AnUploadWhoseAnswerWasLostAddsEachAnswerOnceWhenSentAgain) {
    open(a, "device-a");
    const LearningCourse courseA = pushedCourse(a);
    open(b, "device-b");
    EXPECT_TRUE(syncOn(b));
    struct Case {
        const char* what;
        QString synced;                // the history both devices agreed on first
        std::vector<QString> lost;     // answers on A whose upload's answer is lost, in turn
        QString onBMeanwhile;          // answers on B, synced after A's lost uploads
        QString last;                  // answers on A, then uploaded
        QString expected;
    };
    // In the second case "1" is agreed, then "10" and "101" are uploaded without an answer, and
    // the last answer makes "1011". In the fourth the backend has "10" after A's lost upload, B's
    // "0" makes it "100", and A's "1" gives "1001": equal answers from two devices are not taken
    // for one.
    const std::vector<Case> cases{
        {"one answer lost, one more", "1", {"0"}, "", "1", "101"},
        {"two uploads lost in turn", "1", {"0", "1"}, "", "1", "1011"},
        {"the first upload of a new term lost", "", {"1"}, "", "0", "10"},
        {"the other device answered alike meanwhile", "1", {"0"}, "0", "1", "1001"},
    };
    const std::string termsPath = UserTermsApi::kTermsPath.toStdString();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        a.use();
        const WordIsar made = addTerm(a, courseA, QStringLiteral("word %1").arg(i), QStringLiteral("t"));
        // Skipped when there is no agreed history, so the upload that gets lost is the one that
        // creates the term.
        if (!c.synced.isEmpty() || c.lost.empty()) {
            answer(a, made.id, c.synced, *clock);
            EXPECT_TRUE(syncOn(a));
            EXPECT_TRUE(syncOn(b));
        }
        for (const auto& lost : c.lost) {
            answer(a, made.id, lost, *clock);
            proxy->setSchedule([termsPath](const std::string& method, const std::string& path, int) {
                return method == "POST" && path == termsPath ? ProxyFault::dropAfterCommit : ProxyFault::none;
            });
            // Upload only: a download in the same pass would show A that the backend has the
            // answers, and there would be no uncertainty left to test.
            EXPECT_FALSE(syncOn(a, false));
            proxy->setSchedule({});
            a.use();
            // The backend has the answer, but A cannot know that, so the term must stay pending.
            EXPECT_TRUE(a.db().collection<WordIsar>().get(made.id)->syncPending);
        }
        if (!c.onBMeanwhile.isEmpty()) {
            b.use();
            const auto onB = terms(b);
            const auto it =
                std::find_if(onB.begin(), onB.end(), [&](const WordIsar& t) { return textOf(t) == textOf(made); });
            ASSERT_NE(it, onB.end());
            answer(b, it->id, c.onBMeanwhile, *clock);
            EXPECT_TRUE(syncOn(b));
        }
        answer(a, made.id, c.last, *clock);
        EXPECT_TRUE(syncOn(a));
        EXPECT_TRUE(syncOn(b));
        for (auto* d : {&a, &b}) {
            d->use();
            const auto mine = terms(*d);
            const auto it =
                std::find_if(mine.begin(), mine.end(), [&](const WordIsar& t) { return textOf(t) == textOf(made); });
            ASSERT_NE(it, mine.end());
            EXPECT_EQ(it->repetitions, c.expected);
            EXPECT_FALSE(it->syncPending);
            ASSERT_TRUE(it->syncId);
            const auto remote = backendTerms();
            ASSERT_TRUE(remote.contains(*it->syncId));
            EXPECT_EQ(remote.at(*it->syncId).repetitions, c.expected);
        }
    }
}

using SyncFault = WordsSyncServiceTest;

// The alias gives this test a suite name of its own over the same fixture, so it can be selected
// or left out by name. Random edits run under injected faults, and `expected` models what must be
// left after each recovery.
TEST_F(SyncFault, DevicesConvergeUnderRandomFaults) {
    open(a, "device-a");
    const LearningCourse courseA = pushedCourse(a);
    open(b, "device-b");
    syncOn(b);
    {
        LearningCoursesService courses;
        runTask(courses.syncCourses());  // the course, as signing in brings it
    }
    const LearningCourse courseB = b.db().collection<LearningCourse>().findAll().at(0);

    // Nine kinds on three endpoints make 27 combinations, so 200 rounds go through each of them at
    // least seven times.
    const std::vector<ProxyFault> kinds = {ProxyFault::status500,     ProxyFault::status503,
                                           ProxyFault::dropAfterCommit, ProxyFault::cutBody,
                                           ProxyFault::arrayBody,     ProxyFault::wrongType,
                                           ProxyFault::unknownStatus, ProxyFault::appliedWithoutRecord,
                                           ProxyFault::disabled};
    const std::vector<std::string> endpoints = {UserTermsApi::kTermsPath.toStdString(),
                                                UserTermsApi::kListsPath.toStdString(),
                                                UserTermsApi::kLessonsPath.toStdString()};
    // A fixed seed repeats the same edits in each run. The code takes remainders instead of using
    // the library's distributions, whose results may differ between implementations.
    std::mt19937 random(47);
    std::map<QString, QString> expected;  // live term text -> its last translation
    std::set<QString> gone;               // deleted on a device: a late edit elsewhere loses
    // Texts are numbered and not reused, so a text identifies one term on both devices and on the
    // backend.
    int created = 0;
    const auto edit = [&](SyncDevice& d, const LearningCourse& course) {
        d.use();
        // Each edit gets a later second than the one before, so "the last change wins" has a
        // single answer and `expected` can simply be overwritten.
        clock->advanceSeconds(1);
        auto mine = terms(d);
        const int what = static_cast<int>(random() % 4);
        // A device without terms always creates one, which also keeps the remainders below from
        // dividing by zero.
        if (what == 0 || mine.empty()) {
            const QString text = QStringLiteral("t%1").arg(created++);
            addTerm(d, course, text, QStringLiteral("x0"));
            expected[text] = QStringLiteral("x0");
        } else if (what == 1) {
            WordIsar t = mine[random() % mine.size()];
            TermInformation info = *t.information;
            info.translation = QStringLiteral("x%1").arg(random() % 1000);
            t.information = info;
            WordsSyncRepository::markChanged(t, true);
            d.db().writeTxn([&] {
                d.db().collection<TermInformation>().put(info);
                WordIsarLinks::putWithLinks(d.db(), t);
            });
            // The term may have been deleted on the other device without this one knowing. Such an
            // edit must not bring it back, so it is left out of the model.
            if (!gone.contains(info.text)) expected[info.text] = info.translation;
        } else if (what == 2) {
            // Answers are not modelled in `expected`; heal() compares the histories of the devices
            // and the backend with each other instead.
            WordIsar t = mine[random() % mine.size()];
            t.remember();
            WordsSyncRepository::markChanged(t);
            d.db().writeTxn([&] { WordIsarLinks::putWithLinks(d.db(), t); });
        } else {
            WordIsar t = mine[random() % mine.size()];
            // The deletion is recorded while the term still exists, as the tombstone is made from
            // it. Removing the record alone would leave nothing to tell the backend.
            run(WordsSyncRepository().recordDeletions({t}));
            d.db().writeTxn([&] { d.db().collection<WordIsar>().remove(t.id); });
            expected.erase(t.information->text);
            gone.insert(t.information->text);
        }
    };
    const auto heal = [&] {
        proxy->setSchedule({});
        // Two rounds are needed: in the first B receives A's changes and sends its own, in the
        // second A receives those.
        for (int i = 0; i < 2; ++i) {
            clock->advanceSeconds(1);
            syncOn(a);
            syncOn(b);
        }
        const auto onA = terms(a);
        const auto onB = terms(b);
        // An assertion in this lambda leaves only the lambda, so the main loop checks HasFailure()
        // after each call.
        ASSERT_EQ(onA.size(), expected.size());
        ASSERT_EQ(onB.size(), expected.size());
        for (std::size_t i = 0; i < onA.size(); ++i) {
            const QString text = textOf(onA[i]);
            ASSERT_TRUE(expected.contains(text)) << text.toStdString();
            EXPECT_EQ(textOf(onB[i]), text);
            EXPECT_EQ(onA[i].syncId, onB[i].syncId) << text.toStdString();
            EXPECT_EQ(translationOf(onA[i]), translationOf(onB[i])) << text.toStdString();
            EXPECT_EQ(onA[i].repetitions, onB[i].repetitions) << text.toStdString();
            EXPECT_FALSE(onA[i].syncPending);
            EXPECT_FALSE(onB[i].syncPending);
        }
        // A tombstone left over would mean a deletion the backend has not confirmed.
        EXPECT_TRUE(a.db().collection<WordSyncTombstone>().findAll().empty());
        EXPECT_TRUE(b.db().collection<WordSyncTombstone>().findAll().empty());
        // The backend holds the same live terms.
        UserTermsApi api(publicApiServicePod.get());
        std::map<QString, UserTerm> remote;
        for (std::int64_t since = 0;;) {
            const UserTermsPage page = runTask(api.download(since));
            for (const auto& t : page.terms) {
                if (t.deletedAt) remote.erase(t.clientId);
                else remote[t.clientId] = t;
            }
            since = page.nextSince;
            if (!page.hasMore) break;
        }
        ASSERT_EQ(remote.size(), onA.size());
        for (const auto& t : onA) {
            ASSERT_TRUE(t.syncId && remote.contains(*t.syncId)) << textOf(t).toStdString();
            const UserTerm& r = remote.at(*t.syncId);
            EXPECT_EQ(r.text, textOf(t));
            EXPECT_EQ(r.translation.value_or(QString()), translationOf(t));
            EXPECT_EQ(r.repetitions, t.repetitions);
        }
    };

    for (int round = 0; round < 200; ++round) {
        const int edits = 1 + static_cast<int>(random() % 2);
        for (int e = 0; e < edits; ++e) {
            if (random() % 2) edit(a, courseA);
            else edit(b, courseB);
        }
        // Every kind of fault on every endpoint in turn, at a random request of the pass.
        const ProxyFault fault = kinds[round % kinds.size()];
        // The kind changes each round, the endpoint every nine rounds. Round 31 gives kind 31 % 9
        // = 4, arrayBody, and endpoint (31 / 9) % 3 = 0, the terms.
        const std::string target = endpoints[(round / kinds.size()) % endpoints.size()];
        const int at = static_cast<int>(random() % 3);
        // A new counter for each round, shared with the schedule, which the proxy keeps after this
        // iteration ends.
        auto seen = std::make_shared<std::atomic<int>>(0);
        proxy->setSchedule([fault, target, at, seen](const std::string&, const std::string& path, int) {
            if (path != target) return ProxyFault::none;
            // Counts requests to the chosen path whatever their method, so uploads and downloads
            // can both be hit. If the pass sends fewer than at + 1 of them, the round goes by
            // without a fault.
            return (*seen)++ == at ? fault : ProxyFault::none;
        });
        // The result is ignored, since a pass under a fault may well fail. What counts is the
        // state after heal().
        syncOn(random() % 2 ? a : b);
        if (round % 25 == 24) {
            heal();
            // Stops at the first recovery that went wrong and names its round, because further
            // rounds on devices that already differ would only add noise.
            if (HasFailure()) FAIL() << "after round " << round << " (" << toString(fault) << " on " << target << ")";
        }
    }
    heal();
}

}  // namespace tavirol::test
