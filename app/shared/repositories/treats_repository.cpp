/*
 * Reads and writes a user's reward events and treats snapshot. The saving methods take their
 * records by value, let put fill in new ids, and hand the same records back so that the caller can
 * keep those ids. An engine change that touches both kinds goes through persist, which commits
 * them together.
 */
#include "shared/repositories/treats_repository.h"

#include <algorithm>

namespace tavirol {

const Pod<TreatsRepository> treatsRepositoryPod([] { return std::make_shared<TreatsRepository>(); });

QCoro::Task<std::vector<TreatEvent>> TreatsRepository::getEvents(QString userId) const {
    auto db = co_await database();
    auto events = db->collection<TreatEvent>().filter(isar::Condition::equalTo("userId", userId)).findAll();
    // The sort is stable, so events with the same occurredAt stay in the order the query gave
    // them.
    std::stable_sort(events.begin(), events.end(),
                     [](const TreatEvent& a, const TreatEvent& b) { return a.occurredAt < b.occurredAt; });
    co_return events;
}

QCoro::Task<std::optional<TreatsSnapshot>> TreatsRepository::getSnapshot(QString userId) const {
    auto db = co_await database();
    co_return db->collection<TreatsSnapshot>().filter(isar::Condition::equalTo("userId", userId)).findFirst();
}

QCoro::Task<std::vector<TreatEvent>> TreatsRepository::saveEvents(std::vector<TreatEvent> events) const {
    if (events.empty()) co_return events;
    auto db = co_await database();
    db->writeTxn([&] {
        auto collection = db->collection<TreatEvent>();
        // e is a reference, so the id given to a new event ends up in the returned vector.
        for (auto& e : events) collection.put(e);
    });
    co_return events;
}

QCoro::Task<void> TreatsRepository::deleteEvents(std::vector<std::int64_t> ids) const {
    if (ids.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] { db->collection<TreatEvent>().removeAll(ids); });
}

QCoro::Task<TreatsSnapshot> TreatsRepository::saveSnapshot(TreatsSnapshot snapshot) const {
    auto db = co_await database();
    db->writeTxn([&] { db->collection<TreatsSnapshot>().put(snapshot); });
    co_return snapshot;
}

QCoro::Task<TreatsRepository::Persisted> TreatsRepository::persist(std::vector<TreatEvent> save,
                                                                   std::vector<std::int64_t> remove,
                                                                   std::optional<TreatsSnapshot> snapshot) const {
    Persisted out;
    // With nothing to write, neither the database nor a transaction is opened.
    if (save.empty() && remove.empty() && !snapshot) co_return out;
    auto db = co_await database();
    db->writeTxn([&] {
        auto events = db->collection<TreatEvent>();
        for (auto& e : save) {
            // An event saved by an earlier write whose id has not come back yet is replaced.
            if (e.id == isar::kAutoIncrement) {
                // The user and eventId together identify an event that still has no id. If the
                // stored row has id 12, the incoming copy takes 12 and the put replaces that row
                // instead of adding a second one.
                const auto stored = events
                                        .filter(isar::Condition::equalTo("userId", e.userId) &&
                                                isar::Condition::equalTo("eventId", e.eventId))
                                        .findFirst();
                if (stored) e.id = stored->id;
            }
            events.put(e);
        }
        // Removal follows the saves, so an id that is in both ends up deleted.
        if (!remove.empty()) events.removeAll(remove);
        if (snapshot) db->collection<TreatsSnapshot>().put(*snapshot);
    });
    // Moved out only after the commit, when the events carry their final ids.
    out.events = std::move(save);
    out.snapshot = std::move(snapshot);
    co_return out;
}

}  // namespace tavirol
