#pragma once
// MeApi: the signed-in user's own backend profile under "/api/v1/public/me".
#include "api/me/me_models.h"
#include "api/public_api/public_api_service.h"

namespace tavirol {

class MeApi {
public:
    explicit MeApi(std::shared_ptr<PublicApiService> api);
    QCoro::Task<MeResponse> patchMe(PatchMeRequest request);
    // Sends nothing when the patch has no useful data.
    QCoro::Task<void> patchMarketingAttribution(MarketingAttributionPatch patch);
    // The user-name operations give "username" exactly as received; another answer
    // fails with FormatException("Unexpected username response: " + body).
    QCoro::Task<QString> getUsername();
    QCoro::Task<QString> setUsername(QString username);
    QCoro::Task<QString> generateUsername();

private:
    QCoro::Task<QString> usernameCall(HttpRequest request, QString failureLine);
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("me-api")};
};

extern const Pod<MeApi> meApiPod;

}  // namespace tavirol
