/*
 * Sends the learning course requests and turns the answers into typed records. Most methods follow
 * one path: build the request, hand it to requestObject with the log and error texts from call(),
 * await the JSON body and parse it with the response type's fromJson. createCourse takes its own
 * path because it must read the error body to recognise a course that already exists. Methods are
 * coroutines that take strings and requests by value, so the arguments live in the coroutine frame
 * and stay valid across the await. The object itself must outlive a running call, since log_ and
 * api_ are used through it.
 */
#include "api/user_data/user_data_api.h"

namespace tavirol {

namespace {
using QueryItem = std::pair<const char*, QString>;
// Lets a call site write {"role", value} and get the list type that makeRequest takes. Keys are
// read as Latin-1, so they should stay plain ASCII.
std::vector<std::pair<QString, QString>> queryOf(QueryItem a) { return {{QString::fromLatin1(a.first), a.second}}; }
std::vector<std::pair<QString, QString>> queryOf(QueryItem a, QueryItem b) {
    return {{QString::fromLatin1(a.first), a.second}, {QString::fromLatin1(b.first), b.second}};
}
}  // namespace

UserDataApi::UserDataApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

// The factory builds the API on whatever service publicApiServicePod hands out.
const Pod<UserDataApi> userDataApiPod([] { return std::make_shared<UserDataApi>(publicApiServicePod.get()); });

// Only the id is encoded; the suffix is appended as it is and must bring its own leading slash. Id
// "42" with "/voice-options" ends in "/learning-courses/42/voice-options".
QString UserDataApi::coursePath(const QString& courseId, const QString& suffix) const {
    return kBasePath + QLatin1Char('/') + encodePathSegment(courseId) + suffix;
}

// Bundles the log, the line for a failed request and the text for an answer of the wrong shape, so
// the methods report problems in one style. The operation name appears only in the format text.
FamilyCall UserDataApi::call(const QString& failureLine, const char* operation) const {
    return FamilyCall{log_, failureLine, QStringLiteral("Unexpected response format for ") + QLatin1String(operation)};
}

QCoro::Task<LearningCoursesListResponse> UserDataApi::getUserCourses(bool includeDeleted) {
    std::vector<std::pair<QString, QString>> query;
    // The parameter is left out when false instead of being sent as "false".
    if (includeDeleted) query.emplace_back(QStringLiteral("include_deleted"), QStringLiteral("true"));
    auto sending = requestObject(*api_, makeRequest("GET", kBasePath, std::nullopt, std::move(query)),
                                 call(QStringLiteral("Failed to get user courses"), "getUserCourses"));
    const Json body = co_await std::move(sending);
    co_return LearningCoursesListResponse::fromJson(body);
}

QCoro::Task<ApiLearningCourse> UserDataApi::createCourse(CreateLearningCourseRequest request) {
    // Used in log lines only: learning "es" with translation "en" reads "es_en".
    const QString pair = request.learningLanguageCode + QLatin1Char('_') + request.translationLanguageCode;
    HttpResponse response;
    std::optional<HttpException> failure;
    try {
        // Calls fetch directly instead of requestObject, so the HttpException arrives here with
        // its body and a conflict can be told apart from other errors.
        auto sending = api_->http().fetch(makeRequest("POST", kBasePath, request.toJson()));
        response = co_await std::move(sending);
    } catch (const HttpException& e) {
        // The exception is copied out so that the handling below runs outside the catch block,
        // with its own try for the error body.
        failure = e;
    }
    if (failure) {
        const Json& body = failure->responseData();
        if (body.is_object()) {
            std::optional<ApiErrorResponse> parsed;
            // An error body that does not fit the expected shape must not hide the HTTP failure.
            // The parse exception is swallowed, parsed stays empty and the original failure is
            // thrown further down.
            try {
                parsed = apiErrorResponseFromJson(body);
            } catch (const std::exception&) {
            }
            if (parsed) {
                // Conflict is checked first because it leaves with a different exception type. It
                // is logged as a warning, and the general error line below is not reached.
                if (const auto* conflict = std::get_if<ApiErrorConflict>(&*parsed)) {
                    log_.warning(QStringLiteral("Course already exists: ") + pair);
                    throw DuplicateCourseException(request.learningLanguageCode, request.translationLanguageCode,
                                                   conflict->message);
                }
                // These branches only add a more specific log line. Control then goes on to the
                // general line and the throw, so a recognised error is logged twice and still
                // reaches the caller as HttpException.
                if (const auto* e = std::get_if<ApiErrorBadRequest>(&*parsed))
                    log_.error(QStringLiteral("Bad request creating course: ") + e->message, LogError(*failure));
                else if (const auto* e = std::get_if<ApiErrorUnauthorized>(&*parsed))
                    log_.error(QStringLiteral("Unauthorized: ") + e->message);
                else if (const auto* e = std::get_if<ApiErrorInternalServer>(&*parsed))
                    log_.error(QStringLiteral("Server error creating course: ") + e->message, LogError(*failure));
                else if (const auto* e = std::get_if<ApiErrorUnknown>(&*parsed))
                    log_.error(QStringLiteral("Unknown API error (") + e->errorCode + QStringLiteral("): ") + e->message,
                               LogError(*failure));
            }
        }
        log_.error(QStringLiteral("Failed to create course: ") + pair, LogError(*failure));
        // Callers get the HTTP failure itself, with its status and body, for anything that was not
        // recognised as a conflict.
        throw *failure;
    }
    // Repeats by hand the shape check for this route, with the same wording that call() builds for
    // the other methods.
    if (!response.data.is_object()) {
        const QString text = QStringLiteral("Unexpected response format for createCourse");
        log_.error(text);
        throw FormatException(text);
    }
    co_return ApiLearningCourse::fromJson(response.data);
}

QCoro::Task<ApiLearningCourse> UserDataApi::getCourse(QString courseId) {
    auto sending = requestObject(*api_, makeRequest("GET", coursePath(courseId)),
                                 call(QStringLiteral("Failed to get course ") + courseId, "getCourse"));
    const Json body = co_await std::move(sending);
    co_return ApiLearningCourse::fromJson(body);
}

QCoro::Task<ApiLearningCourse> UserDataApi::updateCourse(QString courseId, UpdateLearningCourseRequest request) {
    // PATCH carries just what UpdateLearningCourseRequest writes, which is the preferences; the
    // languages are not sent.
    auto sending = requestObject(*api_, makeRequest("PATCH", coursePath(courseId), request.toJson()),
                                 call(QStringLiteral("Failed to update course ") + courseId, "updateCourse"));
    const Json body = co_await std::move(sending);
    co_return ApiLearningCourse::fromJson(body);
}

QCoro::Task<void> UserDataApi::deleteCourse(QString courseId) {
    // Uses requestAny because the answer body is not needed. The await still matters: it is where
    // a failed delete reaches the caller.
    auto sending = requestAny(*api_, makeRequest("DELETE", coursePath(courseId)),
                              call(QStringLiteral("Failed to delete course ") + courseId, "deleteCourse"));
    co_await std::move(sending);
}

QCoro::Task<BatchSyncResponse> UserDataApi::batchSync(std::vector<CreateLearningCourseRequest> creates) {
    BatchSyncRequest batch;
    batch.creates = std::move(creates);
    // Only creates is filled here, so in practice an empty argument triggers this. Since the
    // method is a coroutine, the exception reaches the caller when the task is awaited.
    if (batch.creates.empty() && batch.updates.empty())
        throw ArgumentException(QStringLiteral("Batch sync request cannot be empty"));
    auto sending = requestObject(*api_, makeRequest("POST", kBasePath + QStringLiteral("/batch"), batch.toJson()),
                                 call(QStringLiteral("Failed to batch sync courses"), "batchSync"));
    const Json body = co_await std::move(sending);
    co_return BatchSyncResponse::fromJson(body);
}

QCoro::Task<std::vector<Voice>> UserDataApi::getCourseVoiceOptions(QString courseId, CourseVoiceRole role) {
    auto sending = requestObject(
        *api_,
        makeRequest("GET", coursePath(courseId, QStringLiteral("/voice-options")), std::nullopt,
                    queryOf({"role", toStored(role)})),
        call(QStringLiteral("Failed to get voice options for course ") + courseId, "getCourseVoiceOptions"));
    const Json body = co_await std::move(sending);
    // Unwraps the response so that callers get the plain list; an answer without "voices" gives an
    // empty one.
    co_return CourseVoiceOptionsResponse::fromJson(body).voices;
}

QCoro::Task<ApiLearningCourse> UserDataApi::updateCourseVoiceSettings(QString courseId, CourseVoiceRole role,
                                                                      QString voiceName) {
    // The role goes in the body here, while the two voice GET requests put it in the query.
    Json payload = Json::object();
    payload["role"] = toStored(role).toStdString();
    payload["voice_name"] = voiceName.toStdString();
    auto sending = requestObject(
        *api_, makeRequest("PATCH", coursePath(courseId, QStringLiteral("/voice-settings")), payload),
        call(QStringLiteral("Failed to update voice settings for course ") + courseId, "updateCourseVoiceSettings"));
    const Json body = co_await std::move(sending);
    co_return ApiLearningCourse::fromJson(body);
}

QCoro::Task<CourseAudioResponse> UserDataApi::getCourseVoicePreview(QString courseId, CourseVoiceRole role,
                                                                    QString voiceName) {
    // A preview only reads: the voice name is a query value, and nothing is stored on the course
    // until updateCourseVoiceSettings is called.
    auto sending = requestObject(
        *api_,
        makeRequest("GET", coursePath(courseId, QStringLiteral("/voice-preview")), std::nullopt,
                    queryOf({"role", toStored(role)}, {"voice_name", voiceName})),
        call(QStringLiteral("Failed to get voice preview for course ") + courseId, "getCourseVoicePreview"));
    const Json body = co_await std::move(sending);
    co_return CourseAudioResponse::fromJson(body);
}

QCoro::Task<CourseAudioResponse> UserDataApi::createCoursePronunciation(QString courseId, QString text,
                                                                        CourseVoiceRole role,
                                                                        std::optional<double> pauseSeconds,
                                                                        std::optional<std::int64_t> senseId) {
    Json payload = Json::object();
    payload["role"] = toStored(role).toStdString();
    payload["text"] = text.toStdString();
    // Optional values are written only when set, so a pause of 0.0 is sent as 0.0 while an unset
    // one leaves the key out.
    if (pauseSeconds) payload["pause_seconds"] = *pauseSeconds;
    if (senseId) payload["sense_id"] = *senseId;
    auto sending = requestObject(
        *api_, makeRequest("POST", coursePath(courseId, QStringLiteral("/pronunciations")), payload),
        call(QStringLiteral("Failed to create pronunciation for course ") + courseId, "createCoursePronunciation"));
    const Json body = co_await std::move(sending);
    co_return CourseAudioResponse::fromJson(body);
}

QCoro::Task<AudioListPronunciationsResponse> UserDataApi::createAudioListPronunciations(
    QString courseId, std::vector<AudioListPronunciationItemRequest> items, double betweenClipPauseSeconds,
    double itemEndPauseSeconds) {
    Json payload = Json::object();
    payload["between_clip_pause_seconds"] = betweenClipPauseSeconds;
    payload["item_end_pause_seconds"] = itemEndPauseSeconds;
    // Set to an array before the loop so that an empty list is sent as [] and not left out. Unlike
    // batchSync, an empty list is not refused here.
    payload["items"] = Json::array();
    for (const auto& item : items) payload["items"].push_back(item.toJson());
    auto sending = requestObject(
        *api_, makeRequest("POST", coursePath(courseId, QStringLiteral("/audio-list-pronunciations")), payload),
        call(QStringLiteral("Failed to create audio list pronunciations for course ") + courseId,
             "createAudioListPronunciations"));
    const Json body = co_await std::move(sending);
    // Match the returned items by clientItemId and not by position, because entries that are not
    // objects are dropped while parsing.
    co_return AudioListPronunciationsResponse::fromJson(body);
}

}  // namespace tavirol
