#pragma once
// The widget's settings: how often it moves to its next term and whether it shows each
// term's transcription (the sound-out switch). They belong to the device (key-value
// preferences "home_widget_interval" and "home_widget_sound_out"), not to the user.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/utils/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tavirol {

enum class HomeWidgetInterval { minutes5, minutes15, minutes30, hour1 };

namespace HomeWidgetIntervals {
inline constexpr HomeWidgetInterval kAll[] = {HomeWidgetInterval::minutes5, HomeWidgetInterval::minutes15,
                                              HomeWidgetInterval::minutes30, HomeWidgetInterval::hour1};
QString nameOf(HomeWidgetInterval interval);
// None for any text that is not one of the four names.
std::optional<HomeWidgetInterval> fromName(const QString& name);
int seconds(HomeWidgetInterval interval);
}  // namespace HomeWidgetIntervals

struct HomeWidgetSettings {
    HomeWidgetInterval interval = HomeWidgetInterval::minutes5;
    bool showSoundOut = true;

    static HomeWidgetSettings defaultFor() { return {}; }
    // {"intervalSeconds": 300}: the sound-out switch only decides the transcriptions.
    Json toJson() const;
    bool operator==(const HomeWidgetSettings&) const = default;
};

class HomeWidgetSettingsNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString kIntervalKey = QStringLiteral("home_widget_interval");
    static inline const QString kSoundOutKey = QStringLiteral("home_widget_sound_out");

    // Starts the load at once (it completes on the next turn of the event loop).
    HomeWidgetSettingsNotifier();

    const HomeWidgetSettings& state() const { return state_; }
    // Completes when the first load has finished, also when it failed.
    QCoro::Task<void> ready();
    // Both wait for the first load; an unchanged value changes, logs and stores nothing.
    QCoro::Task<void> setInterval(HomeWidgetInterval interval);
    QCoro::Task<void> setShowSoundOut(bool value);

signals:
    void changed();

private:
    void load();
    void setState(HomeWidgetSettings settings);
    void save(const std::function<void()>& write);

    HomeWidgetSettings state_;
    bool loaded_ = false;
    DevLogger log_{QStringLiteral("home-widget")};
};

extern const Pod<HomeWidgetSettingsNotifier> homeWidgetSettingsProvider;

}  // namespace tavirol
