/*
 * Declares the story request, the decoded answers and the client that exchanges them. createStory
 * sends the words and yields a StoryResponse, whose storyId is then passed to createStoryAudio to
 * get the narration. The records are plain values, and the client shares ownership of the service
 * it sends through.
 */
#pragma once
// LearningStoriesApi: short stories written around the user's words for one course, and
// their spoken audio with timed segments.
#include "api/public_api/public_api_service.h"

#include <QByteArray>
#include <vector>

namespace tavirol {

struct CreateStoryRequest {
    std::vector<QString> words;
    Json toJson() const;
};

struct StoryParagraph {
    QString text;
    static StoryParagraph fromJson(const Json& j);
};

struct StoryResponse {
    QString storyId;
    QString title;
    std::vector<StoryParagraph> paragraphs;
    static StoryResponse fromJson(const Json& j);
};

struct TranscriptionSegment {
    std::int64_t index = 0;
    QString text;
    std::int64_t start = 0;
    std::int64_t end = 0;
    static TranscriptionSegment fromJson(const Json& j);
    Json toJson() const;
    bool operator==(const TranscriptionSegment&) const = default;
};

struct StoryAudioResponse {
    QString audioBase64;
    std::int64_t durationMs = 0;  // the narration's length as the backend measured it
    std::vector<TranscriptionSegment> segments;
    // Decodes the whole text again on each call, so keep the result when the bytes are needed more
    // than once.
    QByteArray audioContentAsBytes() const { return base64::decode(audioBase64); }
    static StoryAudioResponse fromJson(const Json& j);
};

class LearningStoriesApi {
public:
    explicit LearningStoriesApi(std::shared_ptr<PublicApiService> api);
    // Arguments are taken by value so that the coroutine owns them; the caller's own strings may
    // be gone before the task finishes.
    QCoro::Task<StoryResponse> createStory(QString courseRemoteId, CreateStoryRequest request);
    QCoro::Task<StoryAudioResponse> createStoryAudio(QString courseRemoteId, QString storyId);

private:
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("learning-stories-api")};
};

extern const Pod<LearningStoriesApi> learningStoriesApiPod;

}  // namespace tavirol
