/*
 * Tops a deck up to a target size with generated terms. fill() counts the course's deck, builds
 * the missing terms with buildTerms and saves them together; the two public fill methods differ in
 * target and text source. Numbering goes on from the deck's size, so a second run with the same
 * target adds nothing once the deck is full.
 */
#include "features/profile/debug/debug_deck_seed_service.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "shared/services/words_service.h"

namespace tavirol {

LearningCourse debugChineseDeckLearningCourse() {
    return LearningCourse::fromCodes(QStringLiteral("zh"), QStringLiteral("en"));
}

const std::vector<DebugDeckSeedService::Entry>& DebugDeckSeedService::chineseEntries() {
    // Built once, on first use, so the returned reference stays valid. buildTerms wraps around
    // this table with a fixed 8, which has to change along with the number of entries.
    static const std::vector<Entry> entries = {
        {QStringLiteral("你好"), QStringLiteral("hello"), QStringLiteral("你好，很高兴认识你。")},
        {QStringLiteral("谢谢"), QStringLiteral("thank you"), QStringLiteral("谢谢你的帮助。")},
        {QStringLiteral("学习"), QStringLiteral("to study"), QStringLiteral("我每天学习中文。")},
        {QStringLiteral("朋友"), QStringLiteral("friend"), QStringLiteral("他是我的朋友。")},
        {QStringLiteral("城市"), QStringLiteral("city"), QStringLiteral("这个城市很大。")},
        {QStringLiteral("早上"), QStringLiteral("morning"), QStringLiteral("早上空气很好。")},
        {QStringLiteral("喜欢"), QStringLiteral("to like"), QStringLiteral("我喜欢喝茶。")},
        {QStringLiteral("时间"), QStringLiteral("time"), QStringLiteral("现在是什么时间？")},
    };
    return entries;
}

std::vector<WordRef> DebugDeckSeedService::buildTerms(const LearningCourse& course, const QString& userId, int existing,
                                                      int target, bool chinese) {
    std::vector<WordRef> out;
    // A deck at or above the target gives an empty list, which also keeps n positive for the
    // reserve below.
    if (target <= existing) return out;
    const int n = target - existing;
    out.reserve(static_cast<std::size_t>(n));
    const LanguagePair pair = course.languagePair();
    const QString originCode = LocaleX::fullLanguageCode(pair.originLanguage);
    const QString translationCode = LocaleX::fullLanguageCode(pair.translationLanguage);
    const QString pairText = LanguagePairX::stringValue(pair);
    // The clock is read once, so all times in the batch are offsets from the same instant.
    const Instant now = clockPod().now();
    const Instant reviewed = now.addDays(-7);
    for (int i = 0; i < n; ++i) {
        // With 3 existing terms and a target of 10, n is 7 and k runs from 4 to 10.
        const int k = existing + 1 + i;
        Entry entry;
        if (chinese) {
            // k starts at 1 and the table at 0: k = 4 takes index 3, and k = 9 wraps to index 0,
            // so a Chinese deck of 10 repeats the first two entries.
            entry = chineseEntries()[static_cast<std::size_t>((k - 1) % 8)];
        } else {
            const QString number = QString::number(k);
            entry = {QStringLiteral("Debug load term ") + number, QStringLiteral("Debug load translation ") + number,
                     QStringLiteral("Debug load term ") + number + QStringLiteral(" is used to profile large decks.")};
        }
        TermInformationDetails details;
        details.example = entry.example;
        auto term = std::make_shared<WordIsar>();
        term->userId = userId;
        term->languagePairString = pairText;
        term->text = entry.text;
        term->translation = entry.translation;
        term->source = WordIsarSource::imported;
        term->repetitions = QStringLiteral("10101010101");
        // Later terms are newer: with n = 7 the first was created 7 minutes ago and the last 1
        // minute ago.
        term->createdAt = now.addMinutes(-(n - i));
        term->lastRepetitionDate = reviewed;
        // Due times lie in the past, so all new terms are due at once, and a higher k has been due
        // for longer.
        term->nextRepetitionDate = now.addMinutes(-k);
        term->course = course;
        term->information =
            TermInformation::create(originCode, entry.text, entry.translation, translationCode, std::move(details));
        out.push_back(std::move(term));
    }
    return out;
}

QString DebugDeckSeedService::resultText(const DebugDeckSeedResult& r, bool chinese, qint64 elapsedSeconds) {
    // Nothing created means the deck was full already, so its real size is shown, which may exceed
    // the target. Otherwise 3 existing and 7 created words with target 10 read as "Deck: 10/10".
    if (r.createdCount == 0) {
        return (chinese ? QStringLiteral("Chinese debug deck already has ") : QStringLiteral("Debug deck already has ")) +
               QString::number(r.existingCount) + QStringLiteral(" words");
    }
    return QStringLiteral("Created ") + QString::number(r.createdCount) +
           (chinese ? QStringLiteral(" Chinese debug words. Deck: ") : QStringLiteral(" debug words. Deck: ")) +
           QString::number(r.existingCount + r.createdCount) + QStringLiteral("/") + QString::number(r.targetSize) +
           QStringLiteral(". Elapsed: ") + QString::number(elapsedSeconds) + QStringLiteral("s");
}

QCoro::Task<DebugDeckSeedResult> DebugDeckSeedService::fill(LearningCourse course, int target, WordsService& words,
                                                            bool chinese) {
    auto reading = words.getDeckForCourse(course);
    const std::vector<WordIsar> deck = co_await std::move(reading);
    const int existing = static_cast<int>(deck.size());
    // Comes before the user check, so a full deck succeeds without asking who is signed in.
    if (existing >= target) co_return DebugDeckSeedResult{target, existing, 0};
    const auto uid = currentUserPod().uid();
    if (!uid || uid->isEmpty()) throw AppError(kNoUserMessage);
    std::vector<WordRef> terms = buildTerms(course, *uid, existing, target, chinese);
    // Counted before the list is moved into the save call.
    const int created = static_cast<int>(terms.size());
    auto saving = words.saveTermsList(std::move(terms));
    co_await std::move(saving);
    co_return DebugDeckSeedResult{target, existing, created};
}

QCoro::Task<DebugDeckSeedResult> DebugDeckSeedService::fillCurrentCourseDeck(LearningCourse course, int target,
                                                                             WordsService& words) {
    // The course is moved into the inner coroutine, but the words service is passed by reference
    // and must outlive the whole run.
    auto filling = fill(std::move(course), target, words, false);
    co_return co_await std::move(filling);
}

QCoro::Task<DebugDeckSeedResult> DebugDeckSeedService::fillChineseDebugDeck(LearningCourse course, WordsService& words) {
    auto filling = fill(std::move(course), kChineseDeckTarget, words, true);
    co_return co_await std::move(filling);
}

}  // namespace tavirol
