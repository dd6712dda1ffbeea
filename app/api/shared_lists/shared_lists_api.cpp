#include "api/shared_lists/shared_lists_api.h"

#include <QUrl>

namespace tavirol {

const Pod<SharedListsApi> sharedListsApiPod([] { return std::make_shared<SharedListsApi>(publicApiServicePod.get()); });

SharedListsApi::SharedListsApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

namespace {
bool sharesEnabledIn(const Json& body) {
    const Json* enabled = body.is_object() ? json::member(body, "enabled") : nullptr;
    return enabled && enabled->is_boolean() && enabled->get<bool>();
}
}  // namespace

QString SharedListsApi::pathOf(const QString& listClientId) {
    const bool dots = listClientId.isEmpty() || listClientId == QLatin1String(".") || listClientId == QLatin1String("..");
    const bool badCharacter = std::any_of(listClientId.cbegin(), listClientId.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
    if (dots || badCharacter) throw InvalidListClientId(listClientId);
    return kBase + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(listClientId));
}

QCoro::Task<std::map<QString, TermListShare>> SharedListsApi::myShares() {
    auto sending = api_->http().fetch(makeRequest("GET", kBase));
    const HttpResponse response = co_await std::move(sending);
    const Json body = response.data.is_object() ? response.data : Json::object();
    if (!sharesEnabledIn(body)) throw SharedListsPaused();
    std::map<QString, TermListShare> out;
    const Json* shares = json::present(body, "shares");
    if (shares && !shares->is_array())
        throw JsonReadException(QStringLiteral("\"shares\" must be a list, not ") + json::typeName(*shares));
    if (shares)
        for (const auto& item : *shares) {
            if (!item.is_object()) continue;
            TermListShare share = TermListShare::fromJson(item);
            const QString key = share.listClientId;
            out.insert_or_assign(key, std::move(share));
        }
    co_return out;
}

QCoro::Task<TermListShare> SharedListsApi::share(std::optional<QString> description, QString listClientId,
                                                 QString publicName, DeckVisibility visibility) {
    const QString path = pathOf(listClientId);
    Json payload = Json::object();
    payload["visibility"] = DeckVisibilities::value(visibility).toStdString();
    if (description) payload["description"] = description->toStdString();
    if (!publicName.isEmpty()) payload["public_name"] = publicName.toStdString();
    HttpResponse response;
    std::optional<HttpException> failure;
    try {
        auto sending = api_->http().fetch(makeRequest("PUT", path, payload));
        response = co_await std::move(sending);
    } catch (const HttpException& e) {
        failure = e;
    }
    if (failure) {
        const std::optional<int> status = failure->statusCode();
        if (failure->response() && status == 404) throw SharedListNotFound();
        if (failure->response() && status)
            if (auto refused = DeckPublicRefused::fromResponse(*status, failure->responseData())) throw *refused;
        log_.warning(QStringLiteral("Failed to share a list"), LogError(failure->message()));
        throw *failure;
    }
    const Json* share = response.data.is_object() ? json::member(response.data, "share") : nullptr;
    if (!sharesEnabledIn(response.data) || !share || !share->is_object()) throw SharedListsPaused();
    co_return TermListShare::fromJson(*share);
}

QCoro::Task<void> SharedListsApi::stopSharing(QString listClientId) {
    const QString path = pathOf(listClientId);
    try {
        auto sending = api_->http().fetch(makeRequest("DELETE", path));
        co_await std::move(sending);
    } catch (const HttpException& e) {
        log_.warning(QStringLiteral("Failed to stop sharing a list"), LogError(e.message()));
        throw;
    }
}

}  // namespace tavirol
