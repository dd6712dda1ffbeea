#pragma once
// RecordingsRepository: the user's listening tracks and their parts. Reads give only the
// recordings whose course is live, of the asked pair and of the same owner; writes keep a
// recording on the course of its pair and owner (a pending one is stored at once when
// there is none) and its parts on the recording's course.
//
// "The signed-in user" below is CurrentUser's uid, or "Unknown" when nobody is signed in.
// A recording's parts are linked from the recording ("audioListParts", "audioStoryParts");
// Recording does not hold them, so the operations that store the links take them beside
// the recording. No operation catches: database and course errors reach the caller.
#include "shared/models/language_pair.h"
#include "shared/models/recording.h"
#include "shared/repositories/base_repository.h"

#include <optional>
#include <vector>

namespace tavirol {

class RecordingsRepository : public BaseRepository<Recording> {
public:
    using BaseRepository::BaseRepository;

    // ---- reading (recordings come with their course link loaded) ----
    // The signed-in user's recordings of the pair, by id; at once, then after every
    // committed change of the collection, while `context` lives.
    QCoro::Task<void> listenAllRecordingsByUserId(LanguagePair pair, QObject* context,
                                                  std::function<void(std::vector<Recording>)> onList) const;
    QCoro::Task<std::vector<Recording>> getAllUserRecordingsByLanguagePair(LanguagePair pair) const;
    // The first of the signed-in user's recordings of the pair with exactly that name.
    QCoro::Task<std::optional<Recording>> getRecordingByName(LanguagePair pair, QString name) const;
    // The recording of that id, owned by `userId` (the signed-in user when empty), when it
    // is of the pair.
    QCoro::Task<std::optional<Recording>> getRecordingById(LanguagePair pair, QString userId, std::int64_t id) const;
    // The course a stored recording links to, whatever its pair, owner or deletion.
    QCoro::Task<std::optional<LearningCourse>> courseOfRecording(std::int64_t recordingId) const;
    // The parts linked to a recording, by id.
    QCoro::Task<std::vector<AudioListPart>> audioListPartsOf(std::int64_t recordingId) const;
    QCoro::Task<std::vector<AudioStoryPart>> audioStoryPartsOf(std::int64_t recordingId) const;

    // ---- writing ----
    // Puts a new recording on its course and stores both; gives its id.
    QCoro::Task<std::int64_t> saveNewRecording(Recording recording) const;
    // Stores a new part with the course link it holds; gives its id. The part belongs to a
    // recording once that recording's parts link names it.
    QCoro::Task<std::int64_t> createAudioListPart(AudioListPart part) const;
    QCoro::Task<std::int64_t> createAudioStoryPart(AudioStoryPart part) const;
    // Puts the recording on its course and every part on the recording's course, and
    // stores the recording, the parts in its parts link (added to those it has; a part not
    // stored yet is stored) and the course links, in one write transaction.
    QCoro::Task<void> updateRecordingLinkedAudioListParts(Recording recording, std::vector<AudioListPart> parts) const;
    // The same for story parts; a name that is not empty renames the recording.
    QCoro::Task<void> updateRecordingNameAndSaveAudioParts(Recording recording, std::vector<AudioStoryPart> parts,
                                                           QString name) const;
    // Deletes the recording with the parts of its own kind and its render specs and
    // artifacts; nothing when it is not there. Its folders are the caller's.
    QCoro::Task<void> deleteRecordingById(std::int64_t id) const;
    // Deletes the user's recordings linked to the course with that local id, with their
    // list and story parts and render specs and artifacts, in one write transaction; then
    // deletes each deleted recording's "audio_recordings/<id>" folder. Gives how many
    // recordings (0 without a write).
    QCoro::Task<std::int64_t> deleteByUserIdAndCourseId(QString userId, std::int64_t courseId) const;

    // ---- what rendering writes back (milliseconds) ----
    // Sets the duration and puts the recording on its course; nothing when it is not there.
    QCoro::Task<void> updateRecordingModelDurationById(std::int64_t recordingId, std::int64_t duration) const;
    // Sets the part's place, puts it on its recording's course and into the recording's
    // parts link; a part that no recording links is not written.
    QCoro::Task<void> updateAudioListPartModelDetailsById(std::int64_t partId, std::int64_t duration, std::int64_t end,
                                                          std::int64_t start) const;
    QCoro::Task<void> updateAudioStoryPartModelDetailsById(std::int64_t partId, std::int64_t duration,
                                                           std::int64_t end, std::int64_t start) const;

    // The recording's owner: its userId when not empty, else the signed-in user.
    static QString recordingUserId(const Recording& recording);
    // Loads the course link of a stored recording, fills an empty userId with the owner,
    // and, unless the course is live, of the recording's pair and of the owner, links the
    // owner's live course of that pair (a pending one stored in a write transaction of its
    // own when there is none). Gives whether the link changed. Not inside a transaction.
    static bool ensureCourseForRecording(isar::Isar& db, Recording& recording);
};

}  // namespace tavirol
