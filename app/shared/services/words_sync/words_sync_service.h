#pragma once
// WordsSyncService: the one sync engine of a signed-in account's terms, word lists, lesson
// records and synced settings. It decides when a pass runs (2 s after the last local
// change, every minute in the foreground, once on going to the background, on a change of
// user) and runs one pass at a time, in a fixed order: waiting own pictures, terms up, lists
// up, lesson records and settings up, download (with the lists, lesson records and settings
// of each page), dictionary details, awaiting list members, deck reload.
//
// A pass works for the user id read at its start and stops at its next check once the
// user changed (`generation`). Each pass may send at most 100 requests. A failed request or
// an unreadable answer ends its step quietly and keeps every local mark; anything else ends
// the run loop and is logged as "Word sync failed". While a lesson is open a pass pushes
// terms and lists only.
#include "api/user_terms/user_terms_api.h"
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "services/logger/logger_service.h"
#include "shared/models/learning_course.h"
#include "shared/models/term_information.h"
#include "shared/services/shared_run.h"
#include "shared/services/words_sync/lessons_sync_mapper.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavirol {

class DebounceTimer;
class SettingsSync;

// What a pass needs of the rest of the application; the provider binds each to its owner.
struct WordsSyncCollaborators {
    // Deletes terms the backend deleted, without tombstones.
    std::function<QCoro::Task<void>(std::vector<std::int64_t>)> deleteWords;
    std::function<QCoro::Task<void>()> reloadDeck;
    // Dictionary details of senses, in the course's language pair.
    std::function<QCoro::Task<std::map<std::int64_t, TermInformation>>(std::vector<std::int64_t>, LearningCourse)>
        fetchSenseInformationBatch;
    // The user's courses with the backend, then the profile's view of them.
    std::function<QCoro::Task<void>()> syncCourses;
    // Whether any own picture was sent.
    std::function<QCoro::Task<bool>(QString)> uploadWaitingPictures;
    std::function<QCoro::Task<void>()> markTesterDevice;
    // True while a lesson is open.
    std::function<bool()> isBusy;
    // The remote switch of the engine.
    std::function<bool()> isEnabled;
    std::shared_ptr<SettingsSync> settingsSync;  // none: settings are not synced
};

// The requests a pass may still send.
class SyncRequestBudget {
public:
    explicit SyncRequestBudget(int remaining = 100) : remaining_(remaining) {}
    bool take() {
        if (remaining_ < 1) return false;
        --remaining_;
        return true;
    }
    int remaining() const { return remaining_; }

private:
    int remaining_;
};

// What every step of a pass receives.
struct SyncPassContext {
    QString userId;
    std::function<bool()> current;
    std::shared_ptr<SyncRequestBudget> budget;
    // Set by a step whose answer settled nothing: the pass goes on, but has not settled.
    std::shared_ptr<bool> unsettled = std::make_shared<bool>(false);
    bool take() const { return budget->take(); }
};

class WordsSyncService : public QObject, public std::enable_shared_from_this<WordsSyncService> {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 2000;
    static constexpr int kPeriodMs = 60'000;
    static constexpr int kRequestsPerPass = 100;
    static constexpr int kTermBatch = 200;
    static constexpr int kListBatch = 50;
    static constexpr int kListMembersPerBatch = 10'000;
    static constexpr int kDetailsBatch = 100;
    // The terms read, matched or written between two turns of the event loop while a batch
    // is prepared or an answer or a downloaded page is applied.
    static constexpr std::size_t kApplySlice = 50;
    static constexpr std::int64_t kFullPullAfterSeconds = 604'800;
    static constexpr std::int64_t kUnknownCourseFullPullAgeSeconds = 518'400;
    static constexpr std::int64_t kFeedVersion = 3;
    static constexpr std::int64_t kCourseSyncStaleSeconds = 300;

    WordsSyncService(WordsSyncCollaborators collaborators, std::shared_ptr<UserTermsApi> api);
    ~WordsSyncService() override;

    // A full pass (push and download); completes when the run loop that serves it ends, with
    // whether the last pass of that loop settled everything it pushed.
    QCoro::Task<bool> sync();
    // A push-only pass; the same completion.
    QCoro::Task<bool> push();

    void onLocalChange();
    // An owner of a synced setting reported a change: it is stamped now, online or not.
    void onSettingChange();
    void onForeground();
    void onBackground();
    void setUser(std::optional<QString> userId);
    void dispose();

    const std::optional<QString>& userId() const { return userId_; }
    std::uint64_t generation() const { return generation_; }
    bool isRunning() const { return running_ != nullptr; }
    bool deckChanged() const { return deckChanged_; }
    // The passes started since the service was built (for tests and logs).
    int passCount() const { return passCount_; }

signals:
    // After each pass, with whether it pushed and whether it downloaded.
    void passFinished(bool pushed, bool pulled);

private:
    class Run;

    bool canSync() const;
    void armPeriodic();
    std::shared_ptr<Run> schedule(bool pull);
    QCoro::Task<void> runLoop(bool pull, std::shared_ptr<Run> run);
    QCoro::Task<bool> runOnce(bool pull, bool push);
    QCoro::Task<void> syncCoursesNow(bool onlyIfStale);
    QCoro::Task<void> markTester();
    QCoro::Task<void> noticeSettings(QString userId);
    SyncPassContext newPass(const QString& userId);

    // ---- terms up
    struct SentWord {
        std::int64_t wordId = 0;
        UserTermChange change;
        std::optional<Instant> changedAt;
        QString repetitions;
        std::uint32_t contentHash = 0;
    };
    struct PreparedBatch {
        std::vector<SentWord> sent;
        std::set<std::int64_t> newlyIdentified;
        bool changed = false;
    };
    // repo_.updateWords a slice of terms at a time (one transaction each, in id order), the
    // event loop turning between slices; stops before a slice once `goOn` answers false.
    struct SlicedUpdate {
        std::set<std::int64_t> found;
        bool complete = true;  // every slice was written
    };
    QCoro::Task<SlicedUpdate> updateWordsInSlices(QString userId, std::vector<std::int64_t> ids,
                                                  WordsSyncRepository::WordUpdate update, std::function<bool()> goOn);
    QCoro::Task<bool> pushAll(SyncPassContext pass);
    QCoro::Task<PreparedBatch> prepareBatch(SyncPassContext pass, std::vector<WordIsar> pending);
    QCoro::Task<bool> applyUploadResults(SyncPassContext pass, std::vector<UserTermResult> results,
                                         std::vector<WordSyncTombstone> tombstones, std::vector<SentWord> sent);
    void applyAccepted(WordIsar& term, const UserTerm& remote, const SentWord& sent);
    static bool wordingDiffers(const WordIsar& term, const UserTerm& remote);

    // ---- lists up and down
    struct SentList {
        std::int64_t listId = 0;
        UserTermListChange change;
        std::optional<Instant> changedAt;
        std::set<QString> members;
        std::optional<std::set<QString>> base;
    };
    struct PreparedListBatch {
        std::vector<SentList> sent;
        bool changed = false;
    };
    using CourseCache = std::map<std::int64_t, std::optional<LearningCourse>>;
    QCoro::Task<bool> pushLists(SyncPassContext pass);
    QCoro::Task<PreparedListBatch> prepareListBatch(QString userId, std::vector<WordList> pending);
    QCoro::Task<bool> applyListResults(QString userId, std::vector<UserTermListResult> results,
                                       std::vector<WordSyncTombstone> tombstones, std::vector<SentList> sent);
    QCoro::Task<void> applyLists(QString userId, std::vector<UserTermList> lists, CourseCache* cache);

    // ---- download and details
    struct PageResult {
        bool coursesSynced = false;
        bool unknownCourseSeen = false;
        // False when the apply stopped part way (the pass went stale or a lesson opened).
        bool complete = false;
    };
    QCoro::Task<bool> pullAll(SyncPassContext pass);
    QCoro::Task<PageResult> applyPage(SyncPassContext pass, UserTermsPage page, bool coursesSynced);
    // A backend term that no local term knows by remote or sync id: the local term not sent
    // yet that it matches (by sense, or by wording when it has none).
    QCoro::Task<std::optional<std::int64_t>> findUnsynced(QString userId, UserTerm remote, LearningCourse course);
    QCoro::Task<std::optional<LearningCourse>> cachedCourse(QString userId, std::int64_t remoteId, CourseCache* cache);
    QCoro::Task<void> fillDetails(SyncPassContext pass);

    WordsSyncCollaborators c_;
    std::shared_ptr<UserTermsApi> api_;
    WordsSyncRepository repo_;
    LessonsSync lessons_;
    DevLogger log_{QStringLiteral("words-sync")};

    std::optional<QString> userId_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<DebounceTimer> debounceTimer_;
    std::unique_ptr<DebounceTimer> periodicTimer_;
    bool periodic_ = false;
    std::shared_ptr<Run> running_;
    bool rerunRequested_ = false;
    bool rerunWithPull_ = false;
    std::optional<Instant> lastCourseSyncAt_;
    bool deckChanged_ = false;
    int passCount_ = 0;
    // Users with no record left to mend of a pair with an empty side, in this run.
    std::set<QString> pairsChecked_;
};

// The collaborators bound to the application's services.
WordsSyncCollaborators defaultWordsSyncCollaborators();

extern const Pod<WordsSyncService> wordsSyncServiceProvider;

}  // namespace tavirol
