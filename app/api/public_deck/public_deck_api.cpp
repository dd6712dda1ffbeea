/*
 * Talks to the public-deck endpoints of the older backend: it builds a path under the prefix,
 * sends it through the service's HTTP client and reads answers into deck or term records. The
 * three deck lists share one private helper, while calls about an existing deck put its checked id
 * into the path first. The full list lets failures through, whereas the visited and owned lists
 * log them and give an empty result. Between calls the object holds just its service, prefix and
 * log.
 */
#include "api/public_deck/public_deck_api.h"

#include <QUrl>

namespace tavirol {

const Pod<PublicDeckApi> publicDeckApiPod([] { return std::make_shared<PublicDeckApi>(apiServicePod.get()); });

PublicDeckApi::PublicDeckApi(std::shared_ptr<ApiService> api, QString prefix) : api_(std::move(api)), prefix_(std::move(prefix)) {}

// Percent-encoding leaves dots as they are, so "." and ".." would act as path steps and are
// refused here. A slash needs no refusal: "a/b" becomes "a%2Fb" and stays one segment.
QString PublicDeckApi::deckSegment(const QString& deckId) {
    if (deckId.isEmpty() || deckId == QLatin1String(".") || deckId == QLatin1String(".."))
        throw ArgumentException(QStringLiteral("Unusable deck id"));
    // Control characters are refused, not encoded: an id ending in a line feed throws instead of
    // gaining "%0A".
    for (const QChar c : deckId)
        if (c.category() == QChar::Other_Control) throw ArgumentException(QStringLiteral("Unusable deck id"));
    return QString::fromLatin1(QUrl::toPercentEncoding(deckId));
}

namespace {
std::vector<std::pair<QString, QString>> pairQuery(const QString& learning, const QString& translation) {
    return {{QStringLiteral("learningLanguageCode"), learning}, {QStringLiteral("translationLanguageCode"), translation}};
}

// Hands back the same object by reference, so a loop may run over it only while the response that
// owns it is alive.
const Json& requireList(const Json& data, const char* what) {
    if (!data.is_array()) throw FormatException(QStringLiteral("Expected a list of %1").arg(QLatin1String(what)));
    return data;
}
}  // namespace

QCoro::Task<std::vector<PublicDeckAllInfoModel>> PublicDeckApi::deckList(QString path,
                                                                          std::vector<std::pair<QString, QString>> query) {
    auto call = api_->http().get(prefix_ + path, std::move(query));
    const HttpResponse response = co_await std::move(call);
    std::vector<PublicDeckAllInfoModel> decks;
    // A deck that does not read throws out of the loop, so the decks collected before it are
    // dropped and no partial list is returned.
    for (const auto& item : requireList(response.data, "decks")) decks.push_back(PublicDeckAllInfoModel::fromJson(item));
    co_return decks;
}

QCoro::Task<std::vector<PublicDeckAllInfoModel>> PublicDeckApi::getAllPublicDecks(QString learningLanguageCode,
                                                                                  QString translationLanguageCode,
                                                                                  int limit, int offset, QString search) {
    auto query = pairQuery(learningLanguageCode, translationLanguageCode);
    query.emplace_back(QStringLiteral("offset"), QString::number(offset));
    query.emplace_back(QStringLiteral("limit"), QString::number(limit));
    // Sent also when empty ("search="), never as a bare key.
    query.emplace_back(QStringLiteral("search"), search.isNull() ? QStringLiteral("") : search);
    auto loading = deckList(QStringLiteral("/deck/all"), std::move(query));
    co_return co_await std::move(loading);
}

QCoro::Task<std::vector<PublicDeckAllInfoModel>> PublicDeckApi::getVisitedPublicDecks(QString learningLanguageCode,
                                                                                      QString translationLanguageCode) {
    try {
        auto loading = deckList(QStringLiteral("/deck/visited"), pairQuery(learningLanguageCode, translationLanguageCode));
        // Awaiting inside the try block is what brings request and reading failures to the handler
        // below. One bad deck among three therefore gives an empty list, not two decks.
        co_return co_await std::move(loading);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("failed to get visited public decks"), LogError(e));
    }
    co_return std::vector<PublicDeckAllInfoModel>{};
}

// Fails as quietly as getVisitedPublicDecks, so an empty result can mean no owned decks or a
// failed call; only the log tells them apart.
QCoro::Task<std::vector<PublicDeckAllInfoModel>> PublicDeckApi::getUserDecks(QString learningLanguageCode,
                                                                             QString translationLanguageCode) {
    try {
        auto loading =
            deckList(QStringLiteral("/deck/all-user-owned"), pairQuery(learningLanguageCode, translationLanguageCode));
        co_return co_await std::move(loading);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("failed to get all public decks"), LogError(e));
    }
    co_return std::vector<PublicDeckAllInfoModel>{};
}

QCoro::Task<PublicDeckAllInfoModel> PublicDeckApi::getPublicDeckById(QString deckId) {
    const QString path = prefix_ + QStringLiteral("/deck/") + deckSegment(deckId);
    auto call = api_->http().get(path);
    const HttpResponse response = co_await std::move(call);
    // Checked before fromJson so that a body of another kind fails with FormatException, as it
    // does in the list calls.
    if (!response.data.is_object()) throw FormatException(QStringLiteral("Expected a deck"));
    co_return PublicDeckAllInfoModel::fromJson(response.data);
}

QCoro::Task<std::vector<PublicDeckTermModel>> PublicDeckApi::getDeckTerms(QString deckId) {
    const QString path = prefix_ + QStringLiteral("/terms/") + deckSegment(deckId);
    auto call = api_->http().get(path);
    const HttpResponse response = co_await std::move(call);
    std::vector<PublicDeckTermModel> terms;
    for (const auto& item : requireList(response.data, "terms")) terms.push_back(PublicDeckTermModel::fromJson(item));
    co_return terms;
}

QCoro::Task<PublicDeckAllInfoModel> PublicDeckApi::createPublicDeck(CreatePublicDeckModel model) {
    const QString path = prefix_ + QStringLiteral("/deck/create");
    auto call = api_->http().post(path, model.toJson());
    const HttpResponse response = co_await std::move(call);
    co_return PublicDeckAllInfoModel::fromJson(response.data);
}

// The id goes out twice, in the path and in the body under "deckId"; both come from the model, so
// they agree.
QCoro::Task<void> PublicDeckApi::updateDeck(UpdatePublicDeckModel model) {
    const QString path = prefix_ + QStringLiteral("/deck/") + deckSegment(model.deckId);
    auto call = api_->http().put(path, model.toJson());
    co_await std::move(call);
}

QCoro::Task<void> PublicDeckApi::deleteDeck(QString deckId) {
    const QString path = prefix_ + QStringLiteral("/deck/") + deckSegment(deckId);
    auto call = api_->http().del(path);
    co_await std::move(call);
}

QCoro::Task<PublicDeckAllInfoModel> PublicDeckApi::setPublicDeckPublicVisibility(QString deckId, bool isPublic) {
    const QString path = prefix_ + QStringLiteral("/deck/") + deckSegment(deckId) + QStringLiteral("/set-visibility");
    std::vector<std::pair<QString, QString>> query{
        {QStringLiteral("isPublic"), isPublic ? QStringLiteral("true") : QStringLiteral("false")}};
    // The flag travels in the query as "true" or "false", and the POST carries no body.
    auto call = api_->http().post(path, std::nullopt, std::move(query));
    const HttpResponse response = co_await std::move(call);
    co_return PublicDeckAllInfoModel::fromJson(response.data);
}

// A failure reaches the caller here, so one that treats visits as optional has to catch it.
QCoro::Task<void> PublicDeckApi::visitDeck(QString deckId, QString source) {
    const QString path = prefix_ + QStringLiteral("/deck/") + deckSegment(deckId) + QStringLiteral("/visit");
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("source"), source}};
    auto call = api_->http().post(path, std::nullopt, std::move(query));
    co_await std::move(call);
}

}  // namespace tavirol
