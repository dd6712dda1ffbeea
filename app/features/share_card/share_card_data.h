#pragma once
// What share cards show: the language chip of a card (ShareCardLanguage), the data of the
// lesson card (LessonShareData) and of the words, streak and week cards (StatsShareData).
#include "base/di/pod.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/learning_course.h"
#include "shared/models/word_isar.h"
#include "shared/services/learning_stats_calculations.h"
#include "shared/services/streak_stats_calculations_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

struct ShareCardLanguage {
    LocaleCode locale;  // of the language being learned (gives the flag)
    QString name;       // in the interface language, without a trailing "(...)"

    static ShareCardLanguage of(const LearningCourse& course, const QString& uiLocale);
    std::optional<QString> countryCode() const;
    QString flagEmoji() const { return flagEmojiOf(countryCode()); }
    // The two regional indicator symbols of a code of exactly two letters A-Z (any case);
    // else the empty text.
    static QString flagEmojiOf(const std::optional<QString>& code);
    // {"name", "flag"} for a card view ("flag": the flag picture's address, or "").
    QVariantMap toVariant() const;
};

// One line of a card: the term's display translation as meaning and display text as word.
struct ShareWordLine {
    QString meaning;
    QString word;
    static ShareWordLine of(const WordIsar& term);
    bool operator==(const ShareWordLine&) const = default;
};
QVariantList toVariant(const std::vector<ShareWordLine>& lines);

struct LessonShareData {
    bool wordsAreNew = false;
    std::int64_t termCount = 0;  // all of them, not only the shown ones
    std::vector<ShareWordLine> words;  // at most 6, in lesson order
    std::int64_t streak = 0;
    std::int64_t accuracy = 0;  // percent, rounded

    static constexpr std::size_t kShownWords = 6;
    // The lesson's new terms (integer ids, in order) and true; else the distinct answered
    // term ids in order of first answer and false.
    static std::pair<std::vector<std::int64_t>, bool> wordIdsOf(const FlashcardsSession& lesson);
    QVariantMap toVariant() const;
    bool operator==(const LessonShareData&) const = default;
};

// Loads the lesson card's data; missing terms are skipped, a failed load or streak count
// goes on without them ("ShareCardData").
QCoro::Task<LessonShareData> loadLessonShareData(FlashcardsSession lesson);

struct StatsShareData {
    std::int64_t practisedCount = 0;
    std::vector<ShareWordLine> words;  // the 6 practised last, newest first
    std::int64_t studiedDays = 0;      // frozen days not counted
    std::int64_t streak = 0;           // over studied and frozen days
    std::array<bool, 7> lastWeek{};    // oldest first, today last: studied or frozen
    WeekProgress week;

    // For n from 6 down to 0: whether the days hold today's day number minus n.
    static std::array<bool, 7> lastWeekOf(const DaySet& days, Instant now);
    // The terms with answers, the last answered first.
    static std::vector<std::shared_ptr<WordIsar>> practisedLatestFirst(const std::vector<std::shared_ptr<WordIsar>>& terms);
    QVariantMap toVariant() const;
};

// Computes the statistics cards' data of the current course at now.
QCoro::Task<StatsShareData> loadStatsShareData();

// Where the share results screen gets its data and its language chip (tests put theirs).
class StatsShareSource {
public:
    virtual ~StatsShareSource() = default;
    virtual QCoro::Task<StatsShareData> load() { return loadStatsShareData(); }
    // The chip of the current course in the interface language.
    virtual ShareCardLanguage language();
};
extern const Pod<StatsShareSource> statsShareDataPod;

}  // namespace tavirol
