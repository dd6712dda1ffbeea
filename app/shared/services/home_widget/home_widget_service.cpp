/*
 * Carries the user's words, with their pictures and sounds, to the native widget. A change reaches
 * updateSoon, whose timer starts update; update lets one pass run at a time, and pass gathers the
 * words and settings, asks whether a widget is placed and calls send. There prepareFiles supplies
 * the file paths, and the JSON text goes over the channel when it differs from lastSent_. The
 * running_ and rerun_ members tie overlapping update calls together. The remaining calls put
 * single questions or orders to the native side, and HomeWidgetAutoUpdate connects the signals
 * that ask for refreshes.
 */
#include "shared/services/home_widget/home_widget_service.h"

#include "api/analytics/analytics_api.h"
#include "base/session/current_user.h"
#include "platform/key_value_store.h"
#include "platform/toast_presenter.h"
#include "services/app_open/app_open_tracker.h"
#include "services/firebase/account_ports.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/remote_config.h"
#include "services/learning_audio/learning_audio_service.h"
#include "services/tester/tester_device.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/services/home_widget/home_widget_files.h"
#include "shared/services/home_widget/home_widget_pictures.h"
#include "shared/services/words_service.h"

#include <QPointer>
#include <cstdio>

namespace tavirol {

const Pod<HomeWidgetService> homeWidgetServiceProvider([] { return std::make_shared<HomeWidgetService>(); });

MobileAnalyticsEventRequest homeWidgetStateRequest(bool placed) {
    Json data = Json::object();
    data["state"] = placed ? "added" : "removed";
    return MobileAnalyticsEventRequest(MobileAnalyticsEventName::homeWidgetState, std::nullopt, std::nullopt,
                                       std::move(data));
}

namespace {

// Only a bool true counts; null and anything else is false.
bool isTrue(const QVariant& answer) { return answer.typeId() == QMetaType::Bool && answer.toBool(); }

QString countsText(std::size_t words, qsizetype pictures, qsizetype sounds) {
    return QStringLiteral("%1 words, %2 pictures, %3 sounds").arg(words).arg(pictures).arg(sounds);
}

// Fills in just the hooks the caller left empty. The defaults look their providers up when they
// are called, so building the service does not touch them.
HomeWidgetService::Hooks completedHooks(HomeWidgetService::Hooks hooks) {
    if (!hooks.isAppInitialized)
        hooks.isAppInitialized = [] {
            // A failing lookup counts as not initialised, which makes updateSoon do nothing
            // instead of throwing.
            try {
                return userChangeNavigatorPod().isAppInitialized();
            } catch (const std::exception&) {
                return false;
            }
        };
    if (!hooks.pronunciation)
        hooks.pronunciation = [](WordIsar term, bool make) -> QCoro::Task<std::optional<QString>> {
            auto audio = learningAudioServicePod.get();
            auto finding = audio->wordPronunciationFile(std::move(term), make);
            co_return co_await finding;
        };
    if (!hooks.deck)
        hooks.deck = [] {
            // A reload in progress counts as not ready even when an earlier deck is loaded, so
            // pass() waits rather than sending words that are about to be replaced.
            auto& words = wordsServicePod();
            return HomeWidgetService::DeckState{words.isDeckLoaded() && !words.isDeckLoading(), words.currentDeck()};
        };
    if (!hooks.console)
        hooks.console = [](const QString& note) {
            std::fprintf(stderr, "%s\n", note.toUtf8().constData());
            std::fflush(stderr);
        };
    return hooks;
}

}  // namespace

// The files found in one pass: pictures by source text, sounds by word id. A missing key means
// that there is no file.
struct HomeWidgetService::Maps {
    QMap<QString, QString> pictures;
    QMap<std::int64_t, QString> sounds;
};

HomeWidgetService::HomeWidgetService() : HomeWidgetService(Hooks{}) {}

HomeWidgetService::HomeWidgetService(Hooks hooks) : hooks_(completedHooks(std::move(hooks))) {}

// Defined here because the header only forward-declares DebounceTimer, and the unique_ptr needs
// the full type to delete it.
HomeWidgetService::~HomeWidgetService() = default;

void HomeWidgetService::console(const QString& note) const { hooks_.console(QStringLiteral("[home-widget] ") + note); }

bool HomeWidgetService::isUpdatePending() const { return timer_ && timer_->isPending(); }

void HomeWidgetService::updateSoon() {
    // A request made before initialisation is dropped, not remembered, so something must ask again
    // afterwards.
    if (!hooks_.isAppInitialized()) return;
    if (!timer_) timer_ = debounceTimersPod().create();
    // Becomes null when the service is destroyed, so a timer that fires late does nothing.
    QPointer<HomeWidgetService> self(this);
    timer_->start(hooks_.delayMs, [self] {
        if (self) cloud_support::startDetached(self->update(), self->log_, QStringLiteral("Updating the home screen widget failed"));
    });
}

void HomeWidgetService::flush() {
    if (!isUpdatePending()) return;
    // Cancelled first; otherwise the timer would still fire and ask for a second, needless pass.
    timer_->cancel();
    cloud_support::startDetached(update(), log_, QStringLiteral("Updating the home screen widget failed"));
}

// Stops a waiting refresh only; a pass that is already running goes on to its end.
void HomeWidgetService::dispose() {
    if (timer_) timer_->cancel();
}

QCoro::Task<void> HomeWidgetService::update() {
    if (running_) {
        // The running pass may have read its data already, so the caller joins it and asks for
        // another. Three calls during one pass set the same flag and lead to one further pass.
        rerun_ = true;
        auto run = running_;
        // The local copy keeps the shared run alive, since running_ is reset before the waiters
        // are released.
        co_await run->wait();
        co_return;
    }
    auto run = std::make_shared<SharedRun>();
    // Set before pass() is called, because a QCoro task starts at once and a call to update() from
    // inside it must find the run.
    running_ = run;
    std::exception_ptr failure;
    try {
        auto passing = pass();
        co_await passing;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before finish() and passEnded, so that a waiter or slot that calls update() again
    // starts a new pass instead of joining one that is over.
    running_.reset();
    run->finish(failure);
    emit passEnded();
    // The flag is cleared before the call, so requests made during the further pass can set it
    // anew. The first caller also waits for this pass, while those who joined were released above.
    if (rerun_) {
        rerun_ = false;
        auto again = update();
        co_await again;
    }
    // Rethrown after the further pass, so a failure does not swallow the refresh others asked for.
    // pass() handles std::exception itself, so this is for what gets past it.
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<QVariant> HomeWidgetService::call(QString method, QVariant arguments) {
    auto channel = methodChannelPod(kChannel);
    auto calling = channel->invokeMethod(std::move(method), std::move(arguments));
    co_return co_await calling;
}

QCoro::Task<void> HomeWidgetService::pass() {
    try {
        const bool signedIn = currentUserPod().isSignedIn();
        std::vector<WordRef> deck;
        // When signed out the deck stays empty and the pass continues, so an empty word list
        // replaces the former user's words. A signed-in user whose deck is not ready ends the pass
        // instead, and the widget keeps what it has.
        if (signedIn) {
            DeckState state = hooks_.deck();
            if (!state.ready) {
                console(QStringLiteral("waiting for the deck to load"));
                co_return;
            }
            deck = std::move(state.terms);
        }
        std::vector<HomeWidgetWord> list;
        // Switching the feature off in remote configuration also gives an empty list; the settings
        // are still sent.
        if (signedIn && remoteConfigPod().isHomeWidgetEnabled()) list = HomeWidgetWords::of(deck);
        auto settingsNotifier = homeWidgetSettingsProvider.get();
        auto loading = settingsNotifier->ready();
        co_await loading;
        const HomeWidgetSettings settings = settingsNotifier->state();

        // Asks the channel directly and not through isPlaced(), which turns an error into false.
        // Here an error ends the pass; taken as false it would delete the shared files and note
        // the widget as removed.
        auto asking = call(QStringLiteral("isPlaced"));
        const bool placed = isTrue(co_await asking);
        cloud_support::startDetached(notePlacement(placed), log_, QStringLiteral("Noting the widget placement failed"));

        // Builds the sound lookup for one send. It holds its own copy of the deck and finds the
        // term by id, skipping null entries; an id that is not in the deck has no sound.
        const auto lookupFor = [deck, pronunciation = hooks_.pronunciation](bool make) -> HomeWidgetSounds::Lookup {
            return [deck, pronunciation, make](std::int64_t id) -> QCoro::Task<std::optional<QString>> {
                const auto it = std::find_if(deck.begin(), deck.end(), [id](const WordRef& t) { return t && t->id == id; });
                if (it == deck.end()) co_return std::nullopt;
                auto finding = pronunciation(**it, make);
                co_return co_await finding;
            };
        };
        // Sends first with the files already on disk, so the words need not wait for downloads.
        // With 5 words and 3 cached sounds, this send carries 3 and reports incomplete, and the
        // second one tries to get the other 2.
        auto first = send(list, settings, placed, false, lookupFor(false));
        const bool complete = co_await first;
        if (placed && !complete) {
            auto second = send(list, settings, placed, true, lookupFor(true));
            co_await second;
        }
    } catch (const std::exception& e) {
        console(QStringLiteral("failed: ") + QString::fromUtf8(e.what()));
        log_.error(QStringLiteral("Updating the home screen widget failed"), LogError(e));
    }
}

// Prepares the files, then builds the payload and hands it over if it changed. The result tells
// whether each word has its sound and, where it names one, its picture, whether or not anything
// was sent.
QCoro::Task<bool> HomeWidgetService::send(std::vector<HomeWidgetWord> words, HomeWidgetSettings settings, bool placed,
                                          bool make, HomeWidgetSounds::Lookup lookup) {
    auto preparing = prepareFiles(words, make, placed, std::move(lookup));
    const Maps maps = co_await preparing;
    Json payload = Json::object();
    payload["settings"] = settings.toJson();
    Json list = Json::array();
    for (const auto& w : words) {
        std::optional<QString> picture;
        if (w.pictureSource) {
            if (auto it = maps.pictures.find(*w.pictureSource); it != maps.pictures.end()) picture = it.value();
        }
        std::optional<QString> sound;
        if (auto it = maps.sounds.find(w.id); it != maps.sounds.end()) sound = it.value();
        list.push_back(w.toJson(picture, sound, settings.showSoundOut));
    }
    payload["words"] = std::move(list);
    const QString text = QString::fromStdString(payload.dump());
    const QString counts = countsText(words.size(), maps.pictures.size(), maps.sounds.size());
    // Compares the whole text, so a changed setting, word or file path counts as a change. A file
    // rewritten under the same path does not.
    if (text == lastSent_) {
        console(QStringLiteral("unchanged: ") + counts);
    } else {
        auto updating = call(QStringLiteral("update"), QVariantMap{{QStringLiteral("json"), text}});
        co_await updating;
        // Stored after the call has succeeded, so a hand-over that failed is tried again by the
        // next pass.
        lastSent_ = text;
        console(QStringLiteral("sent ") + counts);
        log_.info(QStringLiteral("Sent ") + counts);
    }
    // Sounds are keyed by word id, so the counts can be compared directly: 5 words with 4 sounds
    // are incomplete. This relies on the ids in the list being distinct.
    if (maps.sounds.size() != static_cast<qsizetype>(words.size())) co_return false;
    for (const auto& w : words)
        if (w.pictureSource && !maps.pictures.contains(*w.pictureSource)) co_return false;
    co_return true;
}

QCoro::Task<HomeWidgetService::Maps> HomeWidgetService::prepareFiles(std::vector<HomeWidgetWord> words, bool make,
                                                                     bool placed, HomeWidgetSounds::Lookup lookup) {
    auto asking = call(QStringLiteral("pictureFolder"));
    const QVariant answer = co_await asking;
    // Without a folder the words are still sent, just with no pictures or sounds.
    if (answer.isNull() || !answer.isValid()) co_return Maps{};
    // Both folders are emptied and deleted below: only a plain folder of ours is taken.
    const std::optional<QString> pictures =
        answer.typeId() == QMetaType::QString ? HomeWidgetFiles::checkedPicturesFolder(answer.toString()) : std::nullopt;
    if (!pictures) {
        log_.warning(QStringLiteral("Refused the widget pictures folder ") + answer.toString());
        co_return Maps{};
    }
    const QString sounds = HomeWidgetFiles::soundsFolderBeside(*pictures);
    // With no widget placed both folders are deleted, so a removed widget leaves no files behind.
    // The empty maps give a payload without file paths.
    if (!placed) {
        auto clearingPictures = HomeWidgetFiles::clear(*pictures);
        co_await clearingPictures;
        auto clearingSounds = HomeWidgetFiles::clear(sounds);
        co_await clearingSounds;
        co_return Maps{};
    }
    // Takes everything as parameters and captures nothing: arguments are copied into the
    // coroutine's frame, while captures would live in the lambda object. An error becomes an empty
    // map, so failed pictures do not cost the sounds, and the other way round.
    const auto guardedPictures = [](std::vector<HomeWidgetWord> w, QString folder, bool m,
                                    DevLogger log) -> QCoro::Task<QMap<QString, QString>> {
        try {
            auto syncing = HomeWidgetPictures::sync(std::move(w), std::move(folder), m);
            co_return co_await syncing;
        } catch (const std::exception& e) {
            log.error(QStringLiteral("Making the widget pictures failed"), LogError(e));
        }
        co_return QMap<QString, QString>{};
    };
    const auto guardedSounds = [](std::vector<HomeWidgetWord> w, QString folder, HomeWidgetSounds::Lookup l,
                                  DevLogger log) -> QCoro::Task<QMap<std::int64_t, QString>> {
        try {
            auto syncing = HomeWidgetSounds::sync(std::move(w), std::move(folder), std::move(l));
            co_return co_await syncing;
        } catch (const std::exception& e) {
            log.error(QStringLiteral("Making the widget sounds failed"), LogError(e));
        }
        co_return QMap<std::int64_t, QString>{};
    };
    // Both start here and run alongside each other.
    auto pictureWork = guardedPictures(words, *pictures, make, log_);
    // There is no make argument here because the lookup already carries it.
    auto soundWork = guardedSounds(words, sounds, std::move(lookup), log_);
    Maps maps;
    maps.pictures = co_await pictureWork;
    maps.sounds = co_await soundWork;
    co_return maps;
}

QCoro::Task<void> HomeWidgetService::notePlacement(bool placed) {
    auto& prefs = keyValueStorePod();
    // A flag that was never stored counts as not placed, so a first run without a widget reports
    // nothing. After that, just the changes are reported.
    if (prefs.getBool(kPlacedKey).value_or(false) == placed) co_return;
    // Stored before the events are started, so the next pass does not report the same change
    // again, even if sending fails.
    prefs.setBool(kPlacedKey, placed);
    cloud_support::startDetached(analyticsServicePod().logHomeWidgetPlaced(placed), log_,
                                 QStringLiteral("Logging the widget placement failed"));
    auto api = analyticsApiPod.get();
    // The shared pointer is a parameter, so the coroutine's frame keeps the API object alive until
    // the request ends.
    auto tracking = [](std::shared_ptr<AnalyticsApi> a, bool p) -> QCoro::Task<void> {
        auto sending = a->trackEvent(homeWidgetStateRequest(p));
        co_await sending;
    };
    cloud_support::startDetached(tracking(api, placed), log_, QStringLiteral("Sending the widget state failed"));
}

QCoro::Task<void> HomeWidgetService::countOpenedFromWidget() {
    try {
        auto taking = call(QStringLiteral("takeOpened"));
        // Null or any answer other than a bool true counts no open.
        if (!isTrue(co_await taking)) co_return;
        appOpenTrackerPod().noteOpenedFrom(AppOpenSource::widget);
        cloud_support::startDetached(analyticsServicePod().logHomeWidgetOpened(), log_,
                                     QStringLiteral("Logging the widget open failed"));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Reading the widget tap failed"), LogError(e));
    }
}

// An error also gives false, so the caller cannot tell it from a widget that is not placed.
QCoro::Task<bool> HomeWidgetService::isPlaced() {
    try {
        auto asking = call(QStringLiteral("isPlaced"));
        co_return isTrue(co_await asking);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Checking for the widget failed"), LogError(e));
    }
    co_return false;
}

QCoro::Task<bool> HomeWidgetService::requestPin(QString source) {
    try {
        // Started before the native side is asked and not awaited, so the tap is logged whatever
        // the answer.
        cloud_support::startDetached(analyticsServicePod().logHomeWidgetAddTapped(source), log_,
                                     QStringLiteral("Logging the add tap failed"));
        auto asking = call(QStringLiteral("requestPin"));
        co_return isTrue(co_await asking);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Asking to add the widget failed"), LogError(e));
    }
    co_return false;
}

QCoro::Task<bool> HomeWidgetService::canShowStepsVideo() {
    try {
        // The remote switch comes first; when it is off, the native side is not asked at all.
        if (!remoteConfigPod().isHomeWidgetStepsVideoEnabled()) co_return false;
        auto asking = call(QStringLiteral("stepsVideoSupported"));
        co_return isTrue(co_await asking);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Checking the steps video failed"), LogError(e));
    }
    co_return false;
}

QCoro::Task<bool> HomeWidgetService::startStepsVideo() {
    QVariant answer;
    try {
        auto starting = call(QStringLiteral("startStepsVideo"), QVariantMap{{QStringLiteral("asset"), kStepsVideoAsset}});
        answer = co_await starting;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Starting the steps video failed"), LogError(e));
        // Returns before the analytics call below, so a failed channel call is logged here but not
        // counted as a video that did not start.
        co_return false;
    }
    const bool started = isTrue(answer);
    std::optional<QString> reason;
    // The native side answers true on success or a text that says why not. Any other answer, such
    // as null or false, is recorded as "unknown".
    if (!started)
        reason = answer.typeId() == QMetaType::QString ? answer.toString() : QStringLiteral("unknown");
    cloud_support::startDetached(analyticsServicePod().logHomeWidgetStepsVideo(reason, started), log_,
                                 QStringLiteral("Logging the steps video failed"));
    if (!started) {
        log_.warning(QStringLiteral("The steps video did not start: ") + *reason);
        // The toast is an extra for testers, so its failure is caught here and does not change the
        // result.
        try {
            if (testerDevicePod().isTester()) toastPresenterPod().showInfoToast(QStringLiteral("Floating video: ") + *reason);
        } catch (const std::exception& e) {
            log_.warning(QStringLiteral("Showing the steps video note failed"), LogError(e));
        }
    }
    co_return started;
}

QCoro::Task<void> HomeWidgetService::stopStepsVideo() {
    try {
        auto stopping = call(QStringLiteral("stopStepsVideo"));
        co_await stopping;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Stopping the steps video failed"), LogError(e));
    }
}

// ---- the refresh triggers ----

namespace {
// pass() reads the feature switch from remote configuration, so one more refresh is asked for once
// that is ready. The owner is checked after the wait because it may be gone by then.
QCoro::Task<void> updateWhenRemoteConfigReady(QPointer<HomeWidgetAutoUpdate> owner) {
    auto config = remoteConfigPod.get();
    auto waiting = config->ready();
    co_await waiting;
    if (owner) homeWidgetServiceProvider().updateSoon();
}
}  // namespace

HomeWidgetAutoUpdate::HomeWidgetAutoUpdate() {
    auto service = homeWidgetServiceProvider.get();
    connect(&wordsServicePod(), &WordsService::changed, this, [] { homeWidgetServiceProvider().updateSoon(); });
    auto& user = currentUserPod();
    // The changed signal may come without a new user, so the last uid is kept and compared. It is
    // shared with the slot because it must outlive this constructor.
    auto lastUid = std::make_shared<std::optional<QString>>(user.uid());
    connect(&user, &CurrentUser::changed, this, [lastUid] {
        const auto uid = currentUserPod().uid();
        if (uid == *lastUid) return;
        *lastUid = uid;
        homeWidgetServiceProvider().updateSoon();
    });
    connect(&homeWidgetSettingsProvider(), &HomeWidgetSettingsNotifier::changed, this,
            [] { homeWidgetServiceProvider().updateSoon(); });
    // Asked for after the connections are made, so a change from here on is not missed.
    service->updateSoon();
    DevLogger log(QStringLiteral("home-widget"));
    cloud_support::startDetached(service->countOpenedFromWidget(), log, QStringLiteral("Reading the widget tap failed"));
    cloud_support::startDetached(updateWhenRemoteConfigReady(QPointer<HomeWidgetAutoUpdate>(this)), log,
                                 QStringLiteral("Waiting for remote configuration failed"));
}

// The void pointer still destroys the real type, since make_shared remembers it. Dropping the last
// copy ends the connections, and with them the refreshes they ask for.
std::shared_ptr<void> homeWidgetAutoUpdateProvider() { return std::make_shared<HomeWidgetAutoUpdate>(); }

}  // namespace tavirol
