#pragma once
// Deleting terms with everything that hangs on them, inside ONE write transaction of the
// caller: the sync tombstones, the removal from the owner's word lists (the lists marked
// for sync), the terms, and the dictionary details no term links to any more (details
// shared with a term that stays are kept). Any failure rolls the whole deletion back.
#include "services/isar/isar.h"

#include <vector>

namespace tavirol::TermDeletion {

struct Outcome {
    std::vector<std::int64_t> deletedTermIds;  // the ids that were stored
    std::int64_t changedLists = 0;
    std::int64_t deletedInformation = 0;  // records no term shows any more
};

// Must run inside a write transaction. `recordTombstones` false for terms the server
// deleted itself.
Outcome deleteTerms(isar::Isar& db, const std::vector<std::int64_t>& ids, bool recordTombstones);

}  // namespace tavirol::TermDeletion
