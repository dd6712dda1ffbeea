/*
 * Reads and changes the user name over the HTTP client of the shared ApiService. Answers are
 * checked for shape as they are turned into a model, except the one from generating a name, which
 * goes back undecoded for the caller to search.
 */
#include "api/profile/profile_api.h"

namespace tavirol {

ApiProfileModel ApiProfileModel::fromJson(const Json& j) {
    ApiProfileModel m;
    m.id = json::requiredString(j, "id");
    m.username = json::optionalString(j, "username");
    (void)json::optionalString(j, "avatar");
    return m;
}

ProfileApi::ProfileApi(std::shared_ptr<ApiService> api) : api_(std::move(api)) {}

const Pod<ProfileApi> profileApiPod([] { return std::make_shared<ProfileApi>(apiServicePod.get()); });

QCoro::Task<ApiProfileModel> ProfileApi::getUserProfile() {
    auto call = api_->http().get(QStringLiteral("/profile"));
    const HttpResponse response = co_await std::move(call);
    co_return ApiProfileModel::fromJson(json::requireObject(response.data, "the profile answer"));
}

QCoro::Task<void> ProfileApi::setUsername(QString username) {
    Json body = Json::object();
    body["username"] = username.toStdString();
    try {
        auto call = api_->http().put(QStringLiteral("/profile/set-username"), std::move(body));
        co_await std::move(call);
    } catch (const HttpException& e) {
        // Logged here and thrown on unchanged, because SupabaseUsernameSource::setUsername builds
        // the user's message from this same exception.
        log_.error(QStringLiteral("Error during user setting username"), LogError(e));
        throw;
    }
}

QCoro::Task<HttpResponse> ProfileApi::generateUsername() {
    auto call = api_->http().post(QStringLiteral("/profile/generate-username"));
    // The answer's shape is not checked, so a caller must expect a body without a "username".
    co_return co_await std::move(call);
}

}  // namespace tavirol
