/*
 * Handles shared term lists on the public backend, both for the owner who shares a list and for
 * the reader who opens one by its code. A call checks its id or code where it takes one, sends a
 * request, sorts HTTP failures and then reads the body. Most answers must also carry an "enabled"
 * flag, and without it the call ends as SharedListsPaused even when the request succeeded.
 * Recording an event and looking up an old deck are the forgiving calls: they give up quietly on
 * an HTTP failure where the others throw.
 */
#include "api/shared_lists/shared_lists_api.h"

#include <QUrl>

namespace tavirol {

const Pod<SharedListsApi> sharedListsApiPod([] { return std::make_shared<SharedListsApi>(publicApiServicePod.get()); });

SharedListsApi::SharedListsApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

namespace {
// Only a JSON true counts: the text "true", the number 1, a missing key and a body that is not an
// object all read as not enabled.
bool sharesEnabledIn(const Json& body) {
    const Json* enabled = body.is_object() ? json::member(body, "enabled") : nullptr;
    return enabled && enabled->is_boolean() && enabled->get<bool>();
}
}  // namespace

// The dots flag covers the empty id as well. Slashes and backslashes are refused although encoding
// would hide them, while a space is simply encoded: "ab c" ends the path as "ab%20c".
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
    // A body that is not an object is treated as an empty one, so it ends as SharedListsPaused and
    // not as a read error.
    const Json body = response.data.is_object() ? response.data : Json::object();
    if (!sharesEnabledIn(body)) throw SharedListsPaused();
    std::map<QString, TermListShare> out;
    const Json* shares = json::present(body, "shares");
    if (shares && !shares->is_array())
        throw JsonReadException(QStringLiteral("\"shares\" must be a list, not ") + json::typeName(*shares));
    if (shares)
        for (const auto& item : *shares) {
            // Items of another kind are skipped, but an object with a wrongly typed field throws
            // and ends the whole read.
            if (!item.is_object()) continue;
            TermListShare share = TermListShare::fromJson(item);
            // Copied before the share is moved from, so the key does not refer into an object
            // being emptied. Shares without an id all get the key "", and only the last of them
            // stays.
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
    // No description leaves the key out, while a present but empty one is sent as "", so the two
    // make different requests. An empty publicName is not sent in either form.
    if (description) payload["description"] = description->toStdString();
    if (!publicName.isEmpty()) payload["public_name"] = publicName.toStdString();
    HttpResponse response;
    // Only an HttpException is held for sorting below; another kind of exception leaves at once,
    // without a log line.
    std::optional<HttpException> failure;
    try {
        auto sending = api_->http().fetch(makeRequest("PUT", path, payload));
        response = co_await std::move(sending);
    } catch (const HttpException& e) {
        failure = e;
    }
    if (failure) {
        const std::optional<int> status = failure->statusCode();
        // The status counts only when a response arrived; without one the failure goes on to the
        // log and the rethrow.
        if (failure->response() && status == 404) throw SharedListNotFound();
        // fromResponse gives nothing unless the status is 422 with an object body, so a 500, or a
        // 422 with a plain text, is logged and rethrown unchanged.
        if (failure->response() && status)
            if (auto refused = DeckPublicRefused::fromResponse(*status, failure->responseData())) throw *refused;
        log_.warning(QStringLiteral("Failed to share a list"), LogError(failure->message()));
        throw *failure;
    }
    const Json* share = response.data.is_object() ? json::member(response.data, "share") : nullptr;
    if (!sharesEnabledIn(response.data) || !share || !share->is_object()) throw SharedListsPaused();
    co_return TermListShare::fromJson(*share);
}

// A 404 gets no type of its own here, unlike in share: it is logged and rethrown like other HTTP
// failures.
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

// ---- The reader's operations ----

QString SharedListsApi::readerPathOf(const QString& segment) {
    return kReaderBase + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QCoro::Task<SharedList> SharedListsApi::sharedList(QString code, QString translationLanguageCode) {
    // A text that is not a code is unknown without asking.
    const std::optional<QString> valid = shareCodeOf(code);
    if (!valid) throw SharedListNotFound();
    // The path uses the normalised code, not the caller's text: " AB2CD3EF " asks for "ab2cd3ef".
    const QString path = readerPathOf(*valid);
    HttpResponse response;
    std::optional<HttpException> failure;
    try {
        auto sending = api_->http().fetch(
            makeRequest("GET", path, std::nullopt, {{QStringLiteral("translation_language_code"), translationLanguageCode}}));
        response = co_await std::move(sending);
    } catch (const HttpException& e) {
        failure = e;
    }
    if (failure) {
        if (failure->response() && failure->statusCode() == 404) throw SharedListNotFound();
        log_.warning(QStringLiteral("Failed to open a shared list"), LogError(failure->message()));
        throw *failure;
    }
    const Json body = response.data.is_object() ? response.data : Json::object();
    const Json* list = json::member(body, "list");
    if (!sharesEnabledIn(body) || !list || !list->is_object()) throw SharedListsPaused();
    co_return SharedList::fromJson(*list);
}

// An unusable code is logged and ends the call, where sharedList and report throw
// SharedListNotFound.
QCoro::Task<void> SharedListsApi::recordEvent(QString code, QString type) {
    const std::optional<QString> valid = shareCodeOf(code);
    if (!valid) {
        log_.warning(QStringLiteral("Failed to record a shared list event"), LogError(QStringLiteral("not a share code")));
        co_return;
    }
    const QString path = readerPathOf(*valid) + QStringLiteral("/events");
    try {
        auto sending = api_->http().fetch(makeRequest("POST", path, Json{{"type", type.toStdString()}}));
        // The handler below takes std::exception, wider than the HttpException of the other calls,
        // so failures beyond HTTP are swallowed too.
        co_await std::move(sending);
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Failed to record a shared list event"), LogError(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> SharedListsApi::report(QString code, QString details, DeckReportReason reason) {
    const std::optional<QString> valid = shareCodeOf(code);
    if (!valid) throw SharedListNotFound();
    const QString path = readerPathOf(*valid) + QStringLiteral("/reports");
    Json payload{{"reason", DeckReportReasons::value(reason).toStdString()}};
    const QString trimmed = details.trimmed();
    if (!trimmed.isEmpty()) payload["details"] = trimmed.toStdString();
    std::optional<HttpException> failure;
    try {
        auto sending = api_->http().fetch(makeRequest("POST", path, payload));
        co_await std::move(sending);
    } catch (const HttpException& e) {
        failure = e;
    }
    if (failure) {
        if (failure->response() && failure->statusCode() == 404) throw SharedListNotFound();
        log_.warning(QStringLiteral("Failed to report a deck"), LogError(failure->message()));
        throw *failure;
    }
}

QCoro::Task<PublicDecksPage> SharedListsApi::publicDecks(QString learningLanguageCode, std::int64_t offset, QString search) {
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("learning_language_code"), learningLanguageCode}};
    const QString trimmed = search.trimmed();
    if (!trimmed.isEmpty()) query.emplace_back(QStringLiteral("search"), trimmed);
    query.emplace_back(QStringLiteral("offset"), QString::number(offset));
    query.emplace_back(QStringLiteral("limit"), QStringLiteral("20"));
    HttpResponse response;
    try {
        auto sending = api_->http().fetch(makeRequest("GET", kReaderBase, std::nullopt, std::move(query)));
        response = co_await std::move(sending);
    } catch (const HttpException& e) {
        log_.warning(QStringLiteral("Failed to load public decks"), LogError(e.message()));
        throw;
    }
    const Json body = response.data.is_object() ? response.data : Json::object();
    if (!sharesEnabledIn(body)) throw SharedListsPaused();
    PublicDecksPage page;
    if (const Json* decks = json::present(body, "decks")) {
        if (!decks->is_array()) throw JsonReadException(QStringLiteral("\"decks\" must be a list, not ") + json::typeName(*decks));
        for (const auto& item : *decks)
            if (item.is_object()) page.decks.push_back(PublicDeck::fromJson(item));
    }
    // Taken from the answer and not worked out from the page size. Items that are not objects are
    // dropped above, so 20 items with one null among them give 19 decks, and a short page does not
    // prove the end.
    page.hasMore = json::boolOr(body, "has_more", false);
    co_return page;
}

QCoro::Task<std::optional<QString>> SharedListsApi::codeForOldDeck(QString oldDeckId) {
    // One path segment: "", "." and ".." cannot be one.
    if (oldDeckId.isEmpty() || oldDeckId == QLatin1String(".") || oldDeckId == QLatin1String("..")) co_return std::nullopt;
    const QString path = kReaderBase + QStringLiteral("/old/") + QString::fromLatin1(QUrl::toPercentEncoding(oldDeckId));
    HttpResponse response;
    try {
        auto sending = api_->http().fetch(makeRequest("GET", path));
        response = co_await std::move(sending);
    } catch (const HttpException& e) {
        // To the caller an HTTP failure and an unknown deck look alike, since both give nothing;
        // the log is the only difference.
        if (!(e.response() && e.statusCode() == 404))
            log_.warning(QStringLiteral("Failed to look up a moved old deck"), LogError(e.message()));
        co_return std::nullopt;
    }
    // This answer is not tested for "enabled", and the code is returned as sent; sharedList
    // applies shareCodeOf when it is opened.
    const Json* code = response.data.is_object() ? json::member(response.data, "code") : nullptr;
    if (!code || !code->is_string() || code->get<std::string>().empty()) co_return std::nullopt;
    co_return json::str(code->get<std::string>());
}

}  // namespace tavirol
