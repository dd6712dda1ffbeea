/*
 * Stores recordings together with their list or story parts, their course links and their render
 * records. A write that settles the course does so first with ensureCourseForRecording, aligns any
 * parts with it, and only then opens the transaction that puts rows and links together. Reads
 * limit recordings to an owner and a live course of the pair, then load the course link
 * separately. Deletions gather the dependent rows through links and recordingId and remove them in
 * the same transaction as the recording.
 */
#include "shared/repositories/recordings_repository.h"

#include "base/session/current_user.h"
#include "shared/repositories/course_linking.h"
#include "shared/models/audio_render_artifact.h"
#include "shared/models/audio_render_spec.h"
#include "services/file_system/file_system_service.h"

namespace tavirol {

namespace {

using isar::Condition;

// The same names are used to read, write and filter the links, so they have to agree with the link
// names of the stored Recording.
constexpr const char* kListParts = "audioListParts";
constexpr const char* kStoryParts = "audioStoryParts";

// A missing and an empty uid both give "Unknown", so recordings saved without a signed-in user
// share that owner and are found again by queries made in the same state.
QString signedInUserId() {
    const auto uid = currentUserPod().uid();
    return uid && !uid->isEmpty() ? *uid : QStringLiteral("Unknown");
}

// The owner's recordings whose course is live, of the pair's normalised key (ignoring
// case) and of the same owner.
Condition ofUserAndPair(const QString& userId, const LanguagePair& pair) {
    // The pair goes through the same normalizedPair as in ensureCourseForRecording, so the lookup
    // and the linking compare keys of one form.
    const QString key = CourseLinking::normalizedPair(LanguagePairX::stringValue(pair));
    return RecordingQuery::userIdEqualTo(userId) &&
           RecordingQuery::course(LearningCourseQuery::normalizedLanguagePairEqualTo(key, false) &&
                                  LearningCourseQuery::deletedAtIsNull() && LearningCourseQuery::userIdEqualTo(userId));
}

std::vector<isar::Value> recordingIdValues(const std::vector<std::int64_t>& recordingIds) {
    return {recordingIds.begin(), recordingIds.end()};
}

// The render records of these recordings.
std::vector<std::int64_t> renderSpecIdsOf(isar::Isar& db, const std::vector<std::int64_t>& recordingIds) {
    return db.collection<AudioRenderSpec>()
        .filter(Condition::anyOf("recordingId", recordingIdValues(recordingIds)))
        .findIds();
}
// Artifacts and specs name their recording in a plain recordingId field, not a link, so they are
// found by a filter and not through linkedIds.
std::vector<std::int64_t> renderArtifactIdsOf(isar::Isar& db, const std::vector<std::int64_t>& recordingIds) {
    return db.collection<AudioRenderArtifact>()
        .filter(Condition::anyOf("recordingId", recordingIdValues(recordingIds)))
        .findIds();
}

// The course is a link and not part of the filtered row, so each recording needs one more read
// before it is handed out.
std::vector<Recording> withCourses(isar::Isar& db, std::vector<Recording> recordings) {
    auto collection = db.collection<Recording>();
    for (auto& r : recordings) r.course = collection.loadLink<LearningCourse>(r.id, "course");
    return recordings;
}

std::optional<Recording> withCourse(isar::Isar& db, std::optional<Recording> recording) {
    if (recording) recording->course = db.collection<Recording>().loadLink<LearningCourse>(recording->id, "course");
    return recording;
}

// Puts each part on the recording's course: a stored part's link is read first, and a
// part without a course or on a course of another id takes the recording's. Nothing
// without a course on the recording.
template <class Part>
void alignParts(isar::Isar& db, const Recording& recording, std::vector<Part>& parts) {
    if (!recording.course) return;
    auto collection = db.collection<Part>();
    for (auto& part : parts) {
        // For a stored part the link in the database replaces whatever course the caller had set;
        // an unsaved part has no link to read and keeps the caller's course for the comparison
        // below.
        if (part.id != kUnsavedRecordId) part.course = collection.template loadLink<LearningCourse>(part.id, "course");
        // With the recording on course 7, a part on course 3 or on none is moved to 7, and a part
        // already on 7 stays as it is.
        if (!part.course || part.course->id != recording.course->id) part.course = recording.course;
    }
}

// The recording, its parts link (the given parts added; unsaved ones stored) and the
// course links of both, inside the caller's write transaction.
template <class Part>
void putWithParts(isar::Isar& db, Recording& recording, std::vector<Part>& parts, const char* link) {
    auto recordings = db.collection<Recording>();
    auto partCollection = db.collection<Part>();
    // The recording goes first because its id is needed for every link written below.
    const std::int64_t id = recordings.put(recording);
    std::vector<std::int64_t> partIds;
    for (auto& part : parts) {
        // Only unsaved parts are put. Changed fields of a stored part are not written here, so a
        // caller that edits one has to put it itself, as storePartPlace does. The next line relies
        // on put having filled in the new part's id.
        if (part.id == kUnsavedRecordId) partCollection.put(part);
        partIds.push_back(part.id);
    }
    recordings.updateLinks(id, link, partIds);
    if (recording.course) recordings.setLink(id, "course", recording.course->id);
    for (const auto& part : parts) {
        if (part.course) partCollection.setLink(part.id, "course", part.course->id);
    }
}

// Stores a part by itself, with the course the caller gave it and no link to a recording. That
// link is made later, when the part is passed to putWithParts.
template <class Part>
std::int64_t createPart(isar::Isar& db, Part& part) {
    return db.writeTxn([&] {
        auto collection = db.collection<Part>();
        const std::int64_t id = collection.put(part);
        if (part.course) collection.setLink(id, "course", part.course->id);
        return id;
    });
}

// Stores a rendered part's place (see updateAudioListPartModelDetailsById).
template <class Part>
void storePartPlace(isar::Isar& db, std::int64_t partId, std::int64_t duration, std::int64_t end, std::int64_t start,
                    const char* link) {
    auto partCollection = db.collection<Part>();
    auto stored = partCollection.get(partId);
    // A part that no longer exists, or one that no recording links to, ends the call without a
    // write.
    if (!stored) return;
    // A part has no field naming its recording, so the recording is searched for by the link that
    // contains the part's id.
    auto recording = db.collection<Recording>().filter(Condition::link(link, Condition::idEqualTo(partId))).findFirst();
    if (!recording) return;
    stored->duration = duration;
    stored->end = end;
    stored->start = start;
    RecordingsRepository::ensureCourseForRecording(db, *recording);
    // The helpers work on a vector of parts, so the single part is moved into one; stored must not
    // be used after this.
    std::vector<Part> one{std::move(*stored)};
    alignParts(db, *recording, one);
    db.writeTxn([&] {
        // The new times are written here because putWithParts skips parts that already have an id.
        // Both calls share one transaction, so the times and the links change together.
        partCollection.put(one.front());
        putWithParts(db, *recording, one, link);
    });
}

}  // namespace

// A recording's own user id wins. A null and an empty one are treated alike and fall back to
// signedInUserId.
QString RecordingsRepository::recordingUserId(const Recording& recording) {
    const QString own = recording.userId.value_or(QString());
    return own.isEmpty() ? signedInUserId() : own;
}

// Returns true only when the course was replaced. False means either that the present course fits
// or that none could be resolved, so it does not prove that a fitting course is set.
bool RecordingsRepository::ensureCourseForRecording(isar::Isar& db, Recording& recording) {
    // For a stored recording the saved link replaces the course in the caller's object, which may
    // be out of date or never loaded.
    if (recording.id != kUnsavedRecordId) {
        recording.course = db.collection<Recording>().loadLink<LearningCourse>(recording.id, "course");
    }
    const QString owner = recordingUserId(recording);
    // The owner is filled in even when the course stays as it is, so the row the caller puts next
    // carries a user id.
    if (recording.userId.value_or(QString()).isEmpty()) recording.userId = owner;
    const QString normalized = CourseLinking::normalizedPair(recording.languagePairString);
    // A course that has not been saved is not accepted even if pair and owner match, since its id
    // cannot serve as a link target.
    if (recording.course && recording.course->id != kUnsavedRecordId &&
        CourseLinking::matches(*recording.course, normalized, owner)) {
        return false;
    }
    auto course = CourseLinking::Resolver(db).courseFor(recording.languagePairString, owner);
    // The recording keeps the course it had when the resolver finds none; the callers check it
    // before they set the link.
    if (!course) return false;
    recording.course = std::move(*course);
    return true;
}

// ---- reading ----

QCoro::Task<void> RecordingsRepository::listenAllRecordingsByUserId(
    LanguagePair pair, QObject* context, std::function<void(std::vector<Recording>)> onList) const {
    auto db = co_await database();
    QPointer<QObject> guard(context);
    if (!guard) co_return;
    // User and pair are fixed in the condition when the call is made. After another user signs in,
    // this listener still reads the earlier user's recordings, so a new call is needed.
    auto read = [db, condition = ofUserAndPair(signedInUserId(), pair)] {
        return withCourses(*db, db->collection<Recording>().filter(condition).findAll());
    };
    onList(read());
    // The notification brings no rows, so the whole list and its course links are read again.
    db->collection<Recording>().watchLazy(context, [read, onList] { onList(read()); });
}

QCoro::Task<std::vector<Recording>> RecordingsRepository::getAllUserRecordingsByLanguagePair(LanguagePair pair) const {
    auto db = co_await database();
    co_return withCourses(*db, db->collection<Recording>().filter(ofUserAndPair(signedInUserId(), pair)).findAll());
}

// The name has to match within the user's live course of the pair; if several recordings share it,
// only one is returned.
QCoro::Task<std::optional<Recording>> RecordingsRepository::getRecordingByName(LanguagePair pair, QString name) const {
    auto db = co_await database();
    co_return withCourse(*db, db->collection<Recording>()
                                  .filter(ofUserAndPair(signedInUserId(), pair) && RecordingQuery::nameEqualTo(name))
                                  .findFirst());
}

QCoro::Task<std::optional<Recording>> RecordingsRepository::getRecordingById(LanguagePair pair, QString userId,
                                                                             std::int64_t id) const {
    auto db = co_await database();
    // An empty userId means the signed-in user.
    const QString owner = userId.isEmpty() ? signedInUserId() : userId;
    // The id alone is not enough: a recording of another owner, another pair or a soft-deleted
    // course gives an empty result.
    co_return withCourse(*db, db->collection<Recording>()
                                  .filter(Condition::idEqualTo(id) && ofUserAndPair(owner, pair))
                                  .findFirst());
}

// Follows the link directly, without the checks on owner, pair and deletedAt that the other
// lookups make, so it can return a soft-deleted course.
QCoro::Task<std::optional<LearningCourse>> RecordingsRepository::courseOfRecording(std::int64_t recordingId) const {
    auto db = co_await database();
    co_return db->collection<Recording>().loadLink<LearningCourse>(recordingId, "course");
}

QCoro::Task<std::vector<AudioListPart>> RecordingsRepository::audioListPartsOf(std::int64_t recordingId) const {
    auto db = co_await database();
    co_return db->collection<Recording>().loadLinks<AudioListPart>(recordingId, kListParts);
}

QCoro::Task<std::vector<AudioStoryPart>> RecordingsRepository::audioStoryPartsOf(std::int64_t recordingId) const {
    auto db = co_await database();
    co_return db->collection<Recording>().loadLinks<AudioStoryPart>(recordingId, kStoryParts);
}

// ---- writing ----

QCoro::Task<std::int64_t> RecordingsRepository::saveNewRecording(Recording recording) const {
    auto db = co_await database();
    ensureCourseForRecording(*db, recording);
    // Row and course link are written in one transaction, so the recording is never stored without
    // the link it should have. If no course was resolved, the row is stored unlinked.
    co_return db->writeTxn([&] {
        auto recordings = db->collection<Recording>();
        const std::int64_t id = recordings.put(recording);
        if (recording.course) recordings.setLink(id, "course", recording.course->id);
        return id;
    });
}

QCoro::Task<std::int64_t> RecordingsRepository::createAudioListPart(AudioListPart part) const {
    auto db = co_await database();
    co_return createPart(*db, part);
}

QCoro::Task<std::int64_t> RecordingsRepository::createAudioStoryPart(AudioStoryPart part) const {
    auto db = co_await database();
    co_return createPart(*db, part);
}

// Course, parts and links have to be settled in this order: alignParts compares against the
// recording's course, and putWithParts writes what alignParts has set.
QCoro::Task<void> RecordingsRepository::updateRecordingLinkedAudioListParts(Recording recording,
                                                                           std::vector<AudioListPart> parts) const {
    auto db = co_await database();
    ensureCourseForRecording(*db, recording);
    alignParts(*db, recording, parts);
    db->writeTxn([&] { putWithParts(*db, recording, parts, kListParts); });
}

QCoro::Task<void> RecordingsRepository::updateRecordingNameAndSaveAudioParts(Recording recording,
                                                                            std::vector<AudioStoryPart> parts,
                                                                            QString name) const {
    auto db = co_await database();
    ensureCourseForRecording(*db, recording);
    alignParts(*db, recording, parts);
    db->writeTxn([&] {
        // An empty name keeps the current one; the recording and its parts are stored either way.
        if (!name.isEmpty()) recording.name = name;
        putWithParts(*db, recording, parts, kStoryParts);
    });
}

QCoro::Task<void> RecordingsRepository::deleteRecordingById(std::int64_t id) const {
    auto db = co_await database();
    auto recordings = db->collection<Recording>();
    // The row is read first because its recordingType decides below which kind of part is removed.
    const auto recording = recordings.get(id);
    if (!recording) co_return;
    const auto specIds = renderSpecIdsOf(*db, {id});
    const auto artifactIds = renderArtifactIdsOf(*db, {id});
    db->writeTxn([&] {
        // Its render records go with it: nothing else can reach them once it is gone.
        db->collection<AudioRenderSpec>().removeAll(specIds);
        db->collection<AudioRenderArtifact>().removeAll(artifactIds);
        // The part ids are read through the recording's link, so this has to come before the
        // recording itself is removed.
        if (recording->recordingType == RecordingType::list) {
            db->collection<AudioListPart>().removeAll(recordings.linkedIds(id, kListParts));
        } else {
            db->collection<AudioStoryPart>().removeAll(recordings.linkedIds(id, kStoryParts));
        }
        recordings.remove(id);
    });
}

QCoro::Task<std::int64_t> RecordingsRepository::deleteByUserIdAndCourseId(QString userId, std::int64_t courseId) const {
    auto db = co_await database();
    auto recordings = db->collection<Recording>();
    // The course is matched by id alone, with no check of deletedAt, so recordings of a
    // soft-deleted course are included.
    const auto ids = recordings
                         .filter(RecordingQuery::userIdEqualTo(userId) &&
                                 RecordingQuery::course(LearningCourseQuery::idEqualTo(courseId)))
                         .findIds();
    // Without a match there is no write transaction and no file access.
    if (ids.empty()) co_return 0;
    std::vector<std::int64_t> listParts;
    std::vector<std::int64_t> storyParts;
    // Both links are read whatever the recordingType is, so parts of either kind are removed with
    // their recording.
    for (const std::int64_t id : ids) {
        for (const auto p : recordings.linkedIds(id, kListParts)) listParts.push_back(p);
        for (const auto p : recordings.linkedIds(id, kStoryParts)) storyParts.push_back(p);
    }
    const auto specIds = renderSpecIdsOf(*db, ids);
    const auto artifactIds = renderArtifactIdsOf(*db, ids);
    const auto removed = db->writeTxn([&] {
        db->collection<AudioRenderSpec>().removeAll(specIds);
        db->collection<AudioRenderArtifact>().removeAll(artifactIds);
        db->collection<AudioListPart>().removeAll(listParts);
        db->collection<AudioStoryPart>().removeAll(storyParts);
        // The result counts recordings only: two recordings with five parts between them give 2.
        return recordings.removeAll(ids);
    });
    // The rendered files of the deleted recordings, once the rows are gone for good.
    const auto& files = fileSystemServicePod();
    const QString root = files.audioRecordingsDirectory();
    // Each recording has a directory named after its id, so id 12 is the directory 12 under root.
    // They are deleted one after another.
    for (const std::int64_t id : ids) {
        auto task = files.deleteDirectory(root + QLatin1Char('/') + QString::number(id));
        co_await task;
    }
    co_return removed;
}

// ---- what rendering writes back ----

QCoro::Task<void> RecordingsRepository::updateRecordingModelDurationById(std::int64_t recordingId,
                                                                        std::int64_t duration) const {
    auto db = co_await database();
    auto recordings = db->collection<Recording>();
    auto recording = recordings.get(recordingId);
    // A recording deleted while it was being rendered is skipped silently.
    if (!recording) co_return;
    recording->duration = duration;
    // May fill in the owner and change the course, so the put below can write more than the
    // duration.
    ensureCourseForRecording(*db, *recording);
    db->writeTxn([&] {
        recordings.put(*recording);
        if (recording->course) recordings.setLink(recordingId, "course", recording->course->id);
    });
}

// The part type and the link name have to go together: the id is looked up in the collection of
// the type, and the recording through the link.
QCoro::Task<void> RecordingsRepository::updateAudioListPartModelDetailsById(std::int64_t partId, std::int64_t duration,
                                                                           std::int64_t end, std::int64_t start) const {
    auto db = co_await database();
    storePartPlace<AudioListPart>(*db, partId, duration, end, start, kListParts);
}

// Story parts have their own collection and link, so a list part's id passed here would miss or
// hit an unrelated part.
QCoro::Task<void> RecordingsRepository::updateAudioStoryPartModelDetailsById(std::int64_t partId,
                                                                            std::int64_t duration, std::int64_t end,
                                                                            std::int64_t start) const {
    auto db = co_await database();
    storePartPlace<AudioStoryPart>(*db, partId, duration, end, start, kStoryParts);
}

}  // namespace tavirol
