/*
 * Sends a JPEG to the backend and turns the answer into either a stored picture or a reason for
 * refusal. The upload has two ways out: an accepted request's body goes through resultFrom, a
 * failed request's status and body through refusalFrom. Failures that refusalFrom does not
 * recognise are logged and go on to the caller as exceptions.
 */
#include "api/user_term_pictures/user_term_pictures_api.h"

#include "api/api_json.h"

namespace tavirol {

namespace {
// A text member, empty when absent; nothing when present with another type.
std::optional<QString> textMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    // Null counts as absent. The returned optional thus separates two cases: an empty text means
    // nothing was given, no value means the type was wrong.
    if (it == object.end() || it->is_null()) return QString();
    if (!it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}
}  // namespace

std::optional<UserTermPicture> UserTermPicture::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto id = textMember(value, "id");
    const auto full = textMember(value, "full_url");
    const auto thumb = textMember(value, "thumb_url");
    // A thumb_url of the wrong type, such as a number, rejects the whole picture, while an absent,
    // null or empty one is accepted and replaced by the full address below.
    if (!id || !full || !thumb || id->isEmpty() || full->isEmpty()) return std::nullopt;
    return UserTermPicture{*id, *full, thumb->isEmpty() ? *full : *thumb};
}

QString toString(WordPictureRefusal refusal) {
    switch (refusal) {
        case WordPictureRefusal::invalid: return QStringLiteral("invalid");
        case WordPictureRefusal::dailyLimit: return QStringLiteral("dailyLimit");
        case WordPictureRefusal::totalLimit: return QStringLiteral("totalLimit");
        case WordPictureRefusal::switchedOff: return QStringLiteral("switchedOff");
    }
    // Reached just for a value outside the enumerators, for example one made by a cast.
    return {};
}

UserTermPicturesApi::UserTermPicturesApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

WordPictureUploadResult UserTermPicturesApi::resultFrom(const Json& body) {
    if (!body.is_object()) throw FormatException(QStringLiteral("Unexpected word picture response"));
    // This check comes before the picture is looked for, because a switched-off answer without a
    // picture would otherwise throw. A missing or non-boolean "enabled" does not count as off.
    if (const auto it = body.find("enabled"); it != body.end() && it->is_boolean() && !it->get<bool>())
        return {std::nullopt, WordPictureRefusal::switchedOff};
    const auto it = body.find("picture");
    auto picture = it == body.end() ? std::nullopt : UserTermPicture::fromJson(*it);
    if (!picture) throw FormatException(QStringLiteral("Word picture response without a picture"));
    return {std::move(picture), std::nullopt};
}

std::optional<WordPictureRefusal> UserTermPicturesApi::refusalFrom(std::optional<int> status, const Json& body) {
    // Stays unset at any missing or mistyped level of details.reason. An unset optional is unequal
    // to "total_limit", so such a 429 ends up as dailyLimit.
    std::optional<std::string> reason;
    if (body.is_object()) {
        const auto details = body.find("details");
        if (details != body.end() && details->is_object()) {
            const auto r = details->find("reason");
            if (r != details->end() && r->is_string()) reason = r->get<std::string>();
        }
    }
    if (status == 429) return reason == "total_limit" ? WordPictureRefusal::totalLimit : WordPictureRefusal::dailyLimit;
    if (status == 400 || status == 413) return WordPictureRefusal::invalid;
    // An unset status is unequal to 429, 400 and 413, so a failure without a status also lands
    // here.
    return std::nullopt;
}

QCoro::Task<WordPictureUploadResult> UserTermPicturesApi::upload(QByteArray jpeg) {
    HttpRequest request = makeRequest("POST", kPath);
    request.multipart = std::vector<MultipartField>{
        {QStringLiteral("file"), std::move(jpeg), QStringLiteral("picture.jpg"), QStringLiteral("image/jpeg")}};
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> call = api_->http().fetch(std::move(request));
        response = co_await call;
    } catch (const HttpException& e) {
        // Without a response there is no status to judge, as when the connection fails, so
        // refusalFrom gives none and the exception is rethrown.
        const auto refusal = refusalFrom(e.response() ? e.statusCode() : std::nullopt, e.responseData());
        if (!refusal) {
            log_.warning(QStringLiteral("Failed to upload a word picture"), LogError(e.message()));
            throw;
        }
        log_.warning(QStringLiteral("The server refused a word picture"), LogError(toString(*refusal)));
        co_return WordPictureUploadResult{std::nullopt, refusal};
    }
    // A FormatException from resultFrom goes to the caller without either of the log lines above.
    co_return resultFrom(response.data);
}

const Pod<UserTermPicturesApi> userTermPicturesApiPod(
    [] { return std::make_shared<UserTermPicturesApi>(publicApiServicePod.get()); });

}  // namespace tavirol
