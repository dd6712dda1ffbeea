#include "api/user_terms/user_terms_api.h"

namespace tavirol {

namespace {
template <class T>
Json batchOf(const char* key, const std::vector<T>& items) {
    Json array = Json::array();
    for (const auto& item : items) array.push_back(item.toJson());
    Json body = Json::object();
    body[key] = std::move(array);
    return body;
}
}  // namespace

UserTermsApi::UserTermsApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

FamilyCall UserTermsApi::call(const char* failureLine, const char* operation) const {
    return FamilyCall{log_, QString::fromLatin1(failureLine),
                      QStringLiteral("Unexpected response format for ") + QLatin1String(operation), true};
}

QCoro::Task<Json> UserTermsApi::post(QString path, Json body, FamilyCall familyCall) {
    auto sending = requestObject(*api_, makeRequest("POST", std::move(path), std::move(body)), std::move(familyCall));
    co_return co_await std::move(sending);
}

QCoro::Task<UserTermsPage> UserTermsApi::download(std::int64_t since) {
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("since"), QString::number(since)},
                                                   {QStringLiteral("limit"), QString::number(kPageLimit)}};
    auto sending = requestObject(*api_, makeRequest("GET", kTermsPath, std::nullopt, std::move(query)),
                                 call("Failed to download words", "download"));
    const Json body = co_await std::move(sending);
    co_return UserTermsPage::fromJson(body);
}

QCoro::Task<UserTermChangesResponse> UserTermsApi::upload(std::vector<UserTermChange> changes) {
    auto sending = post(kTermsPath, batchOf("changes", changes), call("Failed to upload words", "upload"));
    const Json body = co_await std::move(sending);
    co_return UserTermChangesResponse::fromJson(body);
}

QCoro::Task<UserTermListChangesResponse> UserTermsApi::uploadLists(std::vector<UserTermListChange> lists) {
    auto sending = post(kListsPath, batchOf("lists", lists), call("Failed to upload word lists", "uploadLists"));
    const Json body = co_await std::move(sending);
    co_return UserTermListChangesResponse::fromJson(body);
}

QCoro::Task<UserLessonChangesResponse> UserTermsApi::uploadLessons(std::vector<UserLessonChange> lessons) {
    auto sending = post(kLessonsPath, batchOf("lessons", lessons), call("Failed to upload lessons", "uploadLessons"));
    const Json body = co_await std::move(sending);
    co_return UserLessonChangesResponse::fromJson(body);
}

QCoro::Task<UserSettingChangesResponse> UserTermsApi::uploadSettings(std::vector<UserSettingChange> settings) {
    auto sending =
        post(kSettingsPath, batchOf("settings", settings), call("Failed to upload settings", "uploadSettings"));
    const Json body = co_await std::move(sending);
    co_return UserSettingChangesResponse::fromJson(body);
}

const Pod<UserTermsApi> userTermsApiPod([] { return std::make_shared<UserTermsApi>(publicApiServicePod.get()); });

}  // namespace tavirol
