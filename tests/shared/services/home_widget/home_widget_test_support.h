/*
 * Builds deck terms from a few values with defaults, so a test names only the fields it checks.
 * The result is a fresh shared term on each call, ready to be put in a deck or dereferenced.
 */
#pragma once
// Terms for the widget-feed tests.
#include "shared/managers/repetition_word_card.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"

#include <QString>
#include <memory>
#include <optional>

namespace tavirol::test {

struct WidgetTermSpec {
    std::int64_t id = 1;
    QString text = QStringLiteral("cat");
    QString translation = QStringLiteral("kot");
    std::int64_t nextReviewSeconds = 0;
    bool learned = false;
    // Must be set for prefix, transcription and picture to reach the term; without it they are
    // silently ignored.
    bool withDetails = false;
    std::optional<QString> prefix;
    std::optional<QString> transcription;
    std::optional<QString> picture;
};

inline WordRef widgetTerm(const WidgetTermSpec& s) {
    WordIsar::Options o;
    o.text = s.text;
    o.translation = s.translation;
    // The selection test expects a term with the higher count to be left out as learned.
    o.repetitions = s.learned ? QStringLiteral("119") : QStringLiteral("1");
    auto term = std::make_shared<WordIsar>(WordIsar::create(QStringLiteral("user-1"), o));
    term->id = s.id;
    term->nextRepetitionDate = Instant::fromMicros(s.nextReviewSeconds * Instant::kMicrosPerSecond);
    if (s.withDetails) {
        TermInformation info;
        info.text = s.text;
        info.translation = s.translation;
        info.prefix = s.prefix;
        info.transcription = s.transcription;
        info.publicImageThumbUrl = s.picture;
        term->information = info;
    }
    return term;
}

}  // namespace tavirol::test
