#pragma once
// DebugDeckSeedService: tops a deck up with generated terms, for profiling large decks.
// Term k (from the deck size plus one up to the target) gets the texts "Debug load term k",
// "Debug load translation k" and an example, an information record in the course's pair,
// the source `imported`, the answer history "10101010101", a creation time n - i minutes
// ago (i counts the new terms from 0, n of them), a last review 7 days ago and a due time k
// minutes ago. The Chinese deck takes its texts from a table of eight instead. All new terms
// are saved in one call.
#include "shared/managers/repetition_word_card.h"
#include "shared/models/learning_course.h"
#include "shared/models/word_isar.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <vector>

namespace tavirol {

class WordsService;

struct DebugDeckSeedResult {
    int targetSize = 0;
    int existingCount = 0;
    int createdCount = 0;
    bool operator==(const DebugDeckSeedResult&) const = default;
};

// The course learning Chinese with English translations.
LearningCourse debugChineseDeckLearningCourse();

class DebugDeckSeedService {
public:
    static constexpr int kChineseDeckTarget = 10;
    static inline const QString kNoUserMessage = QStringLiteral("User must be authenticated to seed a debug deck");

    struct Entry {
        QString text;
        QString translation;
        QString example;
    };
    // The eight Chinese entries, in order.
    static const std::vector<Entry>& chineseEntries();

    // Fails with kNoUserMessage when terms are missing and nobody is signed in.
    static QCoro::Task<DebugDeckSeedResult> fillCurrentCourseDeck(LearningCourse course, int target, WordsService& words);
    static QCoro::Task<DebugDeckSeedResult> fillChineseDebugDeck(LearningCourse course, WordsService& words);

    // The success toast of a seeding.
    static QString resultText(const DebugDeckSeedResult& result, bool chinese, qint64 elapsedSeconds);

    // The new terms numbered from `existing` + 1 up to `target` (no ids, not saved).
    static std::vector<WordRef> buildTerms(const LearningCourse& course, const QString& userId, int existing, int target,
                                           bool chinese);

private:
    static QCoro::Task<DebugDeckSeedResult> fill(LearningCourse course, int target, WordsService& words, bool chinese);
};

}  // namespace tavirol
