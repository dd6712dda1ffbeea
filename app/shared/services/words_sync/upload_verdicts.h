#pragma once
// The backend's answers to one upload of terms or lists, paired with what was sent: each
// answer settles a deletion (a tombstone) or a sent record. Answers without a status, for
// nothing that was sent, or a second one for the same record are left aside.
#include "api/user_terms/user_terms_models.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tavirol {

template <class Sent, class Record>
struct UploadVerdicts {
    struct Kept {
        UserTermResultStatus status;
        const Sent* sent;
        std::optional<Record> record;  // the backend's record of an applied change
    };
    std::vector<std::int64_t> settledTombstones;
    std::map<std::int64_t, Kept> kept;  // by local id: rejected, not found, applied with its record
    std::vector<std::int64_t> toDelete;  // local ids the backend has deleted
};

// `localId(sent)` names the local record of a sent change; `recordOf(result)` is the
// answer's record; `onRejected(sent, result)` is told of each refusal.
template <class Record, class Sent, class Result, class LocalId, class RecordOf, class OnRejected>
UploadVerdicts<Sent, Record> sortUploadVerdicts(std::vector<Result>& results,
                                                const std::vector<WordSyncTombstone>& tombstones,
                                                const std::vector<Sent>& sent, LocalId localId, RecordOf recordOf,
                                                OnRejected onRejected) {
    std::map<QString, const WordSyncTombstone*> tombstoneBySyncId;
    for (const auto& t : tombstones) tombstoneBySyncId.emplace(t.syncId, &t);
    std::map<QString, const Sent*> sentByClientId;
    for (const auto& s : sent) sentByClientId.emplace(s.change.clientId, &s);

    UploadVerdicts<Sent, Record> v;
    for (auto& r : results) {
        if (!r.status) continue;
        if (const auto t = tombstoneBySyncId.find(r.clientId); t != tombstoneBySyncId.end()) {
            v.settledTombstones.push_back(t->second->id);
            tombstoneBySyncId.erase(t);
            continue;
        }
        const auto s = sentByClientId.find(r.clientId);
        if (s == sentByClientId.end()) continue;
        const Sent* one = s->second;
        sentByClientId.erase(s);
        switch (*r.status) {
        case UserTermResultStatus::rejected:
            onRejected(*one, r);
            v.kept[localId(*one)] = {*r.status, one, std::nullopt};
            break;
        case UserTermResultStatus::notFound: v.kept[localId(*one)] = {*r.status, one, std::nullopt}; break;
        case UserTermResultStatus::deleted: v.toDelete.push_back(localId(*one)); break;
        case UserTermResultStatus::applied: {
            std::optional<Record>& record = recordOf(r);
            if (record) v.kept[localId(*one)] = {*r.status, one, std::move(record)};
            break;
        }
        }
    }
    return v;
}

}  // namespace tavirol
