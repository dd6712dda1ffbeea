/*
 * Answers the widget framework from the clock and the stored words. Each request reads the clock
 * once, and the snapshot and the timeline also read the payload once, so the entries of one answer
 * share one word list and interval. Which word belongs to a moment is left to the store; this code
 * picks the moments.
 */
#include "word_provider.h"

#include "platform/widget_clock.h"
#include "store/word_store.h"

namespace tavirol::widget {

namespace {

struct ProviderWords {
    QList<Word> words;
    qint64 interval = WordProvider::kShortestInterval;
};

ProviderWords providerWords(const WordStore& store) {
    ProviderWords result;
    const std::optional<WordStore::Payload> payload = store.payload();
    if (!payload) return result;
    result.words = payload->words;
    result.interval = WordProvider::intervalOf(payload->settings ? payload->settings->intervalSeconds : std::nullopt);
    return result;
}

// floor(a / b) for b > 0.
qint64 floorDivide(qint64 a, qint64 b) {
    qint64 q = a / b;
    // Division truncates toward zero, so times before 1970 need one step down: -7 / 5 gives -1
    // with remainder -2, and becomes -2.
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

}  // namespace

qint64 WordProvider::intervalOf(const std::optional<qint64>& payloadInterval) {
    return payloadInterval && *payloadInterval > kShortestInterval ? *payloadInterval : kShortestInterval;
}

WordEntry WordProvider::placeholder(const WordRequestContext&) const { return {clock_.now(), Word::sample()}; }

WordEntry WordProvider::snapshot(const WordRequestContext& context) const {
    const QDateTime now = clock_.now();
    const ProviderWords found = providerWords(store_);
    std::optional<Word> word = store_.wordAt(now, found.words, found.interval);
    // Without a word, a real widget gets the empty state; just the preview falls back to the
    // sample.
    if (!word && context.isPreview) word = Word::sample();
    return {now, word};
}

WordTimeline WordProvider::timeline(const WordRequestContext&) const {
    const QDateTime now = clock_.now();
    const ProviderWords found = providerWords(store_);
    if (found.words.isEmpty()) return {{WordEntry{now, std::nullopt}}, ReloadPolicy::Never};
    const qint64 interval = found.interval;
    // One day's worth of entries, capped: 300 s gives 288, cut to 12; 21600 s gives 4; anything
    // above 43200 s gives 1.
    const int count = interval <= 86400 ? static_cast<int>(std::min<qint64>(86400 / interval, kMostEntries)) : 1;
    // The last boundary at or before now, in real seconds since 1970 (needed only when there
    // is more than one entry, so the interval is at most half a day here).
    const qint64 intervalMs = count > 1 ? interval * 1000 : 1;
    // With 3600 s at 10:25 this is 10:00, so the entries fall at 10:25, 11:00, 12:00 and so on.
    const qint64 startMs = floorDivide(now.toMSecsSinceEpoch(), intervalMs) * intervalMs;
    WordTimeline timeline;
    timeline.policy = ReloadPolicy::AtEnd;
    for (int i = 0; i < count; ++i) {
        const QDateTime date = i == 0 ? now : QDateTime::fromMSecsSinceEpoch(startMs + i * intervalMs, Qt::UTC);
        timeline.entries.append({date, store_.wordAt(date, found.words, interval)});
    }
    return timeline;
}

}  // namespace tavirol::widget
