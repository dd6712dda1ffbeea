#pragma once
// HomeWidgetService: the application's side of the home-screen word widget. It keeps the
// widget's data current: picks the user's terms, writes their pictures and sounds into the
// shared folders, and hands one JSON payload of the settings and the terms to the native
// side over the channel "com.tavirol.application/home_widget", which stores it where the
// widget program reads it. It also keeps the "home_widget_placed" flag, notices opens from
// the widget and forwards the add-widget guide's requests.
//
// Refreshes: `updateSoon` restarts a 2-second timer (a setting; tests use their own timers),
// `flush` runs a pending one at once, and `update` runs one pass at a time: requests that
// arrive during a pass collapse into one further pass. Failures are logged under
// "home-widget" and never shown (a toast on tester devices aside); short notes prefixed
// "[home-widget] " go to the console (standard error), not to the log file.
#include "base/di/pod.h"
#include "platform/method_channel.h"
#include "services/logger/logger_service.h"
#include "shared/services/home_widget/home_widget_settings.h"
#include "shared/services/home_widget/home_widget_sounds.h"
#include "shared/services/home_widget/home_widget_word.h"
#include "shared/services/shared_run.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

class DebounceTimer;
struct MobileAnalyticsEventRequest;

// The backend analytics event "home_widget_state" with {"state": "added" | "removed"}.
MobileAnalyticsEventRequest homeWidgetStateRequest(bool placed);

class HomeWidgetService : public QObject {
    Q_OBJECT
public:
    static inline const QString kChannel = QStringLiteral("com.tavirol.application/home_widget");
    static inline const QString kPlacedKey = QStringLiteral("home_widget_placed");
    static inline const QString kStepsVideoAsset = QStringLiteral("assets/video/home_widget_steps_ios.mp4");
    static constexpr int kDefaultDelayMs = 2000;

    struct DeckState {
        bool ready = false;
        std::vector<WordRef> terms;
    };
    // What the service asks of its surroundings; each has a default over the providers.
    struct Hooks {
        int delayMs = kDefaultDelayMs;
        std::function<bool()> isAppInitialized;
        // The cached pronunciation of a term, fetched first when `make`; none when missing.
        std::function<QCoro::Task<std::optional<QString>>(WordIsar term, bool make)> pronunciation;
        // The term store's deck and whether it is ready (loaded and no load running).
        std::function<DeckState()> deck;
        // Writes one console note (already prefixed).
        std::function<void(const QString&)> console;
    };

    HomeWidgetService();
    explicit HomeWidgetService(Hooks hooks);
    ~HomeWidgetService() override;

    void updateSoon();
    void flush();
    // Runs a pass now or joins the running one; completes when that pass has finished and
    // passes its failure on.
    QCoro::Task<void> update();
    // Never fails.
    QCoro::Task<void> countOpenedFromWidget();
    QCoro::Task<bool> isPlaced();
    // `source` is "settings" or "onboarding".
    QCoro::Task<bool> requestPin(QString source);
    QCoro::Task<bool> canShowStepsVideo();
    QCoro::Task<bool> startStepsVideo();
    QCoro::Task<void> stopStepsVideo();
    void dispose();

    bool isUpdatePending() const;
    const QString& lastSentText() const { return lastSent_; }

signals:
    // A pass ended (sent, unchanged, waiting or failed).
    void passEnded();

private:
    struct Maps;
    QCoro::Task<void> runPasses();
    QCoro::Task<void> pass();
    QCoro::Task<bool> send(std::vector<HomeWidgetWord> words, HomeWidgetSettings settings, bool placed, bool make,
                           HomeWidgetSounds::Lookup lookup);
    QCoro::Task<Maps> prepareFiles(std::vector<HomeWidgetWord> words, bool make, bool placed,
                                   HomeWidgetSounds::Lookup lookup);
    QCoro::Task<void> notePlacement(bool placed);
    QCoro::Task<QVariant> call(QString method, QVariant arguments = {});
    void console(const QString& note) const;

    Hooks hooks_;
    std::unique_ptr<DebounceTimer> timer_;
    std::shared_ptr<SharedRun> running_;
    bool rerun_ = false;
    QString lastSent_;
    DevLogger log_{QStringLiteral("home-widget")};
};

extern const Pod<HomeWidgetService> homeWidgetServiceProvider;

// What keeps the widget's data current while it lives: it listens to the term store, the
// signed-in user, the widget settings and remote configuration, and asks for refreshes.
class HomeWidgetAutoUpdate : public QObject {
    Q_OBJECT
public:
    HomeWidgetAutoUpdate();
};

// Made by the root view's keep-alive registry once the one-time initialisation finished.
std::shared_ptr<void> homeWidgetAutoUpdateProvider();

}  // namespace tavirol
