// WordsSyncService as its provider builds it: which trigger (a local change, the
// application's lifecycle, remote configuration, the signed-in user) starts which pass. The
// engine is the application's own, over the test's database and the loopback fake backend
// (unscripted routes answer 404, which ends a step quietly); its timers are moved by hand.
#include "api/user_terms/user_terms_api.h"
#include "services/firebase/remote_config.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/words_sync/words_sync_repository.h"
#include "shared/services/words_sync/words_sync_service.h"
#include "support/fake_app_shell.h"
#include "support/fake_cloud.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_key_value_store.h"
#include "support/fake_remote_config_source.h"
#include "support/remote_config_ready.h"
#include "term_store_test_base.h"

#include <functional>
#include <utility>

namespace tavirol::test {
namespace {

// One pass as the engine reports it: whether it pushed and whether it downloaded.
using Pass = std::pair<bool, bool>;
// First says whether the pass pushed, second whether it downloaded, in the order passFinished
// reports them.
const Pass kPush{true, false};
const Pass kFull{true, true};
using Passes = std::vector<Pass>;

// Puts a list of passes into words for failure messages: {kPush, kFull} gives "[ push full ]" and
// an empty list gives "[ ]".
std::string describe(const Passes& passes) {
    std::string out = "[";
    for (const auto& [pushed, pulled] : passes) out += pulled ? " full" : (pushed ? " push" : " none");
    return out + " ]";
}

class WordsSyncServiceTriggersTest : public TermStoreTest {
protected:
    // The overrides have to be in place before build() asks the provider for the engine, so that
    // the engine is built on the fakes. The test keeps the same timers, lifecycle and remote
    // objects, and moving them moves what the engine sees.
    void SetUp() override {
        TermStoreTest::SetUp();
        debounceTimersPod.overrideWith(timers);
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        appLifecyclePod.overrideWith(lifecycle);
        remoteConfigSourcePod.overrideWith(remote);
        productAnalyticsSinkPod.overrideWith(std::make_shared<FakeProductAnalyticsSink>());
    }
    // A test that never called build() has no engine to stop. Otherwise the running pass ends
    // first, then the engine is disposed of while the fixture and the base's database still exist.
    void TearDown() override {
        if (engine) {
            settle();
            engine->dispose();
            engine.reset();
        }
        wordsSyncServiceProvider.overrideWith(nullptr);
        TermStoreTest::TearDown();
    }

    // The engine as the application builds it, with every pass it runs noted.
    void build() {
        engine = wordsSyncServiceProvider.get();
        // The lambda writes to this fixture's list and is tied to no receiver object, so the
        // connection lasts as long as the engine does. It is made right after get(), so that the
        // passes of the start are noted too when they end.
        QObject::connect(engine.get(), &WordsSyncService::passFinished,
                         [this](bool pushed, bool pulled) { passes.emplace_back(pushed, pulled); });
    }
    // Needs an engine. On a timeout ASSERT_TRUE leaves only this function: the test is marked as
    // failed, but its caller goes on.
    void settle() { ASSERT_TRUE(waitUntil([this] { return !engine->isRunning(); }, 20000)); }
    // The passes a step starts, once they have ended.
    Passes passesOf(const std::function<void()>& step) {
        // Drops what earlier steps noted, so the returned list belongs to this step alone.
        passes.clear();
        step();
        settle();
        return passes;
    }
    // Requests of the user-data routes (terms, lists, lessons, settings) so far.
    std::size_t userDataRequests() const {
        std::size_t n = 0;
        // Counts by path prefix alone; the answer a request got makes no difference.
        for (const auto& r : backend.requests())
            if (QString::fromStdString(r.path).startsWith(QStringLiteral("/api/v1/public/user-data/"))) ++n;
        return n;
    }

    // Static, as the notification names no engine: the one under test has to pick it up by itself.
    static void localChange() { WordsSyncRepository::notifyLocalChange(); }

    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
    std::shared_ptr<FakeAppLifecycle> lifecycle = std::make_shared<FakeAppLifecycle>();
    std::shared_ptr<FakeRemoteConfigSource> remote = std::make_shared<FakeRemoteConfigSource>();
    std::shared_ptr<WordsSyncService> engine;
    Passes passes;
};

using S = AppLifecycleState;

TEST_F(WordsSyncServiceTriggersTest, EachTriggerStartsItsPass) {
    const LearningCourse course = storeCourse("en-US_es-ES", "u1");
    build();
    settle();
    EXPECT_EQ(engine->userId(), QStringLiteral("u1"));
    ASSERT_FALSE(passes.empty()) << "a signed-in start syncs";
    // The start may run more than one pass, but each has to be a full one.
    for (const Pass& p : passes) EXPECT_EQ(p, kFull) << "built";
    EXPECT_GT(userDataRequests(), 0u) << "the start's pass reaches the backend";

    struct Case {
        const char* step;
        std::function<void()> act;
        Passes expected;
    };
    // One continuous story: each step starts from the lifecycle state, user, remote values and
    // timer positions the previous one left, so steps can't be reordered or removed alone. Limits
    // are checked from both sides: 59'999 ms gives nothing, and 1 ms more makes 60'000 and a full
    // pass.
    const std::vector<Case> cases = {
        {"back in the foreground", [&] { lifecycle->report(S::resumed); }, {kFull}},
        {"59.999 s in the foreground", [&] { timers->advance(59'999); }, {}},
        {"60 s in the foreground", [&] { timers->advance(1); }, {kFull}},
        {"a term saved, 1.999 s later", [&] {
             WordIsar term = storeTerm(course, "gato", "cat");
             term.translation = QStringLiteral("the cat");
             runTask(WordsRepository().save(term));
             // One millisecond short of the 2'000 ms wait; the next step adds the missing one.
             timers->advance(1'999);
         }, {}},
        {"2 s after the save", [&] { timers->advance(1); }, {kPush}},
        {"a burst of local changes, 2 s after the last", [&] {
             // Each change restarts the wait. The changes fall at 0, 500, 1'000, 1'500 and 2'000
             // ms and the loop ends at 2'500; 1'500 more reaches 4'000, which is 2'000 after the
             // last change. A wait counted from the first change would have run out at 2'000
             // already.
             for (int i = 0; i < 5; ++i) {
                 localChange();
                 timers->advance(500);
             }
             timers->advance(1'500);
         }, {kPush}},
        {"focus lost", [&] { lifecycle->report(S::inactive); }, {}},
        {"a local change, then hidden before its push", [&] {
             // Hiding the application pushes at once, halfway through the 2'000 ms wait. The later
             // step that advances the other 1'000 ms expects nothing, so the same change is not
             // pushed twice.
             localChange();
             timers->advance(1'000);
             lifecycle->report(S::hidden);
         }, {kPush}},
        {"paused", [&] { lifecycle->report(S::paused); }, {}},
        {"the cancelled push's time passes", [&] { timers->advance(1'000); }, {}},
        {"60 s in the background", [&] { timers->advance(60'000); }, {}},
        {"a local change while in the background, 2 s later", [&] {
             // The background stops the 60 s pass, as the step before shows, but not the push of a
             // local change.
             localChange();
             timers->advance(2'000);
         }, {kPush}},
        {"back in the foreground again", [&] { lifecycle->report(S::resumed); }, {kFull}},
        {"remote configuration ready", [] { makeRemoteConfigReady(); }, {kFull}},
        {"the same user with a new photo", [] { changePhoto(QStringLiteral("http://127.0.0.1/p2.png")); }, {}},
        {"another user signed in", [&] { signInUser("u2"); }, {kFull}},
        {"the sync switched off remotely: a local change, 2 s later", [&] {
             // Only the value changes, with no new ready report, so the engine has to consult the
             // configuration when a trigger arrives.
             remote->values["words_sync"] = "off";
             localChange();
             timers->advance(2'000);
         }, {}},
        {"the sync switched off remotely: back in the foreground", [&] {
             lifecycle->report(S::paused);
             lifecycle->report(S::resumed);
         }, {}},
        {"the sync switched on again: 60 s in the foreground", [&] {
             // With the value gone the default applies again, and the 60 s pass returns without a
             // new sign-in or a return to the foreground.
             remote->values.erase("words_sync");
             timers->advance(60'000);
         }, {kFull}},
        {"signed out", [] { signOut(); }, {}},
        {"signed out: a local change, 2 s later", [&] {
             localChange();
             timers->advance(2'000);
         }, {}},
        {"signed in again", [&] { signInUser("u1"); }, {kFull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Both are read before the step, to be compared with what it leaves behind.
        const std::uint64_t generation = engine->generation();
        const auto user = engine->userId();
        const Passes seen = passesOf(c.act);
        // The whole list is compared, so a surplus pass fails the step just as a missing one does.
        EXPECT_EQ(seen, c.expected) << describe(seen) << " instead of " << describe(c.expected);
        // A change of user, and nothing else, moves the generation on.
        EXPECT_EQ(engine->generation() != generation, engine->userId() != user);
    }
    EXPECT_EQ(engine->userId(), QStringLiteral("u1"));
}

TEST_F(WordsSyncServiceTriggersTest, AnAnonymousUserIsNeverSynced) {
    // Signed in before build(), so the engine already starts with an anonymous user.
    signInUser("anon-1", true);
    build();
    settle();
    EXPECT_FALSE(engine->userId());
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"built", [] {}},
        {"a local change, 2 s later", [&] {
             localChange();
             timers->advance(2'000);
         }},
        {"60 s in the foreground", [&] { timers->advance(60'000); }},
        {"hidden", [&] { lifecycle->report(S::hidden); }},
        {"back in the foreground", [&] { lifecycle->report(S::resumed); }},
        {"remote configuration ready", [] { makeRemoteConfigReady(); }},
        {"another anonymous user", [&] { signInUser("anon-2", true); }},
    };
    for (const auto& [step, act] : steps) {
        SCOPED_TRACE(step);
        EXPECT_EQ(passesOf(act), Passes{});
        EXPECT_FALSE(engine->userId());
    }
    // The request count is not cleared between steps as the passes are, so it also covers what the
    // engine did while it was being built.
    EXPECT_EQ(userDataRequests(), 0u);

    // The account the anonymous user turns into is synced.
    EXPECT_EQ(passesOf([&] { signInUser("u1"); }), Passes{kFull});
    EXPECT_EQ(engine->userId(), QStringLiteral("u1"));
    // The count was 0 just before, so these requests come from the pass for u1.
    EXPECT_GT(userDataRequests(), 0u);
}

}  // namespace
}  // namespace tavirol::test
