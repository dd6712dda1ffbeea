/*
 * Records which features a user has been shown and works out which comes next. Each reveal stores
 * the feature's place in the sequence, and getNextFeatureCodeToReveal feeds those stored places to
 * nextFeatureCode, which looks for the first gap. Deleting a user's records therefore starts the
 * sequence again from 0.
 */
#include "shared/repositories/feature_reveal_repository.h"

#include "base/time/clock.h"

#include <algorithm>

namespace tavirol {

using isar::Condition;

QCoro::Task<void> FeatureRevealRepository::revealFeature(FeatureRevealCode code, QString userKey) const {
    FeatureReveal record(std::move(userKey), clockPod().now(), FeatureRevealCodes::toStored(code),
                         FeatureRevealCodes::orderToReveal(code));
    auto task = save(std::move(record));
    co_await task;
}

QCoro::Task<std::vector<FeatureReveal>> FeatureRevealRepository::getRevealedFeatures(QString userKey) const {
    auto db = co_await database();
    co_return db->collection<FeatureReveal>().filter(FeatureRevealQuery::userIdEqualTo(userKey)).findAll();
}

QCoro::Task<bool> FeatureRevealRepository::isRevealed(FeatureRevealCode code, QString userKey) const {
    auto db = co_await database();
    co_return db->collection<FeatureReveal>()
                  .filter(FeatureRevealQuery::userIdEqualTo(userKey) &&
                          FeatureRevealQuery::codeStringEqualTo(FeatureRevealCodes::toStored(code)))
                  .count() > 0;
}

std::optional<FeatureRevealCode> FeatureRevealRepository::nextFeatureCode(std::vector<std::int64_t> orders) {
    // The scan compares each order only with the next one expected, so it needs them ascending.
    std::sort(orders.begin(), orders.end());
    std::int64_t next = 0;
    for (auto order : orders) {
        // Orders 3, 0, 1, 1 sort to 0, 1, 1, 3: next goes to 1, then 2, the second 1 is passed
        // over, and 3 stops the scan with 2 as the answer.
        if (order == next) ++next;
        else if (order > next) break;  // below: a repeat, passed over
    }
    // With no gap, next ends one past the highest stored order; when no code has that order, the
    // result is none.
    for (auto code : FeatureRevealCodes::all())
        if (FeatureRevealCodes::orderToReveal(code) == next) return code;
    return std::nullopt;
}

QCoro::Task<std::optional<FeatureRevealCode>> FeatureRevealRepository::getNextFeatureCodeToReveal(QString userKey) const {
    auto db = co_await database();
    auto query = db->collection<FeatureReveal>().filter(FeatureRevealQuery::userIdEqualTo(userKey));
    std::vector<std::int64_t> orders;
    // Records without a stored order are left out and so fill no place in the sequence.
    for (const auto& order : FeatureRevealQuery::orderToRevealProperty(FeatureRevealQuery::sortByOrderToReveal(query)))
        if (order) orders.push_back(*order);
    co_return nextFeatureCode(std::move(orders));
}

QCoro::Task<void> FeatureRevealRepository::deleteAllRevealsForUser(QString userKey) const {
    auto db = co_await database();
    db->writeTxn([&] { db->collection<FeatureReveal>().filter(FeatureRevealQuery::userIdEqualTo(userKey)).deleteAll(); });
}

}  // namespace tavirol
