/*
 * Forwards story and narration requests to the injected stories client, or to the provider's when
 * none was given. Both methods log a failure with the current stack trace and let it travel on to
 * the caller.
 */
#include "shared/services/story_content_service.h"

#include "services/firebase/cloud_support.h"

namespace tavirol {

const Pod<StoryContentService> storyContentService([] { return std::make_shared<StoryContentService>(); });

StoryContentService::StoryContentService(std::shared_ptr<LearningStoriesApi> api) : api_(std::move(api)) {}

QCoro::Task<StoryResponse> StoryContentService::createStory(QString courseRemoteId, std::vector<QString> words) const {
    LearningStoriesApi& api = api_ ? *api_ : learningStoriesApiPod();
    CreateStoryRequest request{std::move(words)};
    try {
        auto asking = api.createStory(courseRemoteId, std::move(request));
        // A failed request surfaces at the co_await, so the await has to stay inside the try to be
        // logged.
        co_return co_await std::move(asking);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to create story"), e, cloud_support::currentStackTrace());
        // A bare throw keeps the error's own type for the caller; `throw e` would cut it down to
        // std::exception.
        throw;
    }
}

QCoro::Task<StoryAudioResponse> StoryContentService::createStoryAudio(QString courseRemoteId, QString storyId) const {
    LearningStoriesApi& api = api_ ? *api_ : learningStoriesApiPod();
    try {
        auto asking = api.createStoryAudio(courseRemoteId, storyId);
        co_return co_await std::move(asking);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to create story audio"), e, cloud_support::currentStackTrace());
        throw;
    }
}

}  // namespace tavirol
