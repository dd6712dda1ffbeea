/*
 * These plain value records carry learning-course data between the app and the backend's JSON.
 * Request types offer toJson, response types offer fromJson, and the course and its chosen voices
 * have both since they travel in both directions. Single courses nest into the list, batch and
 * error records, while audio stays base64 text until an accessor decodes it. Backend failures
 * become one variant, with a separate exception for a course that already exists.
 */
#pragma once
// Records of the learning-course family: courses, voices, pronunciations, batches and
// the backend's error body.
#include "api/api_json.h"
#include "base/errors/app_error.h"
#include "base/time/instant.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tavirol {

enum class CourseVoiceRole { learning, translation };
QString toStored(CourseVoiceRole role);  // "learning", "translation"

// Equality compares the optional gender too, so a voice without one differs from a voice whose
// gender is an empty text.
struct CourseVoice {
    QString name;
    QString languageCode;
    std::optional<QString> ssmlGender;
    static CourseVoice fromJson(const Json& j);
    Json toJson() const;
    bool operator==(const CourseVoice&) const = default;
};

struct ApiLearningCourse {
    QString id;
    QString learningLanguageCode;
    QString translationLanguageCode;
    // Preferences are held as JSON text, not as a parsed tree, and the default is an empty object.
    // Equality therefore compares characters: {"a":1} and { "a": 1 } make two courses unequal.
    QString preferencesJson = QStringLiteral("{}");
    std::optional<CourseVoice> learningVoice;
    std::optional<CourseVoice> translationVoice;
    Instant createdAt;
    Instant updatedAt;
    std::optional<Instant> deletedAt;
    static ApiLearningCourse fromJson(const Json& j);
    Json toJson() const;
    bool operator==(const ApiLearningCourse&) const = default;
};

// Unlike CourseVoice, which has one required language code, this one may list several, and an
// absent list is distinct from an empty one.
struct Voice {
    std::optional<QString> name;
    std::optional<std::vector<QString>> languageCodes;
    std::optional<QString> ssmlGender;
    bool isFree = false;
    bool isDefault = false;
    static Voice fromJson(const Json& j);
    bool operator==(const Voice&) const = default;
};

struct CourseVoiceOptionsResponse {
    std::vector<Voice> voices;
    static CourseVoiceOptionsResponse fromJson(const Json& j);
};

struct LearningCoursesListResponse {
    std::vector<ApiLearningCourse> courses;
    static LearningCoursesListResponse fromJson(const Json& j);
};

struct CreateLearningCourseRequest {
    QString learningLanguageCode;
    QString translationLanguageCode;
    QString preferencesJson = QStringLiteral("{}");
    Json toJson() const;
    bool operator==(const CreateLearningCourseRequest&) const = default;
};

struct UpdateLearningCourseRequest {
    QString preferencesJson;
    // Answers false whatever preferencesJson holds, so a caller that skips empty updates still
    // sends this one.
    bool isEmpty() const { return false; }
    Json toJson() const;
};

struct BatchSyncRequest {
    std::vector<CreateLearningCourseRequest> creates;
    // The map holds at most one update per key, whereas creates is a plain list that keeps its
    // order and may hold equal entries.
    std::map<QString, UpdateLearningCourseRequest> updates;
    Json toJson() const;
};

struct BatchSyncError {
    std::int64_t index = 0;
    QString error;
    QString message;
    static BatchSyncError fromJson(const Json& j);
};

// The three lists are independent, so one answer can carry both records and errors; look at errors
// even when created or updated has entries.
struct BatchSyncResponse {
    std::vector<ApiLearningCourse> created;
    std::vector<ApiLearningCourse> updated;
    std::vector<BatchSyncError> errors;
    static BatchSyncResponse fromJson(const Json& j);
};

struct CourseAudioResponse {
    std::optional<QString> audioBase64;
    // Decodes again on every call, so keep the result if it is needed twice. Missing audio is
    // decoded as an empty text; test audioBase64 itself to tell the two apart.
    QByteArray audioContentAsBytes() const { return base64::decode(audioBase64.value_or(QString())); }
    static CourseAudioResponse fromJson(const Json& j);
};

struct AudioListPronunciationItemRequest {
    QString clientItemId;
    std::optional<QString> originalText;
    std::optional<QString> translationText;
    std::optional<QString> exampleText;
    Json toJson() const;
};

// The three audio fields mirror the three texts of the request item, and clientItemId appears in
// both, so an answer can be paired with its item without relying on list order. Any of the three
// may be absent on its own.
struct AudioListPronunciationItemResponse {
    QString clientItemId;
    std::optional<QString> originalAudioBase64;
    std::optional<QString> translationAudioBase64;
    std::optional<QString> exampleAudioBase64;
    QByteArray originalAudioBytes() const { return base64::decode(originalAudioBase64.value_or(QString())); }
    QByteArray translationAudioBytes() const { return base64::decode(translationAudioBase64.value_or(QString())); }
    QByteArray exampleAudioBytes() const { return base64::decode(exampleAudioBase64.value_or(QString())); }
    static AudioListPronunciationItemResponse fromJson(const Json& j);
};

struct AudioListPronunciationsResponse {
    std::vector<AudioListPronunciationItemResponse> items;
    static AudioListPronunciationsResponse fromJson(const Json& j);
};

// The backend's error body: {"error": code, "message": text, "details": object|null}.
struct ApiErrorConflict { QString message; };
struct ApiErrorBadRequest { QString message; };
struct ApiErrorUnauthorized { QString message; };
struct ApiErrorInternalServer { QString message; };
// The other alternatives need no code because their type already tells it; this one keeps the code
// as text. For code "busy" and message "later", toString gives ApiErrorUnknown(errorCode: busy,
// message: later).
struct ApiErrorUnknown {
    QString errorCode;
    QString message;
    QString toString() const {
        return QStringLiteral("ApiErrorUnknown(errorCode: ") + errorCode + QStringLiteral(", message: ") + message +
               QLatin1Char(')');
    }
};
using ApiErrorResponse =
    std::variant<ApiErrorConflict, ApiErrorBadRequest, ApiErrorUnauthorized, ApiErrorInternalServer, ApiErrorUnknown>;
// A default-constructed ApiErrorResponse holds the first alternative, ApiErrorConflict, so the
// order of the variant's types matters to code that creates one without a value.
ApiErrorResponse apiErrorResponseFromJson(const Json& j);

// The backend already has the course that a creation asked for.
class DuplicateCourseException : public AppError {
public:
    DuplicateCourseException(QString learningLanguageCode, QString translationLanguageCode, QString message);
    // The getters return references into the exception, so copy a text that must outlive the catch
    // block.
    const QString& learningLanguageCode() const { return learning_; }
    const QString& translationLanguageCode() const { return translation_; }
    const QString& message() const { return message_; }
    QString toString() const;

private:
    QString learning_;
    QString translation_;
    QString message_;
};

}  // namespace tavirol
