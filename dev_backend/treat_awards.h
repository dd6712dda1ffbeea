#pragma once
// The treats events of the local backend: what each event earns, computed from its data
// and the amounts of shop.json, with the once-only rules, the daily cap and the ladder
// levels kept per user.
#include "db.h"

#include <nlohmann/json.hpp>
#include <string>

namespace devbackend {

// The tables of awards and reached levels (idempotent).
void ensureTreatAwardTables(Db& db);

// Answers one event inside the caller's transaction: {"event_id", "status", "awards"} with
// "applied", "duplicate" or "rejected" (with a "reason"); adds the awards to the balance.
nlohmann::json answerTreatEvent(Db& db, const nlohmann::json& amounts, const std::string& uid,
                                const nlohmann::json& event, const std::string& now);

// The reached levels of a user: [{"ladder", "threshold"}], ladder by ladder, lowest first.
nlohmann::json treatLevelsOf(Db& db, const std::string& uid);

}  // namespace devbackend
