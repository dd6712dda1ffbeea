/*
 * Drives the view models for creating, editing, deleting and filling a public deck, without a
 * view. One group builds a draft in memory and reads back the body that would be sent; the other
 * runs the sheet models, with scripted backend answers where they send requests. Terms travel as
 * maps from the term form and the group picker and become draft terms through
 * `draftTermsFromMaps`, and `termMap` builds such maps by hand. Where a script lists several
 * answers they are used up in order, one for each request, so it has to be in place before the
 * model sends.
 */
#include "features/public_deck/public_deck_view_model.h"
#include "features/public_deck_create/create_public_deck_view_model.h"
#include "features/public_deck_create/public_deck_sheets.h"
#include "public_deck_fixture.h"
#include "shared/components/toast_service.h"
#include "support/fake_share_sheet.h"

namespace tavirol::test {
namespace {

QVariantMap termMap(const QString& text, const QString& translation = QStringLiteral("tr"),
                    std::optional<QString> id = std::nullopt) {
    QVariantMap m{{"text", text}, {"translation", translation}, {"example", ""}, {"english", ""}};
    // A term without an id gets no "id" key at all, which is how a new term is told from a stored
    // one.
    if (id) m.insert("id", *id);
    return m;
}

std::vector<QString> textsOf(const CreatePublicDeckViewModel& vm) {
    std::vector<QString> out;
    for (const auto& t : vm.draftTerms()) out.push_back(t.text);
    return out;
}

using CreatePublicDeckViewModelTest = PublicDeckTest;

TEST_F(CreatePublicDeckViewModelTest, TheFooterNeedsANameOfThreeAndATerm) {
    CreatePublicDeckViewModel vm;
    EXPECT_EQ(vm.nameErrorKey(), "public_deck.create.fields.nameIsRequired");
    // The term goes in first, so in the cases below only the name decides whether the deck can be
    // submitted.
    vm.addWords({termMap("a")});
    struct Case {
        QString name;
        bool canSubmit;
        QString error;
    };
    // The length is counted on the raw text: three spaces pass where "ab" does not.
    const std::vector<Case> cases{{"ab", false, "public_deck.create.fields.nameMinLength"},
                                  {"abc", true, ""},
                                  {"   ", true, ""}};
    for (const auto& c : cases) {
        vm.setName(c.name);
        EXPECT_EQ(vm.canSubmit(), c.canSubmit) << c.name.toStdString();
        EXPECT_EQ(vm.nameErrorKey(), c.error) << c.name.toStdString();
    }
    EXPECT_EQ(vm.createModel().name, "   ") << "sent as typed";
    vm.setName(QString(25, 'n'));
    vm.setName(QString(26, 'n'));
    EXPECT_EQ(vm.name().size(), 25) << "a 26th character has no effect";
    // One character over the limit leaves the description as it was. The text is turned away whole
    // and not cut to 100.
    vm.setDescription(QString(101, 'd'));
    EXPECT_EQ(vm.description(), "");
    vm.removeTerm(0);
    EXPECT_FALSE(vm.canSubmit()) << "removing the last term hides the footer";
    EXPECT_FALSE(vm.isEditing());
    EXPECT_FALSE(vm.createModel().toJson().contains("isPublic"));
}

TEST_F(CreatePublicDeckViewModelTest, MovesLandBeforeTheirTarget) {
    struct Case {
        int from;
        int to;
        std::vector<QString> after;
    };
    // `to` names a gap in the list as it stood before the move, so it may equal the number of
    // terms. Moving 1 to 3 takes b out of a, b, c, which shifts the gap down to 2 and gives a, c,
    // b. Moving 0 to 1 changes nothing, because gap 1 is right behind the first term.
    const std::vector<Case> cases{{0, 3, {"b", "c", "a"}}, {2, 0, {"c", "a", "b"}}, {0, 1, {"a", "b", "c"}}, {1, 3, {"a", "c", "b"}}};
    for (const auto& c : cases) {
        CreatePublicDeckViewModel vm;
        vm.addWords({termMap("a"), termMap("b"), termMap("c")});
        vm.moveTerm(c.from, c.to);
        EXPECT_EQ(textsOf(vm), c.after) << c.from << " -> " << c.to;
    }
}

TEST_F(CreatePublicDeckViewModelTest, AnUpdateCarriesRemovedIdsNewTermsAndTheNewOrder) {
    CreatePublicDeckViewModel vm;
    // The deck id in the draft is what turns the model to editing. The terms are added afterwards
    // with their ids, as if loaded from the backend.
    vm.setDraft(QVariant::fromValue(UpdatePublicDeckModel{.deckId = "d1", .name = "Deck", .description = "", .isPublic = false,
                                                          .termIdsToDelete = {}, .terms = {}}));
    vm.addWords({termMap("one", "uno", "t1"), termMap("two", "dos", "t2"), termMap("three", "tres", "t3")});
    vm.removeTerm(0);                                 // two, three
    vm.addWords({QVariantMap{{"text", "four"}, {"translation", "cuatro"}}});  // two, three, four
    vm.moveTerm(2, 0);                                // four, two, three
    // What the backend still holds. The update is worked out against this list: t1 is stored but
    // no longer in the draft, so its id goes into the deletions.
    const PublicDeckTermList stored{{"t1", "one", "uno", "", "", 0}, {"t2", "two", "dos", "", "", 1}, {"t3", "three", "tres", "", "", 2}};
    const auto update = vm.updateModel(stored);
    EXPECT_EQ(update.deckId, "d1");
    EXPECT_FALSE(update.isPublic);
    EXPECT_EQ(update.termIdsToDelete, std::vector<QString>{"t1"});
    ASSERT_EQ(update.terms.size(), 3u);
    EXPECT_EQ(update.terms[0].text, "four");
    EXPECT_FALSE(update.terms[0].id.has_value());
    EXPECT_EQ(update.terms[1].id, std::optional<QString>("t2"));
    // The order is numbered anew from the position in the draft, so "four", added last but moved
    // to the front, gets 0.
    for (std::size_t i = 0; i < update.terms.size(); ++i) EXPECT_EQ(update.terms[i].order, static_cast<std::int64_t>(i));
    EXPECT_EQ(update.terms[0].example, "") << "a missing key reads as empty";
}

using PublicDeckSheetsTest = PublicDeckTest;

TEST_F(PublicDeckSheetsTest, AFailedCreateKeepsTheDraftAndRetriesTheSameBody) {
    // The first request fails and the second succeeds, which lets one model go through both the
    // error and the retry.
    backend.script("POST", "/public-deck/deck/create",
                   {ScriptedAnswer::text("down", 500), ScriptedAnswer::json([] {
                        Json deck = publicDeckJson("new-1", "user-1", "Kitchen");
                        deck["isPublic"] = false;
                        return deck;
                    }())});
    CreatePublicDeckModel body{.name = "Kitchen", .description = "d", .learningLanguageCode = "en",
                               .translationLanguageCode = "es", .terms = {{"a", "b", "", "", 0}}};
    PublicDeckResultModel result(body);
    run(result.send());
    EXPECT_EQ(result.status(), "error");
    EXPECT_FALSE(result.visibilityChangeOnClose()) << "a failed create changes no visibility";
    // The draft has to survive the failure unchanged, because the retry sends it again.
    EXPECT_EQ(result.draft().value<CreatePublicDeckModel>(), body);

    // `retry` returns no task to run to its end, so the test watches the status.
    result.retry();
    ASSERT_TRUE(waitUntil([&] { return result.status() == "done"; }));
    const auto creates = requestsTo("/public-deck/deck/create");
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_EQ(creates[0].body, creates[1].body);
    // The backend made it unlisted: the switch starts off.
    EXPECT_FALSE(result.isShared());
    struct Case {
        int toggles;
        std::optional<bool> change;
    };
    // Both cases act on the same model, one after the other. The first toggle turns sharing on and
    // reports true; the second turns it back off, which equals what the backend has, so there is
    // nothing to change on closing.
    for (const Case& c : {Case{1, true}, Case{1, std::nullopt}}) {
        for (int i = 0; i < c.toggles; ++i) result.toggleShared();
        EXPECT_EQ(result.visibilityChangeOnClose(), c.change);
    }

    session->synced = false;
    PublicDeckResultModel refused(body);
    run(refused.send());
    EXPECT_EQ(refused.status(), "error");
    EXPECT_EQ(requestsTo("/public-deck/deck/create").size(), 2u) << "no login, nothing sent";
}

TEST_F(PublicDeckSheetsTest, AFailedDeleteComesBackToItsButtons) {
    // Refused first, then accepted, on one model: the failure must clear the loading state, or the
    // second press could not go through. `deleted` is raised for the success alone.
    backend.script("DELETE", "/public-deck/deck/d1", {ScriptedAnswer::text("no", 403), ScriptedAnswer::empty(204)});
    PublicDeckDeleteModel model(QStringLiteral("d1"));
    int deleted = 0;
    QObject::connect(&model, &PublicDeckDeleteModel::deleted, [&] { ++deleted; });
    EXPECT_FALSE(run(model.confirmAsync()));
    EXPECT_FALSE(model.isLoading());
    EXPECT_TRUE(model.failed());
    EXPECT_TRUE(run(model.confirmAsync()));
    EXPECT_EQ(deleted, 1);
}

TEST_F(PublicDeckSheetsTest, TypedAndPickedTermsComeBackAsGiven) {
    PublicDeckCreateTermModel form;
    // The form hands its controls out as plain `QObject` pointers. The static cast does no check
    // and relies on them being `FormControl` objects.
    auto control = [](QObject* o) { return static_cast<FormControl*>(o); };
    control(form.textControl())->setValue("cat ");
    control(form.translationControl())->setValue("   ");
    EXPECT_FALSE(form.canSave()) << "a blank translation";
    control(form.translationControl())->setValue("gato");
    EXPECT_TRUE(form.canSave());
    const auto typed = draftTermsFromMaps(form.result());
    ASSERT_EQ(typed.size(), 1u);
    // The blank check only decides whether the term can be saved; it does not trim what is saved.
    EXPECT_EQ(typed[0].text, "cat ") << "kept as typed";
    EXPECT_EQ(typed[0].english, "");

    std::vector<WordIsar> words;
    for (const char* text : {"w0", "w1", "w2", "w3", "w4"}) {
        WordIsar w;
        w.information = TermInformation::create("en", text, QStringLiteral("t-") + text, "es");
        words.push_back(w);
    }
    PublicDeckPickFromGroupModel picker(QStringLiteral("Animals"), words);
    // Chosen out of list order on purpose, so the result can show that the order of choosing is
    // kept.
    for (int i : {3, 0, 4}) picker.toggle(i);
    const auto picked = draftTermsFromMaps(picker.chosenMaps());
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[0].text, "W3") << "in the order of choosing";
    EXPECT_EQ(picked[1].text, "W0");
    // With three of five chosen, this completes the choice and does not clear it. Only when all
    // five are chosen does the next call empty it.
    picker.toggleAll();
    EXPECT_EQ(picker.chosenCount(), 5);
    picker.toggleAll();
    EXPECT_EQ(picker.chosenCount(), 0);
}

}  // namespace
}  // namespace tavirol::test
