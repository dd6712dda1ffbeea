#pragma once
// The recordings tab: the user's recordings of the current pair in the chosen order, or the
// start view when there are none yet; the rows' play and open actions, the removal after
// the confirmation, the order label and the player bar while a recording plays.
#include "services/logger/logger_service.h"
#include "shared/models/recording.h"
#include "shared/services/audio_player/audio_player_notifier.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class RecordingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // No recordings yet (or none read yet): the start view.
    Q_PROPERTY(bool showStart READ showStart NOTIFY recordingsChanged)
    Q_PROPERTY(bool showList READ showList NOTIFY recordingsChanged)
    // One map per row: id, name, subtitle, isStory, playing, loading.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortChanged)
    Q_PROPERTY(bool playerBarVisible READ playerBarVisible NOTIFY playerChanged)
    Q_PROPERTY(bool playerPlaying READ playerPlaying NOTIFY playerChanged)
    Q_PROPERTY(QString playerTitle READ playerTitle NOTIFY playerChanged)
public:
    explicit RecordingsViewModel(QObject* parent = nullptr);
    ~RecordingsViewModel() override;

    bool showStart() const;
    bool showList() const;
    QVariantList rows() const;
    QString sortLabel() const;
    bool playerBarVisible() const;
    bool playerPlaying() const;
    QString playerTitle() const;

    // The next order of the list.
    Q_INVOKABLE void toggleSort();
    // The row's play button: nothing while the player loads; the player's own recording
    // plays or pauses; another one stops the player, loads, plays and opens the player.
    Q_INVOKABLE void tapPlay(double recordingId);
    // The rest of the row: loads and plays unless it is the player's, then opens the player.
    Q_INVOKABLE void tapRow(double recordingId);
    // Asks for the confirmation, then removes the recording.
    Q_INVOKABLE void askDelete(double recordingId);
    // The confirmed removal: nothing while the player loads this recording; the playing
    // one stops and the player resets; a failure shows the error toast.
    Q_INVOKABLE void deleteRecording(double recordingId);
    Q_INVOKABLE void barBackward();
    Q_INVOKABLE void barPlayPause();
    Q_INVOKABLE void barForward();
    Q_INVOKABLE void openPlayer();
    // The start cards: marks the feature revealed and opens the create screen.
    Q_INVOKABLE void startCreate(const QString& type);

    // Waits for the running actions (tests).
    QCoro::Task<void> deleteRecordingTask(std::int64_t recordingId);
    QCoro::Task<void> playTask(std::int64_t recordingId, bool fromRow);
    static QCoro::Task<void> deleteRecordingTaskStatic(std::int64_t recordingId);

signals:
    void recordingsChanged();
    void rowsChanged();
    void sortChanged();
    void playerChanged();

private:
    void refresh();
    std::unique_ptr<RecordingsScreenFeed> feed_;
    std::vector<Recording> sorted_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("recordings_screen")};
};

}  // namespace tavirol
