/*
 * Reads the treats configuration from JSON that may be incomplete or malformed, and writes the
 * amounts and ladders back out. Reading runs downwards: TreatsConfig::fromJson passes its
 * "amounts" object to TreatsAmounts::fromJson, which passes "ladders" to TreatsLadders::fromJson.
 * Each level starts from built-in values and replaces only what passes its test. A bad amount
 * costs just that amount, while one bad step costs its whole ladder.
 */
#include "api/treats/treats_config.h"

#include <cmath>

namespace tavirol {

Json TreatsLadderStep::toJson() const {
    Json j = Json::object();
    j["threshold"] = threshold;
    j["amount"] = amount;
    return j;
}

namespace {

std::vector<TreatsLadderStep> steps(std::initializer_list<std::pair<int, int>> list) {
    std::vector<TreatsLadderStep> out;
    for (const auto& [t, a] : list) out.push_back({t, a});
    return out;
}

// The integer part of a JSON number, or nothing for any other value or one out of range.
std::optional<std::int64_t> integerPart(const Json* v) {
    if (!v) return std::nullopt;
    return json::integerPart<std::int64_t>(*v);  // nothing as well when out of range
}

// The number under a key when it is a number >= 0 (tested on the value itself).
std::optional<std::int64_t> nonNegative(const Json* v) {
    if (!v || !v->is_number()) return std::nullopt;
    // Tested before the cut, so -0.5 is refused and does not slip through as 0.
    if (v->get<double>() < 0) return std::nullopt;
    return integerPart(v);
}

// Gives the complete ladder or nothing: the first bad step ends the reading, and the steps
// gathered so far are dropped.
std::optional<std::vector<TreatsLadderStep>> ladderFrom(const Json* value) {
    if (!value || !value->is_array() || value->empty()) return std::nullopt;
    std::vector<TreatsLadderStep> out;
    // Thresholds must rise as given, before they are cut to whole numbers: 2 then 2.5 passes.
    std::optional<double> previous;
    for (const auto& item : *value) {
        if (!item.is_object()) return std::nullopt;
        const Json* t = json::member(item, "threshold");
        const Json* a = json::member(item, "amount");
        // The kind is checked first because get<double>() throws on a value that is not a number.
        // 0.5 is refused here, so no stored threshold is below 1.
        if (!t || !t->is_number() || t->get<double>() < 1) return std::nullopt;
        const auto amount = nonNegative(a);
        const auto threshold = integerPart(t);
        // A threshold or amount too large for std::int64_t, such as 1e30, also ends up here.
        if (!amount || !threshold) return std::nullopt;
        // The uncut number is compared and remembered, so 2 then 2.5 is stored as 2 and 2:
        // thresholds in the result never fall, but they can repeat.
        const double raw = t->get<double>();
        if (previous && raw <= *previous) return std::nullopt;
        previous = raw;
        out.push_back({*threshold, *amount});
    }
    return out;
}

}  // namespace

TreatsLadders TreatsLadders::builtIn() {
    TreatsLadders l;
    // Each pair is a threshold and its amount, so a streak level of 7 pays 150. These tables do
    // not pass through ladderFrom, so an edit has to keep the thresholds rising by hand.
    l.streak = steps({{3, 50}, {7, 150}, {14, 300}, {30, 600}, {60, 1000}, {100, 1500}, {180, 2500}, {365, 5000}});
    l.wordsMastered = steps({{10, 50}, {25, 100}, {50, 150}, {100, 300}, {250, 500}, {500, 800}, {1000, 1200},
                             {2000, 2000}, {5000, 4000}});
    l.lessonsFinished = steps({{5, 50}, {10, 100}, {25, 200}, {50, 300}, {100, 500}, {250, 1000}, {500, 1500}});
    return l;
}

TreatsLadders TreatsLadders::fromJson(const Json& value) {
    // Starting from the built-in set lets the ladders fail separately: a broken "streak" leaves a
    // good "words_mastered" in use.
    TreatsLadders l = builtIn();
    if (!value.is_object()) return l;
    if (auto s = ladderFrom(json::member(value, "streak"))) l.streak = *s;
    if (auto s = ladderFrom(json::member(value, "words_mastered"))) l.wordsMastered = *s;
    if (auto s = ladderFrom(json::member(value, "lessons_finished"))) l.lessonsFinished = *s;
    return l;
}

Json TreatsLadders::toJson() const {
    const auto list = [](const std::vector<TreatsLadderStep>& steps) {
        Json a = Json::array();
        for (const auto& s : steps) a.push_back(s.toJson());
        return a;
    };
    Json j = Json::object();
    j["streak"] = list(streak);
    j["words_mastered"] = list(wordsMastered);
    j["lessons_finished"] = list(lessonsFinished);
    return j;
}

// The pointers refer to this object's own members, so they must not outlive it; do not call this
// on a temporary and keep the result. The rule names differ from the keys in toJson:
// "streak_level" here, "streak" there.
std::vector<std::pair<QString, const std::vector<TreatsLadderStep>*>> TreatsLadders::byRule() const {
    return {{QStringLiteral("streak_level"), &streak},
            {QStringLiteral("words_mastered_level"), &wordsMastered},
            {QStringLiteral("lessons_finished_level"), &lessonsFinished}};
}

// The keys must match those in fromJson letter for letter; a mismatch raises no error, and the
// amount silently reads back as its default.
Json TreatsAmounts::toJson() const {
    Json j = Json::object();
    j["answer"] = answer;
    j["objective_correct"] = objectiveCorrect;
    j["pack_finished"] = packFinished;
    j["daily_study"] = dailyStudy;
    j["daily_study_min_answers"] = dailyStudyMinAnswers;
    j["study_daily_cap"] = studyDailyCap;
    j["onboarding_done"] = onboardingDone;
    j["placement_done"] = placementDone;
    j["account_created"] = accountCreated;
    j["reminder_on"] = reminderOn;
    j["backfill_per_mastered_word"] = backfillPerMasteredWord;
    j["backfill_per_completed_session"] = backfillPerCompletedSession;
    j["backfill_min"] = backfillMin;
    j["backfill_max"] = backfillMax;
    j["ladders"] = ladders.toJson();
    return j;
}

TreatsConfig TreatsConfig::copyWith() const {
    TreatsConfig c = *this;
    c.enabled = true;
    return c;
}

TreatsAmounts TreatsAmounts::fromJson(const Json& value) {
    TreatsAmounts a;
    if (!value.is_object()) return a;
    // Leaves the field at its default unless the value passes: for "answer", 2.9 gives 2 and 0 is
    // accepted, while -1 or the text "3" keeps 1.
    const auto take = [&](const char* key, std::int64_t& field) {
        if (auto v = nonNegative(json::member(value, key))) field = *v;
    };
    take("answer", a.answer);
    take("objective_correct", a.objectiveCorrect);
    take("pack_finished", a.packFinished);
    take("daily_study", a.dailyStudy);
    take("daily_study_min_answers", a.dailyStudyMinAnswers);
    take("study_daily_cap", a.studyDailyCap);
    take("onboarding_done", a.onboardingDone);
    take("placement_done", a.placementDone);
    take("account_created", a.accountCreated);
    take("reminder_on", a.reminderOn);
    take("backfill_per_mastered_word", a.backfillPerMasteredWord);
    take("backfill_per_completed_session", a.backfillPerCompletedSession);
    take("backfill_min", a.backfillMin);
    take("backfill_max", a.backfillMax);
    const Json* ladders = json::member(value, "ladders");
    a.ladders = (ladders && ladders->is_object()) ? TreatsLadders::fromJson(*ladders) : TreatsLadders::builtIn();
    return a;
}

TreatsConfig TreatsConfig::fromJson(const Json& value) {
    TreatsConfig c;
    if (!value.is_object()) return c;
    // Only a real JSON boolean counts; 1, "true", null and a missing key do not. So "enabled": 1
    // leaves treats off, and "testers": 0 leaves testers on, since that switch needs an exact
    // false to go off.
    const auto exactly = [&](const char* key, bool wanted) {
        const Json* v = json::member(value, key);
        return v && v->is_boolean() && v->get<bool>() == wanted;
    };
    c.enabled = exactly("enabled", true);
    c.openToTesters = !exactly("testers", false);
    c.streakFreezeEnabled = !exactly("streak_freeze_enabled", false);
    const Json* amounts = json::member(value, "amounts");
    c.amounts = (amounts && amounts->is_object()) ? TreatsAmounts::fromJson(*amounts) : TreatsAmounts::builtIn();
    return c;
}

}  // namespace tavirol
