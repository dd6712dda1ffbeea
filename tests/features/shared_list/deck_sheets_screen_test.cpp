// The sheets of a user's own decks over the real database, a share controller that the test
// drives, and English texts: who may open a deck, the link row, the sharing card, starting
// a deck, making one from a list and the deck's details, with a picture per main state.
#include "own_deck_test_base.h"
#include "core/navigation/app_navigation.h"
#include "features/shared_list/deck_sheets.h"
#include "features/shared_list/new_deck_model.h"
#include "platform/haptics.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/word_lists_service.h"
#include "support/fake_haptics.h"
#include "support/fake_key_value_store.h"
#include "support/fake_remote_config_source.h"
#include "support/fake_share_sheet.h"
#include "support/fake_short_links.h"
#include "support/fake_text_to_speech.h"
#include "support/screen_harness.h"

#include <QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Records each share call; answers at once or when released, fails with `failure` when set,
// and otherwise stores the share in the served map and reads the shares again, as the real
// controller does.
class FakeShareController final : public ShareListController {
public:
    // listSyncId is empty when the deck has no sync id. The optional description tells a call that
    // gives no text apart from one that gives an empty text.
    struct Call {
        QString listSyncId;
        QString owner;
        DeckVisibility visibility;
        std::optional<QString> description;
    };
    std::vector<Call> calls;
    // Null means success. It stays set until a test changes it, so later calls fail in the same
    // way.
    std::exception_ptr failure;
    // Read once per call, after the call is recorded, so a test sets it before it triggers the
    // change.
    bool hold = false;
    // Its timeout is the signal that a held share() waits for.
    QTimer gate;
    // Shares by the sync id of their list. SetUp makes mySharesProvider answer from this map.
    ShareMap served;

    FakeShareController() { gate.setSingleShot(true); }
    // A timer of 0 ms fires from the event loop, not inside this call, so the answer arrives while
    // the test waits. Call it after share() has begun to wait, or the timeout passes with nobody
    // listening.
    void release() { gate.start(0); }

    // The arguments are taken by value so that they live in the coroutine frame. References could
    // dangle once the call is held and the caller has moved on.
    QCoro::Task<TermListShare> share(WordList deck, QString ownerName, DeckVisibility visibility,
                                     std::optional<QString> description) override {
        // Recorded before the first suspension. A QCoro task runs at once up to that point, so a
        // test can check `calls` right after a click, and a held or failing call counts too.
        calls.push_back({deck.syncId.value_or(QString()), ownerName, visibility, description});
        if (hold) {
            auto released = qCoro(&gate, &QTimer::timeout);
            co_await std::move(released);
        }
        // Thrown before the map is written and the provider invalidated, so a failed change leaves
        // the served share as it was.
        if (failure) std::rethrow_exception(failure);
        TermListShare share;
        const QString syncId = deck.syncId.value_or(QString());
        // An existing share is the starting point, so its code and opened count survive. A link
        // share opened 12 times that turns private still has its code and the 12.
        if (const auto it = served.find(syncId); it != served.end()) share = it->second;
        share.listClientId = syncId;
        if (share.code.isEmpty()) share.code = QStringLiteral("abcd2345");
        share.visibility = visibility;
        // Without a given description the old text stays; a given empty one would clear it.
        if (description) share.description = *description;
        served[syncId] = share;
        // Comes after the write, because a read started earlier could still pick up the old share.
        mySharesProvider.invalidateAll();
        co_return share;
    }
    // Finishes at once and changes neither `calls` nor `served`.
    QCoro::Task<void> stop(TermListShare) override { co_return; }
};

// Fixture for all suites in these tests. The aliases further down give a group of tests its own
// suite name without a new class.
class DeckSheetsTest : public OwnDeckTest {
protected:
    // The fakes are put in place before the deck is loaded and before a test creates a model or a
    // sheet, so that whatever asks for these services from then on gets the fakes.
    void SetUp() override {
        OwnDeckTest::SetUp();
        haptics = std::make_shared<FakeHaptics>();
        hapticsPod.overrideWith(haptics);
        controller = std::make_shared<FakeShareController>();
        shareListControllerProvider.overrideWith(controller);
        // The provider's function holds a plain pointer into the controller, so the controller has
        // to outlive its reads; the fixture keeps it alive during the test. The function ignores
        // its argument and gives out a copy of the map as it is at that moment.
        auto* served = &controller->served;
        mySharesProvider.overrideWith([served](QString) -> QCoro::Task<ShareMap> { co_return std::as_const(*served); });
        loadDeck();
    }
    // Puts a share straight into the map without telling the provider, so call it before a sheet
    // or model reads the shares. A second call for the same list replaces the first share.
    TermListShare shareOf(const QString& syncId, DeckVisibility visibility, const QString& description = {}) {
        TermListShare share;
        share.listClientId = syncId;
        share.code = QStringLiteral("abcd2345");
        share.visibility = visibility;
        share.description = description;
        share.openedCount = 12;
        controller->served[syncId] = share;
        return share;
    }
    // False both for an item that does not exist and for one that is hidden, itself or through a
    // parent. Where a test needs the item to be absent, it compares find() with nullptr instead.
    bool visible(ScreenHarness& h, const char* name) {
        QQuickItem* item = h.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    // Lets a test load a sheet from its QML file without going through navigation. Without a share
    // in the arguments, the sheet has to learn about it from mySharesProvider.
    static QVariantMap sheetArgs(const WordList& deck, std::optional<TermListShare> share = std::nullopt) {
        return {{QStringLiteral("routeExtra"), QVariant::fromValue(DeckSheetArgs{deck, std::move(share)})}};
    }
    // The names of the pages on the root navigator, bottom first.
    static QStringList rootPages() {
        QStringList names;
        for (const auto& p : appNavigationPod().rootStack()) names << p.name;
        return names;
    }

    std::shared_ptr<FakeHaptics> haptics;
    std::shared_ptr<FakeShareController> controller;
};

using DeckVisibilitySheetScreenTest = DeckSheetsTest;

TEST_F(DeckVisibilitySheetScreenTest, ADeckWithoutAShareIsPrivateAndChoosingLinkSharesItAndShowsTheLink) {
    const WordList deck = storeDeck(QStringLiteral("Fruit"), {gato, perro}, QStringLiteral("sync-1"));
    // Tests over the root view keep one order: transitions set to zero, the view loaded,
    // navigation started, and then the sheet opened as a page on the running stack.
    appNavigationPod().setTransitionScale(0);
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    appNavigationPod().ensureStarted();
    openDeckVisibilitySheet(deck);
    ASSERT_TRUE(h.waitFor([&] { return h.find("deckVisibilitySheet") != nullptr; }));
    // The model lives below the sheet item and is found by its type, so its state can be compared
    // with what is drawn.
    auto* who = h.find("deckVisibilitySheet")->findChild<DeckVisibilityModel*>();
    ASSERT_NE(who, nullptr);
    EXPECT_EQ(who->visibility(), "private");
    EXPECT_FALSE(visible(h, "deckVisibilityLinkBox"));
    EXPECT_FALSE(visible(h, "deckVisibilityChecking"));
    EXPECT_EQ(haptics->calls, QStringList{"light"}) << "the sheet opens with a light haptic";
    // Drops the haptic of the opening, so that the checks below see those of the taps alone.
    haptics->calls.clear();

    // The selected option: no call, no haptic.
    ASSERT_TRUE(h.click("deckVisibility_private"));
    EXPECT_TRUE(controller->calls.empty());
    EXPECT_TRUE(haptics->calls.isEmpty());

    ASSERT_TRUE(h.click("deckVisibility_link"));
    ASSERT_EQ(controller->calls.size(), 1u);
    EXPECT_EQ(controller->calls[0].visibility, DeckVisibility::link);
    EXPECT_EQ(controller->calls[0].listSyncId, "sync-1");
    // A change of visibility sends no description, which leaves the stored text alone.
    EXPECT_FALSE(controller->calls[0].description.has_value());
    EXPECT_EQ(haptics->calls, QStringList{"selection"});
    // After the shares are read again: link selected, the link box without the scheme.
    ASSERT_TRUE(h.waitFor([&] { return who->visibility() == "link" && visible(h, "deckVisibilityLinkBox"); }));
    // The row shows an ellipsis until the link is ready. Without this wait the text read next
    // could be that placeholder.
    ASSERT_TRUE(h.waitFor([&] { return h.text("deckLinkText") != QStringLiteral("…"); }));
    const QString shown = h.text("deckLinkText");
    // The deck had no share, so the code is the one the fake hands out to a new share. Just the
    // start is compared, which leaves room for whatever follows the code.
    EXPECT_TRUE(shown.startsWith("links.test/shared_list/abcd2345")) << shown.toStdString();
    EXPECT_TRUE(who->pending().isEmpty());
    h.waitForAnimations();
    h.savePng("deck_visibility_sheet");

    // The copy is the whole link.
    ASSERT_TRUE(h.click("deckLinkCopy"));
    ASSERT_TRUE(h.waitFor([&] { return !clipboard->value.isEmpty(); }));
    EXPECT_EQ(clipboard->value, "https://" + shown);
    EXPECT_EQ(toastServicePod().text(), tr("shared_list.manage.copied"));

    // Back to private: the box goes once the refreshed share reads private.
    ASSERT_TRUE(h.click("deckVisibility_private"));
    ASSERT_TRUE(h.waitFor([&] { return who->visibility() == "private" && !visible(h, "deckVisibilityLinkBox"); }));
    // One call for link and one for private. The first tap on private, when it was already
    // selected, added none.
    EXPECT_EQ(controller->calls.size(), 2u);

    ASSERT_TRUE(h.click("deckVisibilityDone"));
    ASSERT_TRUE(h.waitFor([&] { return !rootPages().contains("deckVisibility"); })) << rootPages().join(' ').toStdString();
}

TEST_F(DeckVisibilitySheetScreenTest, PublicIsCheckedOneChangeAtATimeAndARefusalKeepsTheOldOption) {
    const WordList deck = storeDeck(QStringLiteral("Fruit"), {gato}, QStringLiteral("sync-1"));
    shareOf(QStringLiteral("sync-1"), DeckVisibility::link);
    // Holding the call keeps the change pending long enough to look at the sheet; the refusal is
    // thrown after the release.
    controller->hold = true;
    controller->failure = std::make_exception_ptr(DeckPublicRefused(PublicRefusal::notAllowed));
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/DeckVisibilitySheet.qml"), sheetArgs(deck)))
        << h.lastErrors().toStdString();
    auto* who = h.root()->findChild<DeckVisibilityModel*>();
    // The arguments carry no share, so "link" appears once the provider has answered. Tapping
    // earlier would test the change from a state that is not settled.
    ASSERT_TRUE(h.waitFor([&] { return who->visibility() == "link"; }));

    ASSERT_TRUE(h.click("deckVisibility_public"));
    // While the answer is out, the model keeps the old visibility and names the tapped option as
    // pending. On that row the spinner stands in place of the mark.
    EXPECT_EQ(who->pending(), "public");
    EXPECT_TRUE(visible(h, "deckVisibilityChecking"));
    EXPECT_TRUE(visible(h, "deckVisibilitySpinner_public"));
    EXPECT_FALSE(visible(h, "deckVisibilityMark_public"));
    // Taps while pending do nothing, the pending option included.
    ASSERT_TRUE(h.click("deckVisibility_private"));
    ASSERT_TRUE(h.click("deckVisibility_public"));
    EXPECT_EQ(controller->calls.size(), 1u);
    // The one haptic belongs to the first tap. The sheet was loaded from its file, so the light
    // haptic of openDeckVisibilitySheet is not counted here.
    EXPECT_EQ(haptics->calls.size(), 1);

    controller->release();
    // release() just arms the timer, so the refusal comes in while this wait runs the event loop.
    ASSERT_TRUE(h.waitFor([&] { return who->pending().isEmpty(); }));
    EXPECT_EQ(who->visibility(), "link");
    EXPECT_FALSE(visible(h, "deckVisibilityChecking"));
    EXPECT_EQ(toastServicePod().text(), tr("shared_list.refused.not_allowed"));
    EXPECT_EQ(toastServicePod().kind(), "info");
}

using DeckVisibilityModelTest = DeckSheetsTest;

TEST_F(DeckVisibilityModelTest, EachFailureShowsItsToastAndTheShareStaysAsItWas) {
    const WordList deck = storeDeck(QStringLiteral("Fruit"), {gato}, QStringLiteral("sync-1"));
    // A refusal of a public deck picks its text by the reason it carries. The known causes show as
    // "info"; an exception of another type falls through to the general text and shows as "error".
    const struct {
        const char* name;
        std::exception_ptr failure;
        const char* key;
        const char* kind;
    } cases[] = {
        {"not allowed", std::make_exception_ptr(DeckPublicRefused(PublicRefusal::notAllowed)), "shared_list.refused.not_allowed", "info"},
        {"public paused", std::make_exception_ptr(DeckPublicRefused(PublicRefusal::paused)), "shared_list.refused.paused", "info"},
        {"other reason", std::make_exception_ptr(DeckPublicRefused(PublicRefusal::checkUnavailable)),
         "shared_list.refused.check_unavailable", "info"},
        {"sharing off", std::make_exception_ptr(SharedListsPaused()), "shared_list.share.paused", "info"},
        {"not synced", std::make_exception_ptr(SharedListNotFound()), "shared_list.share.not_synced", "info"},
        {"anything else", std::make_exception_ptr(std::runtime_error("boom")), "shared_list.share.error", "error"},
    };
    for (const auto& c : cases) {
        controller->failure = c.failure;
        // A new model per case, so that no pending option or visibility carries over from the case
        // before.
        DeckVisibilityModel who;
        who.setDeck(deck);
        // apply() gives back a task that run() can wait for, so the toast is there when the checks
        // start.
        run(who.apply(DeckVisibility::public_));
        EXPECT_EQ(toastServicePod().text(), tr(c.key)) << c.name;
        EXPECT_EQ(toastServicePod().kind(), c.kind) << c.name;
        // Nothing was shared beforehand, so private is the value from before the change.
        EXPECT_EQ(who.visibility(), "private") << c.name;
        EXPECT_TRUE(who.pending().isEmpty()) << c.name;
        EXPECT_TRUE(controller->served.empty()) << c.name;
    }
    // Six cases make six calls: a failure does not keep the next change from reaching the
    // controller, and none is retried.
    EXPECT_EQ(controller->calls.size(), std::size(cases));
}

TEST_F(DeckVisibilityModelTest, ASheetClosedDuringAChangeStillShowsTheAnswer) {
    const WordList deck = storeDeck(QStringLiteral("Fruit"), {gato}, QStringLiteral("sync-1"));
    controller->hold = true;
    controller->failure = std::make_exception_ptr(SharedListsPaused());
    auto who = std::make_unique<DeckVisibilityModel>();
    who->setDeck(deck);
    // choose() takes the option by name and returns while the change goes on, as a tap in the
    // sheet would leave it.
    who->choose(QStringLiteral("link"));
    ASSERT_EQ(controller->calls.size(), 1u);
    // The model is destroyed while its change still waits. What runs after the answer may
    // therefore not touch the model, yet the toast has to appear.
    who.reset();
    controller->release();
    ASSERT_TRUE(waitUntil([&] { return toastServicePod().text() == tr("shared_list.share.paused"); }));
}

using DeckLinkRowTest = DeckSheetsTest;

TEST_F(DeckLinkRowTest, OnlyALowerCaseWebSchemeIsLeftOut) {
    const struct {
        const char* link;
        const char* shown;
    } cases[] = {
        {"https://links.test/d/abc", "links.test/d/abc"},
        {"http://localhost:8081/d/abc", "localhost:8081/d/abc"},
        {"HTTPS://links.test/d/abc", "HTTPS://links.test/d/abc"},
        {"Http://links.test/d/abc", "Http://links.test/d/abc"},
        {"links.test/d/abc", "links.test/d/abc"},
        {"see https://links.test", "see https://links.test"},
        {"https://https://x", "https://x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(deckLinkRowText(QString::fromLatin1(c.link)), QString::fromLatin1(c.shown)) << c.link;
}

using DeckSharingCardScreenTest = DeckSheetsTest;

TEST_F(DeckSharingCardScreenTest, TheSectionsFollowTheShare) {
    // The number of dividers equals the sections below the visibility text. The opened count needs
    // a share and the link needs link or public, so a private share has 1 divider and a link share
    // has 1 + 1 = 2.
    const struct {
        const char* name;
        bool hasShare;
        const char* visibility;
        bool link;
        int dividers;
    } cases[] = {
        {"no share", false, "private", false, 0},
        {"private share", true, "private", false, 1},
        {"link share", true, "link", true, 2},
        {"public share", true, "public", true, 2},
    };
    for (const auto& c : cases) {
        ScreenHarness h;
        // The card is driven by plain properties. The code and the opened count are set in the
        // case without a share as well, which proves that hasShare hides them and not a missing
        // value.
        ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/DeckSharingCard.qml"),
                                     {{"width", 342}, {"hasShare", c.hasShare}, {"visibility", c.visibility},
                                      {"code", "abcd2345"}, {"openedCount", 12}}))
            << h.lastErrors().toStdString();
        int dividers = 0;
        // findAll() also returns hidden dividers, so the visible ones are counted by hand.
        for (auto* d : h.findAll("deckSharingDivider")) dividers += d->isVisible() ? 1 : 0;
        EXPECT_EQ(dividers, c.dividers) << c.name;
        EXPECT_EQ(visible(h, "deckSharingLink"), c.link) << c.name;
        EXPECT_EQ(visible(h, "deckSharingOpened"), c.hasShare) << c.name;
        // The key is put together from the visibility, for example "shared_list.who.row_link". The
        // temporary byte array lives until the whole expression ends, so the pointer is valid
        // during the call of tr().
        EXPECT_EQ(h.text("deckSharingText"), tr((QStringLiteral("shared_list.who.row_") + c.visibility).toLatin1().constData()))
            << c.name;
        if (c.hasShare) EXPECT_EQ(h.text("deckSharingOpenedText"), tr("shared_list.deck.opened", {"12"})) << c.name;
    }
}

using CreateDeckSheetScreenTest = DeckSheetsTest;

TEST_F(CreateDeckSheetScreenTest, ASignedInUserChoosesHowToStartAndContinueRunsTheFirstChoice) {
    appNavigationPod().setTransitionScale(0);
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    appNavigationPod().ensureStarted();
    openCreateDeckSheet();
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "deckChoice_newDeck"); }));
    EXPECT_FALSE(visible(h, "signUpToShare"));
    EXPECT_EQ(h.text("deckChoicesContinue"), "Continue");
    h.waitForAnimations();
    h.savePng("create_deck_sheet");

    // No option was tapped, so Continue follows the preselected first one. The create sheet has to
    // leave the stack and not stay below the new page.
    ASSERT_TRUE(h.click("deckChoicesContinue"));
    ASSERT_TRUE(h.waitFor([&] { return rootPages().contains("newSharedDeck") && !rootPages().contains("createSharedDeck"); }))
        << rootPages().join(' ').toStdString();
    // The route can be on the stack before its page has been built, hence a second wait for the
    // item itself.
    ASSERT_TRUE(h.waitFor([&] { return h.find("newDeckScreen") != nullptr; }));

    // The second choice leads to the list picker.
    appNavigationPod().pop();
    openCreateDeckSheet();
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "deckChoice_fromList"); }));
    ASSERT_TRUE(h.click("deckChoice_fromList"));
    EXPECT_TRUE(rootPages().contains("createSharedDeck"));  // a tap only chooses
    ASSERT_TRUE(h.click("deckChoicesContinue"));
    ASSERT_TRUE(h.waitFor([&] { return rootPages().contains("pickDeckList") && !rootPages().contains("createSharedDeck"); }))
        << rootPages().join(' ').toStdString();
}

TEST_F(CreateDeckSheetScreenTest, AnAnonymousUserSeesOnlyTheSignUpCardWhichLinksTheAccount) {
    // The user is switched to an anonymous one before the root view loads, so the sheet is built
    // for that user from the start.
    signInUser("anon-1", true);
    appNavigationPod().setTransitionScale(0);
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    appNavigationPod().ensureStarted();
    openCreateDeckSheet();
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "signUpToShare"); }));
    EXPECT_FALSE(visible(h, "deckChoice_newDeck"));
    h.waitForAnimations();
    h.savePng("create_deck_sheet_anonymous");

    ASSERT_TRUE(h.click("signUpToShareButton"));
    // As with the two choices, the sheet is gone once the next page is there.
    ASSERT_TRUE(h.waitFor([&] { return rootPages().contains("linkAccount") && !rootPages().contains("createSharedDeck"); }))
        << rootPages().join(' ').toStdString();
}

using PickDeckListSheetScreenTest = DeckSheetsTest;

TEST_F(PickDeckListSheetScreenTest, ListsWithWordsOpenTheirDeckOrTheWizard) {
    // The three lists cover the cases of the picker: words and a share, no words at all, and words
    // without a share.
    const WordList animals = storeDeck(QStringLiteral("Animals"), {gato, perro}, QStringLiteral("sync-1"));
    storeDeck(QStringLiteral("Empty"), {}, QStringLiteral("sync-2"));
    const WordList cats = storeDeck(QStringLiteral("Cats"), {gato}, QStringLiteral("sync-3"));
    shareOf(QStringLiteral("sync-1"), DeckVisibility::link);
    appNavigationPod().setTransitionScale(0);
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    appNavigationPod().ensureStarted();
    openPickDeckListSheet();
    // The shared mark is waited for together with the rows. The shares are read separately from
    // the lists, so rows taken earlier could still say that Animals is not shared.
    ASSERT_TRUE(h.waitFor([&] {
        return h.find("pickDeckList_Animals") && h.find("pickDeckList_Cats") && h.find("pickDeckListShared");
    }));
    // A list without words gets no row at all, so the item is missing and not merely hidden.
    EXPECT_EQ(h.find("pickDeckList_Empty"), nullptr);
    EXPECT_FALSE(visible(h, "pickDeckListEmpty"));
    auto* picker = h.find("pickDeckListSheet")->findChild<PickDeckListModel*>();
    ASSERT_NE(picker, nullptr);
    const QVariantList rows = picker->rows();
    ASSERT_EQ(rows.size(), 2);
    QStringList names;
    for (const auto& r : rows) names << r.toMap().value("name").toString();
    // The order of the user's lists.
    std::vector<QString> expected;
    // The expected order is read from the provider and not written out, because the picker has to
    // follow that order, whatever it is. Empty lists are skipped here as they are in the picker.
    for (const auto& l : myOwnListsProvider().lists())
        if (!l.words.empty()) expected.push_back(l.wordListName);
    EXPECT_EQ(std::vector<QString>(names.begin(), names.end()), expected);
    for (const auto& r : rows) {
        const QVariantMap row = r.toMap();
        const bool isAnimals = row.value("name") == "Animals";
        EXPECT_EQ(row.value("shared").toBool(), isAnimals);
        // Animals has two words and Cats has one, so both the plural and the singular text are
        // covered.
        EXPECT_EQ(row.value("count").toString(), isAnimals ? "2 words" : "1 word");
        EXPECT_EQ(row.value("coverWords").toStringList(), isAnimals ? QStringList({"Gato", "Perro"}) : QStringList({"Gato"}));
    }
    h.waitForAnimations();
    h.savePng("pick_deck_list_sheet");

    // A shared list opens its deck page.
    ASSERT_TRUE(h.click("pickDeckList_Animals"));
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().currentRouteNameText() == "sharedDeck"; }))
        << rootPages().join(' ').toStdString();
    // The deck page is addressed by the id of the list in the local database, not by its sync id.
    EXPECT_TRUE(appNavigationPod().currentLocation().contains("listId=" + QString::number(animals.id)))
        << appNavigationPod().currentLocation().toStdString();
    appNavigationPod().pop();

    // Another one starts the wizard with its name and words.
    openPickDeckListSheet();
    ASSERT_TRUE(h.waitFor([&] { return h.find("pickDeckList_Cats") != nullptr; }));
    ASSERT_TRUE(h.click("pickDeckList_Cats"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("newDeckScreen") != nullptr; }));
    auto* wizard = h.find("newDeckScreen")->findChild<NewDeckModel*>();
    // The wizard fills itself from the list after its page has opened. Its word count is worth
    // reading once starting() is false and the name has arrived.
    ASSERT_TRUE(h.waitFor([&] { return !wizard->starting() && wizard->name() == "Cats"; }));
    EXPECT_EQ(wizard->wordCount(), 1);
    Q_UNUSED(cats);
}

TEST_F(PickDeckListSheetScreenTest, BackReopensTheCreateSheetAndEmptyListsSayThereIsNone) {
    // The user does have a list, but without words, and the picker still says there is none to
    // pick from.
    storeDeck(QStringLiteral("Empty"), {}, QStringLiteral("sync-2"));
    appNavigationPod().setTransitionScale(0);
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    appNavigationPod().ensureStarted();
    openPickDeckListSheet();
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "pickDeckListEmpty"); }));
    EXPECT_EQ(h.text("pickDeckListEmpty"), tr("shared_list.create.no_lists"));
    // The picker was opened directly, so no create sheet lies below it. Back therefore has to open
    // that sheet and close the picker; a plain pop would not bring it up.
    ASSERT_TRUE(h.click("pickDeckListBack"));
    ASSERT_TRUE(h.waitFor([&] { return rootPages().contains("createSharedDeck") && !rootPages().contains("pickDeckList"); }))
        << rootPages().join(' ').toStdString();
}

using DeckDetailsSheetScreenTest = DeckSheetsTest;

TEST_F(DeckDetailsSheetScreenTest, NameProblemsShowAfterTheFirstSaveThenOnEveryChange) {
    const WordList deck = storeDeck(QStringLiteral("Animals"), {gato}, QStringLiteral("sync-1"));
    storeDeck(QStringLiteral("Fruit"), {perro}, QStringLiteral("sync-2"));
    // The check for a taken name needs the other list to be known. If it ran before both lists are
    // loaded, "fruit" could pass as free.
    ASSERT_TRUE(waitUntil([&] { return myOwnListsProvider().lists().size() >= 2; }));
    appNavigationPod().setTransitionScale(0);
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    appNavigationPod().ensureStarted();
    openDeckDetailsSheet(deck, std::nullopt);
    ASSERT_TRUE(h.waitFor([&] { return h.find("deckDetailsSheet") != nullptr; }));
    auto* details = h.find("deckDetailsSheet")->findChild<DeckDetailsModel*>();
    ASSERT_NE(details, nullptr);
    // The input takes the focus on its own after the sheet has opened, without a tap.
    ASSERT_TRUE(h.waitFor([&] { return h.find("deckDetailsNameInput")->hasActiveFocus(); }));
    EXPECT_EQ(details->name(), "Animals");
    EXPECT_FALSE(details->descriptionEnabled());
    h.waitForAnimations();
    h.savePng("deck_details_sheet");

    // Before a save nothing shows, whatever the name.
    details->setName(QString(26, QLatin1Char('a')));
    EXPECT_TRUE(h.text("deckDetailsNameError").isEmpty());
    // This first save is refused because 26 letters exceed the limit of 25. It also switches the
    // checks on, so each setName() below updates the error at once.
    run(details->saveNow());
    EXPECT_EQ(h.text("deckDetailsNameError"), i18nServicePod().translatePlural(QStringLiteral("shared_list.new.name_too_long"), 25, {QStringLiteral("25")}));

    // A null key means no error. Length is counted in code points: 24 letters and a cat take 26
    // UTF-16 units but count as 25. Outer spaces are dropped before the checks, so three spaces
    // are an empty name, and "fruit" collides with "Fruit" because case is ignored.
    const struct {
        QString name;
        const char* key;
    } cases[] = {
        {QString(25, QLatin1Char('a')), nullptr},
        {QStringLiteral("   "), "shared_list.new.name_empty"},
        {QString(24, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x90\xB1"), nullptr},  // 25 code points
        {QString(25, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x90\xB1"), "shared_list.new.name_too_long"},
        {QStringLiteral(" favorites "), "shared_list.new.name_reserved"},
        {QStringLiteral("fruit"), "shared_list.new.name_taken"},
        {QStringLiteral(" Animals "), nullptr},  // its own name is not taken
    };
    for (const auto& c : cases) {
        details->setName(c.name);
        // The text for a long name has a number in it and so goes through the plural lookup; the
        // others are plain translations.
        const bool tooLong = c.key && QString::fromLatin1(c.key).endsWith("too_long");
        const QString expected = !c.key   ? QString()
                                 : tooLong ? i18nServicePod().translatePlural(QString::fromLatin1(c.key), 25, {QStringLiteral("25")})
                                           : tr(c.key);
        EXPECT_EQ(details->nameError(), expected) << c.name.toStdString();
        EXPECT_EQ(h.text("deckDetailsNameError"), expected) << c.name.toStdString();
    }

    // A name with a problem saves nothing.
    details->setName(QStringLiteral("Fruit"));
    run(details->saveNow());
    WordList stored = *db().collection<WordList>().get(deck.id);
    EXPECT_EQ(stored.wordListName, "Animals");

    // The own name again is stored trimmed; a deck without a share makes no share call.
    bool closed = false;
    QObject::connect(details, &DeckDetailsModel::closeRequested, [&] { closed = true; });
    details->setName(QStringLiteral("  Animals "));
    // With no share there is nothing the description could belong to, so this text must not lead
    // to a share call.
    details->setDescription(QStringLiteral("ignored"));
    run(details->saveNow());
    EXPECT_TRUE(closed);
    // The model belongs to the sheet and may go away with it, so the checks after this wait read
    // the database and not the model.
    ASSERT_TRUE(h.waitFor([&] { return !rootPages().contains("deckDetails"); })) << rootPages().join(' ').toStdString();
    EXPECT_EQ(db().collection<WordList>().get(deck.id)->wordListName, "Animals");
    EXPECT_TRUE(controller->calls.empty());
}

TEST_F(DeckDetailsSheetScreenTest, OnlyAChangedDescriptionIsSharedAndAFailureKeepsTheSheetAndTheNewName) {
    const WordList deck = storeDeck(QStringLiteral("Animals"), {gato}, QStringLiteral("sync-1"));
    const TermListShare share = shareOf(QStringLiteral("sync-1"), DeckVisibility::public_, QStringLiteral("Pets"));
    ScreenHarness h;
    // The share is passed in the arguments, so the description can be edited right away without
    // waiting for the provider.
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/DeckDetailsSheet.qml"), sheetArgs(deck, share)))
        << h.lastErrors().toStdString();
    auto* details = h.root()->findChild<DeckDetailsModel*>();
    EXPECT_TRUE(details->descriptionEnabled());
    EXPECT_EQ(details->description(), "Pets");
    bool closed = false;
    // Loaded from its file, the sheet is no page that could leave the stack. The signal is the
    // evidence of closing, and the same model can be used for a second save.
    QObject::connect(details, &DeckDetailsModel::closeRequested, [&] { closed = true; });

    // The same description: renamed, no share call.
    details->setName(QStringLiteral("Pets and more"));
    run(details->saveNow());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(controller->calls.empty());
    EXPECT_EQ(db().collection<WordList>().get(deck.id)->wordListName, "Pets and more");

    // A new one: shared with the visibility kept and the description trimmed; a failure
    // keeps the sheet open and the new name stored.
    closed = false;
    controller->failure = std::make_exception_ptr(std::runtime_error("down"));
    details->setName(QStringLiteral("Animals 2"));
    details->setDescription(QStringLiteral("  My pets "));
    // The name is stored first and the description is shared after it. The failure of the second
    // step does not undo the first.
    run(details->saveNow());
    ASSERT_EQ(controller->calls.size(), 1u);
    EXPECT_EQ(controller->calls[0].visibility, DeckVisibility::public_);
    EXPECT_EQ(controller->calls[0].description, std::optional<QString>(QStringLiteral("My pets")));
    EXPECT_FALSE(closed);
    // Saving ends on failure too; otherwise the sheet would look busy for good.
    EXPECT_FALSE(details->saving());
    // The field keeps the text as it was typed, spaces included, although the call got it trimmed.
    EXPECT_EQ(details->description(), "  My pets ");
    EXPECT_EQ(db().collection<WordList>().get(deck.id)->wordListName, "Animals 2");
    EXPECT_EQ(toastServicePod().text(), tr("shared_list.share.error"));
    EXPECT_EQ(toastServicePod().kind(), "error");
}

}  // namespace
}  // namespace tavirol::test
