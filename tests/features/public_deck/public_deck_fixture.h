/*
 * Before each test the fixture swaps the registry entries that public-deck code resolves for
 * doubles, and points both API clients at the loopback backend. A test scripts answers on the
 * backend, acts, then reads what arrived through the recorded requests and the analytics sink. The
 * fixture keeps its own pointers to the doubles, so a test can change the login or move the clock
 * while the code under test uses the same objects. Teardown empties the registry first.
 */
#pragma once
// What the legacy public-deck tests share: the older backend on loopback (FakeBackend), a
// backend login the test decides, debounce timers on a hand-moved clock, and deck JSON.
#include "api/api_service.h"
#include "api/public_api/public_api_service.h"
#include "features/public_deck/public_deck_providers.h"
#include "platform/product_analytics_sink.h"
#include "shared/helpers/debounce_timer.h"
#include "support/fake_backend.h"
#include "support/fake_cloud.h"
#include "support/fake_debounce_timers.h"
#include "support/run_task.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QTest>

namespace tavirol::test {

class FakePublicDeckSession final : public PublicDeckSession {
public:
    bool synced = true;
    int ensureCalls = 0;
    bool isBackendSynced() const override { return synced; }
    QCoro::Task<bool> ensureBackendSynced() override {
        ++ensureCalls;
        // No login is attempted: the answer is whatever the flag holds now, and the counter tells
        // a test how often it was asked for.
        co_return std::as_const(synced);
    }
    void changeLogin(bool nowSynced) {
        // The flag changes before the signal goes out, so a listener that asks for the state at
        // once reads the new value.
        synced = nowSynced;
        emit backendLoginChanged();
    }
};

// With id "a0" and the defaults the deck is named "Deck a0", its owner's provider id is "someone"
// and its ownerId is "o-someone".
inline Json publicDeckJson(const std::string& id, const std::string& owner = "someone", const std::string& name = "") {
    return Json{{"id", id},
                {"ownerId", "o-" + owner},
                {"name", name.empty() ? "Deck " + id : name},
                {"description", ""},
                {"isPublic", true},
                {"createdAt", "2024-05-01T10:00:00Z"},
                {"updatedAt", "2024-05-01T10:00:00Z"},
                {"termsCount", 3},
                {"downloadsCount", 0},
                {"ownerProviderUserId", owner},
                {"ownerName", "Ann"},
                {"ownerImage", ""},
                {"isUserOwnDeck", false},
                {"learningLanguageCode", "en"},
                {"translationLanguageCode", "es"}};
}

// `count` decks "<prefix>0".. of other owners, the first `own` of them the user's own.
inline Json publicDeckPage(const std::string& prefix, int count, int own = 0) {
    Json page = Json::array();
    for (int i = 0; i < count; ++i) page.push_back(publicDeckJson(prefix + std::to_string(i), i < own ? "user-1" : "someone"));
    return page;
}

class PublicDeckTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        session = std::make_shared<FakePublicDeckSession>();
        publicDeckSessionPod.overrideWith(session);
        timers = std::make_shared<ManualDebounceTimers>();
        debounceTimersPod.overrideWith(timers);
        analytics = std::make_shared<FakeProductAnalyticsSink>();
        productAnalyticsSinkPod.overrideWith(analytics);
        apiServicePod.overrideWith(
            std::make_shared<ApiService>(backend.baseUrl(), QStringLiteral("anon-key"), HttpTimeouts{5000, 5000, 5000}));
        publicApiServicePod.overrideWith(std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{5000, 5000, 5000}));
        // Analytics posts get an empty object as their answer, so tests need not script this route
        // themselves.
        backend.script("POST", "/api/v1/public/analytics/events", ScriptedAnswer::json(Json::object()));
        // Signing in comes last, when the doubles are already registered. The id is the one
        // publicDeckPage gives to own decks.
        signIn(QStringLiteral("user-1"));
    }

    // The clients go before the backend, so it stops without waiting on open connections.
    void TearDown() override {
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }

    std::vector<RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<RecordedRequest> out;
        // The path must match exactly; a query is compared separately, through the recorded
        // request.
        for (auto& r : backend.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    int eventsNamed(const QString& name) const {
        int n = 0;
        for (const auto& [event, params] : analytics->events) n += event == name ? 1 : 0;
        return n;
    }
    template <class T>
    static T run(QCoro::Task<T>&& task) {
        return runTask(std::move(task));
    }
    static void run(QCoro::Task<void>&& task) { runTask(std::move(task)); }
    // Events keep being processed while it waits, and the result is false if the condition still
    // fails after 5000 ms.
    static bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    FakeBackend backend;
    std::shared_ptr<FakePublicDeckSession> session;
    std::shared_ptr<ManualDebounceTimers> timers;
    std::shared_ptr<FakeProductAnalyticsSink> analytics;
};

}  // namespace tavirol::test
