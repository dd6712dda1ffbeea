// The photo word list model: rows built from the words read, edits and their lookups
// (late answers never overwrite a newer edit), ticking, and the known-word rule.
#include "features/term_addition/photo_list.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace tavirol::test {
namespace {

using Meaning = PhotoListMeaning;

// A translator whose answers the test gives, one text at a time.
class ManualTranslator {
public:
    // The arguments of one lookup, kept in the order of the calls, so a test can check how the
    // controller asked and that it didn't ask at all.
    struct Call {
        QString text;
        bool inDictionary;
        QString language, meaningLanguage;
    };
    std::vector<Call> calls;

    // The returned function keeps a pointer to this translator, which must therefore outlive the
    // controller using it. It hands everything to a static coroutine as parameters, because those
    // live in the coroutine's frame while a lambda's captures do not.
    PhotoListTranslate function() {
        return [this](QString text, bool inDictionary, QString language, QString meaningLanguage) {
            return answerFor(this, std::move(text), inDictionary, std::move(language), std::move(meaningLanguage));
        };
    }
    // Answers the pending lookup of the text (a meaning, or a failure when `fail`).
    void answer(const QString& text, PhotoListTranslation result, bool fail = false) {
        // The result is stored before the timer starts, as the waiting coroutine reads it when it
        // wakes. Nothing happens until the event loop runs, which the tests do through runTask.
        // at() throws if no lookup of this text was ever started.
        results_[text] = {result, fail};
        timers_.at(text)->start(0);
    }

private:
    static QCoro::Task<PhotoListTranslation> answerFor(ManualTranslator* t, QString text, bool inDictionary,
                                                       QString language, QString meaningLanguage) {
        // Runs before the first wait, so the call is on record as soon as finishEditing returns.
        t->calls.push_back({text, inDictionary, language, meaningLanguage});
        // There is one timer per text: a second lookup of a text still pending would destroy the
        // timer the first one waits on. The tests keep their pending texts different.
        auto& timer = t->timers_[text];
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // The timer has not been started here, so the lookup stays pending until answer() starts
        // it.
        co_await qCoro(timer.get(), &QTimer::timeout);
        const auto [result, fail] = t->results_.at(text);
        if (fail) throw std::runtime_error("translation failed");
        co_return result;
    }
    std::map<QString, std::unique_ptr<QTimer>> timers_;
    std::map<QString, std::pair<PhotoListTranslation, bool>> results_;
};

// The defaults describe a word read with certainty, with no meaning printed beside it and no ids.
PhotoWord w(const QString& text, const QString& translation, const QString& printed = {}, bool unsure = false,
            std::vector<std::int64_t> ids = {}) {
    return PhotoWord{text, translation, printed, unsure, std::move(ids)};
}

class PhotoListControllerTest : public TempDirTest {
protected:
    // The direction goes to the known-word rule and to the controller alike, so both agree on
    // which side is being learned.
    std::unique_ptr<PhotoListController> make(std::vector<PhotoWord> words, PhotoListKnownWords known = {},
                                              bool reversed = false) {
        return std::make_unique<PhotoListController>(isKnownFrom(std::move(known), reversed), "en-US", "es-ES", reversed,
                                                     translator.function(), words);
    }
    // Finds the row by id, not by position, and the id must exist. The reference points into the
    // controller's state, so fetch it again after an edit.
    static const PhotoListRow& row(const PhotoListController& c, int id) { return *c.state().row(id); }
    ManualTranslator translator;
};

TEST_F(PhotoListControllerTest, RowsTakeThePrintedMeaningFirstAndTickOnlyWhatCanBeLearned) {
    // Each word covers one rule: a printed meaning beside a translation, an unsure reading, no
    // meaning, a sense id already known, and a text known in another letter case.
    const auto list = make({w("dog", "perro", "can", false, {7, 9}), w("cat", "gato", {}, true), w("zzz", ""),
                            w("house", "casa", {}, false, {42}), w("Bank", "banco")},
                           PhotoListKnownWords{{42}, {"bank"}});
    const auto& s = list->state();
    ASSERT_EQ(s.rows.size(), 5u);
    EXPECT_EQ(s.foundCount, 5);
    struct Expect {
        QString meaning;
        Meaning state;
        bool printed, unsure, ticked, already, canTick;
        std::optional<std::int64_t> sense;
    };
    // The printed "can" wins over "perro", and 7 is taken as the first of the ids 7 and 9. An
    // unsure word can be ticked but starts unticked. A word without a meaning and a known word
    // can't be ticked.
    const std::vector<Expect> expected{
        {"can", Meaning::ready, true, false, true, false, true, 7},
        {"gato", Meaning::ready, false, true, false, false, true, std::nullopt},
        {"", Meaning::notFound, false, false, false, false, false, std::nullopt},
        {"casa", Meaning::ready, false, false, false, true, false, 42},
        {"banco", Meaning::ready, false, false, false, true, false, std::nullopt},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& r = s.rows[i];
        const auto& e = expected[i];
        EXPECT_EQ(r.id, static_cast<int>(i));
        EXPECT_EQ(r.meaning, e.meaning);
        EXPECT_EQ(r.meaningState, e.state);
        EXPECT_EQ(r.printedMeaning, e.printed);
        EXPECT_EQ(r.unsure, e.unsure);
        EXPECT_EQ(r.ticked, e.ticked);
        EXPECT_EQ(r.already, e.already);
        EXPECT_EQ(r.canTick(), e.canTick);
        EXPECT_EQ(r.senseId, e.sense);
        EXPECT_EQ(r.photoText, r.text);
    }
    // Only dog starts ticked; dog and cat are the two that can be.
    EXPECT_EQ(s.tickedCount(), 1);
    EXPECT_EQ(s.tickableCount(), 2);
}

TEST_F(PhotoListControllerTest, KnownWordsCompareTheLearnedLanguageWord) {
    // The first set holds sense ids, the second texts in lower case.
    const PhotoListKnownWords known{{5}, {"bank", "el banco"}};
    struct Case {
        bool reversed;
        QString text, meaning;
        std::optional<std::int64_t> sense;
        bool known;
    };
    // " BANK " matches after trimming and lowering its case. "banco" doesn't match "el banco", as
    // the whole text must agree. In a reversed list the meaning is compared instead, so "banco"
    // with "Bank" is known and "bank" with "banco" is not. The last row is known by sense id 5
    // alone.
    for (const auto& c : std::vector<Case>{{false, " BANK ", "x", {}, true},
                                           {false, "El Banco", "x", {}, true},
                                           {false, "banco", "bank", {}, false},
                                           {true, "banco", "Bank", {}, true},
                                           {true, "bank", "banco", {}, false},
                                           {false, "river", "río", 5, true}}) {
        SCOPED_TRACE((c.text + "/" + c.meaning).toStdString());
        EXPECT_EQ(isKnownFrom(known, c.reversed)(c.text, c.meaning, c.sense), c.known);
    }
}

TEST_F(PhotoListControllerTest, FinishingAnEditLooksTheNewTextUpAndAppliesOnlyTheLatestAnswer) {
    const auto list = make({w("dgo", "", {}, true)});
    list->startEditing(0);
    EXPECT_EQ(list->state().editingId, 0);
    // Runs of spaces and tabs shrink to one space and the ends are trimmed. The task is kept and
    // not run yet: the new text and the finding state are set before the lookup answers.
    auto first = list->finishEditing(0, "  big \t  dog ");
    EXPECT_EQ(row(*list, 0).text, "big dog");
    EXPECT_EQ(row(*list, 0).meaningState, Meaning::finding);
    EXPECT_FALSE(list->state().editingId);
    EXPECT_TRUE(list->state().isFinding());
    auto second = list->finishEditing(0, "dog");
    ASSERT_EQ(translator.calls.size(), 2u);
    EXPECT_TRUE(translator.calls[1].inDictionary);
    EXPECT_EQ(translator.calls[1].language, "en-US");
    EXPECT_EQ(translator.calls[1].meaningLanguage, "es-ES");

    // The newer lookup is answered first and the older one after it. The late answer for "big dog"
    // must not replace "perro" and sense 11 with "perrazo" and 12.
    translator.answer("dog", {"perro", 11});
    runTask(std::move(second));
    translator.answer("big dog", {"perrazo", 12});
    runTask(std::move(first));
    const auto& r = row(*list, 0);
    EXPECT_EQ(r.text, "dog");
    EXPECT_EQ(r.meaning, "perro");
    EXPECT_EQ(r.meaningState, Meaning::ready);
    EXPECT_EQ(r.senseId, 11);
    // The word began unsure and unticked; a corrected text that finds a meaning ticks it.
    EXPECT_TRUE(r.ticked);
    EXPECT_TRUE(r.fixed());
    // The text as read from the photo survives both edits, so the row can tell that it was
    // corrected.
    EXPECT_EQ(r.photoText, "dgo");
}

TEST_F(PhotoListControllerTest, EditsWithTheSameOrAnEmptyText) {
    const auto list = make({w("cat", "gato", {}, true), w("zzz", "")});
    // The same text confirms an unsure reading and keeps it unticked.
    runTask(list->finishEditing(0, " cat "));
    EXPECT_FALSE(row(*list, 0).unsure);
    EXPECT_FALSE(row(*list, 0).ticked);
    // The row already had a meaning for this text, so confirming it costs no lookup.
    EXPECT_TRUE(translator.calls.empty());
    // An empty text keeps a word read from the photo.
    runTask(list->finishEditing(0, "   "));
    EXPECT_EQ(row(*list, 0).text, "cat");
    // The same text of a word without a meaning looks it up again; a failure leaves it not found.
    auto again = list->finishEditing(1, "zzz");
    ASSERT_EQ(translator.calls.size(), 1u);
    // The empty result is not used, since the lookup throws. The controller catches and logs that,
    // so runTask ends normally.
    translator.answer("zzz", {}, true);
    runTask(std::move(again));
    EXPECT_EQ(row(*list, 1).meaningState, Meaning::notFound);
    EXPECT_TRUE(logText().contains("Could not find the meaning of a word"));
}

TEST_F(PhotoListControllerTest, AHandAddedRowGoesAwayWhenLeftEmpty) {
    const auto list = make({w("dog", "perro")});
    list->addMissedWord();
    ASSERT_EQ(list->state().rows.size(), 2u);
    EXPECT_EQ(list->state().editingId, 1);
    // An empty row has no meaning yet, so there is nothing to tick.
    EXPECT_TRUE(list->state().rows[1].canTick() == false);
    list->startEditing(0);  // starting another edit removes it
    EXPECT_EQ(list->state().rows.size(), 1u);
    list->addMissedWord();
    list->addMissedWord();  // so does adding another
    ASSERT_EQ(list->state().rows.size(), 2u);
    // Ids are not reused: the photo word has 0 and the two removed rows had 1 and 2, so this one
    // gets 3 although it stands at index 1.
    EXPECT_EQ(list->state().rows[1].id, 3);
    runTask(list->finishEditing(3, ""));  // and finishing it empty
    EXPECT_EQ(list->state().rows.size(), 1u);
    // Counts the words read from the photo; rows added by hand don't change it.
    EXPECT_EQ(list->state().foundCount, 1);

    list->addMissedWord();
    auto looking = list->finishEditing(4, "cat");
    translator.answer("cat", {"gato", std::nullopt});
    runTask(std::move(looking));
    const auto& added = list->state().rows.back();
    EXPECT_EQ(added.text, "cat");
    EXPECT_TRUE(added.ticked);
    // No photo text stands behind a hand-added row, which tells it apart from a word that was
    // read.
    EXPECT_FALSE(added.photoText);
}

TEST_F(PhotoListControllerTest, AReversedListLooksMeaningsUpWithoutTheDictionary) {
    const auto list = make({w("perro", "dog")}, {}, true);
    auto looking = list->finishEditing(0, "gato");
    ASSERT_EQ(translator.calls.size(), 1u);
    EXPECT_FALSE(translator.calls[0].inDictionary);
    translator.answer("gato", {"cat", std::nullopt});
    // Lets the lookup finish, so no coroutine is left waiting when the test ends.
    runTask(std::move(looking));
}

TEST_F(PhotoListControllerTest, ToggleAllTicksOrUnticksEveryTickableRow) {
    const auto list = make({w("dog", "perro"), w("cat", "gato", {}, true), w("zzz", "")});
    // dog starts ticked and cat doesn't. With one still open the call ticks the rest instead of
    // flipping each row, and the next call, with everything ticked, clears them.
    list->toggleAll();
    // Holds although zzz is unticked, because rows that can't be ticked don't count.
    EXPECT_TRUE(list->state().allTicked());
    EXPECT_EQ(list->state().tickedCount(), 2);
    list->toggleAll();
    EXPECT_EQ(list->state().tickedCount(), 0);
    list->toggle(2);  // cannot tick
    EXPECT_EQ(list->state().tickedCount(), 0);

    const auto none = make({w("zzz", "")});
    // A copy of the whole state, so the comparison would catch any change and not just a tick.
    const auto before = none->state();
    none->toggleAll();
    EXPECT_EQ(none->state(), before);
}

TEST_F(PhotoListControllerTest, AnAnswerAfterDisposalIsDropped) {
    auto list = make({w("dgo", "")});
    auto looking = list->finishEditing(0, "dog");
    // Taken while the lookup is pending, so the new text is in place but its meaning is not.
    const auto before = list->state();
    // Disposing doesn't free the controller: the pointer keeps it alive, so the task can still run
    // to its end and the state can be read afterwards. The answer must leave the row as it was,
    // without "perro".
    list->dispose();
    translator.answer("dog", {"perro", 1});
    runTask(std::move(looking));
    EXPECT_EQ(list->state(), before);
}

}  // namespace
}  // namespace tavirol::test
