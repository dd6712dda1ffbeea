/*
 * Connects home to two services: one class turns pending add-word requests into navigation, the
 * other relays the deck's size. For a request, the launch and navigation signals both lead to
 * schedule(), which defers check() to the event loop. check() then tests everything again, takes
 * the request and pushes the page.
 */
#include "features/home/home_hosts.h"

#include "core/navigation/app_navigation.h"
#include "core/navigation/home_launch.h"
#include "shared/helpers/guarded.h"
#include "shared/services/words_service.h"

#include <QTimer>

namespace tavirol {

AddWordLaunchHost::AddWordLaunchHost(QObject* parent) : QObject(parent) {
    connect(&homeLaunchPod(), &HomeLaunch::pendingChanged, this, &AddWordLaunchHost::schedule);
    connect(&appNavigationPod(), &AppNavigation::changed, this, &AddWordLaunchHost::schedule);
    // A request may have been left before this host existed, and no signal would announce it
    // again.
    schedule();
}

// Queued callbacks share ownership of this flag, so it can be read even after the host is gone.
AddWordLaunchHost::~AddWordLaunchHost() { *alive_ = false; }

void AddWordLaunchHost::schedule() {
    const auto& pending = homeLaunchPod().pending();
    // A lesson request has no start value, so it stays pending here for its own taker.
    if (!pending || !startOf(pending->action) || !appNavigationPod().isHomeOnTop()) return;
    auto alive = alive_;
    // The zero timer lets the current signal handlers finish before any page is pushed. Until it
    // fires, home may be covered or the request gone, which is why check() repeats the tests.
    QTimer::singleShot(0, this, [this, alive] {
        if (*alive) check();
    });
}

bool AddWordLaunchHost::check() {
    auto& launch = homeLaunchPod();
    if (!launch.pending() || !appNavigationPod().isHomeOnTop()) return false;
    // Copied before take(), so that nothing below reads the pending request afterwards.
    const HomeLaunchAction action = launch.pending()->action;
    const auto start = startOf(action);
    if (!start) return false;
    if (!launch.take(action)) return false;
    return appNavigationPod().pushNamed(QStringLiteral("termAddition"), {{QStringLiteral("start"), *start}});
}

std::optional<QString> AddWordLaunchHost::startOf(HomeLaunchAction action) {
    switch (action) {
        case HomeLaunchAction::addWord: return QStringLiteral("keyboard");
        case HomeLaunchAction::addWordPhoto: return QStringLiteral("camera");
        case HomeLaunchAction::lesson: return std::nullopt;  // the practice card's
    }
    return std::nullopt;
}

HomeWordsTileModel::HomeWordsTileModel(QObject* parent) : QObject(parent) {
    connect(&wordsServicePod(), &WordsService::changed, this, &HomeWordsTileModel::changed);
}

// An empty but loaded deck gives 0 and is counted; -1 makes counted() false.
int HomeWordsTileModel::count() const {
    return guarded(DevLogger(QStringLiteral("home")), QStringLiteral("Counting the deck"), [] {
        const auto& words = wordsServicePod();
        return words.isDeckLoaded() ? static_cast<int>(words.currentDeck().size()) : -1;
    }, -1);
}

}  // namespace tavirol
