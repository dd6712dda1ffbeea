#pragma once
// Making a recording: the picked terms, the name and the type of the recording to make
// (RecordingCreateState), and the one view model that edits them for the create screen,
// the name sheet and the loader (RecordingCreateNotifier, `recordingCreateStateProvider`,
// living as long as the application). Logs go to the group "recording_create_notifier".
//
// A term counts as picked when a picked term has its id; `addWord` and the picked-first
// order compare the term object itself.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/recording.h"
#include "shared/models/recordings_sort_by.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

struct RecordingCreateState {
    std::int64_t maxWordsCount = 50;  // 1 to 50
    std::vector<WordRef> words;       // in the order picked
    QString recordingName;
    std::optional<std::int64_t> recordingId;
    std::optional<QString> newRecordingError;  // translated
    std::optional<RecordingType> recordingType;

    bool isPicked(std::int64_t termId) const;
    bool operator==(const RecordingCreateState&) const = default;
};

// The random batch and the least number of terms to continue with: 10 for a list, 5 for a
// story.
int recordingBatchSize(RecordingType type);

// How many terms a random pick adds with `picked` terms already picked and `room` left
// below the maximum: the batch when nothing is picked, the rest of the batch when part of
// it is, else a batch; never more than the room.
std::int64_t randomPickCount(int batch, std::int64_t picked, std::int64_t room);

// The most characters a recording's name takes.
inline constexpr int kRecordingNameMaxLength = 32;

class RecordingCreateNotifier : public QObject {
    Q_OBJECT
public:
    // The maximum from remote configuration unless given.
    explicit RecordingCreateNotifier(std::optional<std::int64_t> maxWordsCount = std::nullopt);

    const RecordingCreateState& state() const { return state_; }

    // ---- picking ----
    // Appends the term unless that very object is picked; never looks at the maximum.
    void addWord(const WordRef& term);
    // Removes every picked term with the term's id.
    void removeWord(const WordRef& term);
    void clearWords();
    bool isMaxCountReached() const;
    // The info toast "audio.recording.toasts.max_count_reached" with the maximum.
    void showMaxCountToast() const;
    // Adds a batch of random terms of the shown list, then orders the picker picked first;
    // at the maximum only toasts.
    void toggleSelectRandom(RecordingType type);
    void setRecordingType(RecordingType type);

    // ---- naming ----
    void updateName(const QString& name);
    // Sets the error of the first rule the name breaks: empty after trimming, longer than
    // 32 characters, taken by a recording of the current pair (looked up trimmed).
    QCoro::Task<void> checkIsRecordingNameAvalible();

    // ---- saving ----
    // Creates the recording of the picked terms and loads it into the player (which renders
    // it). The new id as text, or none with the error "audio.recording.error.unexpected";
    // the picked terms stay after a failure and are emptied after a success.
    virtual QCoro::Task<std::optional<QString>> saveRecording();

signals:
    void stateChanged();

protected:
    void setState(RecordingCreateState next);
    void setCreateRecordingError(const QString& text);

private:
    // The terms the picker shows: the current list's terms, none while loading or failed.
    std::vector<WordRef> shownTerms() const;
    QCoro::Task<std::optional<QString>> saveBody();

    RecordingCreateState state_;
    DevLogger log_{QStringLiteral("recording_create_notifier")};
};

extern const Pod<RecordingCreateNotifier> recordingCreateStateProvider;

// A recording row's second line: "<count> words • m:ss" (" words" is never translated).
QString recordingDurationText(std::optional<std::int64_t> durationMs);
QString recordingSubtitle(const Recording& recording);

// The loader's curve: 0.94 × (1 − e^(−t/16)) after t seconds; it never reaches 0.94.
class AsymptoticProgressSimulation {
public:
    static constexpr double kTarget = 0.94;
    static constexpr double kTimeConstantSeconds = 16.0;
    static constexpr double kTolerance = 0.001;
    static double x(double seconds);
    static double dx(double seconds);
    static bool isDone(double) { return false; }
};

}  // namespace tavirol
