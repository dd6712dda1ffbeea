#pragma once
// UserTermsApi: the user-data change endpoints of the public backend. One download of a
// page of changes since a cursor, and four uploads of change batches (terms, word lists,
// lesson records, synced settings). It keeps no state between calls; batching belongs to
// the callers.
#include "api/public_api/public_api_service.h"
#include "api/user_terms/user_terms_models.h"

#include <memory>
#include <vector>

namespace tavirol {

class UserTermsApi {
public:
    static inline const QString kTermsPath = QStringLiteral("/api/v1/public/user-data/terms/changes");
    static inline const QString kListsPath = QStringLiteral("/api/v1/public/user-data/term-lists/changes");
    static inline const QString kLessonsPath = QStringLiteral("/api/v1/public/user-data/lessons/changes");
    static inline const QString kSettingsPath = QStringLiteral("/api/v1/public/user-data/settings/changes");
    static constexpr int kPageLimit = 500;

    explicit UserTermsApi(std::shared_ptr<PublicApiService> api);

    // Each operation: an HTTP failure is logged as a warning and rethrown; an answer that
    // is no JSON object is logged and throws FormatException("Unexpected response format
    // for <operation>"); a value of the wrong type throws JsonReadException.
    QCoro::Task<UserTermsPage> download(std::int64_t since);
    QCoro::Task<UserTermChangesResponse> upload(std::vector<UserTermChange> changes);
    QCoro::Task<UserTermListChangesResponse> uploadLists(std::vector<UserTermListChange> lists);
    QCoro::Task<UserLessonChangesResponse> uploadLessons(std::vector<UserLessonChange> lessons);
    QCoro::Task<UserSettingChangesResponse> uploadSettings(std::vector<UserSettingChange> settings);

private:
    FamilyCall call(const char* failureLine, const char* operation) const;
    QCoro::Task<Json> post(QString path, Json body, FamilyCall call);

    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("user-terms-api")};
};

extern const Pod<UserTermsApi> userTermsApiPod;

}  // namespace tavirol
