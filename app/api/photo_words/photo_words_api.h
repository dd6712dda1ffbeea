#pragma once
// PhotoWordsApi: sends one JPEG picture to "/api/v1/public/photo-words" and reads the
// words the backend found in it (written words, or the names of the things it shows),
// each with a translation and the dictionary senses that fit it.
#include "api/public_api/public_api_service.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

enum class PhotoWordsKind { none, text, object };
QString toString(PhotoWordsKind kind);

// Why the backend did not read a photo.
enum class PhotoWordsRefusal { unreadable, dailyLimit, switchedOff };
QString toString(PhotoWordsRefusal refusal);

struct PhotoWord {
    QString text;                // trimmed, never empty
    QString translation;         // trimmed; empty when the answer has none
    QString printedTranslation;  // the translation printed beside the word, trimmed
    bool unsure = false;
    std::vector<std::int64_t> senseIds;  // positive ids in the backend's order

    bool operator==(const PhotoWord&) const = default;
};

struct PhotoWordsAnswer {
    PhotoWordsKind kind = PhotoWordsKind::none;
    std::vector<PhotoWord> words;
    std::optional<PhotoWordsRefusal> refusal;

    bool operator==(const PhotoWordsAnswer&) const = default;
    static PhotoWordsAnswer refused(PhotoWordsRefusal refusal) { return {PhotoWordsKind::none, {}, refusal}; }
};

// Reads an answer body. Throws FormatException ("Unexpected photo words response") for a
// body that is not an object, and JsonReadException for a translation of the wrong type.
PhotoWordsAnswer photoWordsAnswerFrom(const Json& body);

class PhotoWordsApi {
public:
    explicit PhotoWordsApi(std::shared_ptr<PublicApiService> api);
    virtual ~PhotoWordsApi() = default;

    // 429 answers the refusal dailyLimit, 400/413/502 unreadable; other failures are
    // logged ("Failed to send a photo") and thrown on.
    virtual QCoro::Task<PhotoWordsAnswer> read(QByteArray photo, QString language, QString readerLanguage,
                                               std::optional<QString> learningLanguage = std::nullopt);

private:
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("photo-words-api")};
};

extern const Pod<PhotoWordsApi> photoWordsApiPod;

}  // namespace tavirol
