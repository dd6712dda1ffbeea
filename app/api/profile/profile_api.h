#pragma once
// ProfileApi: the user name on the older backend.
#include "api/api_service.h"

#include <optional>

namespace tavirol {

struct ApiProfileModel {
    QString id;
    std::optional<QString> username;
    static ApiProfileModel fromJson(const Json& j);  // "avatar" must be a text when present
};

class ProfileApi {
public:
    explicit ProfileApi(std::shared_ptr<ApiService> api);
    QCoro::Task<ApiProfileModel> getUserProfile();
    QCoro::Task<void> setUsername(QString username);
    // The whole answer.
    QCoro::Task<HttpResponse> generateUsername();

private:
    std::shared_ptr<ApiService> api_;
    DevLogger log_{QStringLiteral("profile-api")};
};

extern const Pod<ProfileApi> profileApiPod;

}  // namespace tavirol
