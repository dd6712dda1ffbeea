#pragma once
// StoryContentService: asks the backend for a short story written around the user's words
// for one course, and its narration. Failures are logged (group "story-content-service") and passed on.
#include "api/learning_stories/learning_stories_api.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QCoroTask>
#include <memory>
#include <vector>

namespace tavirol {

class StoryContentService {
public:
    // Reads the stories client through its provider on each call.
    StoryContentService() = default;
    explicit StoryContentService(std::shared_ptr<LearningStoriesApi> api);

    // The story of the course with the backend id `courseRemoteId` around `words`.
    QCoro::Task<StoryResponse> createStory(QString courseRemoteId, std::vector<QString> words) const;
    // The narration of the stored story `storyId` with its timed paragraphs.
    QCoro::Task<StoryAudioResponse> createStoryAudio(QString courseRemoteId, QString storyId) const;

private:
    std::shared_ptr<LearningStoriesApi> api_;
    DevLogger log_{QStringLiteral("story-content-service")};
};

extern const Pod<StoryContentService> storyContentService;

}  // namespace tavirol
