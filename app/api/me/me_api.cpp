/*
 * Sends the profile, attribution and user-name requests of the signed-in user. patchMe decodes the
 * object that comes back, while patchMarketingAttribution ignores the answer's content. The three
 * user-name methods differ only in the request and failure text they hand to usernameCall, which
 * checks the answer for all of them.
 */
#include "api/me/me_api.h"

namespace tavirol {

MeApi::MeApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

const Pod<MeApi> meApiPod([] { return std::make_shared<MeApi>(publicApiServicePod.get()); });

QCoro::Task<MeResponse> MeApi::patchMe(PatchMeRequest request) {
    auto call = requestObject(
        *api_, makeRequest("PATCH", QStringLiteral("/api/v1/public/me"), request.toJson()),
        FamilyCall{log_, QStringLiteral("Failed to patch authenticated user profile"),
                   QStringLiteral("Unexpected response format for patchMe")});
    const Json body = co_await std::move(call);
    co_return MeResponse::fromJson(body);
}

QCoro::Task<void> MeApi::patchMarketingAttribution(MarketingAttributionPatch patch) {
    // toJson leaves out blank values, so without this return a patch of blanks would go out as an
    // empty "attribution" object.
    if (!patch.hasUsefulData()) co_return;
    Json payload = Json::object();
    payload["attribution"] = patch.toJson();
    auto call = requestAny(*api_, makeRequest("PATCH", QStringLiteral("/api/v1/public/me"), payload),
                           FamilyCall{log_, QStringLiteral("Failed to patch marketing attribution"), {}});
    // Awaited for completion and failure only; the body is not looked at, so its shape does not
    // matter.
    co_await std::move(call);
}

// Accepts a name only from an object with a text under "username": {"username": ""} gives an empty
// name, while {"username": null} or a bare text throws.
QCoro::Task<QString> MeApi::usernameCall(HttpRequest request, QString failureLine) {
    auto call = requestAny(*api_, std::move(request), FamilyCall{log_, failureLine, {}});
    const Json body = co_await std::move(call);
    const Json* name = json::member(body, "username");
    if (body.is_object() && name && name->is_string()) co_return QString::fromStdString(name->get<std::string>());
    // A text body is quoted as it is and anything else is dumped as JSON, so the body "hi" ends
    // the message with hi, without the quotation marks that dump would add.
    const QString text = body.is_string() ? QString::fromStdString(body.get<std::string>())
                                          : QString::fromStdString(body.dump());
    throw FormatException(QStringLiteral("Unexpected username response: ") + text);
}

QCoro::Task<QString> MeApi::getUsername() {
    auto call = usernameCall(makeRequest("GET", QStringLiteral("/api/v1/public/me/username")),
                             QStringLiteral("Failed to get username"));
    co_return co_await std::move(call);
}

// The name is sent unchanged, with no trimming or checking here. The result is the name in the
// answer, not the argument, so callers should keep the returned one.
QCoro::Task<QString> MeApi::setUsername(QString username) {
    Json payload = Json::object();
    payload["username"] = username.toStdString();
    auto call = usernameCall(makeRequest("PUT", QStringLiteral("/api/v1/public/me/username"), payload),
                             QStringLiteral("Failed to set username"));
    co_return co_await std::move(call);
}

QCoro::Task<QString> MeApi::generateUsername() {
    auto call = usernameCall(makeRequest("POST", QStringLiteral("/api/v1/public/me/username/generate")),
                             QStringLiteral("Failed to generate username"));
    co_return co_await std::move(call);
}

}  // namespace tavirol
