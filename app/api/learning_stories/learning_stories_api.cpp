/*
 * Asks the backend to write a story for a course and to narrate it, and decodes both answers. Both
 * calls are POSTs under the path from coursePath; they go through requestObject and turn the
 * awaited body into a typed result with fromJson. The audio call needs a story id, which the story
 * answer supplies, so the story comes first. Decoding throws when a required list is missing or
 * has another type.
 */
#include "api/learning_stories/learning_stories_api.h"

namespace tavirol {

namespace {

const QString kShape = QStringLiteral("Unexpected learning stories response shape");

// The result refers into j and is not a copy, so j has to outlive its use. A missing key and a
// value of the wrong type give different messages.
const Json& requiredList(const Json& j, const char* key) {
    const Json* v = json::present(j, key);
    if (!v) throw JsonReadException(QStringLiteral("missing required \"%1\"").arg(QLatin1String(key)));
    if (!v->is_array()) throw JsonReadException(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    return *v;
}

// Elements that are not objects are dropped silently, so a list of one object, a null and a 7
// yields one T. The result can be shorter than the list, and positions in it need not match those
// in the answer. An exception from T::fromJson ends the whole conversion.
template <class T>
std::vector<T> objectsOf(const Json& list) {
    std::vector<T> out;
    for (const auto& item : list)
        if (item.is_object()) out.push_back(T::fromJson(item));
    return out;
}

// The id is encoded as one path segment: "a/b" becomes "a%2Fb" and cannot add a level to the path.
QString coursePath(const QString& courseRemoteId) {
    return QStringLiteral("/api/v1/public/user-data/learning-courses/") + encodePathSegment(courseRemoteId);
}

}  // namespace

Json CreateStoryRequest::toJson() const {
    Json j = Json::object();
    j["words"] = Json::array();
    for (const auto& w : words) j["words"].push_back(w.toStdString());
    return j;
}

// The index is read only to require it; its value is discarded, and paragraphs keep the order of
// the list they came in.
StoryParagraph StoryParagraph::fromJson(const Json& j) {
    (void)json::requiredInt(j, "index");
    return {json::requiredString(j, "text")};
}

// The words must be present as a list or the story is rejected, although neither they nor the
// course id are kept in the result.
StoryResponse StoryResponse::fromJson(const Json& j) {
    StoryResponse r;
    r.storyId = json::requiredString(j, "story_id");
    (void)json::optionalInt(j, "learning_course_id");
    (void)json::textItems(requiredList(j, "words"));
    r.title = json::requiredString(j, "title");
    r.paragraphs = objectsOf<StoryParagraph>(requiredList(j, "paragraphs"));
    return r;
}

// A segment without text is kept with an empty text, while its index and both time marks are
// required.
TranscriptionSegment TranscriptionSegment::fromJson(const Json& j) {
    return {json::requiredInt(j, "index"), json::stringOr(j, "text", {}), json::requiredInt(j, "start"),
            json::requiredInt(j, "end")};
}

Json TranscriptionSegment::toJson() const {
    Json j = Json::object();
    j["index"] = index;
    j["text"] = text.toStdString();
    j["start"] = start;
    j["end"] = end;
    return j;
}

StoryAudioResponse StoryAudioResponse::fromJson(const Json& j) {
    StoryAudioResponse r;
    r.audioBase64 = json::requiredString(j, "audio_base64");
    r.durationMs = json::requiredInt(j, "duration_ms");
    r.segments = objectsOf<TranscriptionSegment>(requiredList(j, "segments"));
    return r;
}

LearningStoriesApi::LearningStoriesApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

const Pod<LearningStoriesApi> learningStoriesApiPod(
    [] { return std::make_shared<LearningStoriesApi>(publicApiServicePod.get()); });

QCoro::Task<StoryResponse> LearningStoriesApi::createStory(QString courseRemoteId, CreateStoryRequest request) {
    FamilyCall call{log_, QStringLiteral("Failed to create story"), kShape};
    call.logFormat = false;
    auto sending = requestObject(
        *api_, makeRequest("POST", coursePath(courseRemoteId) + QStringLiteral("/stories"), request.toJson()), call);
    const Json body = co_await std::move(sending);
    // Decoding runs after requestObject has finished, so an exception from fromJson goes straight
    // to the caller.
    co_return StoryResponse::fromJson(body);
}

// The request has no body: the path alone names the course and the story, each id encoded as its
// own segment.
QCoro::Task<StoryAudioResponse> LearningStoriesApi::createStoryAudio(QString courseRemoteId, QString storyId) {
    FamilyCall call{log_, QStringLiteral("Failed to create story audio"), kShape};
    call.logFormat = false;
    auto sending = requestObject(
        *api_,
        makeRequest("POST", coursePath(courseRemoteId) + QStringLiteral("/stories/") + encodePathSegment(storyId) +
                                QStringLiteral("/audio")),
        call);
    const Json body = co_await std::move(sending);
    co_return StoryAudioResponse::fromJson(body);
}

}  // namespace tavirol
