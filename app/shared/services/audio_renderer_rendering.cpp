// AudioRendererService: playback sessions, artifacts and the renderers (the render specs
// are in audio_renderer_service.cpp).
#include "shared/services/audio_renderer_service.h"

#include "base/async/in_background.h"
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "services/file_system/file_system_service.h"
#include "services/learning_audio/learning_audio_service.h"
#include "services/logger/logger_service.h"
#include "shared/extensions/string_ext.h"
#include "shared/services/profile_service.h"
#include "shared/services/recordings_service.h"
#include "shared/services/story_content_service.h"
#include "shared/utils/audio_duration_probe.h"
#include "shared/utils/mp3_frame_joiner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <sys/stat.h>

namespace tavirol {

namespace {

// Built on first use and shared by the functions below; a function-local static has thread-safe
// initialisation in C++.
const DevLogger& rendererLog() {
    static const DevLogger log{QStringLiteral("AudioRendererService")};
    return log;
}

// An AppError carries its message in detail(), so that is asked for first; other exceptions give
// what(), read as UTF-8. renderArtifact stores the result as the artifact's errorMessage.
QString renderFailureText(const std::exception& e) {
    if (const auto* app = dynamic_cast<const AppError*>(&e)) return app->detail();
    return QString::fromUtf8(e.what());
}

// One item of a list's content snapshot.
struct ListSnapshotItem {
    // Stays -1 when the snapshot entry has no id that is an exact integer.
    std::int64_t id = -1;
    std::optional<QString> wordKey;
    std::optional<QString> originalText;
    std::optional<QString> translationText;
    std::optional<QString> exampleOfUseText;
};

// Both decoders below go through here, so both a text that does not parse and JSON that is no
// array end as AudioRenderError. After it returns, callers can loop over the value as an array
// without checking again.
Json parseSnapshot(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Json j;
    try {
        // Parses by pointer range, so the length comes from the byte array and not from a
        // terminating zero.
        j = Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const Json::exception& e) {
        throw AudioRenderError(QStringLiteral("The content snapshot is no JSON: ") + QString::fromUtf8(e.what()));
    }
    if (!j.is_array()) throw AudioRenderError(QStringLiteral("The content snapshot is no list"));
    return j;
}

// A missing id and one that is not an exact integer both give -1 instead of failing the whole
// snapshot.
std::int64_t snapshotId(const Json& entry) {
    const Json* id = json::present(entry, "id");
    return id ? json::exactInteger<std::int64_t>(*id).value_or(-1) : -1;
}

// Keeps the order of the snapshot, which becomes the order of the plan in renderList. Entries that
// are no objects are skipped without an error, while missing texts stay empty optionals, so that
// askedListText can tell that there is nothing to ask for.
std::vector<ListSnapshotItem> decodeListSnapshot(const QString& text) {
    std::vector<ListSnapshotItem> out;
    for (const Json& entry : parseSnapshot(text)) {
        if (!entry.is_object()) continue;
        out.push_back({snapshotId(entry), json::storedText(entry, "wordKey"), json::storedText(entry, "originalText"),
                       json::storedText(entry, "translationText"), json::storedText(entry, "exampleOfUseText")});
    }
    return out;
}

// An entry that is no object is dropped and the later parts move up. The position in this vector,
// not the one in the JSON, is what storySegments compares with the index of a timing and what both
// story renderers store as contentIndex.
std::vector<AudioStoryPart> decodeStorySnapshot(const QString& text) {
    std::vector<AudioStoryPart> out;
    for (const Json& entry : parseSnapshot(text)) {
        if (!entry.is_object()) continue;
        AudioStoryPart part;
        part.id = snapshotId(entry);
        part.storyText = json::storedText(entry, "storyText");
        part.backendStoryId = json::storedText(entry, "backendStoryId");
        out.push_back(std::move(part));
    }
    return out;
}

// The clip kinds of a list, in playing order.
struct ListClipKind {
    // Goes into the clip's file name and into the type of its segment. The legacy functions
    // compare the types in old meta files with the same three words, so a change here must be made
    // there too.
    const char* segmentType;
    const char* clipName;  // in messages
    // The four member pointers below tie one kind to its text in the snapshot, its switch in the
    // render spec, its field in the request and its bytes in the answer. This lets
    // listRequestItems and renderList handle the three kinds in one loop.
    std::optional<QString> ListSnapshotItem::*text;
    bool AudioRenderSpec::*playSwitch;
    std::optional<QString> AudioListPronunciationItemRequest::*request;
    QByteArray (AudioListPronunciationItemResponse::*audio)() const;
};

// The order of the entries matters: renderList adds an item's clips to the plan in this order, so
// swapping two rows changes what is heard first.
const std::array<ListClipKind, 3>& listClipKinds() {
    static const std::array<ListClipKind, 3> kinds{{
        {"originalAudio", "original", &ListSnapshotItem::originalText, &AudioRenderSpec::playTerm,
         &AudioListPronunciationItemRequest::originalText, &AudioListPronunciationItemResponse::originalAudioBytes},
        {"translationAudio", "translation", &ListSnapshotItem::translationText, &AudioRenderSpec::playTranslation,
         &AudioListPronunciationItemRequest::translationText, &AudioListPronunciationItemResponse::translationAudioBytes},
        {"exampleOfUseAudio", "example", &ListSnapshotItem::exampleOfUseText, &AudioRenderSpec::playExample,
         &AudioListPronunciationItemRequest::exampleText, &AudioListPronunciationItemResponse::exampleAudioBytes},
    }};
    return kinds;
}

// The trimmed text to ask for, or none when the clip is off or its text blank; a text of
// more than 240 code points fails.
std::optional<QString> askedListText(const ListSnapshotItem& item, const ListClipKind& kind, const AudioRenderSpec& renderSpec) {
    // Used twice with the same arguments, once to build the request and once to read the answer.
    // Because both sides share this test, renderList demands audio for exactly those clips that
    // were asked for.
    if (!(renderSpec.*kind.playSwitch)) return std::nullopt;
    const std::optional<QString>& text = item.*kind.text;
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Counting UTF-16 units would be too strict: 240 emoji outside the basic plane have a QString
    // size of 480 but count as 240 here and pass. The count is taken after trimming, so blanks at
    // the ends do not use up the limit.
    if (trimmed.toUcs4().size() > 240)
        throw AudioRenderError(QStringLiteral("Audio list item ") + QString::number(item.id) + QLatin1Char(' ') +
                               QString::fromLatin1(kind.clipName) + QStringLiteral(" text must be at most 240 characters"));
    return trimmed;
}

// Turns the snapshot into the items of one backend request. An item without a single wanted clip
// is left out, so the result can be shorter than the list, or empty when all switches are off. The
// limit of 50 is checked on the whole list, including items that would be left out.
std::vector<AudioListPronunciationItemRequest> listRequestItems(const std::vector<ListSnapshotItem>& items,
                                                                const AudioRenderSpec& renderSpec) {
    if (items.size() > 50) throw AudioRenderError(QStringLiteral("Audio lists can contain at most 50 items"));
    std::vector<AudioListPronunciationItemRequest> out;
    for (const auto& item : items) {
        AudioListPronunciationItemRequest request;
        // The decimal id is the key by which renderList finds the answer again; both places must
        // format it the same way.
        request.clientItemId = QString::number(item.id);
        bool asked = false;
        for (const auto& kind : listClipKinds()) {
            request.*kind.request = askedListText(item, kind, renderSpec);
            asked = asked || (request.*kind.request).has_value();
        }
        if (asked) out.push_back(std::move(request));
    }
    return out;
}

void writeRenderFile(const QString& path, const QByteArray& bytes) { writeAudioFile(path, bytes); }

// The file must already be written, since the length is read from disk. An unknown length, zero
// and negative values all fail the rendering, so the callers can build segments on a length of at
// least 1 ms.
std::int64_t measuredMs(const QString& path, const QString& what) {
    const std::optional<std::int64_t> ms = AudioDurationProbe::durationMs(path);
    if (!ms || *ms <= 0) throw AudioRenderError(QStringLiteral("Cannot measure the length of ") + what);
    return *ms;
}

// A JSON value as a part of a legacy segment id: an integer in decimal, a text as it is,
// a missing value as "null".
QString legacyIdPart(const Json& entry, const char* key) {
    // An entry with id 12, start 3400 and type "originalAudio" yields the parts that
    // legacyListManifest joins to "12_3400_originalAudio". Text is taken without the JSON quotes
    // that dump() would add.
    const Json* value = json::present(entry, key);
    if (value == nullptr) return QStringLiteral("null");
    if (value->is_string()) return json::str(value->get<std::string>());
    return json::str(value->dump());
}

// Tolerant reading for old meta files: a missing value and one without an integer part both give
// the fallback, so a damaged entry does not stop the reading. Whether the resulting times make
// sense is decided later by the manifest's isConsistent().
std::int64_t legacyInt(const Json& entry, const char* key, std::int64_t fallback = 0) {
    const Json* value = json::present(entry, key);
    if (value == nullptr) return fallback;
    return json::integerPart<std::int64_t>(*value).value_or(fallback);
}

// The pointers lead into `meta`, so they are valid only while that JSON value lives unchanged. A
// missing "audioFiles" or one that is no array gives an empty vector, and entries that are no
// objects are skipped.
std::vector<const Json*> legacyAudioFiles(const Json& meta) {
    std::vector<const Json*> out;
    const Json* files = json::present(meta, "audioFiles");
    if (files == nullptr || !files->is_array()) return out;
    for (const Json& entry : *files)
        if (entry.is_object()) out.push_back(&entry);
    return out;
}

// lstat looks at the entry itself and does not follow links, so a link to a directory gives false,
// as does a path that does not exist. QFileInfo::isDir() would follow the link.
bool isRealDirectory(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Same rule as for directories: a link to a file gives false, and so do sockets, devices and
// missing paths.
bool isRealFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Copies the folder's files and folders into `to`; links and other entries are left out.
void copyDirectoryContents(const QString& from, const QString& to) {
    // Without the FollowSymlinks flag the iterator does not descend into linked folders, and the
    // lstat checks below leave the links themselves out. Hidden and system entries are asked for
    // explicitly, as they would otherwise be passed over.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QString prefix = from + QLatin1Char('/');
    while (it.hasNext()) {
        const QString path = it.next();
        QString relative = path;
        // Cuts the source folder from the path: with from "/a/old", the path "/a/old/sub/x.mp3"
        // becomes "sub/x.mp3" and lands at "sub/x.mp3" below the target.
        relative.replace(relative.indexOf(prefix), prefix.size(), QString());
        const QString target = to + QLatin1Char('/') + relative;
        if (isRealDirectory(path)) {
            if (!QDir().mkpath(target)) throw FileSystemError(QStringLiteral("Cannot create directory: ") + target);
        } else if (isRealFile(path)) {
            // The iterator promises no order, so a file may turn up before its folder has been
            // created in the target. mkpath also succeeds when the folder is already there.
            if (!QDir().mkpath(QFileInfo(target).path()))
                throw FileSystemError(QStringLiteral("Cannot create directory: ") + QFileInfo(target).path());
            // QFile::copy refuses to overwrite, so an existing target has to go first.
            QFile::remove(target);
            if (!QFile::copy(path, target)) throw FileSystemError(QStringLiteral("Cannot copy ") + path);
        }
    }
}

// For recording 42 this gives "42_audio_story_combined.mp3" or "42_audio_list_combined.mp3". The
// older layout is searched for the same names in legacySpecFor, so changing them would make those
// recordings impossible to find.
QString combinedFileName(std::int64_t recordingId, AudioRenderSpecRecordingType type) {
    return QString::number(recordingId) + (type == AudioRenderSpecRecordingType::story
                                               ? QStringLiteral("_audio_story_combined.mp3")
                                               : QStringLiteral("_audio_list_combined.mp3"));
}

// What a finished render hands back: the manifest of the combined file and its path.
AudioRenderResult renderResult(std::int64_t recordingId, const QString& specHash, const QString& type,
                               std::int64_t totalMs, std::vector<AudioPlaybackSegment> segments, QString combinedPath) {
    AudioRenderResult result;
    result.manifest.recordingId = recordingId;
    result.manifest.specHash = specHash;
    result.manifest.recordingType = type;
    result.manifest.totalDurationMs = totalMs;
    result.manifest.segments = std::move(segments);
    result.combinedAudioPath = std::move(combinedPath);
    return result;
}

}  // namespace

// ---- playback sessions ----

QCoro::Task<std::optional<AudioPlaybackSession>> AudioRendererService::loadPlaybackSession(std::int64_t recordingId,
                                                                                           bool rebuildWithCurrentSettings) {
    // One load per recording at a time: both would render into the same ".tmp" folder.
    while (true) {
        // Looked up again after each wait: when several loads wait for the same flight, the first
        // to resume registers its own, and the others find that one and wait once more.
        const auto running = flights_.find(recordingId);
        if (running == flights_.end()) break;
        // The copied pointer keeps the flight alive during the wait, because the map entry is
        // erased before the signal is sent.
        const std::shared_ptr<AudioRenderFlight> flight = running->second;
        co_await qCoro(flight.get(), &AudioRenderFlight::landed);
    }
    auto flight = std::make_shared<AudioRenderFlight>();
    // Nothing suspends between the lookup that found no flight and this insertion, so two
    // coroutines on the same thread cannot both get past the loop.
    flights_[recordingId] = flight;
    // Ends the flight in its destructor, so the entry also goes when loadOnce throws; otherwise
    // later loads of this recording would wait for good. It holds a reference to flights_, which
    // means the service must outlive a running load.
    struct Landing {
        std::map<std::int64_t, std::shared_ptr<AudioRenderFlight>>& flights;
        std::int64_t id;
        std::shared_ptr<AudioRenderFlight> flight;
        ~Landing() {
            flights.erase(id);
            // Queued, so that a waiting load starts after this one has ended.
            QMetaObject::invokeMethod(flight.get(), [f = flight] { emit f->landed(); }, Qt::QueuedConnection);
        }
    } landing{flights_, recordingId, flight};
    auto loading = loadOnce(recordingId, rebuildWithCurrentSettings);
    std::optional<AudioPlaybackSession> session = co_await std::move(loading);
    co_return session;
}

// Goes through loadPlaybackSession and not straight to loadOnce, so a rebuild also waits for a
// load of the same recording that is under way.
QCoro::Task<std::optional<AudioPlaybackSession>> AudioRendererService::rebuildPlaybackSession(std::int64_t recordingId) {
    auto loading = loadPlaybackSession(recordingId, true);
    co_return co_await std::move(loading);
}

// Settles the render spec, gets an artifact for it and only then switches over: spec current, old
// artifact stale, new one active. Until an artifact exists, this method leaves the old artifact's
// record alone, which is what makes the fallback at the end possible. A recording that is not
// found gives no session.
QCoro::Task<std::optional<AudioPlaybackSession>> AudioRendererService::loadOnce(std::int64_t recordingId,
                                                                                bool rebuildWithCurrentSettings) {
    auto reading = loadRecording(recordingId);
    const std::optional<RecordingWithParts> recording = co_await std::move(reading);
    if (!recording) co_return std::nullopt;

    // Read before the new spec is settled, because the steps below may change which spec is
    // current. It serves for the comparison of fingerprints and for the fallback.
    auto readingOldSpec = renderSpecs_->getCurrentByRecordingId(recordingId);
    const std::optional<AudioRenderSpec> oldSpec = co_await std::move(readingOldSpec);
    AudioRenderSpec renderSpec;
    // With the flag set, a spec is made from the current settings; without it, resolveCurrentSpec
    // decides which spec applies.
    if (rebuildWithCurrentSettings) {
        auto creating = createAndStoreCurrentSpec(*recording);
        renderSpec = co_await std::move(creating);
    } else {
        auto resolving = resolveCurrentSpec(*recording);
        renderSpec = co_await std::move(resolving);
    }
    // Has to be read before ensureArtifact and activateArtifact, since afterwards the active
    // artifact may be another one and the previous one could no longer be retired or played.
    auto readingOldArtifact = artifacts_->getActiveByRecordingId(recordingId);
    std::optional<AudioRenderArtifact> oldArtifact = co_await std::move(readingOldArtifact);

    auto ensuring = ensureArtifact(*recording, renderSpec);
    std::optional<AudioRenderArtifact> artifact = co_await std::move(ensuring);
    if (artifact) {
        // An unchanged fingerprint, compared without regard to case, needs no new save. Otherwise
        // the spec becomes current here, after its artifact exists, and takes the id of the stored
        // record.
        if (!oldSpec || oldSpec->specHash.compare(renderSpec.specHash, Qt::CaseInsensitive) != 0) {
            auto saving = renderSpecs_->saveAsCurrent(renderSpec);
            renderSpec.id = co_await std::move(saving);
            renderSpec.isCurrent = true;
        }
        // The same id means that the artifact was reused or rendered again into its own record;
        // marking it stale would then retire the very artifact that is about to be played.
        if (oldArtifact && oldArtifact->id != artifact->id) {
            oldArtifact->status = AudioRenderArtifactStatus::stale;
            oldArtifact->isActive = false;
            auto retiring = artifacts_->saveArtifact(*oldArtifact);
            co_await std::move(retiring);
        }
        // An earlier rendering taken up again (its files passed the check) is ready once more.
        if (artifact->status == AudioRenderArtifactStatus::stale) {
            artifact->status = AudioRenderArtifactStatus::ready;
            auto reviving = artifacts_->saveArtifact(*artifact);
            co_await std::move(reviving);
        }
        auto activating = artifacts_->activateArtifact(artifact->id);
        co_await std::move(activating);
        // Only the copy in memory is changed here, so that the session shows the state that
        // activateArtifact was asked to store.
        artifact->isActive = true;
        // The folders of older render specs stay: going back to earlier settings plays them
        // again without the backend.
        co_return buildPlaybackSession(*artifact, *recording, renderSpec);
    }
    // The rendering failed: the previous artifact plays on when it is still that of the
    // previous render spec and intact.
    if (oldSpec && oldArtifact && oldSpec->specHash.compare(oldArtifact->specHash, Qt::CaseInsensitive) == 0 &&
        verifyArtifact(*oldArtifact)) {
        co_return buildPlaybackSession(*oldArtifact, *recording, *oldSpec);
    }
    co_return std::nullopt;
}

// Builds a session from what is already stored and starts no rendering. It needs a current spec
// whose snapshot still equals the recording's content, and an active artifact with the same
// fingerprint and intact files. When one of these is missing the result is empty, and a
// std::exception is logged and gives the same result.
QCoro::Task<std::optional<AudioPlaybackSession>> AudioRendererService::loadCachedPlaybackSession(std::int64_t recordingId) {
    try {
        auto reading = loadRecording(recordingId);
        const std::optional<RecordingWithParts> recording = co_await std::move(reading);
        if (!recording) co_return std::nullopt;
        auto readingSpec = renderSpecs_->getCurrentByRecordingId(recordingId);
        const std::optional<AudioRenderSpec> renderSpec = co_await std::move(readingSpec);
        // The snapshots are compared as text, so a change in the content that alters the snapshot
        // makes the stored audio count as out of date.
        if (!renderSpec || renderSpec->contentSnapshotJson != buildContentSnapshotJson(*recording)) co_return std::nullopt;
        auto readingArtifact = artifacts_->getActiveByRecordingId(recordingId);
        const std::optional<AudioRenderArtifact> artifact = co_await std::move(readingArtifact);
        if (!artifact || artifact->specHash.compare(renderSpec->specHash, Qt::CaseInsensitive) != 0 || !verifyArtifact(*artifact))
            co_return std::nullopt;
        co_return buildPlaybackSession(*artifact, *recording, *renderSpec);
    } catch (const std::exception& e) {
        rendererLog().error(QStringLiteral("Failed to load the cached session of recording ") + QString::number(recordingId), e);
    }
    co_return std::nullopt;
}

// Looks the recording up for the current language pair and user, then adds its parts. Both kinds
// of parts are read whatever the type of the recording, so callers can use either vector without
// checking which one was loaded.
QCoro::Task<std::optional<RecordingWithParts>> AudioRendererService::loadRecording(std::int64_t recordingId) const {
    const LanguagePair pair = profileServicePod().currentLanguagePair();
    const QString userId = currentUserPod().uid().value_or(QString());
    auto reading = recordings_->getRecordingById(pair, userId, recordingId);
    std::optional<Recording> recording = co_await std::move(reading);
    if (!recording) co_return std::nullopt;
    RecordingWithParts out{std::move(*recording), {}, {}};
    auto listParts = recordings_->audioListPartsOf(recordingId);
    out.audioListParts = co_await std::move(listParts);
    auto storyParts = recordings_->audioStoryPartsOf(recordingId);
    out.audioStoryParts = co_await std::move(storyParts);
    co_return out;
}

// Reads the manifest from disk again, and readManifest throws when the file cannot be opened. The
// callers therefore come here with an artifact that has just been verified or rendered.
AudioPlaybackSession AudioRendererService::buildPlaybackSession(const AudioRenderArtifact& artifact,
                                                                const RecordingWithParts& recording,
                                                                const AudioRenderSpec& renderSpec) const {
    return {recording, renderSpec, artifact, readManifest(artifact.manifestPath), artifact.combinedAudioPath};
}

// ---- artifacts ----

bool AudioRendererService::isSpecHashName(const QString& specHash) {
    // The fingerprint becomes a folder name, so slashes and dots must not get through. Sixteen
    // lowercase hex digits pass; the seventeenth character leaves room for a minus sign after
    // leading zeros, as in "00000000-1a2b3c4d". Capital letters fail, although fingerprints are
    // compared elsewhere without regard to case.
    static const QRegularExpression pattern(QStringLiteral("^0*-?[0-9a-f]+$"));
    return (specHash.size() == 16 || specHash.size() == 17) && pattern.match(specHash).hasMatch();
}

// Gives the path <recordings folder>/<recording id>/<fingerprint> and creates nothing. The name is
// checked first, so a path is not built from a text that is no fingerprint.
QString AudioRendererService::artifactFolder(std::int64_t recordingId, const QString& specHash) const {
    if (!isSpecHashName(specHash)) throw AudioRenderError(QStringLiteral("Not a fingerprint: \"") + specHash + QLatin1Char('"'));
    return fileSystemServicePod().audioRecordingsDirectory() + QLatin1Char('/') + QString::number(recordingId) +
           QLatin1Char('/') + specHash;
}

// Deletes a folder only when it lies directly below the recording's own folder. For the root
// "/r/5", "/r/5/abc" is deleted, while "/r/5", "/r/5/abc/d" and "/r/7" are refused. A refusal is
// logged and does not throw, so callers cannot tell from the return that nothing was deleted.
void AudioRendererService::deleteArtifactFolder(std::int64_t recordingId, const QString& folder) const {
    const QString root = fileSystemServicePod().audioRecordingsDirectory() + QLatin1Char('/') + QString::number(recordingId);
    // Resolves "." and ".." in the text of the path before the comparison; "/r/5/x/../../7"
    // becomes "/r/7" and no longer begins with the root.
    const QString clean = QDir::cleanPath(folder);
    // The slash belongs to the compared prefix; without it, "/r/55" would count as lying inside
    // "/r/5".
    const QString name = clean.startsWith(root + QLatin1Char('/')) ? clean.mid(root.size() + 1) : QString();
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String(".") || name.contains(QLatin1Char('/'))) {
        rendererLog().warning(QStringLiteral("Refused to delete a folder outside the recording's folder: ") + folder);
        return;
    }
    fileSystemServicePod().deleteDirectorySync(clean);
}

// Returns the working folder for one fingerprint after deleting what an earlier rendering may have
// left there, since old clips would otherwise move into the final folder along with the new ones.
// A bad fingerprint throws before anything is deleted. Two renderings with the same fingerprint
// must not run at once, as the second would delete the files of the first.
QString AudioRendererService::prepareTempDirectory(std::int64_t recordingId, const QString& specHash) const {
    (void)artifactFolder(recordingId, specHash);  // checks the name
    const auto& files = fileSystemServicePod();
    const QString temp = files.recordingArtifactTempDirectory(recordingId, specHash);
    deleteArtifactFolder(recordingId, temp);
    return files.recordingArtifactTempDirectory(recordingId, specHash);
}

// Moves the finished working folder to its final name in one step and returns that path. Manifest
// paths still name the working folder afterwards, so both callers must rewrite them and write the
// manifest again.
QString AudioRendererService::finalizeArtifactDirectory(std::int64_t recordingId, const QString& specHash,
                                                        const QString& tempDirectory) const {
    const QString final = artifactFolder(recordingId, specHash);
    // exists() follows links and is false for a link whose target is gone, hence the second test.
    // The old entry has to go because rename() fails on a directory that is not empty. In the
    // other branch the recording's folder may not exist yet and is created.
    if (QFileInfo(final).exists() || QFileInfo(final).isSymLink()) {
        deleteArtifactFolder(recordingId, final);
    } else if (!QDir().mkpath(QFileInfo(final).path())) {
        throw FileSystemError(QStringLiteral("Cannot create directory: ") + QFileInfo(final).path());
    }
    // rename() works only within one file system, so the working folder and the final folder must
    // be on the same one; otherwise this throws.
    if (::rename(QFile::encodeName(tempDirectory).constData(), QFile::encodeName(final).constData()) != 0)
        throw FileSystemError(QStringLiteral("Cannot move ") + tempDirectory + QStringLiteral(" to ") + final);
    return final;
}

// QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write leaves
// an earlier manifest as it was. The checks run in order, and a short write also counts as a
// failure.
void AudioRendererService::writeManifest(const QString& path, const AudioPlaybackManifest& manifest) const {
    QSaveFile file(path);
    const QByteArray text = manifest.encode().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw FileSystemError(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + file.errorString());
}

// Throws FileSystemError when the file cannot be opened. verifyArtifact turns such an exception
// into false, while buildPlaybackSession lets it pass to its caller.
AudioPlaybackManifest AudioRendererService::readManifest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileSystemError(QStringLiteral("Cannot read ") + path);
    return AudioPlaybackManifest::decode(QString::fromUtf8(file.readAll()));
}

// Tells whether the files of an artifact can still be played: the manifest must exist, decode and
// be consistent, and the audio files named by the artifact and its segments must exist. The audio
// is not opened, so damaged content is not noticed here. The record's status plays no part, and
// exceptions count as a failed check.
bool AudioRendererService::verifyArtifact(const AudioRenderArtifact& artifact) const {
    try {
        if (!QFileInfo::exists(artifact.manifestPath)) return false;
        const AudioPlaybackManifest manifest = readManifest(artifact.manifestPath);
        if (!manifest.isConsistent()) return false;
        if (artifact.combinedAudioPath && !QFileInfo::exists(*artifact.combinedAudioPath)) return false;
        // A segment without a path, or with an empty one, is accepted; just the named files are
        // looked for.
        for (const auto& s : manifest.segments)
            if (s.audioPath && !s.audioPath->isEmpty() && !QFileInfo::exists(*s.audioPath)) return false;
        return true;
    } catch (const std::exception& e) {
        rendererLog().error(QStringLiteral("Artifact verification failed for ") + artifact.specHash, e);
        return false;
    }
}

// Reuses the rendering of the same fingerprint when its files pass the check, and renders
// otherwise. The status is not looked at, so a stale artifact can come back from here; loadOnce
// then sets it to ready. The arguments are taken by value so that they live in the coroutine
// across its waits.
QCoro::Task<std::optional<AudioRenderArtifact>> AudioRendererService::ensureArtifact(RecordingWithParts recording,
                                                                                     AudioRenderSpec renderSpec) {
    auto finding = artifacts_->getBySpecHash(renderSpec.specHash);
    std::optional<AudioRenderArtifact> found = co_await std::move(finding);
    if (found && verifyArtifact(*found)) co_return found;
    if (found) {
        // Stored before the new rendering starts, so the record does not claim usable files in the
        // meantime. renderArtifact then finds the same record by its fingerprint and takes it
        // over.
        found->status = AudioRenderArtifactStatus::missing;
        found->errorMessage = QStringLiteral("Artifact files missing or invalid");
        auto saving = artifacts_->saveArtifact(*found);
        co_await std::move(saving);
    }
    auto rendering = renderArtifact(std::move(recording), std::move(renderSpec));
    co_return co_await std::move(rendering);
}

// Renders into a working folder, moves it to the final one and keeps the artifact's record in
// step: rendering, then ready or failed. Exceptions derived from std::exception inside the try
// block end as an empty result with the reason stored; those from the preparation before it reach
// the caller.
QCoro::Task<std::optional<AudioRenderArtifact>> AudioRendererService::renderArtifact(RecordingWithParts recording,
                                                                                     AudioRenderSpec renderSpec) {
    const std::int64_t recordingId = recording.recording.id;
    const QString temp = prepareTempDirectory(recordingId, renderSpec.specHash);

    // A fingerprint names one artifact record: a rendering again takes over its record.
    auto finding = artifacts_->getBySpecHash(renderSpec.specHash);
    const std::optional<AudioRenderArtifact> earlier = co_await std::move(finding);
    AudioRenderArtifact artifact;
    if (earlier) artifact.id = earlier->id;
    artifact.recordingId = recordingId;
    artifact.specHash = renderSpec.specHash;
    artifact.status = AudioRenderArtifactStatus::rendering;
    artifact.isActive = false;
    // While the status is rendering, the record names the working folder; the final paths are set
    // after the move has succeeded.
    artifact.storageRoot = temp;
    artifact.manifestPath = temp + QStringLiteral("/manifest.json");
    artifact.createdAt = clockPod().now();
    auto creating = artifacts_->saveArtifact(artifact);
    artifact.id = co_await std::move(creating);

    // Carries the message out of the handler, because C++ does not allow co_await inside a catch
    // block and the failed state is saved with one.
    QString failure;
    try {
        AudioRenderResult result;
        if (renderSpec.recordingType == AudioRenderSpecRecordingType::list) {
            auto rendering = renderList(recording, renderSpec, temp);
            result = co_await std::move(rendering);
        } else {
            auto rendering = renderStory(recording, renderSpec, temp);
            result = co_await std::move(rendering);
        }
        writeManifest(temp + QStringLiteral("/manifest.json"), result.manifest);
        // Checked before the move, so an inconsistent rendering does not replace an existing final
        // folder; the exception leads to the failure path, where the working folder is deleted.
        if (!result.manifest.isConsistent())
            throw AudioRenderError(QStringLiteral("Manifest is inconsistent for recording ") + QString::number(recordingId));
        const QString final = finalizeArtifactDirectory(recordingId, renderSpec.specHash, temp);
        // The segments still point into the working folder, which no longer exists after the
        // rename. Without the rewritten copy, verifyArtifact would miss the audio files at the
        // next load and the recording would be rendered again.
        const AudioPlaybackManifest moved = result.manifest.withRewrittenPaths(temp, final);
        writeManifest(final + QStringLiteral("/manifest.json"), moved);

        artifact.status = AudioRenderArtifactStatus::ready;
        artifact.storageRoot = final;
        artifact.manifestPath = final + QStringLiteral("/manifest.json");
        // Keeps just the file name of the combined audio and puts it below the final folder, since
        // the result still holds the path from before the move.
        artifact.combinedAudioPath = final + QLatin1Char('/') + QFileInfo(result.combinedAudioPath).fileName();
        artifact.totalDurationMs = moved.totalDurationMs;
        artifact.verifiedAt = clockPod().now();
        // A successful rendering clears the message, so a ready record carries no old error.
        artifact.errorMessage.reset();
        auto saving = artifacts_->saveArtifact(artifact);
        co_await std::move(saving);
        co_return artifact;
    } catch (const std::exception& e) {
        rendererLog().error(QStringLiteral("Failed to render artifact for recording ") + QString::number(recordingId), e);
        failure = renderFailureText(e);
    }
    artifact.status = AudioRenderArtifactStatus::failed;
    artifact.errorMessage = failure;
    auto saving = artifacts_->saveArtifact(artifact);
    co_await std::move(saving);
    // What a failed rendering wrote goes.
    deleteArtifactFolder(recordingId, temp);
    co_return std::nullopt;
}

// ---- lists ----

QCoro::Task<AudioRenderResult> AudioRendererService::renderList(RecordingWithParts recording, AudioRenderSpec renderSpec,
                                                                QString tempDirectory) const {
    // Asks the backend for all clips in one request, writes each clip to the working folder, has
    // them assembled in the background and stores the resulting times with the list parts and the
    // recording. A single missing clip throws, so a list is not rendered in part.
    const std::int64_t recordingId = recording.recording.id;
    auto finding = courseForRecording(recording.recording);
    const LearningCourse course = co_await std::move(finding);
    // The content comes from the spec's snapshot and not from the recording's present parts, so
    // the audio belongs to the fingerprint under which it is filed.
    const std::vector<ListSnapshotItem> items = decodeListSnapshot(renderSpec.contentSnapshotJson);
    std::vector<AudioListPronunciationItemRequest> requestItems = listRequestItems(items, renderSpec);

    std::map<QString, AudioListPronunciationItemResponse> answers;
    // With no clip to ask for, the backend is not called and the answers stay empty. The loop
    // below then adds items without clips to the plan.
    if (!requestItems.empty()) {
        auto asking = learningAudioServicePod().audioListPronunciations(course, std::move(requestItems), renderSpec.pauseDuration,
                                                                       renderSpec.pauseDuration + 0.5);
        const AudioListPronunciationsResponse response = co_await std::move(asking);
        // emplace keeps the first entry, so a second answer with the same clientItemId is ignored.
        for (const auto& answer : response.items) answers.emplace(answer.clientItemId, answer);
    }

    std::vector<ListItemClips> plan;
    for (const auto& item : items) {
        ListItemClips clips{item.id, {}};
        // The id in the name keeps two items with the same word apart. Item 12 without a wordKey
        // gets files such as "12_unknown_originalAudio.mp3".
        const QString stem = tempDirectory + QLatin1Char('/') + QString::number(item.id) + QLatin1Char('_') +
                             (item.wordKey ? StringExt::slugify(*item.wordKey) : QStringLiteral("unknown"));
        for (const auto& kind : listClipKinds()) {
            if (!askedListText(item, kind, renderSpec)) continue;
            const auto answer = answers.find(QString::number(item.id));
            if (answer == answers.end())
                throw AudioRenderError(QStringLiteral("Missing pronunciation response for audio list item ") +
                                       QString::number(item.id));
            const QByteArray bytes = (answer->second.*kind.audio)();
            // An answer that exists but has no bytes for a wanted clip fails as well; otherwise
            // the item would be played with a gap that nobody is told about.
            if (bytes.isEmpty())
                throw AudioRenderError(QStringLiteral("Missing ") + QString::fromLatin1(kind.clipName) +
                                       QStringLiteral(" pronunciation audio for audio list item ") + QString::number(item.id));
            const QString path = stem + QLatin1Char('_') + QString::fromLatin1(kind.segmentType) + QStringLiteral(".mp3");
            writeRenderFile(path, bytes);
            // The clip keeps the text as it stands in the snapshot, while the request was sent
            // with the trimmed one.
            clips.clips.push_back({path, QString::fromLatin1(kind.segmentType), (item.*kind.text).value_or(QString())});
        }
        plan.push_back(std::move(clips));
    }

    const std::int64_t repetitions = renderSpec.repetitionCount;
    // The plan is moved into the lambda and the count copied, so the background work refers to no
    // local variable of this coroutine and does not use the service object.
    auto assembling = inBackground([plan = std::move(plan), repetitions] { return assembleList(plan, repetitions); });
    ListAssembly assembly = co_await std::move(assembling);
    const QString combined = tempDirectory + QLatin1Char('/') + combinedFileName(recordingId, renderSpec.recordingType);
    writeRenderFile(combined, assembly.combined);

    for (const auto& [partId, bounds] : assembly.bounds) {
        // Mind the order of the arguments: duration, end, start. The story updates below use the
        // same order.
        auto storing = recordings_->updateAudioListPartModelDetailsById(partId, bounds.duration, bounds.end, bounds.start);
        co_await std::move(storing);
    }
    auto storingDuration = recordings_->updateRecordingModelDurationById(recordingId, assembly.totalMs);
    co_await std::move(storingDuration);

    auto result = renderResult(recordingId, renderSpec.specHash, QStringLiteral("list"), assembly.totalMs,
                               std::move(assembly.segments), combined);
    co_return result;
}

// ---- stories ----

std::vector<AudioPlaybackSegment> AudioRendererService::storySegments(
    const std::vector<AudioStoryPart>& parts, const std::vector<StoryTranscriptionTiming>& transcription,
    std::int64_t durationMs, const QString& combinedPath) {
    // Gives each part a segment in the shared combined file. With at least as many timings as
    // parts, the timings are matched by index; with fewer, all of them are set aside and the
    // length is split evenly. No parts give no segments, and the division by n is then not
    // reached.
    const auto n = static_cast<std::int64_t>(parts.size());
    const auto t = static_cast<std::int64_t>(transcription.size());
    std::vector<AudioPlaybackSegment> out;
    for (std::int64_t i = 0; i < n; ++i) {
        const AudioStoryPart& part = parts[static_cast<std::size_t>(i)];
        std::int64_t start = 0;
        std::int64_t end = 0;
        if (t < n) {
            // Multiplying before dividing makes neighbours meet and the last part end exactly at
            // the full length: 1000 ms for three parts gives 0 to 333, 333 to 666 and 666 to 1000.
            // Rounding one share first would lose the last millisecond.
            start = durationMs * i / n;
            end = durationMs * (i + 1) / n;
        } else {
            // The first timing with the part's index counts. Without a match the segment stays at
            // 0 to 0; a timing with start 400 and no end becomes 400 to 400, with length zero.
            for (const auto& timing : transcription) {
                if (timing.index != i) continue;
                start = timing.start.value_or(0);
                end = timing.end.value_or(start);
                break;
            }
        }
        AudioPlaybackSegment s;
        s.segmentId = QString::number(part.id) + QStringLiteral("_paragraph_") + QString::number(i);
        s.recordingItemId = part.id;
        s.segmentType = QStringLiteral("paragraph");
        s.text = part.storyText.value_or(QString());
        s.startMs = start;
        s.endMs = end;
        s.durationMs = end - start;
        s.audioPath = combinedPath;
        s.contentIndex = i;
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<AudioPlaybackSegment> AudioRendererService::normalizeStorySegments(std::vector<AudioPlaybackSegment> segments,
                                                                               std::int64_t durationMs) {
    // Closes the timeline at the measured length by changing the last segment alone. With a length
    // of 9500, a last segment from 9000 to 9800 becomes 9000 to 9500, and one from 8000 to 9000 is
    // stretched to 9500. One that starts at 9700 is pulled back to 9500 and gets length zero.
    if (segments.empty()) return segments;
    AudioPlaybackSegment& last = segments.back();
    last.startMs = std::min(last.startMs, durationMs);
    last.endMs = durationMs;
    last.durationMs = std::max<std::int64_t>(0, last.endMs - last.startMs);
    return segments;
}

// Has two ways to get the audio. When a part names a backend story, one request returns the audio
// of the whole story together with its timings; otherwise renderLegacyStory speaks the parts one
// by one. In both cases the segments point to the combined file.
QCoro::Task<AudioRenderResult> AudioRendererService::renderStory(RecordingWithParts recording, AudioRenderSpec renderSpec,
                                                                 QString tempDirectory) const {
    const std::int64_t recordingId = recording.recording.id;
    const std::vector<AudioStoryPart> parts = decodeStorySnapshot(renderSpec.contentSnapshotJson);
    const QString combined = tempDirectory + QLatin1Char('/') + combinedFileName(recordingId, renderSpec.recordingType);
    auto finding = courseForRecording(recording.recording);
    const LearningCourse course = co_await std::move(finding);

    std::optional<QString> storyId;
    // The first id that is not empty stands for the whole story; ids of later parts are not
    // compared with it.
    for (const auto& part : parts) {
        if (part.backendStoryId && !part.backendStoryId->isEmpty()) {
            storyId = part.backendStoryId;
            break;
        }
    }
    if (!storyId) {
        // The recording and the spec are moved away here. That is possible because this branch
        // returns at once and the id was copied at the top.
        auto speaking = renderLegacyStory(std::move(recording), std::move(renderSpec), tempDirectory, combined, course);
        co_return co_await std::move(speaking);
    }

    const QString remoteId = LearningAudioService::requireRemoteId(course);
    auto asking = storyContentService().createStoryAudio(remoteId, *storyId);
    const StoryAudioResponse answer = co_await std::move(asking);
    const QByteArray bytes = answer.audioContentAsBytes();
    if (bytes.isEmpty()) throw AudioRenderError(QStringLiteral("Story audio generation returned no bytes"));
    writeRenderFile(combined, bytes);
    // The length is measured on the written file and not derived from the timings, so the file
    // must be written first. It then serves as the end of the timeline.
    const std::int64_t duration = measuredMs(combined, QStringLiteral("the story audio"));

    std::vector<StoryTranscriptionTiming> timings;
    for (const auto& s : answer.segments) timings.push_back({s.index, s.start, s.end});
    std::vector<AudioPlaybackSegment> segments =
        normalizeStorySegments(storySegments(parts, timings, duration, combined), duration);
    for (const auto& s : segments) {
        // Written after normalising, so the stored times of the last part agree with the manifest.
        auto storing = recordings_->updateAudioStoryPartModelDetailsById(s.recordingItemId, s.durationMs, s.endMs, s.startMs);
        co_await std::move(storing);
    }
    auto storingDuration = recordings_->updateRecordingModelDurationById(recordingId, duration);
    co_await std::move(storingDuration);

    auto result = renderResult(recordingId, renderSpec.specHash, QStringLiteral("story"), duration,
                               std::move(segments), combined);
    co_return result;
}

// Speaks each part on its own, joins the MP3 frames and builds the timeline from the measured
// lengths. Blank parts and parts without returned bytes are left out, but exceptions from the
// service, the measuring or the joining end the whole rendering. The story fails when no part is
// left.
QCoro::Task<AudioRenderResult> AudioRendererService::renderLegacyStory(RecordingWithParts recording, AudioRenderSpec renderSpec,
                                                                       QString tempDirectory, QString combinedPath,
                                                                       LearningCourse course) const {
    const std::int64_t recordingId = recording.recording.id;
    const std::vector<AudioStoryPart> parts = decodeStorySnapshot(renderSpec.contentSnapshotJson);
    Mp3FrameJoiner joiner;
    // The end of the audio so far. It grows only after a part has been added in full, so a skipped
    // part leaves no gap: lengths of 1200 and 800 ms give 0 to 1200 and 1200 to 2000.
    std::int64_t offset = 0;
    std::vector<AudioPlaybackSegment> segments;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const AudioStoryPart& part = parts[i];
        // The asterisk pairs are taken out for speaking only: "**Hello** world" is sent as "Hello
        // world", while the segment below keeps the text with its marks.
        const QString spokenText = part.storyText.value_or(QString()).remove(QStringLiteral("**")).trimmed();
        if (spokenText.isEmpty()) continue;
        auto speaking = learningAudioServicePod().textToSpeech(spokenText, course, CourseVoiceRole::learning, 0.0);
        const CourseAudioResponse answer = co_await std::move(speaking);
        const QByteArray bytes = answer.audioContentAsBytes();
        if (bytes.isEmpty()) {
            rendererLog().error(QStringLiteral("Error downloading audio for ") + spokenText);
            continue;
        }
        const QString file = tempDirectory + QLatin1Char('/') + QString::number(part.id) + QStringLiteral("_storyTextAudio.mp3");
        writeRenderFile(file, bytes);
        const QString name = QStringLiteral("paragraph audio ") + QFileInfo(file).fileName();
        const std::int64_t d = measuredMs(file, name);
        try {
            // The frames are taken from the same bytes that were measured. A join error is turned
            // into AudioRenderError so that it leaves this method like the other rendering
            // failures.
            joiner.append(Mp3FrameJoiner::audioFrames(bytes, name), name);
        } catch (const Mp3JoinError& e) {
            throw AudioRenderError(e.detail());
        }
        AudioPlaybackSegment s;
        s.segmentId = QString::number(part.id) + QStringLiteral("_paragraph_") + QString::number(i);
        s.recordingItemId = part.id;
        s.segmentType = QStringLiteral("paragraph");
        s.text = part.storyText.value_or(QString());
        s.startMs = offset;
        s.endMs = offset + d;
        s.durationMs = d;
        s.audioPath = combinedPath;
        // The position in the snapshot and not in the segment list: if the second of three parts
        // is skipped, the remaining segments have the indexes 0 and 2.
        s.contentIndex = static_cast<std::int64_t>(i);
        auto storing = recordings_->updateAudioStoryPartModelDetailsById(part.id, d, offset + d, offset);
        co_await std::move(storing);
        segments.push_back(std::move(s));
        offset += d;
    }
    if (segments.empty()) throw AudioRenderError(QStringLiteral("Legacy story audio generation returned no bytes"));
    // Written after the last part, though the segments already name this path. It has to exist
    // before the manifest is checked at a later load.
    writeRenderFile(combinedPath, joiner.bytes());
    auto storingDuration = recordings_->updateRecordingModelDurationById(recordingId, offset);
    co_await std::move(storingDuration);

    auto result = renderResult(recordingId, renderSpec.specHash, QStringLiteral("story"), offset,
                               std::move(segments), combinedPath);
    co_return result;
}

// ---- recordings of the older layout ----

LegacyListSettings AudioRendererService::inferLegacyListPlaybackSettings(const Json& meta) {
    // Older recordings are not read here for stored settings; these are worked out from the clips
    // in the meta file. A kind counts as switched on when at least one entry has its type.
    const std::vector<const Json*> entries = legacyAudioFiles(meta);
    const auto hasType = [&](const char* type) {
        for (const Json* e : entries)
            if (json::storedText(*e, "type") == QString::fromLatin1(type)) return true;
        return false;
    };
    std::int64_t highest = 0;
    // Entries without a repetitionIndex count as 0, and starting at 0 keeps negative values out.
    for (const Json* e : entries) highest = std::max(highest, legacyInt(*e, "repetitionIndex"));
    LegacyListSettings s;
    s.playTerm = hasType("originalAudio");
    s.playTranslation = hasType("translationAudio");
    s.playExample = hasType("exampleOfUseAudio");
    // The index counts from zero, so a highest index of 2 means three repetitions. A meta file
    // without entries gives one.
    s.repetitionCount = entries.empty() ? 1 : highest + 1;
    s.pauseDuration = 0.0;
    return s;
}

AudioPlaybackManifest AudioRendererService::legacyListManifest(const QString& combinedPath, const Json& meta,
                                                               const RecordingWithParts& recording,
                                                               const AudioRenderSpec& renderSpec) {
    // Translates the meta file of an older list into the manifest form, one segment for each entry
    // and in the same order. Times are taken over as they stand, with 0 for missing ones;
    // adoptLegacyArtifact then refuses a manifest that is not consistent.
    AudioPlaybackManifest m;
    m.recordingId = recording.recording.id;
    m.specHash = renderSpec.specHash;
    m.recordingType = QStringLiteral("list");
    m.totalDurationMs = legacyInt(meta, "totalDuration");
    for (const Json* e : legacyAudioFiles(meta)) {
        AudioPlaybackSegment s;
        s.segmentId = legacyIdPart(*e, "id") + QLatin1Char('_') + legacyIdPart(*e, "start") + QLatin1Char('_') +
                      legacyIdPart(*e, "type");
        // With -1 as the fallback, an entry without an id normally matches no part and its text
        // stays empty.
        s.recordingItemId = legacyInt(*e, "id", -1);
        s.segmentType = json::storedText(*e, "type").value_or(QString());
        const AudioListPart* part = nullptr;
        for (const auto& p : recording.audioListParts)
            if (p.id == s.recordingItemId) part = &p;
        // The old entries are matched to the recording's present parts for their texts. A part
        // that has since been removed leaves the text empty but keeps the segment, so the timeline
        // stays whole.
        if (part != nullptr) {
            if (s.segmentType == QLatin1String("originalAudio")) s.text = part->originalText.value_or(QString());
            if (s.segmentType == QLatin1String("translationAudio")) s.text = part->translationText.value_or(QString());
            if (s.segmentType == QLatin1String("exampleOfUseAudio")) s.text = part->exampleOfUseText.value_or(QString());
        }
        s.audioPath = combinedPath;
        s.startMs = legacyInt(*e, "start");
        s.endMs = legacyInt(*e, "end");
        s.durationMs = legacyInt(*e, "duration");
        // Set only when the entry has the value, so that a missing index is not recorded as
        // repetition 0.
        if (json::present(*e, "repetitionIndex")) s.repetitionIndex = legacyInt(*e, "repetitionIndex");
        m.segments.push_back(std::move(s));
    }
    return m;
}

AudioPlaybackManifest AudioRendererService::legacyStoryManifest(const QString& combinedPath, const Json& meta,
                                                                const RecordingWithParts& recording,
                                                                const AudioRenderSpec& renderSpec) {
    // Builds the segments from the transcription of the first audio file; further files are not
    // looked at. Without a file or a transcription the manifest is returned with no segments, and
    // the caller's consistency check decides what becomes of it.
    AudioPlaybackManifest m;
    m.recordingId = recording.recording.id;
    m.specHash = renderSpec.specHash;
    m.recordingType = QStringLiteral("story");
    m.totalDurationMs = legacyInt(meta, "totalDuration");
    const std::vector<const Json*> files = legacyAudioFiles(meta);
    if (files.empty()) return m;
    const Json* transcription = json::present(*files.front(), "transcription");
    if (transcription == nullptr || !transcription->is_array()) return m;
    for (const Json& e : *transcription) {
        if (!e.is_object()) continue;
        const std::int64_t i = legacyInt(e, "index");
        // The transcription refers to parts by position. An index below zero or past the end gives
        // no part; the segment then uses the recording's own id and the text stored in the
        // transcription.
        const AudioStoryPart* part =
            i >= 0 && i < static_cast<std::int64_t>(recording.audioStoryParts.size()) ? &recording.audioStoryParts[std::size_t(i)] : nullptr;
        AudioPlaybackSegment s;
        // Made of the recording's id and the start time, as in "42_0_paragraph" for a segment of
        // recording 42 that starts at 0.
        s.segmentId = QString::number(recording.recording.id) + QLatin1Char('_') + legacyIdPart(e, "start") +
                      QStringLiteral("_paragraph");
        s.recordingItemId = part ? part->id : recording.recording.id;
        s.segmentType = QStringLiteral("paragraph");
        s.text = part && part->storyText ? *part->storyText : json::storedText(e, "text").value_or(QString());
        s.audioPath = combinedPath;
        s.startMs = legacyInt(e, "start");
        s.endMs = legacyInt(e, "end");
        // Worked out from the two times instead of being read, so it agrees with them whatever the
        // entry says.
        s.durationMs = s.endMs - s.startMs;
        s.contentIndex = i;
        m.segments.push_back(std::move(s));
    }
    return m;
}

// Looks for a rendering in the older folder layout and tries to take it over as an artifact.
// Without the folder, the combined file or the meta file the result is empty. If all are there, a
// spec is returned even when the takeover fails, but it is saved as current only with an adopted
// artifact.
QCoro::Task<std::optional<AudioRenderSpec>> AudioRendererService::legacySpecFor(RecordingWithParts recording) const {
    const bool story = recording.recording.recordingType == RecordingType::story;
    const std::int64_t id = recording.recording.id;
    auto& service = recordingsServicePod();
    const QString folder = story ? service.getAudioStoryDirectory(id) : service.getAudioListDirectory(id, recording.recording.name);
    if (!isRealDirectory(folder)) co_return std::nullopt;
    const QString combined = folder + QLatin1Char('/') +
                             combinedFileName(id, story ? AudioRenderSpecRecordingType::story : AudioRenderSpecRecordingType::list);
    const QString metaFile = folder + (story ? QStringLiteral("/audio_story_") : QStringLiteral("/audio_list_")) +
                             QString::number(id) + QStringLiteral("_meta.json");
    // Both files are needed: the audio alone has no timeline, and the meta file alone has nothing
    // to play. Links do not count as files here.
    if (!isRealFile(combined) || !isRealFile(metaFile)) co_return std::nullopt;

    QFile file(metaFile);
    if (!file.open(QIODevice::ReadOnly)) throw FileSystemError(QStringLiteral("Cannot read ") + metaFile);
    const QByteArray text = file.readAll();
    Json meta;
    try {
        meta = Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::exception& e) {
        throw AudioRenderError(QStringLiteral("The meta file of an older recording is no JSON: ") + QString::fromUtf8(e.what()));
    }
    (void)json::requireObject(meta, "the meta file of an older recording");

    AudioRenderSpec renderSpec;
    if (story) {
        // A story's spec is built from the recording alone, while a list also needs the settings
        // inferred from its meta file.
        auto building = buildStorySpec(recording);
        renderSpec = co_await std::move(building);
    } else {
        auto building = buildListSpec(recording, inferLegacyListPlaybackSettings(meta));
        renderSpec = co_await std::move(building);
    }
    auto adopting = adoptLegacyArtifact(combined, folder, meta, recording, renderSpec);
    const std::optional<AudioRenderArtifact> artifact = co_await std::move(adopting);
    // Without an artifact the spec goes back unsaved, and its id and isCurrent are left as they
    // were built, so the caller can still have it rendered.
    if (artifact) {
        auto saving = renderSpecs_->saveAsCurrent(renderSpec);
        renderSpec.id = co_await std::move(saving);
        renderSpec.isCurrent = true;
        auto activating = artifacts_->activateArtifact(artifact->id);
        co_await std::move(activating);
    }
    co_return renderSpec;
}

// Copies the older folder into a working folder, builds a manifest for it and files the result
// like a fresh rendering. The older folder is left in place. An inconsistent timeline gives an
// empty result, while file errors throw.
QCoro::Task<std::optional<AudioRenderArtifact>> AudioRendererService::adoptLegacyArtifact(QString combinedFile,
                                                                                          QString legacyFolder, Json meta,
                                                                                          RecordingWithParts recording,
                                                                                          AudioRenderSpec renderSpec) const {
    const std::int64_t id = recording.recording.id;
    const QString temp = prepareTempDirectory(id, renderSpec.specHash);
    copyDirectoryContents(legacyFolder, temp);
    // The manifest is built on the path of the copy and not of the original, because
    // withRewrittenPaths below replaces the working folder's path with the final one.
    const QString copied = temp + QLatin1Char('/') + QFileInfo(combinedFile).fileName();
    const bool story = renderSpec.recordingType == AudioRenderSpecRecordingType::story;
    const AudioPlaybackManifest manifest =
        story ? legacyStoryManifest(copied, meta, recording, renderSpec) : legacyListManifest(copied, meta, recording, renderSpec);
    writeManifest(temp + QStringLiteral("/manifest.json"), manifest);
    // Checked before the move, so a bad timeline does not take the place of an existing folder
    // with this fingerprint.
    if (!manifest.isConsistent()) {
        rendererLog().warning(QStringLiteral("The older recording ") + QString::number(id) +
                              QStringLiteral(" has an inconsistent timeline; it is rendered again"));
        deleteArtifactFolder(id, temp);
        co_return std::nullopt;
    }
    const QString final = finalizeArtifactDirectory(id, renderSpec.specHash, temp);
    const AudioPlaybackManifest moved = manifest.withRewrittenPaths(temp, final);
    writeManifest(final + QStringLiteral("/manifest.json"), moved);

    auto finding = artifacts_->getBySpecHash(renderSpec.specHash);
    const std::optional<AudioRenderArtifact> earlier = co_await std::move(finding);
    AudioRenderArtifact artifact;
    // Takes over the id of a record with the same fingerprint, as renderArtifact does, so that one
    // fingerprint keeps one record.
    if (earlier) artifact.id = earlier->id;
    artifact.recordingId = id;
    artifact.specHash = renderSpec.specHash;
    artifact.status = AudioRenderArtifactStatus::ready;
    // Already marked active in the record that is saved; legacySpecFor still calls
    // activateArtifact afterwards with the stored id.
    artifact.isActive = true;
    artifact.storageRoot = final;
    artifact.manifestPath = final + QStringLiteral("/manifest.json");
    // Matches the copied file, because legacySpecFor built the source name with the same function
    // from the same id and type.
    artifact.combinedAudioPath = final + QLatin1Char('/') + combinedFileName(id, renderSpec.recordingType);
    artifact.totalDurationMs = moved.totalDurationMs;
    artifact.createdAt = clockPod().now();
    artifact.verifiedAt = clockPod().now();
    auto saving = artifacts_->saveArtifact(artifact);
    artifact.id = co_await std::move(saving);
    co_return artifact;
}

}  // namespace tavirol
