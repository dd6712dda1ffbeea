#pragma once
// Dictation on the add-term screen: the view model TermVoiceInputController, its state, and
// the pure rules it applies (the recogniser locale, the cap on heard words, the cleaning of
// the heard text, the error texts that end a dictation).
//
// Every start, cancel and disposal adds one to a generation counter. Each asynchronous step
// goes on after a wait only while its generation is still the current one and the
// controller is alive, so superseded work ends silently. Every call into the SpeechEngine
// is guarded: a failure is logged ("Speech recognition call failed") and the step goes on
// with a fallback (no locales, no permission, not initialised).
#include "base/di/pod.h"
#include "features/term_addition/speech_to_text_engine.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/models/locale_code.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace tavirol {

enum class TermVoiceInputStatus { idle, starting, listening, heard, noMatch, permissionDenied, unavailable, unsupportedLanguage };
QString toString(TermVoiceInputStatus status);  // the member's name

struct TermVoiceInputState {
    TermVoiceInputStatus status = TermVoiceInputStatus::idle;
    QString words;
    double level = 0;
    std::optional<LocaleCode> locale;

    // Starting or listening.
    bool isActive() const {
        return status == TermVoiceInputStatus::starting || status == TermVoiceInputStatus::listening;
    }
    bool operator==(const TermVoiceInputState&) const = default;
};

// The recogniser identifier for the locale among `ids` ("en_GB", "pt-BR"): the best scored
// one of the same speech language; none when no identifier has that language. Without any
// identifiers, the locale's own tag ("fr-FR", "zh-TW" for Traditional Chinese).
std::optional<QString> pickSpeechLocaleId(const LocaleCode& locale, const QStringList& ids);
// The heard text with its blanks made single, cut to 6 words and 60 characters.
QString capDictatedWords(const QString& text);
// The heard text as the term field takes it: no punctuation around it, at most 80
// characters, the first letter lowered when the rest is lower case (not for German or
// Luxembourgish; the Turkish and Azerbaijani dotless i).
QString cleanDictatedText(const QString& text, const std::optional<LocaleCode>& locale);
// The end state an error text of the recogniser calls for, if any.
std::optional<TermVoiceInputStatus> speechErrorStatus(const QString& error);

struct TermVoiceInputSettings {
    // How long a stop waits for the final result before finishing with what was heard.
    int stopTimerMs = 2500;
};

// What dictation needs of the owner of the audio session: after the microphone was used,
// the session is set up again before the next playback. The desktop's players need nothing
// of the kind, so the default does nothing; the audio layer may bind its own.
class AudioSessionAfterRecording {
public:
    virtual ~AudioSessionAfterRecording() = default;
    virtual void forgetSessionAfterRecording() = 0;
};
extern const Pod<AudioSessionAfterRecording> audioSessionAfterRecordingPod;

class TermVoiceInputController : public QObject {
    Q_OBJECT
public:
    // Reports an outcome ("heard", "no_match", "permission_denied", "unsupported_language",
    // "unavailable", "cancelled") with the dictated locale's full tag ("" without one).
    using OutcomeLogger = std::function<void(const QString& result, const QString& language)>;
    // The analytics event "add_term_voice".
    static OutcomeLogger analyticsOutcomeLogger();

    TermVoiceInputController(std::shared_ptr<SpeechEngine> engine, std::function<void()> releaseAction,
                             OutcomeLogger outcomeLogger = analyticsOutcomeLogger(), TermVoiceInputSettings settings = {});
    ~TermVoiceInputController() override;

    const TermVoiceInputState& state() const { return state_; }
    int generation() const { return generation_; }
    bool isHeld() const { return held_; }

    // Starts a new dictation in the locale, ending any earlier one.
    QCoro::Task<void> start(LocaleCode locale);
    // The user is done speaking: asks for the final result.
    QCoro::Task<void> stop();
    // Drops the dictation and returns to idle.
    QCoro::Task<void> cancel();
    // Returns to idle when no dictation is active.
    void reset();
    // The screen's end (also run by the destructor).
    void dispose();

signals:
    void stateChanged();

private:
    struct InitRun;
    bool current(int g) const { return g == generation_ && !disposed_; }
    void setState(TermVoiceInputState next);
    void end(TermVoiceInputState next);
    void report(const QString& result);
    QCoro::Task<bool> initializeShared();
    void onStatus(const QString& status);
    void onError(const QString& error, bool permanent);
    void onResult(int g, const QString& words, bool isFinal);
    void onSoundLevel(int g, double level);
    void finish(int g);
    void finishRecording();
    QCoro::Task<void> safely(QCoro::Task<void>& call, const QString& what);
    template <class T>
    QCoro::Task<T> safelyValue(QCoro::Task<T>& call, T fallback, const QString& what);

    std::shared_ptr<SpeechEngine> engine_;
    std::function<void()> releaseAction_;
    OutcomeLogger outcomeLogger_;
    TermVoiceInputSettings settings_;
    TermVoiceInputState state_;
    int generation_ = 0;
    bool held_ = false;
    bool disposed_ = false;
    double lowest_ = std::numeric_limits<double>::infinity();
    double highest_ = -std::numeric_limits<double>::infinity();
    std::shared_ptr<InitRun> initializing_;
    std::unique_ptr<DebounceTimer> stopTimer_;
    DevLogger log_{QStringLiteral("TermVoiceInput")};
};

// The add-term screen's controller: made when the screen asks for it, disposed when the
// last holder lets it go. Its release action tells the audio session owner.
class TermVoiceInputProvider {
public:
    std::shared_ptr<TermVoiceInputController> acquire();
    TermVoiceInputSettings settings;

private:
    std::weak_ptr<TermVoiceInputController> current_;
};
extern const Pod<TermVoiceInputProvider> termVoiceInputProvider;

// Whether dictation is offered: the remote configuration, read on first use and then kept.
class TermVoiceInputEnabled {
public:
    bool value();

private:
    std::optional<bool> value_;
};
extern const Pod<TermVoiceInputEnabled> termVoiceInputEnabledProvider;

}  // namespace tavirol
