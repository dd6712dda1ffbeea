#include "features/term_addition/term_addition_state.h"
#include "features/term_addition/term_addition_test_base.h"
#include "support/log_text.h"

#include <QTest>

#include <functional>

namespace tavirol::test {
namespace {

using S = AsynchorousActionStatus;

TermInformation info(const QString& text, const QString& translation, std::int64_t sense) {
    auto i = TermInformation::create("en-US", text, translation, "es-ES");
    i.dictionarySenseId = sense;
    return i;
}
DictionaryTermInformationBundle bundleOf(std::vector<std::pair<QString, std::int64_t>> items) {
    DictionaryTermInformationBundle b{info(items[0].first, items[0].first + "-es", items[0].second), {}};
    for (std::size_t i = 1; i < items.size(); ++i)
        b.alternatives.push_back(info(items[i].first, items[i].first + "-es", items[i].second));
    return b;
}

class TermAdditionStateNotifierTest : public TermAdditionTestBase {
protected:
    void SetUp() override {
        TermAdditionTestBase::SetUp();
        notifier = std::make_unique<TermAdditionStateNotifier>();
    }
    void TearDown() override {
        notifier.reset();
        TermAdditionTestBase::TearDown();
    }
    void type(const QString& text, int thenMs = 0) {
        notifier->textFieldControl()->setValue(text);
        timers->advance(thenMs);
    }
    static QString key(const QString& text, const char* language = "main") {
        return text + "|en-US|es-ES|" + language;
    }
    // Delivers an update of the newest lookup through its forwarding, as the stream does.
    void deliver(S status, std::optional<DictionaryTermInformationBundle> bundle = {},
                 std::optional<QString> lookupKey = std::nullopt) {
        ASSERT_FALSE(streams->watches.empty());
        const auto& w = streams->watches.back();
        w.forward(TermLookupUpdate{std::move(bundle), status, std::nullopt},
                  lookupKey ? lookupKey : w.request.lookupKey);
    }
    const TermAdditionState& state() const { return notifier->state(); }

    std::unique_ptr<TermAdditionStateNotifier> notifier;
};

TEST_F(TermAdditionStateNotifierTest, TypingWithinTheDebounceMakesOneLookupForTheLastText) {
    type("a", 300);
    type("ab", 300);
    type("abc", 999);
    EXPECT_TRUE(streams->watches.empty());
    timers->advance(1);
    ASSERT_EQ(streams->watches.size(), 1u);
    const auto& r = streams->watches[0].request;
    EXPECT_EQ(r, (TermLookupRequest{.text = "abc", .translation = "", .forwardToAddTerm = true,
                                    .lookupKey = key("abc"), .progressive = true}));
    EXPECT_EQ(state().activeLookupKey, key("abc"));
    EXPECT_TRUE(state().isDirectTranslationLoading);

    // Changing and restoring the text within the pause starts nothing; the lookup goes on.
    type("abcd", 500);
    type("abc", 2000);
    EXPECT_EQ(streams->watches.size(), 1u);
    deliver(S::completed, bundleOf({{"abc", 1}}));
    EXPECT_EQ(state().termInformation->text, "abc");
}

TEST_F(TermAdditionStateNotifierTest, UpdatesApplyByStatusAndStaleOnesChangeNothing) {
    const auto partial = bundleOf({{"bank", 7}, {"shore", 8}});
    struct Case {
        const char* name;
        std::vector<std::pair<S, std::optional<DictionaryTermInformationBundle>>> updates;
        bool hasInformation, loading, translationError, generationError, keyRuns;
        std::size_t alternatives;
    };
    const std::vector<Case> cases{
        {"fetching", {{S::fetching, {}}}, false, true, false, false, true, 0},
        {"partial", {{S::partialCompleted, partial}}, true, true, false, false, true, 1},
        {"completed", {{S::completed, partial}}, true, false, false, false, false, 1},
        {"partial then background error", {{S::partialCompleted, partial}, {S::backgroundError, partial}},
         true, false, false, true, false, 1},
        {"error with nothing before", {{S::error, {}}}, false, false, true, true, false, 0},
        {"error after a partial", {{S::partialCompleted, partial}, {S::error, {}}}, true, false, true, true, false, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString word = "bank" + QString::number(++n);
        type(word, 1000);
        for (const auto& [status, bundle] : c.updates) deliver(status, bundle);
        EXPECT_EQ(state().termInformation.has_value(), c.hasInformation);
        EXPECT_EQ(state().termAlternatives.size(), c.alternatives);
        EXPECT_EQ(state().isDirectTranslationLoading, c.loading);
        EXPECT_EQ(state().isTranslationServiceError, c.translationError);
        EXPECT_EQ(state().isGenerationServiceError, c.generationError);
        EXPECT_EQ(notifier->runningLookupKey().has_value(), c.keyRuns);
        EXPECT_EQ(state().activeLookupKey.has_value(), c.keyRuns);
        // Anything of this lookup after it ended, or of another key, changes nothing.
        const auto before = state();
        for (const S stale : {S::completed, S::error, S::validationError, S::fetching}) {
            deliver(stale, bundleOf({{"other", 9}}), key("other"));
            if (!c.keyRuns) deliver(stale, bundleOf({{"other", 9}}));
        }
        EXPECT_EQ(state(), before);
    }
}

TEST_F(TermAdditionStateNotifierTest, ARetypedWordIsLookedUpAgainEvenWhenTheHeadwordDiffered) {
    type("bank", 1000);
    deliver(S::partialCompleted, bundleOf({{"Bank", 7}}));  // the headword in another case
    deliver(S::completed, bundleOf({{"Bank", 7}}));          // still the running lookup's key
    EXPECT_EQ(state().termText, "Bank");
    EXPECT_FALSE(state().isDirectTranslationLoading);
    EXPECT_FALSE(notifier->runningLookupKey());
    type("ban", 1000);
    type("bank", 1000);
    EXPECT_EQ(streams->watches.size(), 3u);
    EXPECT_EQ(streams->watches.back().request.lookupKey, key("bank"));

    // While a lookup runs, entering its text again starts no second one.
    notifier->replaceText("bank");
    timers->advance(1000);
    EXPECT_EQ(streams->watches.size(), 3u);
    deliver(S::completed, bundleOf({{"bank", 7}}));
    EXPECT_EQ(state().termInformation->text, "bank");
}

// A form of a word ("dogs") is answered with its base form's entry ("dog"): the base form
// shows, the lookup ends, and showing it looks nothing up again.
TEST_F(TermAdditionStateNotifierTest, AFormAnsweredWithItsBaseFormEndsWithTheBaseFormAndNoSecondLookup) {
    type("dogs", 1000);
    ASSERT_EQ(streams->watches.size(), 1u);
    EXPECT_EQ(streams->watches[0].request.lookupKey, key("dogs"));
    deliver(S::partialCompleted, bundleOf({{"dog", 101}}));
    EXPECT_EQ(state().termInformation->text, "dog");
    EXPECT_TRUE(state().isDirectTranslationLoading);
    deliver(S::completed, bundleOf({{"dog", 101}, {"hound", 102}}));
    EXPECT_EQ(state().termText, "dog");
    EXPECT_EQ(state().termInformation->text, "dog");
    EXPECT_EQ(state().termInformation->dictionarySenseId, 101);
    EXPECT_EQ(state().termAlternatives.size(), 1u);
    EXPECT_FALSE(state().isDirectTranslationLoading);
    EXPECT_FALSE(notifier->runningLookupKey());
    timers->advance(5000);
    EXPECT_EQ(streams->watches.size(), 1u);
}

TEST_F(TermAdditionStateNotifierTest, EmptyingTheFieldDropsTheResultAndKeepsWhatTheLastLookupLeft) {
    struct Case {
        const char* name;
        S ending;  // how the lookup of the last word ended (fetching: still running)
        std::optional<DictionaryTermInformationBundle> bundle;
        const char* cleared;  // what the field holds then
    };
    const Case cases[] = {
        {"emptied after a word was not found", S::validationError, std::nullopt, ""},
        {"blank after the services failed", S::error, std::nullopt, "   "},
        {"emptied after a result with other meanings", S::completed, bundleOf({{"bank", 7}, {"shore", 8}}), ""},
        {"emptied after the result's completion failed", S::backgroundError, bundleOf({{"bank", 7}, {"shore", 8}}), ""},
        {"blank while a lookup runs", S::fetching, std::nullopt, " \t "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notifier = std::make_unique<TermAdditionStateNotifier>();
        streams->watches.clear();
        type("xq", 1000);
        ASSERT_EQ(streams->watches.size(), 1u);
        const auto first = streams->watches.front();
        if (c.ending == S::validationError) {
            first.forward(
                TermLookupUpdate{std::nullopt, S::validationError, DictionaryValidationError{"word_not_found", "", {}, {}}},
                key("xq"));
        } else {
            deliver(c.ending, c.bundle);
        }
        const TermAdditionState before = state();

        type(QString::fromUtf8(c.cleared), 999);
        EXPECT_EQ(state(), before);  // nothing changes within the pause
        timers->advance(1);
        EXPECT_EQ(streams->watches.size(), 1u);  // nothing was looked up
        TermAdditionState expected = before;
        expected.termText = expected.termTranslation = QString();
        expected.termInformation.reset();
        expected.isDirectTranslationLoading = false;
        EXPECT_EQ(state(), expected);
        EXPECT_EQ(notifier->hasValidationError(), c.ending == S::validationError);
        EXPECT_FALSE(notifier->runningLookupKey());
        // The lookup is let go: at once while it runs, on the next turn once it has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return first.stream.expired(); }, 20000));

        // A late update of the dropped lookup changes nothing.
        first.forward(TermLookupUpdate{bundleOf({{"xq", 3}}), S::completed, std::nullopt}, key("xq"));
        EXPECT_EQ(state(), expected);

        // Retyping the word looks it up again; the new lookup clears what the last one left.
        type("xq", 1000);
        ASSERT_EQ(streams->watches.size(), 2u);
        EXPECT_EQ(state().activeLookupKey, key("xq"));
        EXPECT_TRUE(state().termAlternatives.empty());
        EXPECT_FALSE(notifier->hasValidationError());
        EXPECT_FALSE(state().isTranslationServiceError || state().isGenerationServiceError);
    }
    // A blank text put in from outside (dictation, a photo word) is not looked up either.
    notifier->replaceText("  ");
    timers->advance(1000);
    EXPECT_EQ(streams->watches.size(), 2u);
}

TEST_F(TermAdditionStateNotifierTest, SwitchingTheTypingLanguage) {
    // Twice with an empty field: the next keystroke still starts the pause.
    notifier->toggleLanguageField();
    notifier->toggleLanguageField();
    type("d");
    EXPECT_TRUE(timers->starts > 0);
    timers->advance(1000);
    ASSERT_EQ(streams->watches.size(), 1u);
    deliver(S::completed, bundleOf({{"dog", 3}}));

    // A switch settles a change still waiting, in the language it was typed in.
    type("cat", 400);
    notifier->toggleLanguageField();
    EXPECT_EQ(state().termText, "cat");
    EXPECT_EQ(streams->watches.back().request.lookupKey, key("cat"));
    EXPECT_TRUE(notifier->typingTranslation());
    EXPECT_EQ(notifier->textFieldControl()->value(), "");  // the translation-language text held
    timers->advance(2000);
    EXPECT_EQ(streams->watches.size(), 2u);

    type("perro", 1000);
    const auto& r = streams->watches.back().request;
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.translation, "perro");
    EXPECT_EQ(r.lookupKey, key("perro", "translation"));
    EXPECT_EQ(notifier->textFieldLocale(), LanguagePair::defaultPair().translationLanguage);
}

// A lookup that cannot start ends at once in the error state, whichever way it was started;
// the failure is logged with its key instead of reaching the screen or the timer.
TEST_F(TermAdditionStateNotifierTest, ALookupThatCannotStartIsLoggedAndShownNotThrown) {
    struct Case {
        const char* key;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"common.errors.lookup_typing", [this] { type("cat", 1000); }},
        {"common.errors.lookup_replaceText", [this] {
             notifier->replaceText("cat");
             timers->advance(1000);
         }},
        {"common.errors.lookup_toggleLanguageField", [this] {
             type("cat", 400);
             notifier->toggleLanguageField();
         }},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(c.key);
        notifier = std::make_unique<TermAdditionStateNotifier>();
        streams->failKey = key;
        ASSERT_NO_THROW(c.call());
        EXPECT_EQ(state().termText, "cat");
        EXPECT_FALSE(state().isDirectTranslationLoading);
        EXPECT_TRUE(notifier->generationServiceError());
        EXPECT_FALSE(notifier->runningLookupKey());
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
}

TEST_F(TermAdditionStateNotifierTest, PhotoSensesComeFirstWhileTheFieldHoldsThePhotoWord) {
    const auto bank = bundleOf({{"bank", 3}, {"bank", 5}, {"bank", 7}});
    notifier->preferPhotoSenses(" Bank ", {7, 3});
    notifier->replaceText("bank");
    const auto reordered = notifier->withPhotoSenses(bank);
    EXPECT_EQ(reordered->main.dictionarySenseId, 7);
    ASSERT_EQ(reordered->alternatives.size(), 1u);
    EXPECT_EQ(reordered->alternatives[0].dictionarySenseId, 3);
    EXPECT_EQ(photoSensesFirst(bank, {9}), bank);
    EXPECT_EQ(photoSensesFirst(bank, {}), bank);

    type("BANK");  // the same word in another case keeps the preference
    EXPECT_EQ(notifier->withPhotoSenses(bank)->main.dictionarySenseId, 7);
    type("bark");  // another word drops it
    type("bank");
    EXPECT_EQ(notifier->withPhotoSenses(bank), bank);
}

}  // namespace
}  // namespace tavirol::test
