/*
 * Turns one event of a user into awards and books them. answerTreatEvent first looks the event id
 * up in treat_events, then picks an award builder by the event's type, and finally inserts the
 * awards and the event and raises the balance by their sum. The builders read the event's data
 * through countOf, which throws on malformed values, and the configured amounts through amountOf,
 * which falls back instead. The once-only rules rest on rows already stored, so the reads and
 * writes for one event belong in one transaction, which the caller opens.
 */
#include "treat_awards.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace devbackend {

using nlohmann::json;

namespace {

// One level of a ladder: a counted value of at least `threshold` earns `amount` once.
struct AwardStep {
    std::int64_t threshold;
    std::int64_t amount;
};

// The name is stored in treat_levels and is part of its key, so renaming a ladder would let users
// earn its levels a second time.
struct AwardLadder {
    const char* name;       // "streak"
    const char* dataKey;    // the progress data's counted value
    std::vector<AwardStep> steps;
};

// Two orders matter here. The streak ladder must stay first, because pastProgressAwards takes it
// by index 0, and the steps of a ladder must rise, because progressAwards stops at the first one
// not reached.
const std::vector<AwardLadder>& defaultAwardLadders() {
    static const std::vector<AwardLadder> ladders = {
        {"streak", "current_streak_days",
         {{3, 50}, {7, 150}, {14, 300}, {30, 600}, {60, 1000}, {100, 1500}, {180, 2500}, {365, 5000}}},
        {"words_mastered", "mastered_words",
         {{10, 50}, {25, 100}, {50, 150}, {100, 300}, {250, 500}, {500, 800}, {1000, 1200}, {2000, 2000}, {5000, 4000}}},
        {"lessons_finished", "finished_lessons",
         {{5, 50}, {10, 100}, {25, 200}, {50, 300}, {100, 500}, {250, 1000}, {500, 1500}}},
    };
    return ladders;
}

// Thrown while the event's data is read and caught in answerTreatEvent, which answers
// "invalid_data"; the message text does not reach the answer.
struct BadEventData : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A count of the event's data: a number cut toward zero, missing or null as 0, never below 0;
// anything else makes the event rejected.
std::int64_t countOf(const json& data, const char* key, std::int64_t most = 1'000'000'000) {
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) return 0;
    if (!it->is_number()) throw BadEventData(std::string("\"") + key + "\" is not a number");
    const double value = it->get<double>();
    // A NaN would pass through the clamp below unchanged, and casting it to an integer is
    // undefined.
    if (!std::isfinite(value)) throw BadEventData(std::string("\"") + key + "\" is not a number");
    // The clamp comes before the cast so that a huge number cannot overflow: 3.9 gives 3, -2 gives
    // 0, and 2e12 gives the default limit of 1000000000.
    return static_cast<std::int64_t>(std::clamp(std::trunc(value), 0.0, static_cast<double>(most)));
}

// A missing, non-numeric or negative amount gives the fallback, while a configured 0 is kept and
// switches the award off in value. Fractions are cut, so 2.7 gives 2.
std::int64_t amountOf(const json& amounts, const char* key, std::int64_t fallback) {
    const auto it = amounts.find(key);
    return it != amounts.end() && it->is_number() && it->get<double>() >= 0 ? static_cast<std::int64_t>(it->get<double>())
                                                                           : fallback;
}

bool isWelcomeType(const std::string& type) {
    return type == "onboarding_completed" || type == "placement_completed" || type == "account_created" ||
           type == "reminder_enabled";
}

// Uses the comma operator to set the fallback amount and return the rule name in one statement.
// The last return takes whatever type is left, so a type added to isWelcomeType needs its own line
// here.
const char* welcomeRule(const std::string& type, std::int64_t& fallback) {
    if (type == "onboarding_completed") return fallback = 25, "onboarding_done";
    if (type == "placement_completed") return fallback = 10, "placement_done";
    if (type == "account_created") return fallback = 20, "account_created";
    return fallback = 20, "reminder_on";
}

json award(const std::string& rule, std::int64_t amount, std::int64_t threshold = 0) {
    return json{{"rule", rule}, {"amount", amount}, {"threshold", threshold}};
}

// The sum without GROUP BY yields one row even when nothing matches, and COALESCE turns its NULL
// into 0, so the result of step() needs no check.
std::int64_t sessionEarnedOn(Db& db, const std::string& uid, const std::string& date) {
    auto s = db.prepare("SELECT COALESCE(SUM(amount), 0) FROM treat_awards WHERE uid=? AND local_date=? AND rule='session'")
                 .with(uid, date);
    s.step();
    return s.integer(0);
}

bool hasAwardOn(Db& db, const std::string& uid, const std::string& date, const char* rule) {
    auto s = db.prepare("SELECT 1 FROM treat_awards WHERE uid=? AND local_date=? AND rule=? LIMIT 1").with(uid, date, std::string(rule));
    return s.step();
}

bool hasEventOfType(Db& db, const std::string& uid, const std::string& type) {
    auto s = db.prepare("SELECT 1 FROM treat_events WHERE uid=? AND type=? LIMIT 1").with(uid, type);
    return s.step();
}

// With the fallback amounts, a completed session of 20 answers, 15 of them correct, is worth 10 +
// 20 + 15 = 45. If 130 were already earned that day, the cap of 150 leaves 20, and 20 is awarded.
json sessionAwards(Db& db, const json& amounts, const std::string& uid, const std::string& date, const json& data) {
    const std::int64_t answers = countOf(data, "answers", 500);
    const std::int64_t correct = std::min(countOf(data, "objective_correct"), answers);
    const auto completed = data.find("completed");
    if (completed != data.end() && !completed->is_null() && !completed->is_boolean())
        throw BadEventData("\"completed\" is not a flag");
    const bool done = completed != data.end() && completed->is_boolean() && completed->get<bool>();
    json awards = json::array();
    // No answers means no awards, but the event still counts as applied and its id is used up.
    if (answers < 1) return awards;
    // Earlier awards can exceed the cap if it was lowered during the day; without the floor at 0
    // the session award would turn negative.
    const std::int64_t room = std::max<std::int64_t>(0, amountOf(amounts, "study_daily_cap", 150) - sessionEarnedOn(db, uid, date));
    const std::int64_t raw = (done ? amountOf(amounts, "pack_finished", 10) : 0) + answers * amountOf(amounts, "answer", 1) +
                             correct * amountOf(amounts, "objective_correct", 1);
    awards.push_back(award("session", std::min(raw, room)));
    // The daily award is given once per local date and lies outside the cap, since sessionEarnedOn
    // sums only the "session" rule.
    if (!hasAwardOn(db, uid, date, "daily_study") &&
        answers >= std::max<std::int64_t>(1, amountOf(amounts, "daily_study_min_answers", 5)))
        awards.push_back(award("daily_study", amountOf(amounts, "daily_study", 10)));
    return awards;
}

// Every streak step up to the current streak counts, so a streak of 14 adds 50 + 150 + 300 = 500.
// With 100 mastered words and 30 sessions the fallback amounts give 200 + 500 + 30 = 730.
json pastProgressAwards(const json& amounts, const json& data) {
    const std::int64_t mastered = countOf(data, "mastered_words");
    const std::int64_t streak = countOf(data, "current_streak_days");
    const std::int64_t sessions = countOf(data, "completed_sessions");
    std::int64_t streakTotal = 0;
    for (const auto& step : defaultAwardLadders()[0].steps)
        if (step.threshold <= streak) streakTotal += step.amount;
    const std::int64_t total = mastered * amountOf(amounts, "backfill_per_mastered_word", 2) + streakTotal +
                               sessions * amountOf(amounts, "backfill_per_completed_session", 1);
    const std::int64_t least = amountOf(amounts, "backfill_min", 50);
    const std::int64_t most = amountOf(amounts, "backfill_max", 1500);
    // If the configured maximum is below the minimum, the minimum wins, so the bounds cannot
    // cross.
    return json::array({award("backfill", std::min(std::max(total, least), std::max(most, least)))});
}

json progressAwards(Db& db, const std::string& uid, const json& data) {
    // Every count is read before any level is kept, so a rejected event keeps none.
    std::vector<std::int64_t> values;
    for (const auto& ladder : defaultAwardLadders()) values.push_back(countOf(data, ladder.dataKey));
    json awards = json::array();
    for (std::size_t i = 0; i < defaultAwardLadders().size(); ++i) {
        const auto& ladder = defaultAwardLadders()[i];
        const std::int64_t value = values[i];
        for (const auto& step : ladder.steps) {
            if (value < step.threshold) break;
            // The primary key of treat_levels decides whether a level is new: an ignored insert
            // changes no row and earns nothing. A first streak of 8 pays 50 and 150; a later
            // streak of 15 pays only the 300 of level 14.
            const bool fresh = db.prepare("INSERT OR IGNORE INTO treat_levels(uid, ladder, threshold) VALUES (?,?,?)")
                                   .with(uid, std::string(ladder.name), step.threshold)
                                   .run() > 0;
            if (fresh) awards.push_back(award(std::string(ladder.name) + "_level", step.amount, step.threshold));
        }
    }
    return awards;
}

}  // namespace

void ensureTreatAwardTables(Db& db) {
    // The index covers the per-day lookups of sessionEarnedOn and hasAwardOn. SQLite follows the
    // cascades only on a connection that has foreign keys switched on.
    db.exec(R"(
CREATE TABLE IF NOT EXISTS treat_awards (
  uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE, event_id TEXT NOT NULL,
  rule TEXT NOT NULL, amount INTEGER NOT NULL, local_date TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS treat_awards_day ON treat_awards(uid, local_date, rule);
CREATE TABLE IF NOT EXISTS treat_levels (
  uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE, ladder TEXT NOT NULL, threshold INTEGER NOT NULL,
  PRIMARY KEY (uid, ladder, threshold));
)");
}

// A missing or wrongly typed "event_id", "type" or "local_date" throws a JSON exception that is
// not caught here. A rejected event writes nothing, so its id stays free and can be sent again
// with corrected data.
json answerTreatEvent(Db& db, const json& amounts, const std::string& uid, const json& event, const std::string& now) {
    const std::string id = event.at("event_id").get<std::string>();
    const std::string type = event.at("type").get<std::string>();
    const std::string date = event.at("local_date").get<std::string>();
    const json data = event.contains("data") && event.at("data").is_object() ? event.at("data") : json::object();
    const auto refused = [&](const char* reason) {
        return json{{"event_id", id}, {"status", "rejected"}, {"reason", reason}, {"awards", json::array()}};
    };
    const auto duplicate = [&] { return json{{"event_id", id}, {"status", "duplicate"}, {"awards", json::array()}}; };

    {
        auto seen = db.prepare("SELECT 1 FROM treat_events WHERE uid=? AND event_id=?").with(uid, id);
        if (seen.step()) return duplicate();
    }
    json awards = json::array();
    try {
        if (type == "session_finished") {
            awards = sessionAwards(db, amounts, uid, date, data);
        } else if (isWelcomeType(type)) {
            // A second event of this type is a duplicate even under a new event id, and that new
            // id is not recorded.
            if (hasEventOfType(db, uid, type)) return duplicate();
            std::int64_t fallback = 0;
            const char* rule = welcomeRule(type, fallback);
            awards.push_back(award(rule, amountOf(amounts, rule, fallback)));
        } else if (type == "past_progress") {
            if (hasEventOfType(db, uid, type)) return duplicate();
            awards = pastProgressAwards(amounts, data);
        } else if (type == "progress") {
            awards = progressAwards(db, uid, data);
        } else {
            return refused("unknown_type");
        }
    } catch (const BadEventData&) {
        return refused("invalid_data");
    }
    std::int64_t total = 0;
    for (const auto& a : awards) {
        total += a.at("amount").get<std::int64_t>();
        db.prepare("INSERT INTO treat_awards(uid, event_id, rule, amount, local_date) VALUES (?,?,?,?,?)")
            .with(uid, id, a.at("rule").get<std::string>(), a.at("amount").get<std::int64_t>(), date)
            .run();
    }
    // This row is what makes the event id, and for the once-only types the type itself, a
    // duplicate from now on. It is written even when the total is 0.
    db.prepare("INSERT INTO treat_events(uid, event_id, type, local_date, amount, created_at) VALUES (?,?,?,?,?,?)")
        .with(uid, id, type, date, total, now)
        .run();
    db.prepare("UPDATE users SET balance = balance + ? WHERE uid=?").with(total, uid).run();
    return json{{"event_id", id}, {"status", "applied"}, {"awards", awards}};
}

// Goes through the ladders in code order, so stored levels of a ladder no longer defined there are
// left out.
json treatLevelsOf(Db& db, const std::string& uid) {
    json levels = json::array();
    for (const auto& ladder : defaultAwardLadders()) {
        auto s = db.prepare("SELECT threshold FROM treat_levels WHERE uid=? AND ladder=? ORDER BY threshold")
                     .with(uid, std::string(ladder.name));
        while (s.step()) levels.push_back({{"ladder", ladder.name}, {"threshold", s.integer(0)}});
    }
    return levels;
}

}  // namespace devbackend
