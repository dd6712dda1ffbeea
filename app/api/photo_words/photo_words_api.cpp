/*
 * Uploads a photo as a multipart form and turns the answer into words or a refusal. read builds
 * the form and sends it through the shared HTTP client; a few statuses become refusals returned as
 * ordinary results, while other HTTP failures are logged and rethrown. A successful body goes to
 * photoWordsAnswerFrom, which keeps the usable items and can itself report that the feature is
 * switched off.
 */
#include "api/photo_words/photo_words_api.h"

namespace tavirol {

QString toString(PhotoWordsKind kind) {
    switch (kind) {
        case PhotoWordsKind::none: return QStringLiteral("none");
        case PhotoWordsKind::text: return QStringLiteral("text");
        case PhotoWordsKind::object: return QStringLiteral("object");
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new enumerator is not handled.
    return {};
}

QString toString(PhotoWordsRefusal refusal) {
    switch (refusal) {
        case PhotoWordsRefusal::unreadable: return QStringLiteral("unreadable");
        case PhotoWordsRefusal::dailyLimit: return QStringLiteral("dailyLimit");
        case PhotoWordsRefusal::switchedOff: return QStringLiteral("switchedOff");
    }
    return {};
}

PhotoWordsAnswer photoWordsAnswerFrom(const Json& body) {
    if (!body.is_object()) throw FormatException(QStringLiteral("Unexpected photo words response"));
    // Only an explicit false counts as switched off, and it wins over any items in the body. A
    // missing or non-boolean value reads on.
    if (const Json* enabled = json::member(body, "enabled"); enabled && enabled->is_boolean() && !enabled->get<bool>())
        return PhotoWordsAnswer::refused(PhotoWordsRefusal::switchedOff);

    PhotoWordsAnswer answer;
    // An unknown or missing kind leaves the default of the answer in place.
    if (const Json* kind = json::member(body, "kind"); kind && kind->is_string()) {
        const auto k = kind->get<std::string>();
        if (k == "text") answer.kind = PhotoWordsKind::text;
        else if (k == "object") answer.kind = PhotoWordsKind::object;
    }
    if (const Json* items = json::member(body, "items"); items && items->is_array()) {
        for (const Json& item : *items) {
            if (!item.is_object()) continue;
            const Json* text = json::member(item, "text");
            if (!text || !text->is_string()) continue;
            PhotoWord word;
            // Trimmed before the emptiness test, so an item whose text is only spaces is dropped
            // as well.
            word.text = QString::fromStdString(text->get<std::string>()).trimmed();
            if (word.text.isEmpty()) continue;
            word.translation = json::optionalString(item, "translation").value_or(QString()).trimmed();
            word.printedTranslation = json::optionalString(item, "printed_translation").value_or(QString()).trimmed();
            const Json* unsure = json::member(item, "unsure");
            // Anything other than a literal true, such as 1 or "true", leaves the word marked as
            // not unsure.
            word.unsure = unsure && unsure->is_boolean() && unsure->get<bool>();
            if (const Json* ids = json::member(item, "sense_ids"); ids && ids->is_array()) {
                for (const Json& id : *ids) {
                    // Unusable ids are skipped without dropping the word: [5, 0, -3, 2.5, "7"]
                    // keeps only 5.
                    if (!id.is_number_integer()) continue;
                    const auto value = json::exactInteger<std::int64_t>(id);
                    if (value && *value > 0) word.senseIds.push_back(*value);
                }
            }
            answer.words.push_back(std::move(word));
        }
    }
    // The kind has to follow the words that survived: a "text" answer whose items were all skipped
    // is reported as none.
    if (answer.words.empty()) answer.kind = PhotoWordsKind::none;
    return answer;
}

PhotoWordsApi::PhotoWordsApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

QCoro::Task<PhotoWordsAnswer> PhotoWordsApi::read(QByteArray photo, QString language, QString readerLanguage,
                                                  std::optional<QString> learningLanguage) {
    HttpRequest request = makeRequest("POST", QStringLiteral("/api/v1/public/photo-words"));
    std::vector<MultipartField> form{{QStringLiteral("language"), language.toUtf8(), {}, {}},
                                     {QStringLiteral("reader_language"), readerLanguage.toUtf8(), {}, {}}};
    // Without a learning language the part is left out entirely, not sent empty.
    if (learningLanguage) form.push_back({QStringLiteral("learning_language"), learningLanguage->toUtf8(), {}, {}});
    // The file name and content type are fixed whatever the bytes are, so the caller has to supply
    // JPEG data.
    form.push_back({QStringLiteral("file"), photo, QStringLiteral("photo.jpg"), QStringLiteral("image/jpeg")});
    request.multipart = std::move(form);

    std::optional<PhotoWordsRefusal> refusal;
    Json body;
    try {
        // The client is called directly so that the handler below can choose a result by the
        // status of the HttpException.
        QCoro::Task<HttpResponse> call = api_->http().fetch(std::move(request));
        const HttpResponse response = co_await call;
        body = response.data;
    } catch (const HttpException& e) {
        const auto status = e.statusCode();
        // When no answer arrived, the status is empty and equals none of these numbers, so a
        // time-out is logged and rethrown. A 413, for example, becomes unreadable and is returned
        // after the try block.
        if (status == 429) refusal = PhotoWordsRefusal::dailyLimit;
        else if (status == 400 || status == 413 || status == 502) refusal = PhotoWordsRefusal::unreadable;
        else {
            log_.warning(QStringLiteral("Failed to send a photo"), LogError(e.message()));
            throw;
        }
    }
    if (refusal) {
        log_.warning(QStringLiteral("The server did not read a photo"), toString(*refusal));
        co_return PhotoWordsAnswer::refused(*refusal);
    }
    // A body that is not an object throws FormatException from here, which reaches the caller as
    // it is.
    co_return photoWordsAnswerFrom(body);
}

const Pod<PhotoWordsApi> photoWordsApiPod([] { return std::make_shared<PhotoWordsApi>(publicApiServicePod.get()); });

}  // namespace tavirol
