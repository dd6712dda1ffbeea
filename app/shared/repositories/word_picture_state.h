#pragma once
// The keep rule of the user's own term pictures, applied inside the write transaction just
// before term information records are written: when the stored copy of a record changed its
// own picture later than the record being saved (an upload that finished meanwhile, say),
// the stored picture fields are carried onto the record, so an older copy never undoes a
// newer picture. With equal change times the record keeps its own fields.
#include "services/isar/isar.h"
#include "shared/models/term_information.h"

#include <vector>

namespace tavirol::WordPictureState {

inline void keep(isar::Isar& db, std::vector<TermInformation>& records) {
    auto stored = db.collection<TermInformation>();
    for (auto& record : records) {
        if (record.id == kUnsavedRecordId) continue;
        const auto before = stored.get(record.id);
        if (!before || !before->ownPictureChangedAt) continue;
        if (record.ownPictureChangedAt && !(*before->ownPictureChangedAt > *record.ownPictureChangedAt)) continue;
        record.ownPictureId = before->ownPictureId;
        record.ownPictureFullUrl = before->ownPictureFullUrl;
        record.ownPictureThumbUrl = before->ownPictureThumbUrl;
        record.ownPictureFile = before->ownPictureFile;
        record.ownPictureChangedAt = before->ownPictureChangedAt;
    }
}

}  // namespace tavirol::WordPictureState
