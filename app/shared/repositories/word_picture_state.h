#pragma once
// The keep rule of the user's own term pictures: before term information records are
// written, a newer own picture of the stored copy is carried onto the record. The term
// information record has no own-picture fields yet, so there is nothing to carry; the call
// sites are in place for when the fields arrive.
#include "services/isar/isar.h"
#include "shared/models/term_information.h"

#include <vector>

namespace tavirol::WordPictureState {

inline void keep(isar::Isar& /*db*/, std::vector<TermInformation>& /*records*/) {}

}  // namespace tavirol::WordPictureState
