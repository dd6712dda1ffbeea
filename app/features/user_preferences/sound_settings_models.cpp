/*
 * Gives QML the sound and listening switches without keeping a copy of any setting: a getter reads
 * the current value when it is called, and an action starts an asynchronous save. No action emits
 * changed itself; the signal comes from the followed preferences or listening source, and QML then
 * reads the properties again. Actions run inside guarded and hand their save to startLogged, so
 * the caller does not wait for the result.
 */
#include "features/user_preferences/sound_settings_models.h"

#include "core/navigation/app_navigation.h"
#include "features/user_preferences/settings_support.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "shared/helpers/guarded.h"
#include "shared/services/user_preference_service.h"

namespace tavirol {

namespace ss = settings_support;

// --- sound -------------------------------------------------------------------------------------

SoundSectionModel::SoundSectionModel(QObject* parent) : QObject(parent) {
    // One signal serves all four properties, so a change to a single preference makes QML read the
    // four of them again.
    ss::followPreferences(this, [this] { emit changed(); });
}

bool SoundSectionModel::sounds() const { return ss::preferences().enableSounds; }
bool SoundSectionModel::playTranslation() const { return ss::preferences().flashcardLearningPreferences.playTranslation; }
bool SoundSectionModel::soundEffects() const { return ss::preferences().effectiveSoundEffects(); }
bool SoundSectionModel::vibration() const { return ss::preferences().enableVibration; }

void SoundSectionModel::toggleSounds() {
    // Read before the save starts and captured by value: when sounds are on at the tap, the value
    // sent is false, whatever changes afterwards.
    const bool on = sounds();
    guarded(log_, QStringLiteral("Switching sounds"),
            [on] { ss::startLogged(userPreferencesPod().setEnableSounds(!on), QStringLiteral("Saving sounds")); });
}

void SoundSectionModel::togglePlayTranslation() {
    const bool on = playTranslation();
    guarded(log_, QStringLiteral("Switching translation playback"), [on] {
        ss::startLogged(userPreferencesPod().setPlayingTranslation(!on), QStringLiteral("Saving translation playback"));
    });
}

QCoro::Task<void> SoundSectionModel::switchSoundEffects() {
    // Inverts the effective value, not the stored one. With sounds on and the effects never set,
    // soundEffects() is true, so the first switch stores false.
    const bool next = !soundEffects();
    auto saving = userPreferencesPod().setEnableSoundEffects(next);
    // A failed save leaves by exception here, so no sound confirms a change that was not kept.
    // What follows uses next and never this, so it does not need the model to outlive the wait.
    co_await std::move(saving);
    if (next) settingsSoundEffectsPod().playPositiveSound();
}

QCoro::Task<void> SoundSectionModel::switchVibration() {
    const bool next = !vibration();
    auto saving = userPreferencesPod().setEnableVibration(next);
    co_await std::move(saving);
    if (next) ss::mediumImpact();
}

// A QCoro task runs at once up to its first suspension, so the new value is worked out from the
// state at the tap even though the save ends later.
void SoundSectionModel::toggleSoundEffects() {
    guarded(log_, QStringLiteral("Switching sound effects"),
            [this] { ss::startLogged(switchSoundEffects(), QStringLiteral("Saving sound effects")); });
}

void SoundSectionModel::toggleVibration() {
    guarded(log_, QStringLiteral("Switching vibration"),
            [this] { ss::startLogged(switchVibration(), QStringLiteral("Saving vibration")); });
}

void SoundSectionModel::openSelectVoice() {
    ss::selectionClick();
    guarded(log_, QStringLiteral("Opening the voice choice"),
            [] { appNavigationPod().pushNamed(QStringLiteral("selectVoiceScreen")); });
}

// --- listening ---------------------------------------------------------------------------------

namespace {
// Takes a fresh snapshot for each getter. When the source cannot be read, the fallback is a
// default view: all three contents on, 1 play and a pause of 0.5 s.
ListeningSettingsView listeningSettingsNow() {
    static const DevLogger log(QStringLiteral("sound_settings"));
    return guarded(log, QStringLiteral("Reading the listening settings"), [] { return listeningSettingsSourcePod().state(); },
                   ListeningSettingsView());
}
}  // namespace

ListeningSectionsModel::ListeningSectionsModel(QObject* parent) : QObject(parent) {
    // Connects signal to signal, so the source's change reaches QML with no slot between. The
    // getters do not depend on this connection, only the notification does.
    guarded(log_, QStringLiteral("Following the listening settings"), [this] {
        connect(&listeningSettingsSourcePod(), &ListeningSettingsSource::changed, this, &ListeningSectionsModel::changed);
    });
}

bool ListeningSectionsModel::playTerm() const { return listeningSettingsNow().playTerm; }
bool ListeningSectionsModel::playTranslation() const { return listeningSettingsNow().playTranslation; }
bool ListeningSectionsModel::playExample() const { return listeningSettingsNow().playExample; }
int ListeningSectionsModel::repetitionCount() const { return static_cast<int>(listeningSettingsNow().repetitionCount); }
QString ListeningSectionsModel::pauseText() const { return pauseTextOf(listeningSettingsNow().pauseSeconds); }
bool ListeningSectionsModel::pauseMinusDimmed() const { return listeningSettingsNow().pauseSeconds <= 0.0; }
// The same limit stops plusPause(), so the button's look and its effect agree: 2.5 allows a step,
// 3.0 does not.
bool ListeningSectionsModel::pausePlusDimmed() const { return listeningSettingsNow().pauseSeconds >= 3.0; }

QString ListeningSectionsModel::pauseTextOf(double seconds) {
    // The 'g' format drops trailing zeros, so 3.0 gives "3" and gets ".0" back, while 0.5 stays
    // "0.5". QString::number ignores the user's locale, so looking for a point is enough.
    QString t = QString::number(seconds, 'g', 6);
    if (!t.contains(QLatin1Char('.'))) t += QStringLiteral(".0");
    return t;
}

void ListeningSectionsModel::toggleContent(const QString& which) {
    const auto now = listeningSettingsNow();
    // Only the chosen switch is filled in; the unset optionals mean "leave as it is". For
    // "translation" while it is on, the change carries playTranslation = false and nothing else.
    ListeningSettingsChange change;
    if (which == QLatin1String("term")) {
        change.playTerm = !now.playTerm;
    } else if (which == QLatin1String("translation")) {
        change.playTranslation = !now.playTranslation;
    } else if (which == QLatin1String("example")) {
        change.playExample = !now.playExample;
    } else {
        // An unknown name ends here, before any save is started.
        return;
    }
    guarded(log_, QStringLiteral("Switching a content type"), [change] {
        ss::startLogged(listeningSettingsSourcePod().updateSettings(change), QStringLiteral("Saving a content type"));
    });
}

void ListeningSectionsModel::plusRepetition() {
    ss::lightImpact();
    // Tested after the haptic, so a tap at 10 plays is still felt but starts no save.
    if (repetitionCount() >= 10) return;
    guarded(log_, QStringLiteral("More plays"), [] {
        ss::startLogged(listeningSettingsSourcePod().plusRepetitionCount(), QStringLiteral("Saving the number of plays"));
    });
}

void ListeningSectionsModel::minusRepetition() {
    ss::lightImpact();
    // The lower bound is not tested here; the source's own rule keeps the count from going below
    // 1.
    guarded(log_, QStringLiteral("Fewer plays"), [] {
        ss::startLogged(listeningSettingsSourcePod().minusRepetitionCount(), QStringLiteral("Saving the number of plays"));
    });
}

void ListeningSectionsModel::plusPause() {
    // Tested before the haptic, unlike in plusRepetition(), so a tap at the longest pause gives no
    // feedback at all.
    if (pausePlusDimmed()) return;
    ss::lightImpact();
    guarded(log_, QStringLiteral("A longer pause"), [] {
        ss::startLogged(listeningSettingsSourcePod().plusPauseDuration(), QStringLiteral("Saving the pause"));
    });
}

void ListeningSectionsModel::minusPause() {
    if (pauseMinusDimmed()) return;
    ss::lightImpact();
    guarded(log_, QStringLiteral("A shorter pause"), [] {
        ss::startLogged(listeningSettingsSourcePod().minusPauseDuration(), QStringLiteral("Saving the pause"));
    });
}

}  // namespace tavirol
