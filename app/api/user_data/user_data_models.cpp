/*
 * Converts course, voice and audio records to and from JSON, and error bodies into a variant with
 * one type per known error code. Reading is stricter than for optional extras elsewhere: ids,
 * languages and timestamps are required, and a list of the wrong type throws JsonReadException.
 * The two list helpers differ in how they treat a bad item, so the choice between them decides
 * whether one bad entry is skipped or fails the whole answer. Writing leaves out optional members
 * that are not set.
 */
#include "api/user_data/user_data_models.h"

namespace tavirol {

// These words are sent as the "role" value in queries and bodies, so changing them changes the
// requests.
QString toStored(CourseVoiceRole role) {
    return role == CourseVoiceRole::learning ? QStringLiteral("learning") : QStringLiteral("translation");
}

namespace {

// Throws for text that is present but does not parse, so a course never carries a made-up
// timestamp.
Instant requiredInstant(const Json& j, const char* key) {
    const QString text = json::requiredString(j, key);
    const auto parsed = iso8601::parse(text);
    if (!parsed) throw JsonReadException(QStringLiteral("\"%1\" is not an ISO-8601 date-time").arg(QLatin1String(key)));
    return *parsed;
}

// A voice that is missing or not an object counts as not chosen. An object is parsed in full, so
// one without its required fields still goes through the strict checks of CourseVoice.
std::optional<CourseVoice> voiceOrNothing(const Json& j, const char* key) {
    const Json* v = json::member(j, key);
    if (!v || !v->is_object()) return std::nullopt;
    return CourseVoice::fromJson(*v);
}

// Skips items that are not objects but refuses a value that is not a list. Used where losing one
// entry is acceptable, such as voices and audio items.
template <class T>
std::vector<T> objectsOnly(const Json& j, const char* key) {
    std::vector<T> out;
    const Json* v = json::present(j, key);
    if (!v) return out;
    if (!v->is_array()) throw JsonReadException(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    for (const auto& item : *v)
        if (item.is_object()) out.push_back(T::fromJson(item));
    return out;
}

// Passes each item through json::requireObject instead of skipping it, so the result has one
// record per list entry. Used for courses and batch results, where a silent gap would look like a
// missing course.
template <class T>
std::vector<T> everyItemAnObject(const Json& j, const char* key) {
    std::vector<T> out;
    const Json* v = json::present(j, key);
    if (!v) return out;
    if (!v->is_array()) throw JsonReadException(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    for (const auto& item : *v) out.push_back(T::fromJson(json::requireObject(item, key)));
    return out;
}

}  // namespace

CourseVoice CourseVoice::fromJson(const Json& j) {
    CourseVoice v;
    v.name = json::requiredString(j, "name");
    v.languageCode = json::requiredString(j, "language_code");
    v.ssmlGender = json::optionalString(j, "ssml_gender");
    return v;
}

Json CourseVoice::toJson() const {
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["language_code"] = languageCode.toStdString();
    if (ssmlGender) j["ssml_gender"] = ssmlGender->toStdString();
    return j;
}

ApiLearningCourse ApiLearningCourse::fromJson(const Json& j) {
    ApiLearningCourse c;
    c.id = json::requiredString(j, "id");
    c.learningLanguageCode = json::requiredString(j, "learning_language_code");
    c.translationLanguageCode = json::requiredString(j, "translation_language_code");
    // Defaults to an empty JSON object as text, so code that parses the preferences gets valid
    // JSON.
    c.preferencesJson = json::stringOr(j, "preferences_json", QStringLiteral("{}"));
    c.learningVoice = voiceOrNothing(j, "learning_voice");
    c.translationVoice = voiceOrNothing(j, "translation_voice");
    c.createdAt = requiredInstant(j, "created_at");
    c.updatedAt = requiredInstant(j, "updated_at");
    // An absent key means the course is not deleted; a key that is present must hold a valid
    // date-time, or the whole course is refused.
    if (json::present(j, "deleted_at")) c.deletedAt = requiredInstant(j, "deleted_at");
    return c;
}

Json ApiLearningCourse::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["learning_language_code"] = learningLanguageCode.toStdString();
    j["translation_language_code"] = translationLanguageCode.toStdString();
    j["preferences_json"] = preferencesJson.toStdString();
    // Unset voices and an unset deletion time leave their keys out, which fromJson reads back as
    // unset.
    if (learningVoice) j["learning_voice"] = learningVoice->toJson();
    if (translationVoice) j["translation_voice"] = translationVoice->toJson();
    j["created_at"] = iso8601::toUtcString(createdAt).toStdString();
    j["updated_at"] = iso8601::toUtcString(updatedAt).toStdString();
    if (deletedAt) j["deleted_at"] = iso8601::toUtcString(*deletedAt).toStdString();
    return j;
}

Voice Voice::fromJson(const Json& j) {
    Voice v;
    v.name = json::optionalString(j, "name");
    // A missing list leaves languageCodes empty, while a value of another type is an error.
    if (const Json* codes = json::present(j, "language_codes")) {
        if (!codes->is_array()) throw JsonReadException(QStringLiteral("\"language_codes\" must be a list"));
        v.languageCodes = json::textItems(*codes);
    }
    v.ssmlGender = json::optionalString(j, "ssml_gender");
    (void)json::optionalInt(j, "natural_sample_rate_hertz");
    v.isFree = json::boolOr(j, "is_free", false);
    v.isDefault = json::boolOr(j, "is_default", false);
    return v;
}

CourseVoiceOptionsResponse CourseVoiceOptionsResponse::fromJson(const Json& j) {
    return {objectsOnly<Voice>(j, "voices")};
}

LearningCoursesListResponse LearningCoursesListResponse::fromJson(const Json& j) {
    return {everyItemAnObject<ApiLearningCourse>(j, "courses")};
}

Json CreateLearningCourseRequest::toJson() const {
    Json j = Json::object();
    j["learning_language_code"] = learningLanguageCode.toStdString();
    j["translation_language_code"] = translationLanguageCode.toStdString();
    j["preferences_json"] = preferencesJson.toStdString();
    return j;
}

Json UpdateLearningCourseRequest::toJson() const {
    Json j = Json::object();
    j["preferences_json"] = preferencesJson.toStdString();
    return j;
}

// Both keys are written even when empty, as [] and {}. Creates form a list because they have no id
// yet, while updates are an object keyed by course id.
Json BatchSyncRequest::toJson() const {
    Json j = Json::object();
    j["creates"] = Json::array();
    for (const auto& c : creates) j["creates"].push_back(c.toJson());
    j["updates"] = Json::object();
    for (const auto& [id, u] : updates) j["updates"][id.toStdString()] = u.toJson();
    return j;
}

// All three fields are required, so one incomplete error entry fails the whole batch response.
BatchSyncError BatchSyncError::fromJson(const Json& j) {
    return {json::requiredInt(j, "index"), json::requiredString(j, "error"), json::requiredString(j, "message")};
}

BatchSyncResponse BatchSyncResponse::fromJson(const Json& j) {
    BatchSyncResponse r;
    r.created = everyItemAnObject<ApiLearningCourse>(j, "created");
    r.updated = everyItemAnObject<ApiLearningCourse>(j, "updated");
    r.errors = everyItemAnObject<BatchSyncError>(j, "errors");
    return r;
}

CourseAudioResponse CourseAudioResponse::fromJson(const Json& j) { return {json::optionalString(j, "audio_base64")}; }

Json AudioListPronunciationItemRequest::toJson() const {
    Json j = Json::object();
    j["client_item_id"] = clientItemId.toStdString();
    // A part that is not set is left out, so an item can ask for, say, the original and the
    // translation without an example.
    if (originalText) j["original_text"] = originalText->toStdString();
    if (translationText) j["translation_text"] = translationText->toStdString();
    if (exampleText) j["example_text"] = exampleText->toStdString();
    return j;
}

AudioListPronunciationItemResponse AudioListPronunciationItemResponse::fromJson(const Json& j) {
    AudioListPronunciationItemResponse r;
    // The id is required because it is the link back to the request item; each clip may be missing
    // on its own.
    r.clientItemId = json::requiredString(j, "client_item_id");
    r.originalAudioBase64 = json::optionalString(j, "original_audio_base64");
    r.translationAudioBase64 = json::optionalString(j, "translation_audio_base64");
    r.exampleAudioBase64 = json::optionalString(j, "example_audio_base64");
    return r;
}

AudioListPronunciationsResponse AudioListPronunciationsResponse::fromJson(const Json& j) {
    return {objectsOnly<AudioListPronunciationItemResponse>(j, "items")};
}

// Throws when "error" or "message" is missing, which createCourse catches and treats as an
// unrecognised body. A code outside the four known ones, such as "rate_limited", becomes
// ApiErrorUnknown, which keeps the code next to the message.
ApiErrorResponse apiErrorResponseFromJson(const Json& j) {
    const QString code = json::requiredString(j, "error");
    const QString message = json::requiredString(j, "message");
    // Only the type of "details" is checked; its content is not kept.
    if (const Json* d = json::present(j, "details"); d && !d->is_object())
        throw JsonReadException(QStringLiteral("\"details\" must be an object"));
    if (code == QLatin1String("conflict")) return ApiErrorConflict{message};
    if (code == QLatin1String("bad_request")) return ApiErrorBadRequest{message};
    if (code == QLatin1String("unauthorized")) return ApiErrorUnauthorized{message};
    if (code == QLatin1String("internal_server_error")) return ApiErrorInternalServer{message};
    return ApiErrorUnknown{code, message};
}

// The base class is initialised before the members, so the message text is built while the
// parameters still hold their values and the moves come after. Learning "es", translation "en" and
// message "exists" give "DuplicateCourseException: exists (es -> en)".
DuplicateCourseException::DuplicateCourseException(QString learning, QString translation, QString message)
    : AppError(QStringLiteral("DuplicateCourseException: ") + message + QStringLiteral(" (") + learning + QStringLiteral(" -> ") +
               translation + QLatin1Char(')')),
      learning_(std::move(learning)),
      translation_(std::move(translation)),
      message_(std::move(message)) {}

QString DuplicateCourseException::toString() const { return QString::fromStdString(what()); }

}  // namespace tavirol
