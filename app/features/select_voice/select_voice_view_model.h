#pragma once
// The voice choice ("/select-voice"): per role of the current course (the language learned,
// the translations) the voices the backend offers, grouped by accent and shown under
// person-like names (TtsVoices). A tap selects a voice and plays its sample; the button
// saves the selection as the course's voice of the role.
//
// - SelectVoiceScreen: the two tabs' labels (language name and flag).
// - SelectVoiceTab (SelectVoiceTabModel): for one role, the saved voice (the course's
//   current one, chosen and stored by the service when it had none), the voices (the saved
//   one first), the selection and the submit button (shown while the selection differs
//   from the saved voice).
// - VoicesListView: the groups of `groupByAccent`; voices of a locale without an accent
//   label are left out.
// A failed save is logged and shown as "common.errors.unknown"; the screen stays.
#include "api/user_data/user_data_models.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/models/learning_course.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <optional>
#include <vector>

namespace tavirol {

// What the voice choice reads and does outside itself.
class VoiceChoiceSource {
public:
    virtual ~VoiceChoiceSource() = default;
    virtual LearningCourse currentCourse() = 0;
    // The course's voice of the role (SelectedVoiceService.getCurrentVoice).
    virtual QCoro::Task<Voice> savedVoice(LearningCourse course, CourseVoiceRole role) = 0;
    // The valid voice options of the role (voicesProvider: SelectedVoiceService.fetchVoices).
    virtual QCoro::Task<std::vector<Voice>> voicesProvider(LearningCourse course, CourseVoiceRole role) = 0;
    virtual QCoro::Task<void> saveVoice(LearningCourse course, CourseVoiceRole role, Voice voice) = 0;
    // Plays the sample; never fails.
    virtual void playPreview(QString displayName, LearningCourse course, CourseVoiceRole role, Voice voice) = 0;
};

// Over SelectedVoiceService, LearningAudioService and the current course.
class ServiceVoiceChoiceSource final : public VoiceChoiceSource {
public:
    LearningCourse currentCourse() override;
    QCoro::Task<Voice> savedVoice(LearningCourse course, CourseVoiceRole role) override;
    QCoro::Task<std::vector<Voice>> voicesProvider(LearningCourse course, CourseVoiceRole role) override;
    QCoro::Task<void> saveVoice(LearningCourse course, CourseVoiceRole role, Voice voice) override;
    void playPreview(QString displayName, LearningCourse course, CourseVoiceRole role, Voice voice) override;
};

extern const Pod<VoiceChoiceSource> voiceChoiceSourcePod;

namespace VoiceAccents {
// The accent label of a locale key (the first two parts of a voice id, "en-GB"); exact
// keys, none for a key without a label.
std::optional<QString> labelFor(const QString& key);
// "en-GB-Standard-A" → "en-GB"; a missing id is "".
QString keyOf(const Voice& voice);
struct Group {
    QString label;
    std::vector<Voice> voices;
};
// Groups in the order of their first voice, voices in list order; keys with one label share
// a group; voices without a label are left out.
std::vector<Group> groupByAccent(const std::vector<Voice>& voices);
}  // namespace VoiceAccents

class SelectVoiceScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The course's two language names in the interface language.
    Q_PROPERTY(QString learningName READ learningName NOTIFY namesChanged)
    Q_PROPERTY(QString translationName READ translationName NOTIFY namesChanged)
    Q_PROPERTY(QString learningLocale READ learningLocale CONSTANT)
    Q_PROPERTY(QString translationLocale READ translationLocale CONSTANT)
public:
    explicit SelectVoiceScreenModel(QObject* parent = nullptr);
    QString learningName() const { return learningName_; }
    QString translationName() const { return translationName_; }
    QString learningLocale() const { return learningLocale_; }
    QString translationLocale() const { return translationLocale_; }

signals:
    void namesChanged();

private:
    void readNames();
    QString learningName_, translationName_, learningLocale_, translationLocale_;
    DevLogger log_{QStringLiteral("SelectVoiceScreen")};
};

class SelectVoiceTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "learning" or "translation"; setting it starts the loading.
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY changed)
    // "loading" (nothing shown), "empty" (the empty-content animation) or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // [{"label", "voices": [{"id", "name"}]}]; replaced only when the voices are loaded, so a
    // tap (which changes only the selection) leaves the list where it is scrolled.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
    // The id of the selected voice, empty without one.
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(bool showSubmit READ showSubmit NOTIFY changed)
public:
    explicit SelectVoiceTabModel(QObject* parent = nullptr);
    QString role() const { return role_; }
    void setRole(const QString& role);
    QString status() const { return status_; }
    QVariantList groups() const;
    QString selectedId() const { return selected_ ? selected_->name.value_or(QString()) : QString(); }
    bool showSubmit() const;

    Q_INVOKABLE void tapVoice(const QString& voiceId);
    Q_INVOKABLE void submit();

    QCoro::Task<void> load();
    QCoro::Task<void> onSelectVoice(Voice voice);
    const std::vector<Voice>& orderedVoices() const { return voices_; }

signals:
    void changed();
    void groupsChanged();

private:
    CourseVoiceRole courseRole() const;

    QString role_;
    QString status_ = QStringLiteral("loading");
    LearningCourse course_;
    std::optional<Voice> saved_;
    std::optional<Voice> selected_;
    std::vector<Voice> voices_;
    std::vector<VoiceAccents::Group> groups_;
    DevLogger log_{QStringLiteral("SelectVoiceScreen")};
};

}  // namespace tavirol
