#pragma once
// LearningAudioService: speech of texts in the voices of a learning course. The backend
// answers with Base64 audio; each pronunciation is kept as an MP3 file in a folder per voice
// under the terms-audio folder, so a text is fetched once per voice, role and sense. Long
// texts go out in chunks of at most 240 code points, one after another, and their audio is
// joined. The operations that play (textToSpeechCached, textToSpeechWordAndPlay,
// playCourseVoicePreview) never fail towards the caller: failures are logged in the group
// "learning_audio" and nothing is heard.
//
// Every file name is made here from safe parts: the file-safe form of a text or voice name,
// the role's fixed text, an integer sense id, and a course id that is used only when it is a
// plain id (otherwise its file-safe form). Nothing a backend answers can name a path outside
// the terms-audio folder.
#include "api/user_data/user_data_api.h"
#include "base/di/pod.h"
#include "base/errors/app_error.h"
#include "services/learning_audio/tts_target.h"
#include "services/logger/logger_service.h"
#include "shared/models/learning_course.h"
#include "shared/models/word_isar.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class LearningCoursesService;

// A course without a backend id reached a speech request.
class LearningAudioStateError : public AppError {
public:
    using AppError::AppError;
};

class LearningAudioService {
public:
    static constexpr qsizetype kMaxChunkCodePoints = 240;
    static constexpr qsizetype kMaxFileStem = 200;
    static inline const QString kUnknownVoiceFolder = QStringLiteral("Unknown");

    // Over its own course service (a new repository and the shared client).
    LearningAudioService();
    LearningAudioService(std::shared_ptr<LearningCoursesService> courses, std::shared_ptr<UserDataApi> api);

    // ---- speech and its cache ----
    // The speech of a text; an empty or blank text answers no audio without a request. A
    // single chunk refused with HTTP 400 while carrying a sense id is asked once more
    // without it. Failures reach the caller.
    QCoro::Task<CourseAudioResponse> textToSpeech(QString text, LearningCourse course, CourseVoiceRole role,
                                                  std::optional<double> pauseSeconds = std::nullopt,
                                                  std::optional<std::int64_t> senseId = std::nullopt) const;
    QCoro::Task<AudioListPronunciationsResponse> audioListPronunciations(
        LearningCourse course, std::vector<AudioListPronunciationItemRequest> items, double betweenClipPauseSeconds,
        double itemEndPauseSeconds) const;
    // The cache file of a pronunciation. With `refreshCourse`, a missing file is looked up
    // again in the folder of the course's voice as the backend has it now; with `make`, a
    // still missing file is fetched and written. Failures reach the caller.
    QCoro::Task<QString> cachedPronunciation(QString text, LearningCourse course, CourseVoiceRole role,
                                             std::optional<std::int64_t> senseId, bool make = true,
                                             bool refreshCourse = true) const;
    // The term's pronunciation file for the widget, or none; never fails.
    QCoro::Task<std::optional<QString>> wordPronunciationFile(WordIsar term, bool make) const;
    // The folder of the course's voice for the role, created when missing.
    QCoro::Task<QString> getVoiceDirectory(LearningCourse course, CourseVoiceRole role) const;

    // ---- playing at once (never fail) ----
    QCoro::Task<void> textToSpeechCached(QString text, LearningCourse course, CourseVoiceRole role,
                                         std::optional<std::int64_t> senseId = std::nullopt) const;
    QCoro::Task<void> textToSpeechWordAndPlay(WordIsar term, TtsTarget target) const;
    QCoro::Task<void> playCourseVoicePreview(QString displayName, LearningCourse course, CourseVoiceRole role,
                                             Voice voice) const;

    // ---- the rules ----
    // "<stem>_<role>[_s<sense>].mp3" (see shortFileText for the stem).
    static QString pronunciationFileName(const QString& text, CourseVoiceRole role, std::optional<std::int64_t> senseId);
    // The file stem of a text: its file-safe form when that is the text itself and at most
    // 200 characters long; otherwise the first 191 characters of the file-safe form, "_" and
    // the FNV-1a-32 of the text's UTF-8 in 8 lower-case hex digits. So texts that differ
    // only in what the file-safe form drops or folds ("Polish", "polish") stay apart.
    static QString shortFileText(const QString& text);
    static std::uint32_t fnv1a32(const QByteArray& bytes);
    // Only the learning role of a course learning Japanese or Arabic reads by meaning.
    static bool readsByMeaning(const LearningCourse& course, CourseVoiceRole role);
    // The text cut into chunks of at most 240 code points at white space; longer words are
    // cut into pieces of their own.
    static std::vector<QString> pronunciationChunks(const QString& text);
    // The file-safe voice name of the course's role, "Unknown" without a voice.
    static QString voiceDirectoryName(const LearningCourse& course, CourseVoiceRole role);
    // "<course>_<role>_<display>_<voice>_<language>_voice.mp3"
    static QString voicePreviewFileName(const QString& remoteCourseId, CourseVoiceRole role,
                                        const QString& displayName, const Voice& voice);
    // A file that exists and holds at least one byte.
    static bool hasAudio(const QString& path);
    // The course's backend id; throws LearningAudioStateError "Learning course must be
    // synced before audio requests" when it has none.
    static QString requireRemoteId(const LearningCourse& course);

private:
    QCoro::Task<LearningCourse> canonicalCourse(LearningCourse course) const;
    QCoro::Task<LearningCourse> syncedCourse(LearningCourse course) const;
    QCoro::Task<LearningCourse> refreshedCourse(LearningCourse course) const;
    QCoro::Task<CourseAudioResponse> speakOneChunk(QString remoteId, QString chunk, CourseVoiceRole role,
                                                   std::optional<double> pauseSeconds,
                                                   std::optional<std::int64_t> senseId) const;
    QCoro::Task<void> playFile(QString file) const;

    std::shared_ptr<LearningCoursesService> courses_;
    std::shared_ptr<UserDataApi> api_;
    DevLogger log_{QStringLiteral("learning_audio")};
};

// Writes audio bytes to a file whole (through a temporary file beside it); throws
// FileSystemError when it cannot.
void writeAudioFile(const QString& path, const QByteArray& bytes);

extern const Pod<LearningAudioService> learningAudioServicePod;

}  // namespace tavirol
