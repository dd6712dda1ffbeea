/*
 * Gives the speech of a text in a course's voice, as audio, as a file or played at once. A request
 * first settles on a course with a backend id, cuts the text into chunks, asks for each in turn
 * and joins the sound. cachedPronunciation stands between that path and the disk: the voice picks
 * the folder, while text, role and sense id make up the file name, and speech is requested only
 * when no filled file is found. The playing methods build on it, except the voice preview, which
 * names its own files.
 */
#include "services/learning_audio/learning_audio_service.h"

#include "api/http/http_client.h"
#include "services/file_system/file_system_service.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/selected_voice_service.h"
#include "shared/utils/file_name_safe_string.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace tavirol {

const Pod<LearningAudioService> learningAudioServicePod([] { return std::make_shared<LearningAudioService>(); });

namespace {

bool learningAudioHasRemoteId(const LearningCourse& course) { return course.remoteId && !course.remoteId->isEmpty(); }

// The text as code points.
std::u32string codePointsOf(const QString& text) {
    // QString counts UTF-16 units, in which some characters take two. Working on UCS-4 means that
    // a cut at an index cannot split such a pair.
    std::u32string out;
    const auto ucs4 = text.toUcs4();
    out.assign(ucs4.begin(), ucs4.end());
    return out;
}

QString fromCodePoints(const std::u32string& points) {
    return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
}

bool isBadRequest(const std::exception& e) {
    const auto* http = dynamic_cast<const HttpException*>(&e);
    return http && http->statusCode() == 400;
}

}  // namespace

// QSaveFile replaces the target only in commit(), and a short write counts as a failure here. When
// this throws, an earlier file at the path stays as it was, so hasAudio does not take half a
// recording for a whole one.
void writeAudioFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + file.errorString());
}

LearningAudioService::LearningAudioService()
    : LearningAudioService(std::make_shared<LearningCoursesService>(), userDataApiPod.get()) {}

LearningAudioService::LearningAudioService(std::shared_ptr<LearningCoursesService> courses,
                                           std::shared_ptr<UserDataApi> api)
    : courses_(std::move(courses)), api_(std::move(api)) {}

// ---- the rules ----

std::uint32_t LearningAudioService::fnv1a32(const QByteArray& bytes) {
    std::uint32_t h = 0x811c9dc5u;
    for (const char c : bytes) {
        h ^= static_cast<std::uint8_t>(c);
        // Unsigned multiplication wraps modulo 2^32, which the hash relies on. The result becomes
        // part of file names on disk, so changing either constant would leave files already
        // written under hashed names unfound.
        h *= 0x01000193u;
    }
    return h;
}

QString LearningAudioService::shortFileText(const QString& text) {
    const QString safe = FileNameSafeString::sanitizeString(text);
    // Equality with the input matters as much as length: a text altered by the sanitizing goes on
    // to the hash even when it is short, since another text could have the same safe form.
    if (safe == text && safe.size() <= kMaxFileStem) return safe;
    const QString hash = QStringLiteral("%1").arg(fnv1a32(text.toUtf8()), 8, 16, QLatin1Char('0'));
    // The 9 leaves room for the underscore and eight digits: a safe form of 300 characters gives
    // 191 + 1 + 8 = 200, while a short altered one is kept whole with the hash behind it.
    return safe.left(kMaxFileStem - 9) + QLatin1Char('_') + hash;
}

QString LearningAudioService::pronunciationFileName(const QString& text, CourseVoiceRole role,
                                                    std::optional<std::int64_t> senseId) {
    QString name = shortFileText(text) + QLatin1Char('_') + toStored(role);
    // The suffix keeps readings of one spelling apart: sense 42 ends in _s42.mp3, while a call
    // without a sense ends right after the role.
    if (senseId) name += QStringLiteral("_s") + QString::number(*senseId);
    return name + QStringLiteral(".mp3");
}

bool LearningAudioService::readsByMeaning(const LearningCourse& course, CourseVoiceRole role) {
    if (role != CourseVoiceRole::learning) return false;
    static const QRegularExpression cut(QStringLiteral("[-_]"));
    // Only the part before the first hyphen or underscore counts, in lower case, so ja-JP and
    // AR_eg give ja and ar.
    const QString language = course.learningLanguageCode.section(cut, 0, 0).toLower();
    return language == QLatin1String("ja") || language == QLatin1String("ar");
}

// Gathers words greedily: a word joins the buffer while the result still fits, otherwise the
// buffer goes out and the word starts the next one. Runs of white space shrink to single spaces. A
// blank text gives an empty list, which textToSpeech answers with an empty response.
std::vector<QString> LearningAudioService::pronunciationChunks(const QString& text) {
    std::vector<QString> chunks;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return chunks;
    std::u32string buffer;
    const auto flush = [&] {
        const QString chunk = fromCodePoints(buffer).trimmed();
        if (!chunk.isEmpty()) chunks.push_back(chunk);
        buffer.clear();
    };
    const auto limit = static_cast<std::size_t>(kMaxChunkCodePoints);
    for (const QString& wordText : trimmed.split(blanks, Qt::SkipEmptyParts)) {
        const std::u32string word = codePointsOf(wordText);
        if (word.size() <= limit) {
            const std::u32string candidate = buffer.empty() ? word : buffer + U' ' + word;
            // The joining space counts too: words of 130 and 109 code points make exactly 240 and
            // stay together, while 130 and 110 make 241 and go into two chunks.
            if (candidate.size() <= limit) {
                buffer = candidate;
            } else {
                flush();
                buffer = word;
            }
            continue;
        }
        // The gathered words must go out before the pieces of a long word, or the chunks would be
        // spoken out of order. A word of 600 code points gives pieces of 240, 240 and 120, and the
        // last is not filled up with the words that follow.
        flush();
        for (std::size_t at = 0; at < word.size(); at += limit) chunks.push_back(fromCodePoints(word.substr(at, limit)));
    }
    flush();
    return chunks;
}

QString LearningAudioService::voiceDirectoryName(const LearningCourse& course, CourseVoiceRole role) {
    const auto voice = CourseVoiceSelectionX::voiceForRole(course, role);
    return voice ? FileNameSafeString::sanitizeString(*voice->name) : kUnknownVoiceFolder;
}

QString LearningAudioService::voicePreviewFileName(const QString& remoteCourseId, CourseVoiceRole role,
                                                   const QString& displayName, const Voice& voice) {
    // A backend id is used as it is only when it is a plain id.
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    const QString course =
        plainId.match(remoteCourseId).hasMatch() ? remoteCourseId : FileNameSafeString::sanitizeString(remoteCourseId);
    const QString language = voice.languageCodes && !voice.languageCodes->empty() ? voice.languageCodes->front() : QString();
    return course + QLatin1Char('_') + toStored(role) + QLatin1Char('_') +
           FileNameSafeString::sanitizeString(displayName) + QLatin1Char('_') +
           FileNameSafeString::sanitizeString(voice.name.value_or(QString())) + QLatin1Char('_') +
           FileNameSafeString::sanitizeString(language) + QStringLiteral("_voice.mp3");
}

// An empty file counts as missing, so one written from an answer without sound is fetched again on
// the next call.
bool LearningAudioService::hasAudio(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// ---- courses ----

QString LearningAudioService::requireRemoteId(const LearningCourse& course) {
    if (!learningAudioHasRemoteId(course))
        throw LearningAudioStateError(QStringLiteral("Learning course must be synced before audio requests"));
    return *course.remoteId;
}

// A course with a backend id passes through unchanged; one without is resolved by its language
// codes. The coroutines of this class take their arguments by value because the coroutine frame
// then holds its own copies, which stay valid after a suspension when a caller's object may be
// gone.
QCoro::Task<LearningCourse> LearningAudioService::canonicalCourse(LearningCourse course) const {
    if (learningAudioHasRemoteId(course)) co_return course;
    const QString learning = course.learningLanguageCode;
    const QString translation = course.translationLanguageCode;
    auto ensuring = courses_->ensureCourseByCodes(learning, translation);
    co_return co_await std::move(ensuring);
}

QCoro::Task<LearningCourse> LearningAudioService::syncedCourse(LearningCourse course) const {
    auto finding = canonicalCourse(course);
    const LearningCourse canonical = co_await std::move(finding);
    auto syncing = courses_->ensureSynced(canonical);
    co_return co_await std::move(syncing);
}

QCoro::Task<LearningCourse> LearningAudioService::refreshedCourse(LearningCourse course) const {
    auto finding = canonicalCourse(course);
    const LearningCourse canonical = co_await std::move(finding);
    auto refreshing = courses_->refreshFromServer(canonical);
    co_return co_await std::move(refreshing);
}

QCoro::Task<QString> LearningAudioService::getVoiceDirectory(LearningCourse course, CourseVoiceRole role) const {
    const QString name = voiceDirectoryName(course, role);
    auto making = fileSystemServicePod().getVoiceDirectory(name);
    co_return co_await std::move(making);
}

// ---- speech ----

QCoro::Task<CourseAudioResponse> LearningAudioService::speakOneChunk(QString remoteId, QString chunk,
                                                                     CourseVoiceRole role,
                                                                     std::optional<double> pauseSeconds,
                                                                     std::optional<std::int64_t> senseId) const {
    auto asking = api_->createCoursePronunciation(remoteId, chunk, role, pauseSeconds, senseId);
    co_return co_await std::move(asking);
}

QCoro::Task<CourseAudioResponse> LearningAudioService::textToSpeech(QString text, LearningCourse course,
                                                                    CourseVoiceRole role,
                                                                    std::optional<double> pauseSeconds,
                                                                    std::optional<std::int64_t> senseId) const {
    auto syncing = syncedCourse(course);
    const LearningCourse synced = co_await std::move(syncing);
    const std::vector<QString> chunks = pronunciationChunks(text);
    if (chunks.empty()) co_return CourseAudioResponse{};
    if (chunks.size() == 1) {
        const QString remoteId = requireRemoteId(synced);
        try {
            auto asking = speakOneChunk(remoteId, chunks.front(), role, pauseSeconds, senseId);
            co_return co_await std::move(asking);
        } catch (const std::exception& e) {
            // Only a 400 on a request that carried a sense id gets past this line; other failures
            // go to the caller. The second request stands after the handler because C++ does not
            // allow co_await inside a catch block.
            if (!senseId || !isBadRequest(e)) throw;
        }
        log_.warning(QStringLiteral("Pronunciation refused with a sense id; asking without it"));
        auto again = speakOneChunk(remoteId, chunks.front(), role, pauseSeconds, std::nullopt);
        co_return co_await std::move(again);
    }
    QByteArray joined;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const QString remoteId = requireRemoteId(synced);
        // Only the last chunk carries the caller's pause, so none is requested between the chunks
        // of one text. The sense id is left out for all of them.
        const auto pause = i + 1 == chunks.size() ? pauseSeconds : std::nullopt;
        auto asking = speakOneChunk(remoteId, chunks[i], role, pause, std::nullopt);
        const CourseAudioResponse part = co_await std::move(asking);
        // Joining happens on bytes because Base64 strings may end in padding and cannot simply be
        // strung together. If a later chunk fails, the exception discards what was gathered, so no
        // partial recording reaches the cache.
        joined += part.audioContentAsBytes();
    }
    CourseAudioResponse out;
    out.audioBase64 = QString::fromLatin1(joined.toBase64());
    co_return out;
}

// List requests are handed on as they are: the items are not chunked here, and the answer is not
// written to a file.
QCoro::Task<AudioListPronunciationsResponse> LearningAudioService::audioListPronunciations(
    LearningCourse course, std::vector<AudioListPronunciationItemRequest> items, double betweenClipPauseSeconds,
    double itemEndPauseSeconds) const {
    auto syncing = syncedCourse(course);
    const LearningCourse synced = co_await std::move(syncing);
    const QString remoteId = requireRemoteId(synced);
    auto asking = api_->createAudioListPronunciations(remoteId, items, betweenClipPauseSeconds, itemEndPauseSeconds);
    co_return co_await std::move(asking);
}

QCoro::Task<QString> LearningAudioService::cachedPronunciation(QString text, LearningCourse course,
                                                               CourseVoiceRole role,
                                                               std::optional<std::int64_t> senseId, bool make,
                                                               bool refreshCourse) const {
    // Dropping the sense where the reading does not depend on it lets one file serve every sense
    // of a text instead of fetching a recording for each.
    if (!readsByMeaning(course, role)) senseId.reset();
    const QString name = pronunciationFileName(text, role, senseId);
    auto folderOf = getVoiceDirectory(course, role);
    const QString folder = co_await std::move(folderOf);
    QString file = folder + QLatin1Char('/') + name;
    // The refresh is skipped when the file is already there. The name stays the same across it, as
    // only the folder depends on the voice.
    if (refreshCourse && !hasAudio(file)) {
        auto refreshing = refreshedCourse(course);
        const LearningCourse refreshed = co_await std::move(refreshing);
        auto refreshedFolderOf = getVoiceDirectory(refreshed, role);
        const QString refreshedFolder = co_await std::move(refreshedFolderOf);
        file = refreshedFolder + QLatin1Char('/') + name;
    }
    // Checked again because the path may now point into the refreshed voice's folder, which can
    // already hold the recording.
    if (make && !hasAudio(file)) {
        auto speaking = textToSpeech(text, course, role, std::nullopt, senseId);
        const CourseAudioResponse audio = co_await std::move(speaking);
        writeAudioFile(file, audio.audioContentAsBytes());
    }
    // Without `make` this path may name a file that does not exist, so the caller has to check it
    // with hasAudio.
    co_return file;
}

// Leaves out the course refresh, so a recording already on disk is found without it. The path is
// given out only after hasAudio confirms it, which covers both a file that was not made and an
// answer without sound.
QCoro::Task<std::optional<QString>> LearningAudioService::wordPronunciationFile(WordIsar term, bool make) const {
    try {
        if (!term.course) co_return std::nullopt;
        const LearningCourse course = *term.course;
        const QString text = WordIsarX::getTextAndLanguage(term, WordIsarText::origin).first;
        if (text.isEmpty()) co_return std::nullopt;
        auto caching = cachedPronunciation(text, course, CourseVoiceRole::learning, term.remoteSenseId, make, false);
        const QString file = co_await std::move(caching);
        if (hasAudio(file)) co_return file;
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("No pronunciation for the widget"), LogError(e));
    }
    co_return std::nullopt;
}

// ---- playing ----

QCoro::Task<void> LearningAudioService::playFile(QString file) const {
    auto player = audioPlayerServicePod.get();
    auto stopping = player->stopWordPlayer();
    co_await std::move(stopping);
    auto playing = player->playFileWithWordPlayer(file);
    co_await std::move(playing);
}

QCoro::Task<void> LearningAudioService::textToSpeechCached(QString text, LearningCourse course, CourseVoiceRole role,
                                                           std::optional<std::int64_t> senseId) const {
    if (text.isEmpty()) co_return;
    try {
        auto caching = cachedPronunciation(text, course, role, senseId, true, true);
        const QString file = co_await std::move(caching);
        auto playing = playFile(file);
        co_await std::move(playing);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error playing cached pronunciation for ") + text, LogError(e));
    }
}

// A term read again supplies only the course; text and sense id still come from the term passed
// in. An unsaved term without a course plays nothing.
QCoro::Task<void> LearningAudioService::textToSpeechWordAndPlay(WordIsar term, TtsTarget target) const {
    std::optional<LearningCourse> course;
    try {
        if (term.course) {
            course = *term.course;
        } else if (term.id != kUnsavedRecordId) {
            // A term read without its links: read it again with them.
            const WordsRepository words;
            std::vector<std::int64_t> ids{term.id};
            auto reading = words.getAllByIds(ids);
            const auto found = co_await std::move(reading);
            if (!found.empty() && found.front().course) course = *found.front().course;
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error playing word pronunciation"), LogError(e));
        co_return;
    }
    if (!course) co_return;
    const WordIsarText which = target == TtsTarget::translation ? WordIsarText::translation
                               : target == TtsTarget::example   ? WordIsarText::example
                                                                : WordIsarText::origin;
    const QString text = WordIsarX::getTextAndLanguage(term, which).first;
    const CourseVoiceRole role = target == TtsTarget::translation ? CourseVoiceRole::translation : CourseVoiceRole::learning;
    // The sense id describes the term's own reading, so it is not sent with a translation or an
    // example.
    const std::optional<std::int64_t> senseId = target == TtsTarget::origin ? term.remoteSenseId : std::nullopt;
    auto speaking = textToSpeechCached(text, *course, role, senseId);
    co_await std::move(speaking);
}

QCoro::Task<void> LearningAudioService::playCourseVoicePreview(QString displayName, LearningCourse course,
                                                               CourseVoiceRole role, Voice voice) const {
    if (!voice.name) co_return;
    try {
        auto player = audioPlayerServicePod.get();
        auto stopping = player->stopWordPlayer();
        // The word player is stopped before the network calls, so an earlier recording does not
        // sound on while the sample is fetched.
        co_await std::move(stopping);
        auto refreshing = refreshedCourse(course);
        const LearningCourse refreshed = co_await std::move(refreshing);
        const QString remoteId = requireRemoteId(refreshed);
        // The file name contains the backend id, so it can be built only after the refresh. A
        // sample already on disk is played without requesting it again.
        const QString file = fileSystemServicePod().termsAudioDirectory() + QLatin1Char('/') +
                             voicePreviewFileName(remoteId, role, displayName, voice);
        if (!hasAudio(file)) {
            auto asking = api_->getCourseVoicePreview(remoteId, role, *voice.name);
            const CourseAudioResponse sample = co_await std::move(asking);
            writeAudioFile(file, sample.audioContentAsBytes());
        }
        auto playing = player->playFileWithWordPlayer(file);
        co_await std::move(playing);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error playing voice preview for ") + displayName, LogError(e));
    }
}

}  // namespace tavirol
