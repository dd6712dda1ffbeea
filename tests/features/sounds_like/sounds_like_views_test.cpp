// The sounds-like line (what it shows while asking, after an answer, a miss or a failure),
// its picture, and the prefetch of a lesson's terms. The service runs over a scripted
// respell operation with timers of a few milliseconds.
#include "features/sounds_like/sounds_like_line.h"
#include "features/sounds_like/sounds_like_prefetch.h"
#include "platform/key_value_store.h"
#include "shared/repository_test_base.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_key_value_store.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/utf8_text.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {


// The scripted backend: "<text>!" for each item, nothing for texts starting with "-", and
// a failure for every text while `fail` is set.
struct ScriptedRespell {
    std::vector<std::vector<QString>> calls;  // the texts of each request
    bool fail = false;

    std::shared_ptr<SoundsLikeService> install() {
        auto service = std::make_shared<SoundsLikeService>(
            [this](QString, QString, std::vector<RespellItem> items) -> QCoro::Task<std::vector<QString>> {
                std::vector<QString> texts;
                for (const auto& i : items) texts.push_back(i.text);
                calls.push_back(texts);
                if (fail) throw std::runtime_error("backend down");
                std::vector<QString> out;
                for (const auto& t : texts) out.push_back(t.startsWith('-') ? QString() : t + "!");
                co_return out;
            },
            SoundsLikeSettings{.batchMs = 5, .saveMs = 5});
        soundsLikeServicePod.overrideWith(service);
        return service;
    }
};

SoundsLikeQuery q(const QString& text) { return {"en", "es", text, ""}; }

class SoundsLikeLineModelTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        service = backend.install();
    }
    ScriptedRespell backend;
    std::shared_ptr<SoundsLikeService> service;
};

TEST_F(SoundsLikeLineModelTest, ShowsABlankWhileAskingThenTheAnswerOrNothing) {
    struct Case {
        const char* term;
        bool fail;
        const char* shownAtLast;
    };
    const std::vector<Case> cases{
        {"dog", false, "dog!"},
        {"-none", false, ""},  // a known miss
        {"cat", true, ""},     // a failure
    };
    for (const auto& c : cases) {
        backend.fail = c.fail;
        SoundsLikeLineModel line;
        line.setQuery(q(s(c.term)));
        EXPECT_TRUE(line.pending()) << c.term;
        EXPECT_EQ(line.shownText(), s(" ")) << c.term;  // keeps the line's height
        ASSERT_TRUE(waitUntil([&] { return !line.pending(); })) << c.term;
        EXPECT_EQ(line.shownText(), s(c.shownAtLast)) << c.term;
        EXPECT_EQ(line.shown(), !QString(c.shownAtLast).isEmpty()) << c.term;
    }

    // Known answers show at once, without a request; a failure is asked again.
    backend.fail = false;
    const auto before = backend.calls.size();
    for (const char* term : {"dog", "-none"}) {
        SoundsLikeLineModel line;
        line.setQuery(q(s(term)));
        EXPECT_FALSE(line.pending()) << term;
    }
    EXPECT_EQ(backend.calls.size(), before);
    SoundsLikeLineModel retry;
    retry.setQuery(q("cat"));
    ASSERT_TRUE(waitUntil([&] { return !retry.pending(); }));
    EXPECT_EQ(retry.respelling(), s("cat!"));

    // Without a question the line shows nothing and asks nothing.
    SoundsLikeLineModel none;
    none.setTerm("   ");
    none.setLanguageCode("en");
    none.setReaderLanguageCode("es");
    EXPECT_FALSE(none.query().has_value());
    EXPECT_FALSE(none.shown());
    EXPECT_EQ(backend.calls.size(), before + 1);
}

TEST_F(SoundsLikeLineModelTest, TenLinesOfOneTermAskOneItemAndFollowAChangedTerm) {
    std::vector<std::unique_ptr<SoundsLikeLineModel>> lines;
    for (int i = 0; i < 10; ++i) {
        lines.push_back(std::make_unique<SoundsLikeLineModel>());
        lines.back()->setLanguageCode("en-US");
        lines.back()->setReaderLanguageCode("es-ES");
        lines.back()->setTerm("water");
    }
    ASSERT_TRUE(waitUntil([&] { return !lines.back()->pending(); }));
    EXPECT_EQ(backend.calls, (std::vector<std::vector<QString>>{{"water"}}));
    for (const auto& line : lines) EXPECT_EQ(line->shownText(), s("water!"));

    // A new term replaces the shown answer; the old one's answer never comes back.
    lines[0]->setTerm("fire");
    EXPECT_EQ(lines[0]->shownText(), s(" "));
    ASSERT_TRUE(waitUntil([&] { return !lines[0]->pending(); }));
    EXPECT_EQ(lines[0]->respelling(), s("fire!"));
}

class SoundsLikeLineScreenTest : public SoundsLikeLineModelTest {};

TEST_F(SoundsLikeLineScreenTest, LinesInTheirStates) {
    // The long one's answer is known before the view asks.
    runTask(service->spell(q("-")));
    const QString longTerm = "the quick brown fox jumps over the lazy dog, keeps running far away over the hills and "
                             "never looks back at the farm";
    runTask(service->spell(q(longTerm)));

    ScreenHarness h(QSize(320, 260));
    ASSERT_TRUE(h.loadQml(QByteArrayLiteral(R"(import QtQuick
import Tavirol
Rectangle {
    property string longTerm
    color: Theme.colors.surface
    Column {
        x: 16; y: 16; width: 288; spacing: 12
        Text { text: "water"; font: Theme.texts.titleMedium.font; width: parent.width; horizontalAlignment: Text.AlignHCenter }
        SoundsLikeLine { objectName: "water"; width: parent.width; languageCode: "en-US"; readerLanguageCode: "es-ES"; term: "water"; transcription: "[ˈwɔːtər] · [ˈwɑːtər]" }
        Text { text: "long"; font: Theme.texts.titleMedium.font }
        SoundsLikeLine { objectName: "long"; width: parent.width; horizontalAlignment: Text.AlignLeft; languageCode: "en"; readerLanguageCode: "es"; term: parent.parent.longTerm }
        Text { text: "no respelling"; font: Theme.texts.titleMedium.font }
        SoundsLikeLine { objectName: "none"; width: parent.width; languageCode: "en"; readerLanguageCode: "es"; term: "-" }
        Text { text: "end"; font: Theme.texts.titleMedium.font }
    }
})"),
                          {{"longTerm", longTerm}}))
        << h.lastErrors().toStdString();

    auto* water = h.find("water");
    auto* longLine = h.find("long");
    ASSERT_TRUE(water && longLine);
    EXPECT_EQ(h.findAll("none").value(0)->isVisible(), false);  // a known miss takes no room
    // The first variant of the transcription went out with the term, in one request.
    ASSERT_TRUE(h.waitFor([&] { return water->property("respelling").toString() == s("water!"); }));
    EXPECT_EQ(backend.calls.back(), (std::vector<QString>{"water"}));

    const auto labels = h.findAll("sounds-like-line");
    auto* longLabel = *std::find_if(labels.begin(), labels.end(),
                                    [&](QQuickItem* i) { return i->parentItem() == longLine; });
    EXPECT_TRUE(h.waitFor([&] { return longLabel->property("lineCount").toInt() == 2; }));
    EXPECT_EQ(longLabel->property("lineCount").toInt(), 2);
    EXPECT_TRUE(longLabel->property("truncated").toBool());
    h.savePng("sounds_like_lines");
}

// The prefetch over the real preferences and term store of a test database.
class SoundsLikePrefetcherTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        service = backend.install();
        signIn("u1");
        runTask(userPreferencesPod().ready());
    }
    void TearDown() override {
        userPreferencesPod.overrideWith(nullptr);
        RepositoryTest::TearDown();
    }
    void showSoundsLike(bool shown, CardSide side = CardSide::back) {
        runTask(userPreferencesPod().setLessonCardDetail(LessonCardDetail::soundsLike, side, shown));
    }
    // A stored term; its details are loaded on the returned term only when asked.
    WordRef storeTerm(const QString& text, bool detailsLoaded) {
        WordIsar w = WordIsar::create("u1", {.text = text, .translation = text + "-t"});
        w.information = TermInformation::create("en-US", text, text + "-t", "es-ES");
        db().writeTxn([&] { WordIsarLinks::putWithLinks(db(), w); });
        auto ref = std::make_shared<WordIsar>(w);
        if (!detailsLoaded) ref->information.reset();
        return ref;
    }
    // A fixed wait of several batch times, kept for the checks that nothing is asked or
    // remembered: no event marks a request that is never made.
    void waitOutABatch() { waitUntil([] { return false; }, 40); }

    ScriptedRespell backend;
    std::shared_ptr<SoundsLikeService> service;
};

TEST_F(SoundsLikePrefetcherTest, AsksOnceForEachStoredTermWhileTheDetailIsShown) {
    auto unsaved = std::make_shared<WordIsar>(WordIsar::create("u1", {.text = "unsaved"}));
    unsaved->information = TermInformation::create("en-US", "unsaved", "x", "es-ES");
    auto missing = std::make_shared<WordIsar>();
    missing->id = 999'999;  // no such term: skipped
    SoundsLikePrefetcher prefetcher;
    prefetcher.setTerms({storeTerm("loaded", true), storeTerm("stored", false), unsaved, missing});

    // Off: nothing is asked, and the terms stay unasked.
    EXPECT_FALSE(prefetcher.active());
    runTask(prefetcher.run());
    waitOutABatch();
    EXPECT_TRUE(backend.calls.empty());

    showSoundsLike(true, CardSide::front);
    runTask(prefetcher.run());
    ASSERT_TRUE(waitUntil([&] { return service->peek(q("stored")).has_value(); }));
    EXPECT_EQ(backend.calls, (std::vector<std::vector<QString>>{{"loaded", "stored"}}));
    EXPECT_EQ(service->peek(q("stored")), s("stored!"));

    // The same terms again, and a rebuilt list with one new term: only the new one.
    auto added = storeTerm("added", true);
    prefetcher.setTerms({prefetcher.terms()[0], prefetcher.terms()[1], added});
    runTask(prefetcher.run());
    ASSERT_TRUE(waitUntil([&] { return service->peek(q("added")).has_value(); }));
    EXPECT_EQ(backend.calls.size(), 2u);
    EXPECT_EQ(backend.calls.back(), (std::vector<QString>{"added"}));
}

TEST_F(SoundsLikePrefetcherTest, SwitchingTheDetailBackOnAsksForEveryTermAgain) {
    showSoundsLike(true);
    backend.fail = true;
    SoundsLikePrefetcher prefetcher;
    prefetcher.setTerms({storeTerm("dog", true)});
    prefetcher.start();
    ASSERT_TRUE(waitUntil([&] { return backend.calls.size() == 1; }));
    waitOutABatch();
    EXPECT_EQ(service->peek(q("dog")), std::nullopt);  // the failure is not remembered

    // Asked already: a new run of the same list asks nothing.
    backend.fail = false;
    prefetcher.setTerms(prefetcher.terms());
    waitOutABatch();
    EXPECT_EQ(backend.calls.size(), 1u);

    showSoundsLike(false);
    EXPECT_FALSE(prefetcher.active());
    showSoundsLike(true);
    EXPECT_TRUE(prefetcher.active());
    ASSERT_TRUE(waitUntil([&] { return service->peek(q("dog")) == s("dog!"); }));
    EXPECT_EQ(backend.calls.size(), 2u);
}

TEST_F(SoundsLikePrefetcherTest, TheViewStartsAfterItsFirstFrameAndShowsItsContent) {
    showSoundsLike(true);
    const auto dog = storeTerm("dog", true);
    ScreenHarness h(QSize(200, 100));
    ASSERT_TRUE(h.loadQml(QByteArrayLiteral(R"(import QtQuick
import Tavirol
SoundsLikePrefetch {
    Text { objectName: "child"; text: "card" }
})"),
                          {{"termIds", QVariantList{QVariant::fromValue<qint64>(dog->id), QVariant::fromValue<qint64>(0)}}}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text("child"), s("card"));
    ASSERT_TRUE(h.waitFor([&] { return service->peek(q("dog")) == s("dog!"); }));
    EXPECT_EQ(backend.calls, (std::vector<std::vector<QString>>{{"dog"}}));
}

}  // namespace
}  // namespace tavirol::test
