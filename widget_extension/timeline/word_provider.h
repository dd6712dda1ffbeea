#pragma once
// Answers the widget framework's three requests: the placeholder, the snapshot and the
// timeline. Words change at every whole multiple of the interval since 1970 (UTC); the
// stored offset shifts which word belongs to which boundary. Nothing is kept between
// requests.
#include "timeline/word_entry.h"

#include <QDateTime>

namespace tavirol::widget {

class WordStore;
class WidgetClock;

struct WordRequestContext {
    bool isPreview = false;
};

class WordProvider {
public:
    static constexpr qint64 kShortestInterval = 300;
    static constexpr int kMostEntries = 12;

    WordProvider(const WordStore& store, const WidgetClock& clock) : store_(store), clock_(clock) {}

    WordEntry placeholder(const WordRequestContext& context) const;
    WordEntry snapshot(const WordRequestContext& context) const;
    WordTimeline timeline(const WordRequestContext& context) const;

    // The payload's interval when above 300 seconds, else 300.
    static qint64 intervalOf(const std::optional<qint64>& payloadInterval);

private:
    const WordStore& store_;
    const WidgetClock& clock_;
};

}  // namespace tavirol::widget
