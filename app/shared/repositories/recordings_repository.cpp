#include "shared/repositories/recordings_repository.h"

namespace tavirol {

QCoro::Task<std::int64_t> RecordingsRepository::deleteByUserIdAndCourseId(QString userId, std::int64_t courseId) const {
    auto db = co_await database();
    auto recordings = db->collection<Recording>();
    const auto ids = recordings
                         .filter(RecordingQuery::userIdEqualTo(userId) &&
                                 RecordingQuery::course(LearningCourseQuery::idEqualTo(courseId)))
                         .findIds();
    if (ids.empty()) co_return 0;
    std::vector<std::int64_t> listParts;
    std::vector<std::int64_t> storyParts;
    for (const std::int64_t id : ids) {
        for (const auto p : recordings.linkedIds(id, "audioListParts")) listParts.push_back(p);
        for (const auto p : recordings.linkedIds(id, "audioStoryParts")) storyParts.push_back(p);
    }
    co_return db->writeTxn([&] {
        db->collection<AudioListPart>().removeAll(listParts);
        db->collection<AudioStoryPart>().removeAll(storyParts);
        return recordings.removeAll(ids);
    });
}

}  // namespace tavirol
