#pragma once
// TreatsService: the one reward engine. Deeds (a finished lesson, a welcome step, past
// progress, reached ladder levels) become stored reward events with locally computed
// awards, shown at once and sent to the backend, whose answer is final. It keeps the
// user's balance snapshot, the treats not yet presented (unseen treats, gifts, level-ups)
// and synchronises with the backend one run at a time.
#include "api/treats/treats_api.h"
#include "services/logger/logger_service.h"
#include "shared/managers/learning_manager_ports.h"
#include "shared/repositories/treats_repository.h"
#include "shared/services/shared_run.h"
#include "shared/services/treats_rules/treats_rules.h"
#include "shared/services/treats_service/treats_gift.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavirol {

class TreatsService : public QObject, public LessonTreatsReporter {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxHeldEvents = 200;
    static constexpr std::size_t kBatchSize = 50;
    static constexpr std::int64_t kExpirySeconds = 7 * 24 * 3600;
    static constexpr std::int64_t kMaxRefusals = 3;
    static constexpr std::int64_t kSummaryAgeSeconds = 30 * 60;

    struct Dependencies {
        std::shared_ptr<TreatsRepository> repository;
        std::shared_ptr<TreatsApi> api;
        std::function<TreatsConfig()> config;
        std::function<QString()> uuid;
        // (user id, "before") -> the past progress, or none.
        std::function<QCoro::Task<std::optional<PastProgress>>(QString, Instant)> countPastProgress;
        std::function<QCoro::Task<TreatsProgress>(QString)> countProgress;
    };
    explicit TreatsService(Dependencies dependencies);
    ~TreatsService() override;

    // Follows the signed-in user and the account user, and runs onConfigLoaded once remote
    // configuration is ready (the provider calls it once).
    void start();

    // ---- state ----
    bool isEnabled() const;
    TreatsAmounts amounts() const;
    const std::optional<QString>& userId() const { return userId_; }
    bool hasSnapshot() const { return snapshot_.has_value(); }
    const std::optional<TreatsSnapshot>& snapshot() const { return snapshot_; }
    const std::vector<TreatEvent>& events() const { return events_; }
    std::shared_ptr<TreatsApi> api() const { return deps_.api; }

    // ---- users and reports ----
    QCoro::Task<void> setUser(std::optional<QString> userId);
    QCoro::Task<void> onConfigLoaded(std::optional<QString> accountUserId);
    // Gives the awards, or none when nothing was recorded. TreatsArgumentError for a type
    // that is not a welcome type.
    QCoro::Task<std::optional<std::vector<TreatAward>>> reportOnce(TreatEventType type);
    QCoro::Task<void> reportAccountCreated(QString userId);
    // Empty when nothing was recorded.
    QCoro::Task<std::vector<TreatAward>> reportSessionFinished(std::int64_t answers, bool completed, QString eventId,
                                                               std::optional<Instant> completedAt,
                                                               std::int64_t objectiveCorrect) override;
    QCoro::Task<void> reportCurrentProgress() override;
    std::optional<TreatsAmounts> currentAmounts() const override { return amounts(); }
    QCoro::Task<bool> reportProgress(TreatsProgress progress);
    QCoro::Task<std::optional<std::vector<TreatAward>>> reportPastProgress(std::int64_t answeredLessons,
                                                                           std::int64_t currentStreakDays,
                                                                           std::int64_t masteredWords);
    QCoro::Task<std::optional<TreatsProgress>> countCurrentProgress();

    // ---- synchronisation ----
    // Starts a run or joins the running one (a call during a run asks for one more pass);
    // completes when the run is over. Never fails.
    QCoro::Task<void> sync(bool refreshSummary = false);

    // ---- balance, gifts and level-ups ----
    std::int64_t balance() const;
    std::int64_t pendingAmount() const;
    std::int64_t shownBalance() const;
    std::int64_t unseenAmount() const { return unseen_; }
    void revealUnseen(std::int64_t amount);
    void revealAllUnseen() { revealUnseen(unseen_); }
    std::optional<TreatsGift> readyGift() const;
    bool hasReadyGift() const { return readyGift().has_value(); }
    void openGift(const TreatsGift& gift);
    std::vector<TreatAward> readyLevelUps() const;
    bool hasLevelUps() const { return !readyLevelUps().empty(); }
    void presentLevelUps(const std::vector<TreatAward>& awards);
    std::set<QString> knownLevelKeys() const;
    std::int64_t studyTreatsLeftToday() const;
    // A balance the backend reported to another treats request.
    QCoro::Task<void> applyServerBalance(std::int64_t balance);

    void dispose();

signals:
    void changed();

private:
    void notify();
    bool pastCounted() const;
    QCoro::Task<std::optional<QString>> activeUser();
    QCoro::Task<void> load(QString userId, std::uint64_t generation, std::shared_ptr<SharedRun> run);
    QCoro::Task<void> markEnabledSince();
    QCoro::Task<std::optional<std::vector<TreatAward>>> queueOnce(TreatEventType type, std::vector<TreatAward> awards,
                                                                  Json data);
    QCoro::Task<void> queue(TreatEvent event, std::vector<TreatAward> awards);
    std::vector<TreatEvent> trim();
    QCoro::Task<void> persist(std::vector<TreatEvent> save, std::vector<std::int64_t> remove, bool withSnapshot);
    QCoro::Task<void> runSync(bool refresh, std::shared_ptr<SharedRun> run);
    QCoro::Task<void> syncOnce(bool refresh);
    QCoro::Task<void> dropExpired();
    QCoro::Task<void> checkPastProgress(QString userId);
    QCoro::Task<bool> sendBatch(QString userId, std::vector<TreatEvent> batch);
    QCoro::Task<void> countRefused(std::vector<QString> eventIds);
    QCoro::Task<void> refreshSummary(QString userId);
    TreatEvent* held(const QString& eventId);
    std::vector<const TreatEvent*> unopenedGiftEvents() const;
    static void setAmounts(TreatEvent& event, const std::vector<TreatAward>& awards);

    Dependencies deps_;
    DevLogger log_{QStringLiteral("treats")};
    std::optional<QString> userId_;
    std::optional<TreatsSnapshot> snapshot_;
    std::optional<TreatsAmounts> snapshotAmounts_;
    std::vector<TreatEvent> events_;
    std::shared_ptr<SharedRun> load_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<SharedRun> syncRun_;
    bool rerun_ = false;
    bool refreshAsked_ = false;
    bool disposed_ = false;
    std::int64_t unseen_ = 0;
    std::set<QString> unseenIds_;
    std::optional<QString> pastCheckedFor_;
    std::optional<QString> progressReportedFor_;
    std::optional<std::int64_t> lastStreak_;
    std::vector<TreatAward> levelUps_;
    std::optional<QString> accountUserId_;
    bool started_ = false;
};

extern const Pod<TreatsService> treatsServiceProvider;

}  // namespace tavirol
