/*
 * Checks how stored words and a clock held at one moment become dated widget entries. Tests put
 * JSON under the store's keys in a fake group, ask the provider for a timeline, snapshot or
 * placeholder, and compare dates, words and reload policy. Time is cut into slots of the interval,
 * counted from 1970; slot number plus stored offset, modulo the word count, picks the word.
 */
#include "fake_app_group.h"
#include "fake_widget_clock.h"

#include "store/word_store.h"
#include "texts/widget_texts.h"
#include "timeline/word_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

namespace tavirol::widget {
namespace {

using test::FakeAppGroup;
using test::FakeWidgetClock;

// The string passed in ends in Z, which Qt reads as UTC. Without an offset Qt::ISODate means local
// time, and the expected slots would shift with the machine's zone.
QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

// A payload of `count` words "w0", "w1", ... with the given interval (none: no settings).
QString payloadOf(int count, std::optional<qint64> interval) {
    QJsonArray words;
    for (int i = 0; i < count; ++i)
        words.append(QJsonObject{{QStringLiteral("id"), i},
                                 {QStringLiteral("text"), QStringLiteral("w%1").arg(i)},
                                 {QStringLiteral("translation"), QStringLiteral("t%1").arg(i)}});
    QJsonObject payload{{QStringLiteral("words"), words}};
    if (interval) payload.insert(QStringLiteral("settings"), QJsonObject{{QStringLiteral("intervalSeconds"), *interval}});
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// The store and provider are handed the members above them, so the order must stay. 10:07:30 lies
// 150 s into the slot that began at 10:05, so now can't be mistaken for a slot boundary.
struct ProviderFixture {
    FakeAppGroup group;
    FakeWidgetClock clock{utc("2026-12-18T10:07:30Z")};
    WordStore store{group};
    WordProvider provider{store, clock};
};

struct IntervalCase {
    std::optional<qint64> payloadInterval;
    qint64 interval;
    int entries;
};

TEST(WordProviderTest, TheIntervalSetsTheCountAndTheMomentsOfTheEntries) {
    // Missing, negative and too small intervals become 300, while 301 is kept. The counts fit
    // 86400 / interval held between 1 and 12: 300 gives 288, cut to 12; 10800 gives 8; 100000
    // gives 0, raised to 1.
    const std::vector<IntervalCase> cases = {
        {std::nullopt, 300, 12}, {299, 300, 12},  {300, 300, 12},     {0, 300, 12},   {-60, 300, 12},
        {301, 301, 12},          {10800, 10800, 8}, {43200, 43200, 2}, {86400, 86400, 1}, {100000, 100000, 1},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 1},
    };
    for (const auto& c : cases) {
        ProviderFixture f;
        f.group.set(WordStore::kPayloadKey, payloadOf(3, c.payloadInterval));
        EXPECT_EQ(WordProvider::intervalOf(c.payloadInterval), c.interval);
        const WordTimeline timeline = f.provider.timeline({});
        const std::string label = std::to_string(c.interval);
        ASSERT_EQ(timeline.entries.size(), c.entries) << label;
        EXPECT_EQ(timeline.policy, ReloadPolicy::AtEnd) << label;
        EXPECT_EQ(timeline.entries.first().date, f.clock.now()) << label;
        const qint64 nowSeconds = f.clock.now().toSecsSinceEpoch();
        // Later entries sit on multiples of the interval since 1970, not on now plus the interval.
        // For 10800 s, 10:07:30 goes down to 09:00, so entry 1 is at 12:00. With the largest
        // interval the loop below never runs, so its product can't overflow.
        const qint64 start = nowSeconds - nowSeconds % c.interval;
        for (int i = 1; i < c.entries; ++i)
            EXPECT_EQ(timeline.entries.at(i).date.toSecsSinceEpoch(), start + i * c.interval) << label << " entry " << i;
    }
}

TEST(WordProviderTest, ATimelineAtSevenAndAHalfPastTenRunsToEleven) {
    ProviderFixture f;
    f.group.set(WordStore::kPayloadKey, payloadOf(3, 300));
    const WordTimeline timeline = f.provider.timeline({});
    QStringList dates;
    QStringList texts;
    for (const auto& entry : timeline.entries) {
        dates << entry.date.toUTC().toString(QStringLiteral("HH:mm:ss"));
        texts << entry.word->text;
    }
    // The first entry carries now, so it lasts only the 150 s left of its slot. The other eleven
    // start on slot boundaries.
    EXPECT_EQ(dates.join(QLatin1Char(' ')), QStringLiteral("10:07:30 10:10:00 10:15:00 10:20:00 10:25:00 10:30:00 10:35:00 "
                                                           "10:40:00 10:45:00 10:50:00 10:55:00 11:00:00"));
    // 10:05 is slot 5,991,961 of 300 s since 1970; that slot modulo 3 is 1.
    EXPECT_EQ(texts.mid(0, 4).join(QLatin1Char(' ')), QStringLiteral("w1 w2 w0 w1"));
}

struct SlotCase {
    qint64 offset;
    qint64 slot;
    int index;
};

TEST(WordProviderTest, TheOffsetShiftsWhichWordBelongsToASlot) {
    // The index is offset plus slot, modulo 3, brought into 0 to 2. Offset -7 at slot 0 leaves -1
    // in C++, and adding 3 makes it 2.
    const std::vector<SlotCase> cases = {{0, 10, 1}, {0, 11, 2}, {0, 12, 0}, {-1, 12, 2}, {-1, 9, 2}, {4, 12, 1}, {-7, 0, 2}};
    for (const auto& c : cases) {
        ProviderFixture f;
        f.group.set(WordStore::kPayloadKey, payloadOf(3, 300));
        f.group.set(WordStore::kOffsetKey, QJsonValue(c.offset));
        const auto payload = f.store.payload();
        ASSERT_TRUE(payload);
        // The last second of the slot: slot 10 gives 3299, and 3299 / 300 is still 10. Rounding to
        // the nearest slot would pick the next word.
        const QDateTime moment = QDateTime::fromSecsSinceEpoch(c.slot * 300 + 299, Qt::UTC);
        const auto shown = f.store.wordAt(moment, payload->words, 300);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text, QStringLiteral("w%1").arg(c.index)) << "offset " << c.offset << " slot " << c.slot;
    }
}

TEST(WordProviderTest, TheIndexNeverOverflowsAtTheLimits) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (const qint64 offset : {kMax, kMin, kMax - 1, kMin + 1, qint64(-1), qint64(0)}) {
        for (const qint64 slot : {kMax, kMin, qint64(0), qint64(5)}) {
            for (const qint64 count : {qint64(1), qint64(2), qint64(3), qint64(7), qint64(60)}) {
                // Two 64-bit limits can add up to more than 64 bits hold, so the expected value is
                // worked out in 128 bits. With both at the minimum the sum is -2^64; modulo 3 that
                // is -1, and adding 3 gives 2.
                const __int128 sum = static_cast<__int128>(offset) + slot;
                const qint64 expected = static_cast<qint64>(((sum % count) + count) % count);
                EXPECT_EQ(WordStore::indexOf(offset, slot, count), expected) << offset << " " << slot << " " << count;
            }
        }
    }
    ProviderFixture f;
    f.group.set(WordStore::kPayloadKey, payloadOf(3, 300));
    f.group.set(WordStore::kOffsetKey, QJsonValue(kMin));
    const WordTimeline timeline = f.provider.timeline({});
    EXPECT_EQ(timeline.entries.size(), 12);
    for (const auto& entry : timeline.entries) EXPECT_TRUE(entry.word);
}

TEST(WordProviderTest, WithoutWordsOneEmptyEntryThatNeverReloads) {
    // Nothing stored and a stored empty list must give the same result; the 900 s interval of the
    // empty list plays no part.
    for (const bool noPayload : {true, false}) {
        ProviderFixture f;
        if (!noPayload) f.group.set(WordStore::kPayloadKey, payloadOf(0, 900));
        const WordTimeline timeline = f.provider.timeline({});
        ASSERT_EQ(timeline.entries.size(), 1);
        EXPECT_EQ(timeline.entries.first(), (WordEntry{f.clock.now(), std::nullopt}));
        EXPECT_EQ(timeline.policy, ReloadPolicy::Never);
    }
}

TEST(WordProviderTest, TheSnapshotShowsTheSampleOnlyInTheGallery) {
    ProviderFixture f;
    // With nothing stored, isPreview decides between the sample and an empty entry. Once words are
    // stored both flags give w1, the word of the 10:05 slot at offset 0.
    EXPECT_EQ(f.provider.snapshot({.isPreview = true}), (WordEntry{f.clock.now(), Word::sample()}));
    EXPECT_EQ(f.provider.snapshot({.isPreview = false}), (WordEntry{f.clock.now(), std::nullopt}));
    f.group.set(WordStore::kPayloadKey, payloadOf(3, 300));
    for (const bool preview : {true, false}) {
        const WordEntry entry = f.provider.snapshot({.isPreview = preview});
        ASSERT_TRUE(entry.word);
        EXPECT_EQ(entry.word->text, QStringLiteral("w1"));
    }
}

TEST(WordProviderTest, ThePlaceholderReadsNothing) {
    ProviderFixture f;
    f.group.set(WordStore::kPayloadKey, payloadOf(3, 300));
    const WordEntry entry = f.provider.placeholder({});
    // Checked first, right after the call, with a payload in place that the placeholder could have
    // read.
    EXPECT_EQ(f.group.reads, 0);
    EXPECT_EQ(entry, (WordEntry{f.clock.now(), Word::sample()}));
    EXPECT_EQ(Word::sample().text, WidgetTexts::current().sampleWord);
    EXPECT_EQ(Word::sample().translation, WidgetTexts::current().sampleTranslation);
    EXPECT_FALSE(Word::sample().sound || Word::sample().picture || Word::sample().prefix || Word::sample().transcription);
    EXPECT_EQ(&Word::sample(), &Word::sample());
}

}  // namespace
}  // namespace tavirol::widget
