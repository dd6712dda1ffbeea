#pragma once
// TreatsRepository: the reward events and the treats snapshot of each user. It never calls
// the backend; the treats engine decides what is written and when. Each write runs in its
// own write transaction; `persist` writes one change of the engine whole.
#include "shared/models/treat_event.h"
#include "shared/repositories/base_repository.h"

#include <optional>
#include <vector>

namespace tavirol {

class TreatsRepository : public BaseRepository<TreatEvent> {
public:
    using BaseRepository::BaseRepository;

    // The user's events, oldest first.
    QCoro::Task<std::vector<TreatEvent>> getEvents(QString userId) const;
    QCoro::Task<std::optional<TreatsSnapshot>> getSnapshot(QString userId) const;
    // Inserts or replaces each event (new ones get their ids); nothing for an empty list.
    QCoro::Task<std::vector<TreatEvent>> saveEvents(std::vector<TreatEvent> events) const;
    // Nothing for an empty list.
    QCoro::Task<void> deleteEvents(std::vector<std::int64_t> ids) const;
    QCoro::Task<TreatsSnapshot> saveSnapshot(TreatsSnapshot snapshot) const;

    // Saves the events, deletes the ids and saves the snapshot (when given) in one write
    // transaction: a new event never lands without the snapshot that marks it. Gives the
    // saved events (with their ids) and the saved snapshot.
    struct Persisted {
        std::vector<TreatEvent> events;
        std::optional<TreatsSnapshot> snapshot;
    };
    QCoro::Task<Persisted> persist(std::vector<TreatEvent> save, std::vector<std::int64_t> remove,
                                   std::optional<TreatsSnapshot> snapshot) const;
};

extern const Pod<TreatsRepository> treatsRepositoryPod;

}  // namespace tavirol
