/*
 * Lets the user pick a voice for one role of the current course, hear it and save it. Setting a
 * tab's role starts load(), which reads the saved voice, then the options, and builds the accent
 * groups that QML shows. A tap changes only the selection and plays a sample; submit stores it and
 * makes it the new saved voice, which hides the button again. The models reach the voice service
 * through voiceChoiceSourcePod. Their coroutines can outlive the QML objects, so they check a
 * QPointer after an await before touching members.
 */
#include "features/select_voice/select_voice_view_model.h"

#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "services/learning_audio/learning_audio_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/services/audio_list_settings_service.h"
#include "shared/services/audio_player/audio_player_notifier.h"
#include "shared/services/profile_service.h"
#include "shared/services/selected_voice_service.h"
#include "shared/services/tts_voices/tts_voices.h"

#include <QPointer>
#include <algorithm>
#include <map>

namespace tavirol {

// ---- the source ----

const Pod<VoiceChoiceSource> voiceChoiceSourcePod([] { return std::make_shared<ServiceVoiceChoiceSource>(); });

LearningCourse ServiceVoiceChoiceSource::currentCourse() { return currentLearningCourseProvider().value(); }

QCoro::Task<Voice> ServiceVoiceChoiceSource::savedVoice(LearningCourse course, CourseVoiceRole role) {
    auto service = selectedVoicePod.get();
    auto reading = service->getCurrentVoice(std::move(course), role);
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<Voice>> ServiceVoiceChoiceSource::voicesProvider(LearningCourse course, CourseVoiceRole role) {
    auto service = selectedVoicePod.get();
    auto reading = service->fetchVoices(std::move(course), role);
    co_return co_await std::move(reading);
}

QCoro::Task<void> ServiceVoiceChoiceSource::saveVoice(LearningCourse course, CourseVoiceRole role, Voice voice) {
    auto service = selectedVoicePod.get();
    auto saving = service->saveVoice(std::move(course), role, std::move(voice));
    co_await std::move(saving);
}

void ServiceVoiceChoiceSource::playPreview(QString displayName, LearningCourse course, CourseVoiceRole role, Voice voice) {
    auto audio = learningAudioServicePod.get();
    // The lambda captures nothing and takes everything as parameters, because parameters are kept
    // in the coroutine frame while captures would die with the temporary lambda at the end of this
    // statement. The shared pointer keeps the audio service alive until the sample's task ends,
    // and the caller does not wait for it.
    [](std::shared_ptr<LearningAudioService> a, QString n, LearningCourse c, CourseVoiceRole r, Voice v) -> QCoro::Task<void> {
        auto playing = a->playCourseVoicePreview(std::move(n), std::move(c), r, std::move(v));
        co_await std::move(playing);
    }(audio, std::move(displayName), std::move(course), role, std::move(voice));
}

// ---- accents ----

namespace VoiceAccents {

// The table is built on the first call by turning the label rows into a key-to-label map, so
// "en-US" and "es-US" both give "American accent". The match is exact and case-sensitive, which is
// why the Philippine row lists its key in two spellings. To add a locale, add its key to a row;
// emplace keeps the first label if a key appears twice.
std::optional<QString> labelFor(const QString& key) {
    static const std::map<QString, QString> table = [] {
        const std::vector<std::pair<const char*, std::vector<const char*>>> rows{
            {"South African accent", {"af-ZA"}},
            {"Ethiopian accent", {"am-ET"}},
            {"Arabic accent", {"ar-XA"}},
            {"Bulgarian accent", {"bg-BG"}},
            {"Indian accent", {"bn-IN", "en-IN", "gu-IN", "hi-IN", "kn-IN", "ml-IN", "mr-IN", "pa-IN", "ta-IN", "te-IN", "ur-IN"}},
            {"Spanish accent", {"ca-ES", "es-ES", "eu-ES", "gl-ES"}},
            {"Chinese accent", {"cmn-CN"}},
            {"Taiwanese accent", {"cmn-TW"}},
            {"Czech accent", {"cs-CZ"}},
            {"Danish accent", {"da-DK"}},
            {"German accent", {"de-DE"}},
            {"Greek accent", {"el-GR"}},
            {"Australian accent", {"en-AU"}},
            {"British accent", {"en-GB"}},
            {"American accent", {"en-US", "es-US"}},
            {"Estonian accent", {"et-EE"}},
            {"Finnish accent", {"fi-FI"}},
            {"Philippine accent", {"fil-PH", "fil-ph"}},
            {"Canadian accent", {"fr-CA"}},
            {"French accent", {"fr-FR"}},
            {"Israeli accent", {"he-IL"}},
            {"Hungarian accent", {"hu-HU"}},
            {"Indonesian accent", {"id-ID"}},
            {"Icelandic accent", {"is-IS"}},
            {"Italian accent", {"it-IT"}},
            {"Japanese accent", {"ja-JP"}},
            {"Korean accent", {"ko-KR"}},
            {"Lithuanian accent", {"lt-LT"}},
            {"Latvian accent", {"lv-LV"}},
            {"Malaysian accent", {"ms-MY"}},
            {"Norwegian accent", {"nb-NO"}},
            {"Belgian accent", {"nl-BE"}},
            {"Dutch accent", {"nl-NL"}},
            {"Polish accent", {"pl-PL"}},
            {"Brazilian accent", {"pt-BR"}},
            {"Portuguese accent", {"pt-PT"}},
            {"Romanian accent", {"ro-RO"}},
            {"Russian accent", {"ru-RU"}},
            {"Slovak accent", {"sk-SK"}},
            {"Serbian accent", {"sr-RS"}},
            {"Swedish accent", {"sv-SE"}},
            {"Thai accent", {"th-TH"}},
            {"Turkish accent", {"tr-TR"}},
            {"Ukrainian accent", {"uk-UA"}},
            {"Vietnamese accent", {"vi-VN"}},
            {"Hong Kong accent", {"yue-HK"}},
        };
        std::map<QString, QString> out;
        for (const auto& [label, keys] : rows)
            for (const char* k : keys) out.emplace(QString::fromLatin1(k), QString::fromLatin1(label));
        return out;
    }();
    const auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

QString keyOf(const Voice& voice) {
    const QStringList parts = voice.name.value_or(QString()).split(QLatin1Char('-'));
    // An id with fewer than two parts is returned as it is, so "en" stays "en" and then finds no
    // label.
    return parts.mid(0, 2).join(QLatin1Char('-'));
}

std::vector<Group> groupByAccent(const std::vector<Voice>& voices) {
    std::vector<Group> groups;
    for (const auto& v : voices) {
        const auto label = labelFor(keyOf(v));
        if (!label) continue;
        // Groups are matched by label and not by locale key: voices of en-GB, en-US and es-US, in
        // that order, give a British group with one voice and an American group with two.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.label == *label; });
        if (it == groups.end()) {
            groups.push_back(Group{*label, {}});
            // push_back may move the vector's storage, so the iterator is taken anew.
            it = std::prev(groups.end());
        }
        it->voices.push_back(v);
    }
    return groups;
}

}  // namespace VoiceAccents

// ---- the screen ----

SelectVoiceScreenModel::SelectVoiceScreenModel(QObject* parent) : QObject(parent) {
    // The names are read once here and again after a change of the interface language, where
    // namesChanged makes QML fetch the new translations.
    readNames();
    followInterfaceLanguage(this, [this] {
        readNames();
        emit namesChanged();
    });
}

void SelectVoiceScreenModel::readNames() {
    guarded(log_, QStringLiteral("Reading the course"), [&] {
        const LanguagePair pair = voiceChoiceSourcePod().currentCourse().languagePair();
        auto& i18n = i18nServicePod();
        const QString prefix = QStringLiteral("languages_pages.languageNames.");
        // The learned language is the pair's originLanguage, and translationLanguage is the one it
        // is translated into; swapping them would swap the labels of the tabs.
        learningName_ = i18n.translate(prefix + pair.originLanguage.languageCode);
        translationName_ = i18n.translate(prefix + pair.translationLanguage.languageCode);
        learningLocale_ = pair.originLanguage.languageCode + QLatin1Char('-') + pair.originLanguage.countryCode;
        translationLocale_ = pair.translationLanguage.languageCode + QLatin1Char('-') + pair.translationLanguage.countryCode;
    });
}

// ---- one tab ----

SelectVoiceTabModel::SelectVoiceTabModel(QObject* parent) : QObject(parent) {}

CourseVoiceRole SelectVoiceTabModel::courseRole() const {
    // Any text other than "translation", including the empty role before setRole, counts as
    // learning.
    return role_ == QStringLiteral("translation") ? CourseVoiceRole::translation : CourseVoiceRole::learning;
}

void SelectVoiceTabModel::setRole(const QString& role) {
    // Setting the same role again does not load again. The new role must be stored before load()
    // is called below, since load() reads it through courseRole().
    if (role == role_) return;
    role_ = role;
    emit changed();
    guarded(log_, QStringLiteral("Loading the voices"), [&] {
        // load() runs up to its first suspension while this argument is evaluated; the wrapper
        // then waits for the rest. It holds a QPointer because the tab may be destroyed before a
        // failure arrives, in which case the failure is just logged.
        [](QPointer<SelectVoiceTabModel> self, QCoro::Task<void> t) -> QCoro::Task<void> {
            try {
                co_await t;
            } catch (const std::exception& e) {
                DevLogger(QStringLiteral("SelectVoiceScreen")).warning(QStringLiteral("Loading the voices failed"), LogError(e));
                if (self) {
                    // The "empty" status comes from a failed load; a load that succeeds ends as
                    // "ready" whatever the number of voices.
                    self->status_ = QStringLiteral("empty");
                    emit self->changed();
                }
            }
        }(QPointer<SelectVoiceTabModel>(this), load());
    });
}

QCoro::Task<void> SelectVoiceTabModel::load() {
    QPointer<SelectVoiceTabModel> self(this);
    auto source = voiceChoiceSourcePod.get();
    course_ = source->currentCourse();
    // Local copies of the course and the role make both requests below ask for the same pair, even
    // if the members change during an await. The member course_ stays for the later preview and
    // save.
    const LearningCourse course = course_;
    const CourseVoiceRole role = courseRole();
    auto reading = source->savedVoice(course, role);
    const Voice saved = co_await std::move(reading);
    if (!self) co_return;
    saved_ = saved;
    // A selection that already exists survives a further load; otherwise the saved voice starts as
    // the selected one, so the submit button is hidden at first.
    if (!selected_) selected_ = saved;
    auto listing = source->voicesProvider(course, role);
    std::vector<Voice> voices = co_await std::move(listing);
    if (!self) co_return;
    // The saved voice first, when it is among the options.
    const auto it = std::find_if(voices.begin(), voices.end(), [&](const Voice& v) { return saved.name && v.name == saved.name; });
    // The rotation moves the saved voice to the front and keeps the order of the others: A, B, C,
    // D with C saved becomes C, A, B, D. Grouping has to come after it, because groups follow
    // their first voice, and so the saved voice's accent also leads the list.
    if (it != voices.end()) std::rotate(voices.begin(), it, std::next(it));
    voices_ = std::move(voices);
    groups_ = VoiceAccents::groupByAccent(voices_);
    status_ = QStringLiteral("ready");
    emit groupsChanged();
    emit changed();
}

QVariantList SelectVoiceTabModel::groups() const {
    QVariantList out;
    for (const auto& g : groups_) {
        QVariantList voices;
        // Display names are worked out against the voices of the same group, and tapVoice passes
        // that group too, so the preview uses the name shown in the list.
        for (const auto& v : g.voices)
            voices.append(QVariantMap{{QStringLiteral("id"), v.name.value_or(QString())},
                                      {QStringLiteral("name"), TtsVoices::displayNameFor(v, g.voices)}});
        out.append(QVariantMap{{QStringLiteral("label"), g.label}, {QStringLiteral("voices"), voices}});
    }
    return out;
}

bool SelectVoiceTabModel::showSubmit() const {
    // Voices are compared by id. With A saved, tapping B gives true, tapping A again gives false,
    // and so does a successful save of B, because onSelectVoice then makes B the saved voice.
    return !voices_.empty() && selected_ && (!saved_ || selected_->name != saved_->name);
}

void SelectVoiceTabModel::tapVoice(const QString& voiceId) {
    guarded(log_, QStringLiteral("Choosing a voice"), [&] {
        // An unknown id is ignored. A voice without an id is listed under an empty one but does
        // not match here, since an empty optional differs from an empty string.
        const auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.name == voiceId; });
        if (it == voices_.end()) return;
        [[maybe_unused]] auto impact = appHapticsPod().lightImpact();
        selected_ = *it;
        emit changed();
        auto& player = audioPlayerStateProvider();
        if (player.state().recordingPlayerState == RecordingPlayerState::playing) {
            // A recording that is playing is told to pause before the sample is requested. The
            // pause is not awaited, and its failure is swallowed so that it cannot hold back the
            // preview.
            [](QCoro::Task<void> t) -> QCoro::Task<void> {
                try {
                    co_await t;
                } catch (const std::exception&) {
                }
            }(player.pause());
        }
        // A voice whose locale has no accent label belongs to no group, so the name is then worked
        // out against an empty list.
        std::vector<Voice> group;
        for (const auto& g : VoiceAccents::groupByAccent(voices_))
            if (std::any_of(g.voices.begin(), g.voices.end(), [&](const Voice& v) { return v.name == voiceId; })) group = g.voices;
        voiceChoiceSourcePod().playPreview(TtsVoices::displayNameFor(*it, group), course_, courseRole(), *it);
    });
}

void SelectVoiceTabModel::submit() {
    guarded(log_, QStringLiteral("Saving the voice"), [&] {
        // The check also guarantees that selected_ holds a value before it is dereferenced below.
        // onSelectVoice takes the voice by value, so a later tap does not alter what is being
        // saved.
        if (!showSubmit()) return;
        [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await t; }(onSelectVoice(*selected_));
    });
}

QCoro::Task<void> SelectVoiceTabModel::onSelectVoice(Voice voice) {
    QPointer<SelectVoiceTabModel> self(this);
    try {
        [[maybe_unused]] auto click = appHapticsPod().selectionClick();
        const QString name = TtsVoices::displayNameFor(voice, voices_);
        auto source = voiceChoiceSourcePod.get();
        auto saving = source->saveVoice(course_, courseRole(), voice);
        co_await std::move(saving);
        if (!self) co_return;
        // The saved voice changes only after the service has finished, so a failed save leaves the
        // button visible for another try. The changed signal makes QML read showSubmit again.
        saved_ = voice;
        emit changed();
        toastPresenterPod().showSuccessToast(
            i18nServicePod().translate(QStringLiteral("select_voice.toast.saved_successfully"), {name}));
        audioListStateProvider().setIsChanged(true);
    } catch (const std::exception& e) {
        // Left to the global handler, a failed save would leave the screen; it stays.
        DevLogger(QStringLiteral("SelectVoiceScreen")).warning(QStringLiteral("Saving the voice failed"), LogError(e));
        // Showing the toast can throw as well; the inner try keeps that from escaping the
        // coroutine.
        try {
            toastPresenterPod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
        } catch (const std::exception&) {
        }
    }
}

}  // namespace tavirol
