/*
 * Turns a share code or a card spot into a short link, falling back to the web-site address. Both
 * public calls build a request and pass it to askWithLimit, which lets the service's answer race
 * against a timer and reports a link, a service refusal or a failure. The callers log the last two
 * at different levels. The shared LinkRace is the only state between the request, the timer and
 * the waiting coroutine.
 */
#include "features/share_card/share_links.h"

#include "platform/short_links.h"
#include "services/logger/logger_service.h"
#include "base/async/with_timeout.h"
#include "shared/helpers/debounce_timer.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <memory>

namespace tavirol {

const Pod<SharedListLinkCache> sharedListLinkCachePod([] { return std::make_shared<SharedListLinkCache>(); });

QString ShareCardSpots::id(ShareCardSpot spot) {
    switch (spot) {
    case ShareCardSpot::lesson: return QStringLiteral("lesson");
    case ShareCardSpot::myWords: return QStringLiteral("my_words");
    case ShareCardSpot::myStreak: return QStringLiteral("my_streak");
    case ShareCardSpot::thisWeek: return QStringLiteral("this_week");
    case ShareCardSpot::treats: return QStringLiteral("treats");
    case ShareCardSpot::sharedList: break;
    }
    return QStringLiteral("shared_list");
}

namespace {

// The service's answer or the end of the wait, whichever comes first.
struct LinkRace : timeout_detail::Race {
    // At most one of these three gets filled, because each writer first checks that the race has
    // not ended.
    bool timedOut = false;
    std::optional<ShortLinkAnswer> answer;
    QString failure;
    void finish() {
        if (!ended) end();
    }
};

// The request and the race are held by value, since this coroutine can outlive askWithLimit after
// a timeout. An answer or error that arrives then is dropped by the ended checks.
QCoro::Task<void> askService(ShortLinkRequest request, std::shared_ptr<LinkRace> race) {
    try {
        auto asking = shortLinkServicePod().create(std::move(request));
        ShortLinkAnswer answer = co_await std::move(asking);
        if (!race->ended) race->answer = std::move(answer);
    } catch (const std::exception& e) {
        if (!race->ended) race->failure = QString::fromUtf8(e.what());
    }
    race->finish();
}

struct LinkOutcome {
    std::optional<QString> link;  // a success with a text link
    std::optional<QString> serviceError;  // a failure answer's message
    std::optional<QString> failure;  // a failed or timed-out request
};

QCoro::Task<LinkOutcome> askWithLimit(ShortLinkRequest request) {
    auto race = std::make_shared<LinkRace>();
    auto timer = debounceTimersPod().create();
    // The timer callback holds the race weakly, so the timer does not keep it alive once the
    // request and the waiter have let go of it.
    std::weak_ptr<LinkRace> weak = race;
    timer->start(SharedListShareLink::kWaitMs, [weak] {
        if (auto r = weak.lock(); r && !r->ended) {
            r->timedOut = true;
            r->finish();
        }
    });
    // This task is not awaited, as that would wait for a silent service without limit; the loop
    // waits for the race instead. Testing ended first covers a service that answers before the
    // call returns.
    auto asking = askService(std::move(request), race);
    while (!race->ended) co_await qCoro(race.get(), &timeout_detail::Race::settled);
    timer->cancel();
    LinkOutcome out;
    if (race->timedOut) {
        out.failure = QStringLiteral("no answer within ") + QString::number(SharedListShareLink::kWaitMs) + QStringLiteral(" ms");
    } else if (race->answer) {
        // A success without a link, or with an empty one, is treated like a refusal and passes on
        // the service's message.
        if (race->answer->success && race->answer->link && !race->answer->link->isEmpty()) out.link = race->answer->link;
        else out.serviceError = race->answer->errorMessage;
    } else {
        out.failure = race->failure;
    }
    co_return out;
}

}  // namespace

// Only successes enter the cache, so a code that got the fallback address asks the service again
// next time. Two calls for one code that overlap each send a request, and the later insert
// replaces the earlier one.
QCoro::Task<QString> SharedListShareLink::forCode(QString code) {
    auto& cache = sharedListLinkCachePod().links;
    if (const auto it = cache.constFind(code); it != cache.cend()) co_return std::as_const(*it);
    const DevLogger log(QStringLiteral("SharedListShareLink"));
    ShortLinkRequest request{QStringLiteral("shared_list/") + code, QStringLiteral("shared_list"),
                             QStringLiteral("shared_list"), {{QStringLiteral("code"), code}}};
    auto asking = askWithLimit(std::move(request));
    const LinkOutcome outcome = co_await std::move(asking);
    if (outcome.link) {
        // The cache is fetched again here rather than through the reference taken before the wait.
        sharedListLinkCachePod().links.insert(code, *outcome.link);
        co_return std::as_const(*outcome.link);
    }
    // A refusal by the service is a warning; an exception or a timeout is an error.
    if (outcome.serviceError) log.warning(QStringLiteral("No shared list link: ") + *outcome.serviceError);
    else log.error(QStringLiteral("Failed to make a shared list link"), LogError(outcome.failure.value_or(QString())));
    co_return fallbackWebSiteUrl();
}

QCoro::Task<QString> ShareCardLink::create(ShareCardSpot spot) {
    const DevLogger log(QStringLiteral("ShareCardLink"));
    const QString id = ShareCardSpots::id(spot);
    // For the myWords spot the first field is "share/my_words" and the second is "my_words".
    ShortLinkRequest request{QStringLiteral("share/") + id, id, QStringLiteral("share"), {}};
    auto asking = askWithLimit(std::move(request));
    const LinkOutcome outcome = co_await std::move(asking);
    if (outcome.link) co_return std::as_const(*outcome.link);
    if (outcome.serviceError) log.warning(QStringLiteral("No share link: ") + *outcome.serviceError);
    else log.error(QStringLiteral("Failed to make a share link"), LogError(outcome.failure.value_or(QString())));
    co_return fallbackWebSiteUrl();
}

}  // namespace tavirol
