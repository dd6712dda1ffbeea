#pragma once
// RecordingsRepository: the user's listening tracks. Only the deletion of one course's
// tracks is here so far (the course deletion uses it).
#include "shared/models/recording.h"
#include "shared/repositories/base_repository.h"

namespace tavirol {

class RecordingsRepository : public BaseRepository<Recording> {
public:
    using BaseRepository::BaseRepository;
    // Deletes the user's recordings linked to the course with that local id, with their
    // list and story parts, in one write transaction; gives how many recordings (0 without
    // a write). Render records join this deletion when they are stored.
    QCoro::Task<std::int64_t> deleteByUserIdAndCourseId(QString userId, std::int64_t courseId) const;
};

}  // namespace tavirol
