/*
 * Turns one stretch of speech into text for a term field by driving a SpeechEngine. A start
 * prepares the engine, picks one of its locales and listens; from then on the engine's callbacks
 * move the state forward with words, sound levels, status texts and errors. An ending publishes a
 * last state and reports its outcome, and finishRecording then lets the audio session owner know
 * once per recording. The free functions hold the text and locale rules and touch no controller
 * state. Code after a wait must check that the controller still exists before it reads a member.
 */
#include "features/term_addition/term_voice_input.h"

#include "services/firebase/analytics_service.h"
#include "services/firebase/remote_config.h"
#include "shared/services/shared_run.h"
#include "shared/models/language_pair.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tavirol {

namespace {

using S = TermVoiceInputStatus;

class NoAudioSession final : public AudioSessionAfterRecording {
public:
    void forgetSessionAfterRecording() override {}
};

// Both sides of a comparison go through this, so a recogniser that lists "iw-IL" still matches a
// locale with "he". Both "nb" and "nn" become "no". A code without an alias comes back in lower
// case.
QString speechLanguage(const QString& code) {
    static const QHash<QString, QString> aliases{{"iw", "he"}, {"in", "id"}, {"ji", "yi"},
                                                 {"nb", "no"}, {"nn", "no"}, {"tl", "fil"}};
    const QString lower = code.toLower();
    return aliases.value(lower, lower);
}

struct SpeechLocale {
    QString language;
    QString script;
    QString region;

    // After the language, a part is recognised by its length alone: "zh_Hant_TW" gives zh, hant
    // and TW. Parts of other lengths are ignored. The letter case set here matters, because
    // pickSpeechLocaleId compares the fields exactly.
    static SpeechLocale parse(const QString& id) {
        QString text = id;
        text.replace(QLatin1Char('_'), QLatin1Char('-'));
        const QStringList parts = text.split(QLatin1Char('-'));
        SpeechLocale out;
        out.language = parts.value(0).toLower();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString& p = parts[i];
            if (p.size() == 4) out.script = p.toLower();
            else if (p.size() == 2 || p.size() == 3) out.region = p.toUpper();
        }
        return out;
    }
};

// The table holds languages whose region is not simply their code in capitals; "fr" is absent and
// gives "FR". Keys are in the form speechLanguage returns, so look up "no" rather than "nb".
QString defaultRegion(const QString& language) {
    static const QHash<QString, QString> regions{
        {"en", "US"}, {"pt", "BR"}, {"zh", "CN"}, {"ja", "JP"}, {"ko", "KR"}, {"uk", "UA"}, {"sv", "SE"},
        {"da", "DK"}, {"cs", "CZ"}, {"el", "GR"}, {"he", "IL"}, {"hi", "IN"}, {"vi", "VN"}, {"ar", "SA"},
        {"fa", "IR"}, {"ms", "MY"}, {"sr", "RS"}, {"sl", "SI"}, {"et", "EE"}, {"ka", "GE"}, {"hy", "AM"},
        {"kk", "KZ"}, {"sq", "AL"}, {"ca", "ES"}, {"eu", "ES"}, {"gl", "ES"}, {"no", "NO"}, {"fil", "PH"},
        {"sw", "KE"}, {"ur", "PK"}, {"bn", "BD"}, {"ga", "IE"}};
    return regions.value(language, language.toUpper());
}

// The order is a ranking: the score in pickSpeechLocaleId falls by one for each place, so for
// "hant" TW gets 500, HK 499 and MO 498.
QStringList scriptRegions(const QString& script) {
    if (script == QStringLiteral("hans")) return {QStringLiteral("CN"), QStringLiteral("SG")};
    if (script == QStringLiteral("hant")) return {QStringLiteral("TW"), QStringLiteral("HK"), QStringLiteral("MO")};
    return {};
}

// A country outranks the script: zh with Hant and HK gives "zh-HK", and the script decides only
// when no country is set.
QString fallbackLocaleId(const LocaleCode& locale) {
    const QString language = locale.languageCode.toLower();
    if (locale.hasCountry()) return language + QLatin1Char('-') + locale.countryCode.toUpper();
    const QString script = locale.scriptCode.toLower();
    if (script == QStringLiteral("hans")) return language + QStringLiteral("-CN");
    if (script == QStringLiteral("hant")) return language + QStringLiteral("-TW");
    return language;
}

// The length of a prefix of at most `n` UTF-16 units that does not split a surrogate pair.
qsizetype safeCut(const QString& text, qsizetype n) {
    // Only a cut inside the text can part a pair, so an `n` at or past the end is returned
    // unchanged. If unit n - 1 is a high surrogate, its partner sits at n, and the cut moves back
    // by one, from 60 to 59 for instance.
    if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate()) return n - 1;
    return n;
}

// States that do not end a dictation have no name here, so end() reports nothing for them.
// "cancelled" is missing because it has no status of its own; cancel() and dispose() report it
// directly.
std::optional<QString> outcomeName(S status) {
    switch (status) {
    case S::heard: return QStringLiteral("heard");
    case S::noMatch: return QStringLiteral("no_match");
    case S::permissionDenied: return QStringLiteral("permission_denied");
    case S::unsupportedLanguage: return QStringLiteral("unsupported_language");
    case S::unavailable: return QStringLiteral("unavailable");
    default: return std::nullopt;
    }
}

}  // namespace

const Pod<AudioSessionAfterRecording> audioSessionAfterRecordingPod([] { return std::make_shared<NoAudioSession>(); });
const Pod<TermVoiceInputProvider> termVoiceInputProvider([] { return std::make_shared<TermVoiceInputProvider>(); });
const Pod<TermVoiceInputEnabled> termVoiceInputEnabledProvider([] { return std::make_shared<TermVoiceInputEnabled>(); });

QString toString(TermVoiceInputStatus status) {
    switch (status) {
    case S::idle: return QStringLiteral("idle");
    case S::starting: return QStringLiteral("starting");
    case S::listening: return QStringLiteral("listening");
    case S::heard: return QStringLiteral("heard");
    case S::noMatch: return QStringLiteral("noMatch");
    case S::permissionDenied: return QStringLiteral("permissionDenied");
    case S::unavailable: return QStringLiteral("unavailable");
    case S::unsupportedLanguage: return QStringLiteral("unsupportedLanguage");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new member is left out.
    return {};
}

std::optional<QString> pickSpeechLocaleId(const LocaleCode& locale, const QStringList& ids) {
    // An empty list means the recogniser's locales are unknown, not that the language is
    // unsupported. The locale's own tag is tried instead, so a failed listing does not end the
    // dictation.
    if (ids.isEmpty()) return fallbackLocaleId(locale);
    const QString language = speechLanguage(locale.languageCode);
    QStringList candidates;
    for (const auto& id : ids)
        if (speechLanguage(SpeechLocale::parse(id).language) == language) candidates << id;
    if (candidates.isEmpty()) return std::nullopt;
    // Sorting makes the choice independent of the order in which the engine lists its locales: the
    // loop below replaces the best only on a higher score, so the alphabetically first of equals
    // wins.
    std::sort(candidates.begin(), candidates.end());

    const QString country = locale.hasCountry() ? LocaleCode::canonicalCountry(locale.countryCode.toUpper()) : QString();
    const QString script = locale.scriptCode.toLower();
    const QStringList regions = scriptRegions(script);
    const QString home = defaultRegion(language);
    // The tests run from the strongest match to the weakest and the first hit counts. For zh with
    // Hant and no country, zh-CN gets 100 as the home region, zh-HK 499 and zh-TW 500, so zh-TW is
    // picked. An identifier without a region (50) beats one with an unrelated region (0).
    const auto score = [&](const SpeechLocale& c) {
        if (!country.isEmpty() && c.region == country) return 1000;
        if (const auto i = regions.indexOf(c.region); !c.region.isEmpty() && i >= 0) return 500 - int(i);
        if (!script.isEmpty() && c.script == script) return 400;
        if (!c.region.isEmpty() && c.region == home) return 100;
        if (c.region.isEmpty()) return 50;
        return 0;
    };
    std::optional<QString> best;
    // Starts below the lowest score, so a candidate that scores 0 is still taken and a language
    // match does not end without a result.
    int bestScore = -1;
    for (const auto& id : candidates) {
        const int s = score(SpeechLocale::parse(id));
        if (s > bestScore) best = id, bestScore = s;
    }
    return best;
}

// onResult compares the length of this result with the simplified input to learn whether anything
// was cut, so the function must not shorten the text for another reason.
QString capDictatedWords(const QString& text) {
    QString out = text.simplified();
    const QStringList words = out.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() > 6) out = words.mid(0, 6).join(QLatin1Char(' '));
    if (out.size() <= 60) return out;
    out = out.left(safeCut(out, 60));
    // Goes back to the last blank so that no word is left half cut. A single word longer than 60
    // units has no blank and stays cut where it is.
    if (const auto blank = out.lastIndexOf(QLatin1Char(' ')); blank > 0) out = out.left(blank);
    return out;
}

QString cleanDictatedText(const QString& text, const std::optional<LocaleCode>& locale) {
    static const QRegularExpression edges(
        QStringLiteral("^[\\s.,!?;:…¿¡\"“”„«»‘’()\\[\\]。、！？，；：]+|[\\s.,!?;:…¿¡\"“”„«»‘’()\\[\\]。、！？，；：]+$"));
    QString out = text.simplified();
    // The pattern has one branch for each end, and both runs are removed in this call. Punctuation
    // inside stays: "¿Well, yes?" becomes "Well, yes".
    out.remove(edges);
    out = out.trimmed();
    // Trimmed a second time because the cut can fall just after a blank.
    if (out.size() > 80) out = out.left(safeCut(out, 80)).trimmed();
    if (out.isEmpty()) return out;
    const QString language = locale ? locale->languageCode.toLower() : QString();
    // German and Luxembourgish write nouns with a capital, so the first letter may be right as it
    // is.
    if (language == QStringLiteral("de") || language == QStringLiteral("lb")) return out;

    // A letter outside the basic plane takes two UTF-16 units; lowering only the first of them
    // would leave it unchanged.
    const qsizetype firstLength = out[0].isHighSurrogate() && out.size() > 1 ? 2 : 1;
    const QString first = out.left(firstLength);
    const QString rest = out.mid(firstLength);
    // A capital further on suggests a name or an abbreviation: "New York" and "NASA" are kept,
    // while "Apple" becomes "apple".
    if (rest != rest.toLower()) return out;
    QString lowered;
    // QString::toLower ignores the language: it would turn "I" into a dotted "i", and "İ" into "i"
    // with a combining dot. These branches give "ırmak" for "Irmak" and "izmir" for "İzmir".
    if ((language == QStringLiteral("tr") || language == QStringLiteral("az")) && first == QStringLiteral("I"))
        lowered = QStringLiteral("ı");
    else if ((language == QStringLiteral("tr") || language == QStringLiteral("az")) && first == QStringLiteral("İ"))
        lowered = QStringLiteral("i");
    else
        lowered = first.toLower();
    return lowered + rest;
}

// Looks for parts of the text in a fixed order, and the first hit wins: "language_not_available"
// gives unsupportedLanguage because "language" is tested before "not_available". With no hit,
// onError decides by the permanent flag.
std::optional<TermVoiceInputStatus> speechErrorStatus(const QString& error) {
    const QString e = error.toLower();
    if (e.contains(QStringLiteral("permission"))) return S::permissionDenied;
    if (e.contains(QStringLiteral("language"))) return S::unsupportedLanguage;
    if (e.contains(QStringLiteral("disabled"))) return S::unavailable;
    if (e.contains(QStringLiteral("not_available"))) return S::unavailable;
    if (e.contains(QStringLiteral("recognizer")) || e.contains(QStringLiteral("busy"))) return S::unavailable;
    return std::nullopt;
}

// One initialisation of the engine that overlapping starts share.
struct TermVoiceInputController::InitRun {
    SharedRun run;
    bool result = false;
};

TermVoiceInputController::OutcomeLogger TermVoiceInputController::analyticsOutcomeLogger() {
    return [](const QString& result, const QString& language) {
        // The inner lambda captures nothing and takes its strings by value, so they live in the
        // coroutine's own frame. Captures would be gone with the temporary lambda at the first
        // suspension. The task is not awaited, so reporting does not hold up the dictation. Note
        // that logAddTermVoice takes the language first.
        [](QString result, QString language) -> QCoro::Task<void> {
            try {
                QCoro::Task<void> sent = analyticsServicePod().logAddTermVoice(language, result);
                co_await sent;
            } catch (...) {
                // A failed report changes nothing for the user.
            }
        }(result, language);
    };
}

TermVoiceInputController::TermVoiceInputController(std::shared_ptr<SpeechEngine> engine,
                                                   std::function<void()> releaseAction, OutcomeLogger outcomeLogger,
                                                   TermVoiceInputSettings settings)
    : engine_(std::move(engine)),
      releaseAction_(std::move(releaseAction)),
      outcomeLogger_(std::move(outcomeLogger)),
      settings_(settings),
      stopTimer_(debounceTimersPod().create()) {}

TermVoiceInputController::~TermVoiceInputController() { dispose(); }

void TermVoiceInputController::setState(TermVoiceInputState next) {
    // An equal state emits nothing, so repeated identical results or levels cause no extra
    // updates.
    if (next == state_) return;
    state_ = std::move(next);
    emit stateChanged();
}

// Takes the locale from state_, so a caller that is about to clear the state must report first, as
// cancel() does.
void TermVoiceInputController::report(const QString& result) {
    if (!outcomeLogger_) return;
    const QString language = state_.locale ? LocaleX::fullLanguageCode(*state_.locale) : QString();
    try {
        outcomeLogger_(result, language);
    } catch (...) {
        // A failed report changes nothing for the user.
    }
}

// The state is set before the report because the report reads the locale from it. held_ is left
// alone; callers that end a recording follow up with finishRecording.
void TermVoiceInputController::end(TermVoiceInputState next) {
    setState(std::move(next));
    if (const auto name = outcomeName(state_.status)) report(*name);
}

// Both parameters are references, so the caller must keep the task and the text in named variables
// until the wait is over. No member is used, which lets this resume after the controller is
// destroyed; the caller then checks its QPointer.
QCoro::Task<void> TermVoiceInputController::safely(QCoro::Task<void>& call, const QString& what) {
    try {
        co_await call;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("TermVoiceInput")).warning(QStringLiteral("Speech recognition call failed"), e);
    } catch (...) {
        DevLogger(QStringLiteral("TermVoiceInput")).warning(QStringLiteral("Speech recognition call failed"), what);
    }
}

// The counterpart of safely for calls with a result. The same lifetime rule holds for the two
// references, while the fallback is kept by value.
template <class T>
QCoro::Task<T> TermVoiceInputController::safelyValue(QCoro::Task<T>& call, T fallback, const QString& what) {
    try {
        T value = co_await call;
        co_return value;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("TermVoiceInput")).warning(QStringLiteral("Speech recognition call failed"), e);
    } catch (...) {
        DevLogger(QStringLiteral("TermVoiceInput")).warning(QStringLiteral("Speech recognition call failed"), what);
    }
    co_return fallback;
}

QCoro::Task<void> TermVoiceInputController::start(LocaleCode locale) {
    // Raised before the first wait, so callbacks and waits of an earlier dictation are out of date
    // from here on.
    const int g = ++generation_;
    stopTimer_->cancel();
    QPointer self(this);
    // An own share keeps the engine alive through the waits, even when the controller is destroyed
    // meanwhile.
    auto engine = engine_;
    if (held_) {
        QCoro::Task<void> cancelled = engine->cancel();
        const QString step = QStringLiteral("cancel");
        co_await safely(cancelled, step);
        if (!self) co_return;
    }
    // Nothing was awaited if no recording was held, yet this check is still needed: it is what
    // turns away a start after dispose().
    if (!current(g)) co_return;

    lowest_ = std::numeric_limits<double>::infinity();
    highest_ = -std::numeric_limits<double>::infinity();
    setState({S::starting, QString(), 0, locale});

    const bool ready = co_await initializeShared();
    if (!self || !current(g)) co_return;

    // The engine gives no reason for a failed initialisation, so the permission is asked to tell
    // the two end states apart. If that question fails as well, it counts as denied.
    if (!ready) {
        QCoro::Task<bool> asked = engine->hasPermission();
        const QString step = QStringLiteral("hasPermission");
        const bool allowed = co_await safelyValue(asked, false, step);
        if (!self || !current(g)) co_return;
        auto next = state_;
        next.status = allowed ? S::unavailable : S::permissionDenied;
        next.level = 0;
        end(next);
        co_return;
    }

    QCoro::Task<QStringList> listed = engine->localeIds();
    const QStringList noIds;
    const QString listing = QStringLiteral("localeIds");
    const QStringList ids = co_await safelyValue(listed, noIds, listing);
    if (!self || !current(g)) co_return;
    const auto id = pickSpeechLocaleId(locale, ids);
    if (!id) {
        auto next = state_;
        next.status = S::unsupportedLanguage;
        next.level = 0;
        end(next);
        co_return;
    }

    // Set before listen() because a callback may end the dictation while listen() is still being
    // awaited, and finishRecording does nothing unless this flag is set.
    held_ = true;
    bool failed = false;
    try {
        // The callbacks carry their generation, so words or levels that arrive late from this
        // dictation cannot change a newer one.
        QCoro::Task<void> listening = engine->listen(
            *id,
            [self, g](const QString& words, bool isFinal) {
                if (self) self->onResult(g, words, isFinal);
            },
            [self, g](double level) {
                if (self) self->onSoundLevel(g, level);
            });
        co_await listening;
    } catch (const std::exception& e) {
        failed = true;
        DevLogger(QStringLiteral("TermVoiceInput")).warning(QStringLiteral("Could not start listening"), e);
    } catch (...) {
        failed = true;
        DevLogger(QStringLiteral("TermVoiceInput")).warning(QStringLiteral("Could not start listening"));
    }
    if (!self || !current(g)) co_return;
    if (failed) {
        auto next = state_;
        next.status = S::unavailable;
        next.level = 0;
        end(next);
        finishRecording();
        co_return;
    }
    // A result or a status text may already have moved the state on during the wait, even to an
    // end state. Only a state that is still starting becomes listening.
    if (state_.status == S::starting) {
        auto next = state_;
        next.status = S::listening;
        setState(next);
    }
}

QCoro::Task<bool> TermVoiceInputController::initializeShared() {
    QPointer self(this);
    // The copy keeps the run alive after the first caller has reset initializing_, so the result
    // can still be read. Sharing covers only overlapping starts; a start after the run has
    // finished initialises again.
    if (auto running = initializing_) {
        co_await running->run.settle();
        co_return std::as_const(running->result);
    }
    auto run = std::make_shared<InitRun>();
    initializing_ = run;
    auto engine = engine_;
    // These callbacks serve more than one start and therefore carry no generation. onError and
    // onStatus rely on the current state instead.
    QCoro::Task<bool> prepared = engine->initialize(
        [self](const QString& error, bool permanent) {
            if (self) self->onError(error, permanent);
        },
        [self](const QString& status) {
            if (self) self->onStatus(status);
        });
    const QString step = QStringLiteral("initialize");
    const bool ok = co_await safelyValue(prepared, false, step);
    if (self && initializing_ == run) initializing_.reset();
    // The result must be stored before finish() wakes the waiting starts, which read it next. Both
    // lines run even when the controller is gone, so no waiter is left hanging.
    run->result = ok;
    run->run.finish(nullptr);
    co_return ok;
}

void TermVoiceInputController::onStatus(const QString& status) {
    if (disposed_) return;
    if (status == QStringLiteral("listening") && state_.status == S::starting) {
        auto next = state_;
        next.status = S::listening;
        setState(next);
    } else if (status == QStringLiteral("done") && state_.isActive()) {
        // The engine stopped by itself, so what was heard so far becomes the outcome; without
        // words that is noMatch.
        finish(generation_);
    }
}

// Three ways out: a recognised error text ends with its own status, another permanent error
// finishes with the words heard so far, and a passing one is only logged while the dictation goes
// on.
void TermVoiceInputController::onError(const QString& error, bool permanent) {
    if (disposed_ || !state_.isActive()) return;
    log_.info(QStringLiteral("Speech recognition error: ") + error + QStringLiteral(" (permanent: ") +
              (permanent ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
    if (const auto status = speechErrorStatus(error)) {
        stopTimer_->cancel();
        auto next = state_;
        next.status = *status;
        next.level = 0;
        end(next);
        finishRecording();
    } else if (permanent) {
        finish(generation_);
    }
}

void TermVoiceInputController::onResult(int g, const QString& words, bool isFinal) {
    if (!current(g) || !state_.isActive()) return;
    const QString capped = capDictatedWords(words);
    auto next = state_;
    // Each result replaces the words rather than adding to them, so the engine is expected to send
    // the whole text each time.
    next.words = capped;
    next.status = S::listening;
    setState(next);
    // Compared with the simplified text so that removed blanks do not count as a cut. With eight
    // words heard, six are kept, and the dictation ends without waiting for a final result.
    const bool cut = capped.size() < words.simplified().size();
    if (cut) {
        [](std::shared_ptr<SpeechEngine> engine, QPointer<TermVoiceInputController> self) -> QCoro::Task<void> {
            QCoro::Task<void> stopped = engine->stop();
            try {
                co_await stopped;
            } catch (const std::exception& e) {
                DevLogger(QStringLiteral("TermVoiceInput")).warning(QStringLiteral("Speech recognition call failed"), e);
            }
        }(engine_, QPointer(this));
    }
    if (isFinal || cut) finish(g);
}

void TermVoiceInputController::onSoundLevel(int g, double level) {
    // A NaN would pass through the clamp into the state, and since it is unequal to itself,
    // setState would signal a change each time.
    if (!current(g) || !state_.isActive() || std::isnan(level)) return;
    lowest_ = std::min(lowest_, level);
    highest_ = std::max(highest_, level);
    const double range = highest_ - lowest_;
    auto next = state_;
    // Scales the level to the range heard in this dictation: after -2 and 10, a level of 4 gives
    // (4 + 2) / 12 = 0.5. A range below 1 counts as silence, which also avoids dividing by zero at
    // the first reading.
    next.level = range < 1 ? 0.0 : std::clamp((level - lowest_) / range, 0.0, 1.0);
    setState(next);
}

void TermVoiceInputController::finish(int g) {
    // The stop timer, a "done" status and a final result can all lead here. The first one leaves
    // the active states, so the others do nothing and the outcome is reported once.
    if (!current(g) || !state_.isActive()) return;
    stopTimer_->cancel();
    const QString words = cleanDictatedText(state_.words, state_.locale);
    // Cleaning waits until the end, so words shown while listening keep their punctuation. Text
    // that is punctuation only, such as "...", becomes empty and counts as noMatch.
    end({words.isEmpty() ? S::noMatch : S::heard, words, 0, state_.locale});
    finishRecording();
}

void TermVoiceInputController::finishRecording() {
    if (!held_) return;
    // Cleared before the action runs, so a second call, even one made from within the action, does
    // not release twice.
    held_ = false;
    try {
        if (releaseAction_) releaseAction_();
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Speech recognition call failed"), e);
    }
}

QCoro::Task<void> TermVoiceInputController::stop() {
    // Listening is not confirmed yet, so there is no result to wait for and the dictation is
    // dropped.
    if (state_.status == S::starting) {
        co_await cancel();
        co_return;
    }
    if (state_.status != S::listening) co_return;
    const int g = generation_;
    QPointer self(this);
    auto engine = engine_;
    QCoro::Task<void> stopped = engine->stop();
    const QString step = QStringLiteral("stop");
    co_await safely(stopped, step);
    // The final result may have arrived during the wait and finished the dictation; then no timer
    // is needed.
    if (!self || !current(g) || !state_.isActive()) co_return;
    stopTimer_->start(settings_.stopTimerMs, [self, g] {
        if (self) self->finish(g);
    });
}

QCoro::Task<void> TermVoiceInputController::cancel() {
    ++generation_;
    stopTimer_->cancel();
    if (!disposed_) {
        // Must come before the state is cleared, since the report needs its locale.
        if (state_.isActive()) report(QStringLiteral("cancelled"));
        setState({});
    }
    if (!held_) co_return;
    QPointer self(this);
    auto engine = engine_;
    QCoro::Task<void> cancelled = engine->cancel();
    const QString step = QStringLiteral("cancel");
    co_await safely(cancelled, step);
    // The audio session owner is told only once the engine's cancel has completed or failed.
    if (self) finishRecording();
}

void TermVoiceInputController::reset() {
    if (!state_.isActive()) setState({});
}

void TermVoiceInputController::dispose() {
    if (disposed_) return;
    if (state_.isActive()) report(QStringLiteral("cancelled"));
    disposed_ = true;
    ++generation_;
    if (stopTimer_) stopTimer_->cancel();
    if (!held_) return;
    // A destructor cannot wait, so the cancel runs on by itself. It holds its own share of the
    // engine and does not use the controller.
    [](std::shared_ptr<SpeechEngine> engine) -> QCoro::Task<void> {
        QCoro::Task<void> cancelled = engine->cancel();
        try {
            co_await cancelled;
        } catch (const std::exception& e) {
            DevLogger(QStringLiteral("TermVoiceInput")).warning(QStringLiteral("Speech recognition call failed"), e);
        }
    }(engine_);
    finishRecording();
}

std::shared_ptr<TermVoiceInputController> TermVoiceInputProvider::acquire() {
    // Overlapping holders share one controller. The settings are read only when one is made, so a
    // change applies from the next one on.
    if (auto alive = current_.lock()) return alive;
    auto made = std::make_shared<TermVoiceInputController>(
        speechEngineProvider.get(), [] { audioSessionAfterRecordingPod().forgetSessionAfterRecording(); },
        TermVoiceInputController::analyticsOutcomeLogger(), settings);
    current_ = made;
    return made;
}

bool TermVoiceInputEnabled::value() {
    if (!value_) value_ = remoteConfigPod().isAddTermVoiceEnabled();
    return *value_;
}

}  // namespace tavirol
