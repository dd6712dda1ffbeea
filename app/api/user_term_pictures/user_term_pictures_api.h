#pragma once
// UserTermPicturesApi: uploads one of the user's own term pictures (a JPEG) as the multipart
// field "file" to "/api/v1/public/user-data/term-pictures" and tells the stored picture
// apart from the backend's reasons to refuse it.
#include "api/public_api/public_api_service.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tavirol {

// The user's own picture of a term as the backend stores it.
struct UserTermPicture {
    QString id;
    QString fullUrl;
    QString thumbUrl;

    // From a JSON object: "id", "full_url" (texts, empty when absent) and "thumb_url" (the
    // full address when absent or empty). None when the value is no object, or the id or
    // the full address is empty or not a text.
    static std::optional<UserTermPicture> fromJson(const Json& value);
    bool operator==(const UserTermPicture&) const = default;
};

// Why the backend did not take a picture.
enum class WordPictureRefusal { invalid, dailyLimit, totalLimit, switchedOff };
QString toString(WordPictureRefusal refusal);

// Exactly one of the two is set.
struct WordPictureUploadResult {
    std::optional<UserTermPicture> picture;
    std::optional<WordPictureRefusal> refusal;
    bool operator==(const WordPictureUploadResult&) const = default;
};

class UserTermPicturesApi {
public:
    static inline const QString kPath = QStringLiteral("/api/v1/public/user-data/term-pictures");

    explicit UserTermPicturesApi(std::shared_ptr<PublicApiService> api);

    // The stored picture, or the refusal (429, 400, 413, "enabled" false). Other HTTP
    // failures are logged and rethrown; an answer it cannot read throws FormatException.
    QCoro::Task<WordPictureUploadResult> upload(QByteArray jpeg);

    // The result of an accepted request's body (throws FormatException, see upload).
    static WordPictureUploadResult resultFrom(const Json& body);
    // The refusal a failed answer means: 429 with details.reason "total_limit" the total
    // limit, any other 429 the daily limit, 400 and 413 invalid; none otherwise.
    static std::optional<WordPictureRefusal> refusalFrom(std::optional<int> status, const Json& body);

private:
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("user-term-pictures-api")};
};

extern const Pod<UserTermPicturesApi> userTermPicturesApiPod;

}  // namespace tavirol
