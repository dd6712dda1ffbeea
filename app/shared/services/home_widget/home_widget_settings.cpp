/*
 * Keeps the widget's interval and sound-out switch in memory and mirrors them to the key-value
 * store. The constructor schedules one load, and both setters first await ready(), which runs that
 * load at once if it is still pending, so a late load cannot overwrite a newer choice. A setter
 * then updates the state and emits changed() before it starts the analytics call and writes the
 * preference, so listeners hear the new value even when storing it fails.
 */
#include "shared/services/home_widget/home_widget_settings.h"

#include "platform/key_value_store.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/cloud_support.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

namespace tavirol {

const Pod<HomeWidgetSettingsNotifier> homeWidgetSettingsProvider(
    [] { return std::make_shared<HomeWidgetSettingsNotifier>(); });

namespace HomeWidgetIntervals {
// These names are what the preferences store and analytics receives. Renaming one makes a stored
// choice unknown to fromName, and load() then reads it as minutes5.
QString nameOf(HomeWidgetInterval interval) {
    switch (interval) {
        case HomeWidgetInterval::minutes5: return QStringLiteral("minutes5");
        case HomeWidgetInterval::minutes15: return QStringLiteral("minutes15");
        case HomeWidgetInterval::minutes30: return QStringLiteral("minutes30");
        case HomeWidgetInterval::hour1: return QStringLiteral("hour1");
    }
    return QStringLiteral("minutes5");
}
// Inverts nameOf by trying each entry of kAll, so a new interval has to be added there too. The
// match is exact: "Minutes5" gives none.
std::optional<HomeWidgetInterval> fromName(const QString& name) {
    for (auto i : kAll)
        if (nameOf(i) == name) return i;
    return std::nullopt;
}
int seconds(HomeWidgetInterval interval) {
    switch (interval) {
        case HomeWidgetInterval::minutes5: return 300;
        case HomeWidgetInterval::minutes15: return 900;
        case HomeWidgetInterval::minutes30: return 1800;
        case HomeWidgetInterval::hour1: return 3600;
    }
    return 300;
}
}  // namespace HomeWidgetIntervals

Json HomeWidgetSettings::toJson() const {
    Json j = Json::object();
    j["intervalSeconds"] = HomeWidgetIntervals::seconds(interval);
    return j;
}

// The timer has this object as its context, so the pending load is dropped if the notifier is
// destroyed first.
HomeWidgetSettingsNotifier::HomeWidgetSettingsNotifier() {
    // The preferences are read on the next turn, so that a listener connected right after
    // creation hears the loaded state.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Runs once, for whichever comes first, the constructor's timer or ready(); the later call returns
// at the guard.
void HomeWidgetSettingsNotifier::load() {
    if (loaded_) return;
    HomeWidgetSettings read = HomeWidgetSettings::defaultFor();
    try {
        auto& prefs = keyValueStorePod();
        if (auto name = prefs.getString(kIntervalKey))
            read.interval = HomeWidgetIntervals::fromName(*name).value_or(HomeWidgetInterval::minutes5);
        read.showSoundOut = prefs.getBool(kSoundOutKey).value_or(true);
        // Set before setState, because a slot on changed() may call ready() or a setter, which
        // must not enter load() again.
        loaded_ = true;
        setState(read);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Reading widget settings failed"), LogError(e));
        // A failed read counts as loaded: state_ keeps its defaults, there is no second attempt,
        // and the setters can go on.
        loaded_ = true;
    }
}

QCoro::Task<void> HomeWidgetSettingsNotifier::ready() {
    if (loaded_) co_return;
    // Loading now does what the pending first turn would have done.
    load();
    co_return;
}

void HomeWidgetSettingsNotifier::setState(HomeWidgetSettings settings) {
    // Loading values equal to the defaults therefore emits nothing.
    if (settings == state_) return;
    state_ = settings;
    emit changed();
}

// A failed write is logged and swallowed. The new value stays in state_ but is not in the store
// for the next start.
void HomeWidgetSettingsNotifier::save(const std::function<void()>& write) {
    try {
        write();
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Saving widget settings failed"), LogError(e));
    }
}

QCoro::Task<void> HomeWidgetSettingsNotifier::setInterval(HomeWidgetInterval interval) {
    co_await ready();
    // Compared after ready(), since before the load state_ holds the defaults and not the stored
    // choice.
    if (interval == state_.interval) co_return;
    HomeWidgetSettings next = state_;
    next.interval = interval;
    setState(next);
    const QString name = HomeWidgetIntervals::nameOf(interval);
    cloud_support::startDetached(analyticsServicePod().logHomeWidgetSettingChanged(QStringLiteral("interval"), name),
                                 log_, QStringLiteral("Logging the widget setting failed"));
    // save() calls the lambda before it returns, so capturing the local name by reference holds.
    save([&] { keyValueStorePod().setString(kIntervalKey, name); });
}

QCoro::Task<void> HomeWidgetSettingsNotifier::setShowSoundOut(bool value) {
    co_await ready();
    if (value == state_.showSoundOut) co_return;
    HomeWidgetSettings next = state_;
    next.showSoundOut = value;
    setState(next);
    cloud_support::startDetached(analyticsServicePod().logHomeWidgetSettingChanged(
                                     QStringLiteral("sound_out"), value ? QStringLiteral("on") : QStringLiteral("off")),
                                 log_, QStringLiteral("Logging the widget setting failed"));
    save([&] { keyValueStorePod().setBool(kSoundOutKey, value); });
}

}  // namespace tavirol
