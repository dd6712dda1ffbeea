#pragma once
// AuthApi: the sign-in bridge and account deletion on the older backend.
#include "api/api_service.h"

namespace tavirol {

class AuthApi {
public:
    explicit AuthApi(std::shared_ptr<ApiService> api);
    // Logs the cloud user in to the older backend. Never fails: false on any failure,
    // and false without a request when no identity token has been set.
    QCoro::Task<bool> loginWithFirebase(QString uid);
    // DELETE "/auth"; a failure is logged and passed on.
    QCoro::Task<void> deleteUser();

private:
    std::shared_ptr<ApiService> api_;
    DevLogger log_{QStringLiteral("auth-api")};
};

extern const Pod<AuthApi> authApiPod;

}  // namespace tavirol
