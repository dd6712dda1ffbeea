// Legacy deck links through the link router, on the loopback backend: a moved deck goes to
// the shared-list inbox, a found one opens its sheet (with its notes), a missing one keeps
// the not-found sheet, and an id that is no deck id sends nothing.
#include "core/navigation/app_navigation.h"
#include "features/deep_links/app_link_router.h"
#include "features/deep_links/link_sheets.h"
#include "features/public_deck/public_deck_link.h"
#include "features/public_deck/public_deck_view_model.h"
#include "platform/toast_presenter.h"
#include "services/firebase/auth_service.h"
#include "services/firebase/remote_config.h"
#include "support/fake_cloud_auth.h"
#include "support/fake_remote_config_source.h"
#include "support/fake_share_sheet.h"

#include "public_deck_fixture.h"

namespace tavirol {
namespace {

using test::RecordedRequest;
using test::ScriptedAnswer;

// Takes the place of the shared-list inbox. A code noted here means that the link was treated as a
// moved deck, and an empty list means that it was not.
class LegacyLinkSharedListReceiver final : public SharedListReceiver {
public:
    QStringList codes;
    QString receive(const QString& code) override {
        codes << code;
        return code;
    }
};

// Runs the real router and navigation stack on a fake sign-in, remote config and inbox, without
// drawing a view. `click` leaves the link's task in `pending`, so a test can work with the loading
// sheet in the meantime.
class AppLinkRouterLegacyDeckTest : public test::PublicDeckTest {
protected:
    void SetUp() override {
        PublicDeckTest::SetUp();
        auth = std::make_shared<test::FakeCloudAuth>();
        // One fake serves both pods, so the two cannot disagree about who is signed in.
        cloudAuthPod.overrideWith(auth);
        cloudIdentityPod.overrideWith(auth);
        auth->setUser(CloudUser{.uid = QStringLiteral("user-1"), .isAnonymous = false});
        // The bare call asks for the service only now, with its fakes and the user already in
        // place.
        authServicePod();
        toastPresenterPod.overrideWith(std::make_shared<test::FakeToastPresenter>());
        config = std::make_shared<test::FakeRemoteConfigSource>();
        remoteConfigSourcePod.overrideWith(config);
        receiver = std::make_shared<LegacyLinkSharedListReceiver>();
        sharedListReceiverPod.overrideWith(receiver);
        // A new navigation object starts with none of the pages of an earlier round. It has to be
        // installed before the two calls below, which would otherwise act on the old one.
        appNavigationPod.overrideWith(std::make_shared<AppNavigation>(nullptr));
        appNavigationPod().setTransitionScale(0);
        appNavigationPod().goNamed(QStringLiteral("home"));
    }

    // The sheet of the route name on either stack, or none.
    static const PageEntry* sheetNamed(const QString& name) {
        // The root stack is searched first. The result points into the stack itself, so it must
        // not be kept across a call that opens or closes pages.
        for (const auto* stack : {&appNavigationPod().rootStack(), &appNavigationPod().tabStack()})
            for (const auto& page : *stack)
                if (page.name == name) return &page;
        return nullptr;
    }
    // Clicks the link and starts the loading sheet the way its view does.
    LoadingModalState* click(const QString& linkId) {
        // The task is held and not awaited, because the test still has to start the loading sheet
        // that this link opens.
        pending = std::make_unique<QCoro::Task<void>>(
            router.handleClickedLink(Json{{"~feature", "public_deck"}, {"id", linkId.toStdString()}}));
        if (!waitUntil([] { return sheetNamed(QStringLiteral("loading")) != nullptr; })) return nullptr;
        // The state travels as a page property. The cast gives null when the property is missing
        // or holds another type, and callers check for null before going on.
        auto* state = qobject_cast<LoadingModalState*>(
            sheetNamed(QStringLiteral("loading"))->screen.properties.value(QStringLiteral("state")).value<QObject*>());
        if (state) state->start();
        return state;
    }

    std::shared_ptr<test::FakeCloudAuth> auth;
    std::shared_ptr<test::FakeRemoteConfigSource> config;
    std::shared_ptr<LegacyLinkSharedListReceiver> receiver;
    AppLinkRouter router;
    // Declared after the router and so destroyed before it, which keeps the router alive for as
    // long as the task it started.
    std::unique_ptr<QCoro::Task<void>> pending;
};

const QString kLegacyLinkOldDeckPath = QStringLiteral("/api/v1/public/shared-lists/old/d1");

TEST_F(AppLinkRouterLegacyDeckTest, MovedDeckGoesToTheInbox) {
    backend.script("GET", kLegacyLinkOldDeckPath.toStdString(), ScriptedAnswer::json(Json{{"code", "ab23cdef"}}));
    // Run to its end, unlike in `click`, since a moved deck leaves no loading sheet for the test
    // to start.
    run(router.handleClickedLink(Json{{"~feature", "public_deck"}, {"id", publicDeckLinkId("d1", QStringLiteral("u9")).toStdString()}}));
    EXPECT_EQ(receiver->codes, QStringList{QStringLiteral("ab23cdef")});
    // Once the old address has answered with a code, the deck itself must not be asked for.
    EXPECT_TRUE(requestsTo("/public-deck/deck/d1").empty());
    EXPECT_EQ(sheetNamed(QStringLiteral("loading")), nullptr);
}

TEST_F(AppLinkRouterLegacyDeckTest, FoundDeckOpensItsSheet) {
    // `sharedLists` decides whether the old address is asked at all, and `anonymous` decides both
    // who signs in and whether the note about a missing account is expected.
    struct Case {
        const char* name;
        const char* sharedLists;  // remote switch of shared-list links
        bool anonymous;
        const char* sharer;
        bool hidden;
        const char* visitSource;
    };
    const std::vector<Case> cases{
        {"links off, owner's own link", "off", false, "someone", false, "owner_link"},
        {"not moved, anonymous user", "on", true, "u9", true, "link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from new pods. `SetUp` is called again by hand because the reset also
        // drops the overrides it made.
        PodRegistry::resetAll();
        SetUp();
        // Requests are counted from this index on, so those of the set-up and of earlier cases
        // stay out of the checks.
        const std::size_t before = backend.requests().size();
        // Set after `SetUp`, which makes a new config object each time.
        config->values["shared_lists"] = c.sharedLists;
        if (c.anonymous) {
            auth->setUser(CloudUser{.uid = QStringLiteral("anon-1"), .isAnonymous = true});
            test::signInAnonymously();
        }
        // The 404 says that the deck was not moved, and the router then goes on to the deck's own
        // address.
        backend.script("GET", kLegacyLinkOldDeckPath.toStdString(), ScriptedAnswer::text("none", 404));
        backend.script("GET", "/public-deck/deck/d1", ScriptedAnswer::json(test::publicDeckJson("d1")));
        backend.script("GET", "/public-deck/terms/d1", ScriptedAnswer::json(Json::array()));
        backend.script("POST", "/public-deck/deck/d1/visit", ScriptedAnswer::json(Json::object()));
        auto* state = click(publicDeckLinkId("d1", QString::fromUtf8(c.sharer)));
        ASSERT_NE(state, nullptr);
        // The pointer turns null if the earlier model is deleted, so a new model that happens to
        // get the same memory address is not mistaken for the old one.
        const QPointer<PublicDeckViewModel> previous = openPublicDeckViewModel();
        ASSERT_TRUE(waitUntil([&] { return openPublicDeckViewModel() != nullptr && openPublicDeckViewModel() != previous; }));
        const auto* model = openPublicDeckViewModel();
        EXPECT_EQ(model->deck().id, "d1");
        EXPECT_EQ(model->hideInteractivity(), c.hidden);
        EXPECT_EQ(model->noUserAccountNote(), c.anonymous);
        EXPECT_EQ(model->mismatchPairNote(), QString());
        EXPECT_FALSE(state->error());
        EXPECT_EQ(receiver->codes, QStringList{});
        std::vector<std::string> paths;
        for (std::size_t i = before; i < backend.requests().size(); ++i) paths.push_back(backend.requests()[i].path);
        // With the switch off the old address is skipped altogether; with it on, it is asked
        // exactly once.
        EXPECT_EQ(std::count(paths.begin(), paths.end(), kLegacyLinkOldDeckPath.toStdString()), std::string(c.sharedLists) == "off" ? 0 : 1);
        if (!c.anonymous) {
            // Reads the request list anew at each call, as the visit may arrive while the test is
            // waiting.
            const auto visits = [&] {
                std::vector<RecordedRequest> out;
                for (std::size_t i = before; i < backend.requests().size(); ++i)
                    if (backend.requests()[i].path == "/public-deck/deck/d1/visit") out.push_back(backend.requests()[i]);
                return out;
            };
            ASSERT_TRUE(waitUntil([&] { return !visits().empty(); }));
            // One visit, of the link's source: the sheet, which asks for the terms after it
            // would have recorded one, records none of its own.
            ASSERT_TRUE(waitUntil([&] { return model->termsStatus() == QLatin1String("data"); }));
            ASSERT_EQ(visits().size(), 1u);
            const auto query = visits().front().query;
            ASSERT_EQ(query.size(), 1u);
            EXPECT_EQ(query.front(), (std::pair<std::string, std::string>{"source", c.visitSource}));
        }
        const PageEntry* sheet = nullptr;
        // The sheet is recognised by its QML file and not by a route name. On failure both stacks
        // are printed, which shows where it went instead.
        for (const auto& page : appNavigationPod().rootStack())
            if (page.screen.url.fileName() == QLatin1String("PublicDeckViewModal.qml")) sheet = &page;
        ASSERT_NE(sheet, nullptr) << appNavigationPod().rootStackNames().join(',').toStdString() << " / "
                                  << appNavigationPod().tabStackNames().join(',').toStdString();
        // The sheet is closed and the task dropped before the next round resets the pods under
        // them.
        appNavigationPod().closeSheet(sheet->key);
        pending.reset();
    }
}

TEST_F(AppLinkRouterLegacyDeckTest, MissingOrUnusableDeckShowsNotFound) {
    struct Case {
        const char* name;
        QString linkId;
        bool asksForTheDeck;
    };
    // The id becomes part of a request path, as the scripted addresses below show. A slash or two
    // dots would change which address is asked, so such ids have to be stopped before anything is
    // sent.
    const std::vector<Case> cases{
        {"missing deck", publicDeckLinkId("gone", QStringLiteral("u9")), true},
        {"slash in the id", publicDeckLinkId("a/b", QStringLiteral("u9")), false},
        {"dot dot", publicDeckLinkId("..", QStringLiteral("u9")), false},
        {"not Base64", QStringLiteral("%%%"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PodRegistry::resetAll();
        SetUp();
        const std::size_t before = backend.requests().size();
        // Only "gone" needs answers, because the other links are expected to send nothing about a
        // deck.
        backend.script("GET", "/api/v1/public/shared-lists/old/gone", ScriptedAnswer::text("none", 404));
        backend.script("GET", "/public-deck/deck/gone", ScriptedAnswer::text("none", 404));
        auto* state = click(c.linkId);
        ASSERT_NE(state, nullptr);
        // Even an id that is turned away at once goes through the loading sheet and ends in its
        // error state, so the user sees the same sheet in every case.
        ASSERT_TRUE(waitUntil([&] { return state->error(); }));
        EXPECT_EQ(state->errorTitle(), "public_deck.share.notFound.title");
        EXPECT_EQ(openPublicDeckViewModel(), nullptr);
        std::size_t sent = 0;
        // `rfind` with position 0 asks whether the path begins with the analytics prefix. Those
        // requests count as 0, as they can be sent whatever becomes of the link.
        for (std::size_t i = before; i < backend.requests().size(); ++i)
            sent += backend.requests()[i].path.rfind("/api/v1/public/analytics", 0) == 0 ? 0 : 1;
        // The two are the old address and the deck's own address, each answered with 404.
        EXPECT_EQ(sent, c.asksForTheDeck ? 2u : 0u);
        // The button of the not-found sheet leads on to the explore tab.
        state->runAction();
        EXPECT_EQ(appNavigationPod().currentRouteNameText(), "explore");
        pending.reset();
    }
}

}  // namespace
}  // namespace tavirol
