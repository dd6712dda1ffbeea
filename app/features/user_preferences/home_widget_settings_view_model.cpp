/*
 * Backs the widget settings page with a preview, a placement state and two options. Signals from
 * the deck and the remote switch lead to refreshPreview, while the poll timer and the application
 * lifecycle lead to askPlacement, whose coroutine answer ends in setPlacement. Coroutines hold the
 * view model through a QPointer because they can outlast the page. The options are not cached
 * here: they are read from the settings notifier on each call, and its changed signal makes the
 * page read them again.
 */
#include "features/user_preferences/home_widget_settings_view_model.h"

#include "core/navigation/app_navigation.h"
#include "features/user_preferences/settings_support.h"
#include "platform/app_lifecycle.h"
#include "services/firebase/remote_config.h"
#include "shared/helpers/guarded.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "shared/services/home_widget/home_widget_settings.h"
#include "shared/services/home_widget/home_widget_word.h"
#include "shared/services/words_service.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace tavirol {

const Pod<PollTimerFactory> pollTimerFactoryPod([] { return std::make_shared<QtPollTimerFactory>(); });

// Forwards the QTimer's timeout as the base class signal, so the view model depends on PollTimer
// alone.
QtPollTimer::QtPollTimer() { connect(&timer_, &QTimer::timeout, this, &PollTimer::tick); }

namespace {

const QString kGuideRoute = QStringLiteral("settingsHomeWidgetGuide");

// A failed check leaves placed at false, so the page then shows "notPlaced" and does not stay at
// "unknown".
QCoro::Task<void> askPlacementFor(QPointer<HomeWidgetSettingsViewModel> self, std::function<void(bool)> apply) {
    bool placed = false;
    try {
        auto asking = homeWidgetServiceProvider().isPlaced();
        placed = co_await std::move(asking);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("home_widget_settings")).error(QStringLiteral("Checking for the widget failed"), e);
    }
    if (self) apply(placed);  // an answer for a closed page is dropped
}

// Completes once the guide is no longer on the root stack.
QCoro::Task<void> waitForGuideToClose() {
    auto& nav = appNavigationPod();
    // Any navigation change wakes the loop, so the stack is checked again each time. If the guide
    // is not on the stack to begin with, the task completes without waiting.
    while (nav.rootStackNames().contains(kGuideRoute)) {
        auto changed = qCoro(&nav, &AppNavigation::changed);
        co_await std::move(changed);
    }
}

QCoro::Task<void> addWidgetFrom(QPointer<HomeWidgetSettingsViewModel> self) {
    bool pinned = false;
    try {
        auto asking = homeWidgetServiceProvider().requestPin(QStringLiteral("settings"));
        pinned = co_await std::move(asking);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("home_widget_settings")).error(QStringLiteral("Asking to add the widget failed"), e);
    }
    // The page may have closed during the pin request; the guide must not open then.
    if (!self) co_return;
    if (!pinned) {
        appNavigationPod().pushNamed(kGuideRoute);
        auto waiting = waitForGuideToClose();
        co_await std::move(waiting);
    }
    // Checked a second time, because the wait for the guide can last long enough for the page to
    // be destroyed.
    if (self) self->askPlacement();
}

}  // namespace

HomeWidgetSettingsViewModel::HomeWidgetSettingsViewModel(QObject* parent) : QObject(parent) {
    // Titles and labels are translated when they are read, so both signals are needed:
    // placementChanged renews sectionTitle and settingsChanged renews the interval labels.
    followInterfaceLanguage(this, [this] {
        emit placementChanged();
        emit settingsChanged();
    });
    // The fallback is a null timer, which leaves the page working without a poll; this is why
    // timer_ is tested before it is used.
    timer_ = guarded(log_, QStringLiteral("Making the placement poll"), [] { return pollTimerFactoryPod().make(); },
                     std::unique_ptr<PollTimer>());
    if (timer_) connect(timer_.get(), &PollTimer::tick, this, &HomeWidgetSettingsViewModel::askPlacement);
    guarded(log_, QStringLiteral("Following the deck"),
            [&] { connect(&wordsServicePod(), &WordsService::changed, this, &HomeWidgetSettingsViewModel::refreshPreview); });
    guarded(log_, QStringLiteral("Following the remote switch"), [&] {
        connect(&remoteConfigPod().changes(), &RemoteConfigChanges::changed, this, &HomeWidgetSettingsViewModel::refreshPreview);
    });
    guarded(log_, QStringLiteral("Following the widget settings"), [&] {
        connect(&homeWidgetSettingsProvider(), &HomeWidgetSettingsNotifier::changed, this,
                &HomeWidgetSettingsViewModel::settingsChanged);
    });
    // With the fallback of true, a lifecycle that cannot be read counts as foreground and the poll
    // still starts.
    const bool foreground = guarded(log_, QStringLiteral("Following the foreground"), [&] {
        auto& lifecycle = appLifecyclePod();
        connect(&lifecycle, &AppLifecycle::stateChanged, this,
                [this](AppLifecycleState s) { onLifecycle(s == AppLifecycleState::resumed); });
        return lifecycle.state() == AppLifecycleState::resumed;
    }, true);
    refreshPreview();
    // Asked directly because the timer's first tick comes only after kPollMs.
    askPlacement();
    if (foreground && timer_) timer_->start(kPollMs);
}

HomeWidgetSettingsViewModel::~HomeWidgetSettingsViewModel() {
    if (timer_) timer_->stop();
}

// Every state other than resumed arrives here as false and stops the poll. Coming back asks first,
// so the page need not wait five seconds for a fresh answer, and starting a QTimer that already
// runs just restarts it.
void HomeWidgetSettingsViewModel::onLifecycle(bool foreground) {
    if (!timer_) return;
    if (!foreground) {
        timer_->stop();
        return;
    }
    askPlacement();
    timer_->start(kPollMs);
}

void HomeWidgetSettingsViewModel::askPlacement() {
    guarded(log_, QStringLiteral("Asking for the widget"), [this] {
        QPointer<HomeWidgetSettingsViewModel> self(this);
        // The task is not awaited. Dropping a QCoro task does not cancel it, so the coroutine runs
        // on and hands its answer to the lambda.
        [[maybe_unused]] auto asking = askPlacementFor(self, [self](bool placed) {
            if (self) self->setPlacement(placed);
        });
    });
}

// Emits only on a real change, so a poll that brings the same answer causes no updates in QML.
// Once the first answer is in, the state never goes back to unknown.
void HomeWidgetSettingsViewModel::setPlacement(bool placed) {
    const Placement next = placed ? Placement::placed : Placement::notPlaced;
    if (next == placement_) return;
    placement_ = next;
    emit placementChanged();
}

QString HomeWidgetSettingsViewModel::placement() const {
    switch (placement_) {
    case Placement::placed: return QStringLiteral("placed");
    case Placement::notPlaced: return QStringLiteral("notPlaced");
    case Placement::unknown: break;
    }
    return QStringLiteral("unknown");
}

// The unknown state shares the "add" title with notPlaced until an answer says otherwise.
QString HomeWidgetSettingsViewModel::sectionTitle() const {
    return settings_support::text(placement_ == Placement::placed ? QStringLiteral("home_widget.placed.section")
                                                                  : QStringLiteral("home_widget.add.section"));
}

std::vector<HomeWidgetPreviewItem> HomeWidgetSettingsViewModel::previewOf(const std::vector<WordRef>& deck,
                                                                           bool widgetEnabled) {
    if (!widgetEnabled) return {};
    // The cut comes after the words are picked, so kPreviewCount counts widget words and not deck
    // entries: nine words become the first six, four stay four.
    auto words = HomeWidgetWords::of(deck);
    if (words.size() > kPreviewCount) words.resize(kPreviewCount);
    return HomeWidgetPreviewItems::of(words);
}

void HomeWidgetSettingsViewModel::refreshPreview() {
    // A failure while reading the switch or the deck yields an empty list, which clears a preview
    // shown earlier.
    const auto items = guarded(log_, QStringLiteral("Making the preview"), [] {
        const bool enabled = remoteConfigPod().isHomeWidgetEnabled();
        return previewOf(wordsServicePod().currentDeck(), enabled);
    }, std::vector<HomeWidgetPreviewItem>{});
    QVariantList list;
    for (const auto& item : items) list << item.toVariant();
    // Deck signals that leave the preview items equal stop here, so the QML list is not rebuilt.
    if (list == previewItems_) return;
    previewItems_ = std::move(list);
    emit previewChanged();
}

// Picks the largest unit that fits: 300 gives the minutes text with 5, 90 is not a whole number of
// minutes and gives the seconds text with 90, and 3600 or more gives the hour text, which takes no
// number.
QString HomeWidgetSettingsViewModel::intervalLabel(int seconds) {
    if (seconds >= 3600) return settings_support::text(QStringLiteral("home_widget.options.hour"));
    if (seconds >= 60 && seconds % 60 == 0)
        return settings_support::text(QStringLiteral("home_widget.options.minutes"), {QString::number(seconds / 60)});
    return settings_support::text(QStringLiteral("home_widget.options.seconds"), {QString::number(seconds)});
}

QVariantList HomeWidgetSettingsViewModel::intervals() const {
    const auto chosen = guarded(log_, QStringLiteral("Reading the widget settings"),
                                [] { return homeWidgetSettingsProvider().state().interval; }, HomeWidgetInterval::minutes5);
    QVariantList out;
    for (const auto interval : HomeWidgetIntervals::kAll) {
        // The name is the value the page passes back to chooseInterval; the label is for display
        // only.
        out << QVariantMap{{QStringLiteral("name"), HomeWidgetIntervals::nameOf(interval)},
                           {QStringLiteral("label"), intervalLabel(HomeWidgetIntervals::seconds(interval))},
                           {QStringLiteral("chosen"), interval == chosen}};
    }
    return out;
}

bool HomeWidgetSettingsViewModel::showSoundOut() const {
    return guarded(log_, QStringLiteral("Reading the widget settings"),
                   [] { return homeWidgetSettingsProvider().state().showSoundOut; }, true);
}

void HomeWidgetSettingsViewModel::addWidget() {
    guarded(log_, QStringLiteral("Adding the widget"),
            [this] { [[maybe_unused]] auto adding = addWidgetFrom(QPointer<HomeWidgetSettingsViewModel>(this)); });
}

// A name that matches no interval is ignored. Nothing is emitted here, since the new choice
// reaches the page through the notifier's changed signal.
void HomeWidgetSettingsViewModel::chooseInterval(const QString& name) {
    const auto interval = HomeWidgetIntervals::fromName(name);
    if (!interval) return;
    guarded(log_, QStringLiteral("Choosing the interval"), [&] {
        settings_support::startLogged(homeWidgetSettingsProvider().setInterval(*interval), QStringLiteral("Choosing the interval"));
    });
}

void HomeWidgetSettingsViewModel::toggleSoundOut() {
    // If the setting cannot be read, showSoundOut answers true, so the switch then asks for off.
    const bool next = !showSoundOut();
    guarded(log_, QStringLiteral("Switching the sound-out line"), [&] {
        settings_support::startLogged(homeWidgetSettingsProvider().setShowSoundOut(next),
                                      QStringLiteral("Switching the sound-out line"));
    });
}

}  // namespace tavirol
