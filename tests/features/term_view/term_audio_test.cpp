#include "core/theme/text_style.h"
#include "features/term_view/speaking_shine.h"
#include "features/term_view/term_audio.h"
#include "support/fake_key_value_store.h"
#include "support/fake_text_to_speech.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::FakeTextToSpeech;

class TermPlayAudioButtonModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        clockPod.overrideWith(clock);
        textToSpeechPod.overrideWith(tts);
        keyValueStorePod.overrideWith(store);
        anchor.setGeometry(true, QPointF(100, 700), QSizeF(390, 844));
        button.setText("bank");
        button.setLocale("en-US");
        button.setAnchor(&anchor);
    }
    test::FakeTtsPlayer& player() { return tts->of("bank", "en-US"); }
    // A tap whose play then runs to its end, `seconds` later.
    void playThrough(int seconds = 1) {
        button.tap();
        clock->advanceSeconds(seconds);
        player().finish();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::fromMicros(1'000'000'000'000));
    std::shared_ptr<FakeTextToSpeech> tts = std::make_shared<FakeTextToSpeech>();
    std::shared_ptr<test::FakeKeyValueStore> store = std::make_shared<test::FakeKeyValueStore>();
    SlowReplayTipAnchor anchor;
    TermPlayAudioButtonModel button;
};

TEST_F(TermPlayAudioButtonModelTest, ASecondTapWithinTenSecondsPlaysSlowlyWithTheBadgeAndALongerCycle) {
    EXPECT_DOUBLE_EQ(button.restValue(), 1.0);
    EXPECT_FALSE(button.running());
    button.tap();
    EXPECT_TRUE(button.running());
    EXPECT_FALSE(button.slow());
    EXPECT_EQ(button.cycleMs(), 1500);
    EXPECT_FALSE(button.enabled());  // a tap while it plays does nothing
    button.tap();
    EXPECT_EQ(tts->plays.size(), 1);
    clock->advanceSeconds(1);
    player().finish();
    EXPECT_FALSE(button.running());

    clock->advanceSeconds(9);
    button.tap();
    EXPECT_TRUE(button.slow());
    EXPECT_EQ(button.cycleMs(), 3000);
    player().finish();
    EXPECT_FALSE(button.slow());
    // After a slow play the next one is at normal speed again.
    button.tap();
    EXPECT_FALSE(button.slow());
    EXPECT_EQ(tts->plays, (QStringList{"bank@en-US x1", "bank@en-US x0.5", "bank@en-US x1"}));
}

TEST_F(TermPlayAudioButtonModelTest, ATapLaterThanTenSecondsOrWithSlowReplayOffStaysAtNormalSpeed) {
    playThrough();
    clock->advanceSeconds(11);
    button.tap();
    EXPECT_FALSE(button.slow());
    player().finish();
    tts->slowSpeed = 1.0;
    button.tap();
    EXPECT_FALSE(button.slow());
}

TEST_F(TermPlayAudioButtonModelTest, LoadingAndErrorRingsAndARetryAfterAnError) {
    tts->holdAtLoading = true;
    button.tap();
    EXPECT_TRUE(button.loading());
    EXPECT_FALSE(button.enabled());
    player().fail();
    EXPECT_FALSE(button.loading());
    EXPECT_TRUE(button.error());
    EXPECT_TRUE(button.enabled());
    tts->holdAtLoading = false;
    button.tap();
    EXPECT_FALSE(button.error());
    EXPECT_TRUE(button.running());
}

TEST_F(TermPlayAudioButtonModelTest, TheTipShowsOnceOverTwoRunsAndAgainAfterReset) {
    playThrough();
    EXPECT_TRUE(button.tipShownHere());
    EXPECT_TRUE(anchor.showing());
    EXPECT_EQ(store->values.value(SlowReplayTip::kPreferenceKey), QVariant(true));

    // A second qualifying play in this run, and a new run reading the stored flag: no tip.
    anchor.hide();
    clock->advanceSeconds(30);
    playThrough();
    EXPECT_FALSE(anchor.showing());
    slowReplayTipPod.overrideWith(std::make_shared<SlowReplayTip>());  // the next run
    clock->advanceSeconds(30);
    playThrough();
    EXPECT_FALSE(anchor.showing());

    slowReplayTipPod().reset();
    EXPECT_FALSE(store->values.contains(SlowReplayTip::kPreferenceKey));
    clock->advanceSeconds(30);
    playThrough();
    EXPECT_TRUE(anchor.showing());
}

TEST_F(TermPlayAudioButtonModelTest, NoTipAfterASlowPlayAnotherControlsPlayOrWithSlowReplayOff) {
    // Another control of the same pair plays: this button animates but shows no tip.
    SpeechStateWatch other;
    other.setText("bank");
    other.setLocale("en-US");
    other.speak();
    EXPECT_TRUE(button.running());
    player().finish();
    EXPECT_FALSE(anchor.showing());

    tts->slowSpeed = 1.0;
    playThrough();
    EXPECT_FALSE(anchor.showing());
    EXPECT_FALSE(store->values.contains(SlowReplayTip::kPreferenceKey));
}

TEST_F(TermPlayAudioButtonModelTest, AnAnchorNotLaidOutShowsNothingAndRecordsNothing) {
    anchor.setGeometry(false, {}, {});
    playThrough();
    EXPECT_FALSE(anchor.showing());
    EXPECT_FALSE(store->values.contains(SlowReplayTip::kPreferenceKey));
    // The next qualifying play, laid out now, shows it.
    anchor.setGeometry(true, QPointF(300, 100), QSizeF(390, 844));
    clock->advanceSeconds(30);
    playThrough();
    EXPECT_TRUE(anchor.showing());
    EXPECT_FALSE(anchor.above());
    EXPECT_EQ(anchor.alignment(), 1);
}

TEST_F(TermPlayAudioButtonModelTest, TheTipHidesByItself) {
    anchor.setHideAfterMs(20);
    playThrough();
    ASSERT_TRUE(anchor.showing());
    QElapsedTimer t;
    t.start();
    while (anchor.showing() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(anchor.showing());
}

TEST(SlowReplayTipTest, ClaimReadsThePreferenceOnceAndFailuresMeanNoTip) {
    auto store = std::make_shared<test::FakeKeyValueStore>();
    keyValueStorePod.overrideWith(store);
    SlowReplayTip tip;
    EXPECT_TRUE(tip.claim());
    EXPECT_TRUE(tip.claim());  // not shown yet: still claimable
    store->values[SlowReplayTip::kPreferenceKey] = true;
    EXPECT_FALSE(tip.claim());
    store->values.clear();
    EXPECT_FALSE(tip.claim());  // the flag of this run stays set

    SlowReplayTip failing;
    store->failReads = true;
    EXPECT_FALSE(failing.claim());
    store->failReads = false;
    store->failWrites = true;
    failing.markShown();  // the failed write is ignored
    EXPECT_FALSE(failing.claim());
}

TEST(SlowReplayTipTest, PlacementFollowsTheAnchorsCentre) {
    const QSizeF screen(300, 1000);
    struct Case {
        QPointF centre;
        TipPlacement want;
    };
    const Case cases[] = {
        {{50, 100}, {false, -1}},
        {{150, 600}, {false, 0}},  // exactly at 0.6: not lower
        {{150, 601}, {true, 0}},
        {{250, 900}, {true, 1}},
        {{100, 900}, {true, 0}},  // exactly a third: the middle
    };
    for (const auto& c : cases) EXPECT_EQ(SlowReplayTips::place(c.centre, screen), c.want);
}

TEST(SpeechPaceTest, OnlyATappedRepeatOfANormalPlayWithinTenSecondsIsSlow) {
    SpeechPace pace;
    const Instant t = Instant::fromMicros(0);
    EXPECT_EQ(pace.speedFor("a", true, 0.5, t), 1.0);  // nothing played yet
    pace.started("a", 1.0, t);
    EXPECT_EQ(pace.speedFor("a", true, 0.5, t.addSeconds(10)), 0.5);
    EXPECT_EQ(pace.speedFor("a", true, 0.5, t.addSeconds(11)), 1.0);
    EXPECT_EQ(pace.speedFor("a", false, 0.5, t.addSeconds(1)), 1.0);
    EXPECT_EQ(pace.speedFor("b", true, 0.5, t.addSeconds(1)), 1.0);
    EXPECT_EQ(pace.speedFor("a", true, 1.0, t.addSeconds(1)), 1.0);
    pace.finished("b", t.addSeconds(20));  // another file's end changes nothing
    EXPECT_EQ(pace.speedFor("a", true, 0.5, t.addSeconds(30)), 1.0);
    pace.finished("a", t.addSeconds(20));
    EXPECT_EQ(pace.speedFor("a", true, 0.5, t.addSeconds(30)), 0.5);  // 10 s after the end
    pace.started("a", 0.5, t.addSeconds(30));
    EXPECT_EQ(pace.speedFor("a", true, 0.5, t.addSeconds(31)), 1.0);  // after a slow one
}

TEST(TextToSpeechTest, ControlsOfOnePairShareOnePlayer) {
    auto tts = std::make_shared<SilentTextToSpeech>();
    auto a = tts->player("x", "en-US");
    EXPECT_EQ(tts->player("x", "en-US"), a);
    EXPECT_NE(tts->player("x", "de-DE"), a);
    EXPECT_TRUE(TtsPlaybackStates::isSpeaking(TtsPlaybackState::playingSlowly));
    EXPECT_FALSE(TtsPlaybackStates::isSpeaking(std::nullopt));
    EXPECT_FALSE(TtsPlaybackStates::isSpeaking(TtsPlaybackState::error));
    // The silent player says loading, then idle.
    std::vector<TtsPlaybackState> seen;
    QObject::connect(a.get(), &TtsPlayer::stateChanged, [&](TtsPlaybackState s) { seen.push_back(s); });
    a->play(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<TtsPlaybackState>{TtsPlaybackState::loading, TtsPlaybackState::idle}));
}

// The glow over a text: the band (the primary colour mixed 45 % toward white) or, with reduced
// motion, the tint lies on the text's painted pixels only. The fixture's "text" is a glyph at
// the left edge (x 0 to 9) and one in the middle (x 40 to 59) of a 100 wide strip.
TEST(SpeakingShineLookTest, TheBandAndTheTintLieOnlyOnThePaintedPixels) {
    EXPECT_EQ(SpeakingShineLook::bandColor(argb(0xFF2F54E2)).rgba(), 0xFF8DA1EFu);
    QImage mask(100, 10, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) mask.setPixel(x, y, 0xFF000000u);
        for (int x = 40; x < 60; ++x) mask.setPixel(x, y, 0xFF000000u);
    }
    const QColor band = argb(0xFF8DA1EF);
    struct Case {
        double t;
        bool tint;
        int x;
        bool lit;  // drawn in the colour; otherwise nothing is drawn there
    };
    const Case cases[] = {
        {0.5, false, 50, true},    // half way the band's core covers 45 to 55: on the middle glyph
        {0.5, false, 5, false},    // a glyph outside the band
        {0.5, false, 62, false},   // inside the band's fading edge, but no glyph there
        {0.5, false, 30, false},
        {0.25, false, 2, true},    // a quarter of the way the core sits at the left edge
        {0.25, false, 50, false},
        {0.0, true, 5, true},      // tinted: every glyph pixel, wherever the band would be
        {0.0, true, 50, true},
        {0.0, true, 30, false},    // and nothing between the glyphs
    };
    for (const Case& c : cases) {
        const QImage look = SpeakingShineLook::overlay(mask, c.t, c.tint ? argb(0xFF2F54E2) : band, c.tint);
        ASSERT_EQ(look.size(), mask.size());
        const QColor at = look.pixelColor(c.x, 5);
        SCOPED_TRACE(testing::Message() << "t " << c.t << " tint " << c.tint << " x " << c.x);
        if (c.lit) {
            EXPECT_EQ(at.rgba(), (c.tint ? argb(0xFF2F54E2) : band).rgba());
        } else {
            EXPECT_EQ(at.alpha(), 0);
        }
    }
    EXPECT_TRUE(SpeakingShineLook::overlay(QImage(), 0.5, band, false).isNull());
}

}  // namespace
}  // namespace tavirol
