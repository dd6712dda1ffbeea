/*
 * Talks to the user-data change endpoints: a download asks for one page of changes, and the
 * uploads wrap a list of records in a one-key JSON object and post it. Requests go through
 * requestObject with a FamilyCall that holds the log and error texts, and the returned body is
 * then read into a response record. Term pages and term batches are converted on a worker, whereas
 * lists, lessons and settings are converted in the calling coroutine.
 */
#include "api/user_terms/user_terms_api.h"

#include "base/async/in_background.h"

namespace tavirol {

namespace {
// Two items under "lists" become {"lists": [item1, item2]}. An empty vector still gives the key
// with an empty array.
template <class T>
Json batchOf(const char* key, const std::vector<T>& items) {
    Json array = Json::array();
    for (const auto& item : items) array.push_back(item.toJson());
    Json body = Json::object();
    body[key] = std::move(array);
    return body;
}

// A page of 500 terms or the verdicts on 200 take milliseconds to read into records: they
// are read on a worker, which also frees the parsed tree. A failure of the read (a value of
// the wrong type) is rethrown here.
template <class R>
QCoro::Task<R> readUserTermsAnswer(Json body) {
    QCoro::Task<R> reading = inBackground([body = std::move(body)]() mutable {
        // Moving the captured body into a local makes the tree die when the lambda returns, on the
        // worker. The lambda has to be mutable for this, since moving from a const capture would
        // copy the tree instead.
        const Json tree = std::move(body);
        return R::fromJson(tree);
    });
    co_return co_await std::move(reading);
}
}  // namespace

UserTermsApi::UserTermsApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

// The operation name completes the error text: "download" gives "Unexpected response format for
// download".
FamilyCall UserTermsApi::call(const char* failureLine, const char* operation) const {
    return FamilyCall{log_, QString::fromLatin1(failureLine),
                      QStringLiteral("Unexpected response format for ") + QLatin1String(operation), true};
}

QCoro::Task<Json> UserTermsApi::post(QString path, Json body, FamilyCall familyCall) {
    auto sending = requestObject(*api_, makeRequest("POST", std::move(path), std::move(body)), std::move(familyCall));
    co_return co_await std::move(sending);
}

// Fetches a single page of at most 500 entries asked for, without looping. With since 0 the query
// is since=0 and limit=500; the page's nextSince and hasMore let the caller decide on another
// call.
QCoro::Task<UserTermsPage> UserTermsApi::download(std::int64_t since) {
    std::vector<std::pair<QString, QString>> query{{QStringLiteral("since"), QString::number(since)},
                                                   {QStringLiteral("limit"), QString::number(kPageLimit)}};
    auto sending = requestObject(*api_, makeRequest("GET", kTermsPath, std::nullopt, std::move(query)),
                                 call("Failed to download words", "download"));
    Json body = co_await std::move(sending);
    QCoro::Task<UserTermsPage> reading = readUserTermsAnswer<UserTermsPage>(std::move(body));
    co_return co_await std::move(reading);
}

// Build, send and read run strictly one after another, each awaited before the next. The members
// of this object are used again after the first wait, so the object must outlive the returned
// task.
QCoro::Task<UserTermChangesResponse> UserTermsApi::upload(std::vector<UserTermChange> changes) {
    // The body of 200 terms is built on a worker as well.
    QCoro::Task<Json> building =
        inBackground([changes = std::move(changes)] { return batchOf("changes", changes); });
    Json batch = co_await std::move(building);
    auto sending = post(kTermsPath, std::move(batch), call("Failed to upload words", "upload"));
    Json body = co_await std::move(sending);
    QCoro::Task<UserTermChangesResponse> reading = readUserTermsAnswer<UserTermChangesResponse>(std::move(body));
    co_return co_await std::move(reading);
}

QCoro::Task<UserTermListChangesResponse> UserTermsApi::uploadLists(std::vector<UserTermListChange> lists) {
    // batchOf runs here, before the request starts, and not on a worker, so a very long list would
    // hold up the calling thread. The lesson and setting uploads work the same way.
    auto sending = post(kListsPath, batchOf("lists", lists), call("Failed to upload word lists", "uploadLists"));
    const Json body = co_await std::move(sending);
    co_return UserTermListChangesResponse::fromJson(body);
}

QCoro::Task<UserLessonChangesResponse> UserTermsApi::uploadLessons(std::vector<UserLessonChange> lessons) {
    auto sending = post(kLessonsPath, batchOf("lessons", lessons), call("Failed to upload lessons", "uploadLessons"));
    const Json body = co_await std::move(sending);
    co_return UserLessonChangesResponse::fromJson(body);
}

QCoro::Task<UserSettingChangesResponse> UserTermsApi::uploadSettings(std::vector<UserSettingChange> settings) {
    auto sending =
        post(kSettingsPath, batchOf("settings", settings), call("Failed to upload settings", "uploadSettings"));
    const Json body = co_await std::move(sending);
    co_return UserSettingChangesResponse::fromJson(body);
}

const Pod<UserTermsApi> userTermsApiPod([] { return std::make_shared<UserTermsApi>(publicApiServicePod.get()); });

}  // namespace tavirol
