#pragma once
// The voice of each role of a learning course: reading it, checking it, choosing and storing
// a default when the course has none, saving the user's pick, and the voices that may be
// picked. The backend keeps the voices; the local course mirrors them. The pronunciation
// cache keys its folders by voice, so saving a voice deletes the cached audio of the voice
// the course had (even when it is the same voice).
#include "api/user_data/user_data_api.h"
#include "base/di/pod.h"
#include "base/errors/app_error.h"
#include "shared/models/learning_course.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class LearningCoursesService;

namespace CourseVoiceSelectionX {
// The course's stored voice of the role (one language code, not free, not default); none
// when the name is missing or empty or the language code is missing.
std::optional<Voice> voiceForRole(const LearningCourse& course, CourseVoiceRole role);
}  // namespace CourseVoiceSelectionX

namespace VoiceX {
// A name and a gender, and a name without "Wavenet".
bool isValid(const Voice& voice);
}  // namespace VoiceX

namespace ValidVoicesX {
std::vector<Voice> filterValidVoices(const std::vector<Voice>& voices);
}  // namespace ValidVoicesX

// "No voice available for course <course key>"
class NoVoiceAvailableError : public AppError {
public:
    using AppError::AppError;
};

class SelectedVoiceService : public QObject {
    Q_OBJECT
public:
    // Reads the course service through its provider on each call.
    SelectedVoiceService() = default;
    explicit SelectedVoiceService(std::shared_ptr<LearningCoursesService> courses);

    // The course's valid voice for the role as the backend has it; else the default among
    // the options, saved for the course. Throws NoVoiceAvailableError naming the key of the
    // course passed in when there is none.
    QCoro::Task<Voice> getCurrentVoice(LearningCourse course, CourseVoiceRole role);
    // Stores a voice with a name for a synced course and deletes the cache folder of the
    // course's previous voice; without a name or a backend id it does nothing.
    QCoro::Task<void> saveVoice(LearningCourse course, CourseVoiceRole role, Voice voice);
    // The valid voice options of the role; none for a course the backend does not know.
    QCoro::Task<std::vector<Voice>> fetchVoices(LearningCourse course, CourseVoiceRole role) const;

    // The first valid default, else the first valid free or default, else the first voice.
    static std::optional<Voice> defaultVoice(const std::vector<Voice>& options);

signals:
    // A voice was saved.
    void changed();

private:
    LearningCoursesService& courses() const;
    std::shared_ptr<LearningCoursesService> courses_;
};

extern const Pod<SelectedVoiceService> selectedVoicePod;

}  // namespace tavirol
