/*
 * Turns sound into text by passing work between two threads. The owner's thread opens the
 * microphone and feeds samples, a one-thread pool makes the PocketSphinx calls that load and
 * decode, and results come back as queued calls. initialize() must have succeeded before listen()
 * is accepted. From then on sound goes from readMicrophone() through the converter, if the device
 * needs one, to feed(), the worker and decoded(), which decides when to finish. A session number
 * raised at every start and end lets late results of an earlier session be told apart and dropped.
 */
#include "platform/desktop_speech_recognizer.h"

#include "base/errors/app_error.h"
#include "services/logger/logger_service.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QtConcurrent>
#include <cmath>
#include <optional>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

namespace tavirol {

const Pod<SpeechRecognizer> speechRecognizerPod;

namespace {

const DevLogger& desktopSpeechRecognizerLog() {
    static const DevLogger logger(QStringLiteral("speech-recognizer"));
    return logger;
}

// PocketSphinx is loaded the first time a model is: it brings a numerics stack of half a
// dozen libraries whose names every start would otherwise look up, for a feature that most
// starts never use. The functions are taken from the library (sphinxbase's through it).
struct DesktopSpeechRecognizerSphinx {
    decltype(&err_set_logfp) setLogFile = nullptr;
    decltype(&cmd_ln_init) configInit = nullptr;
    decltype(&cmd_ln_free_r) configFree = nullptr;
    decltype(&ps_args) args = nullptr;
    decltype(&ps_init) init = nullptr;
    decltype(&ps_free) free = nullptr;
    decltype(&ps_get_hyp) hypothesis = nullptr;
    decltype(&ps_start_utt) startUtterance = nullptr;
    decltype(&ps_end_utt) endUtterance = nullptr;
    decltype(&ps_process_raw) processRaw = nullptr;
    decltype(&ps_get_in_speech) inSpeech = nullptr;

    // The loaded library, or null when it (or one of its functions) is missing. The
    // library stays loaded for the life of the process.
    static const DesktopSpeechRecognizerSphinx* get() {
        // A function-local static runs load() once, even with several threads asking, and keeps
        // its outcome. A failure is kept too: a library that could not be loaded is not tried
        // again in this process.
        static const std::optional<DesktopSpeechRecognizerSphinx> loaded = load();
        return loaded ? &*loaded : nullptr;
    }

private:
    static std::optional<DesktopSpeechRecognizerSphinx> load() {
        // The 3 is the major version asked of the loader. Destroying a QLibrary does not unload
        // it, so the function pointers stay valid after this local object is gone.
        QLibrary library(QStringLiteral("pocketsphinx"), 3);
        if (!library.load()) {
            desktopSpeechRecognizerLog().warning(QStringLiteral("PocketSphinx cannot be loaded: ") + library.errorString());
            return std::nullopt;
        }
        DesktopSpeechRecognizerSphinx f;
        bool complete = true;
        // Resolves one symbol into the pointer's own type. One missing name clears `complete` for
        // good, so the table is handed out whole or not at all and callers need not test single
        // functions.
        auto take = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(name));
            complete = complete && fn;
        };
        take(f.setLogFile, "err_set_logfp");
        take(f.configInit, "cmd_ln_init");
        take(f.configFree, "cmd_ln_free_r");
        take(f.args, "ps_args");
        take(f.init, "ps_init");
        take(f.free, "ps_free");
        take(f.hypothesis, "ps_get_hyp");
        take(f.startUtterance, "ps_start_utt");
        take(f.endUtterance, "ps_end_utt");
        take(f.processRaw, "ps_process_raw");
        take(f.inSpeech, "ps_get_in_speech");
        if (!complete) {
            desktopSpeechRecognizerLog().warning(QStringLiteral("PocketSphinx lacks a function this recogniser uses"));
            return std::nullopt;
        }
        return f;
    }
};

}  // namespace

// One loaded model; used by the worker thread only, one call at a time.
struct DesktopSpeechRecognizer::Decoder {
    const DesktopSpeechRecognizerSphinx* sphinx = nullptr;
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    bool inUtterance = false;

    // load() may give up with either pointer still null, hence the tests. The decoder is freed
    // before the configuration it was made from.
    ~Decoder() {
        if (ps) sphinx->free(ps);
        if (config) sphinx->configFree(config);
    }

    // Runs on the worker thread and returns null on any failure; a half-made Decoder then frees
    // what it holds. The model files are checked before the library is asked for, so a missing
    // model does not pull PocketSphinx in.
    static std::shared_ptr<Decoder> load(const QString& modelDir) {
        const QDir dir(modelDir);
        const QByteArray hmm = dir.filePath(QStringLiteral("en-us")).toLocal8Bit();
        const QByteArray lm = dir.filePath(QStringLiteral("en-us.lm.bin")).toLocal8Bit();
        const QByteArray dict = dir.filePath(QStringLiteral("cmudict-en-us.dict")).toLocal8Bit();
        if (!QFileInfo(QString::fromLocal8Bit(hmm)).isDir() || !QFileInfo::exists(QString::fromLocal8Bit(lm)) ||
            !QFileInfo::exists(QString::fromLocal8Bit(dict)))
            return nullptr;
        const DesktopSpeechRecognizerSphinx* sphinx = DesktopSpeechRecognizerSphinx::get();
        if (!sphinx) return nullptr;
        static std::once_flag quiet;
        // A null log file silences the library's own output. The setting belongs to the whole
        // process, so once is enough.
        std::call_once(quiet, [sphinx] { sphinx->setLogFile(nullptr); });
        auto d = std::make_shared<Decoder>();
        d->sphinx = sphinx;
        // The argument list is variadic and must end with the null pointer. The sample rate is
        // passed as text and has to match kSampleRate, otherwise the decoder would take the
        // samples at the wrong speed.
        d->config = sphinx->configInit(nullptr, sphinx->args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                dict.constData(), "-samprate", "16000", nullptr);
        if (!d->config) return nullptr;
        d->ps = sphinx->init(d->config);
        if (!d->ps) return nullptr;
        return d;
    }

    QString hypothesis() {
        int32 score = 0;
        // The text belongs to the decoder, so it is copied into a QString at once. Null means
        // nothing has been recognised yet and becomes an empty string.
        const char* h = sphinx->hypothesis(ps, &score);
        return h ? QString::fromUtf8(h).simplified() : QString();
    }
};

// Turns the microphone's own format into 16 kHz mono 16-bit samples: channels averaged,
// each output sample the mean of the input frames of its time.
struct DesktopSpeechRecognizer::Converter {
    QAudioFormat format;
    // These three carry over from one convert() call to the next, so an output sample may span two
    // reads of the microphone and no time is lost at the seam.
    double sum = 0;
    int count = 0;
    qint64 acc = 0;

    QByteArray convert(const QByteArray& in) {
        const int frameBytes = format.bytesPerFrame();
        const int sampleBytes = format.bytesPerSample();
        const int channels = format.channelCount();
        const qint64 rate = format.sampleRate();
        if (frameBytes <= 0 || rate <= 0) return {};
        QByteArray out;
        out.reserve(int(in.size() / frameBytes * kSampleRate / rate + 2) * 2);
        for (qsizetype at = 0; at + frameBytes <= in.size(); at += frameBytes) {
            double mono = 0;
            for (int c = 0; c < channels; ++c) mono += format.normalizedSampleValue(in.constData() + at + c * sampleBytes);
            sum += mono / channels;
            ++count;
            // A counter in place of fractions: each input frame adds 16000, and each output sample
            // takes `rate` away. At 48000 Hz the counter reaches 48000 on the third frame, giving
            // one sample, the mean of three frames. At 8000 Hz one frame adds enough for two
            // samples.
            acc += kSampleRate;
            while (acc >= rate) {
                acc -= rate;
                const double v = std::clamp(sum / std::max(count, 1), -1.0, 1.0);
                const qint16 s = qint16(std::lround(v * 32767.0));
                out.append(reinterpret_cast<const char*>(&s), 2);
                // The mean is cleared only when no further sample is due from this frame. At 8000
                // Hz the first pass leaves 8000 in the counter, so the second pass still finds the
                // sum and repeats the value.
                if (acc < rate) sum = 0, count = 0;
            }
        }
        return out;
    }
};

DesktopSpeechRecognizer::DesktopSpeechRecognizer(DesktopSpeechOptions options) : options_(std::move(options)) {
    // One thread makes the pool a queue: start, chunks and end of an utterance run in the order
    // they were posted, and the decoder needs no lock. The expiry of -1 keeps that thread from
    // being retired when idle.
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

// Waits for the queued tasks while the object still exists, since they read a QPointer to it when
// they post their results.
DesktopSpeechRecognizer::~DesktopSpeechRecognizer() {
    closeMicrophone();
    worker_.waitForDone();
}

QCoro::Task<bool> DesktopSpeechRecognizer::initialize() {
    if (options_.useMicrophone && QMediaDevices::defaultAudioInput().isNull()) {
        desktopSpeechRecognizerLog().info(QStringLiteral("No microphone: speech recognition is unavailable"));
        co_return false;
    }
    if (decoder_) co_return true;
    // Callers that arrive during a load share its future instead of starting a second one.
    if (!loading_) {
        const QString dir = options_.modelDir;
        loading_ = QtConcurrent::run(&worker_, [dir] { return Decoder::load(dir); });
    }
    // A copy of the future is awaited because another waiting caller may reset `loading_` first.
    // The recogniser itself may be destroyed during the wait, so `self` is tested before any
    // member is touched.
    auto loading = *loading_;
    QPointer self(this);
    auto decoder = co_await loading;
    if (!self) co_return false;
    // Cleared on failure as well, so a later initialize() can try again, for instance once the
    // model files are there.
    loading_.reset();
    if (!decoder) {
        desktopSpeechRecognizerLog().warning(QStringLiteral("The speech model could not be loaded from ") + options_.modelDir);
        co_return false;
    }
    decoder_ = decoder;
    co_return true;
}

QCoro::Task<QStringList> DesktopSpeechRecognizer::localeIds() { co_return QStringList{QStringLiteral("en_US")}; }

QCoro::Task<bool> DesktopSpeechRecognizer::hasPermission() { co_return true; }

QCoro::Task<void> DesktopSpeechRecognizer::listen(SpeechListenOptions options) {
    if (!decoder_) throw AppError(QStringLiteral("error_not_available: the recogniser is not initialised"));
    // Only the language part counts: "en_US" and "en-GB" both give "en" and are accepted, while an
    // empty locale is refused.
    const QString language = options.localeId.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0).toLower();
    if (language != QStringLiteral("en"))
        throw AppError(QStringLiteral("error_language_not_supported: ") + options.localeId);
    if (listening_) throw AppError(QStringLiteral("error_busy: already listening"));
    listenOptions_ = options;
    listening_ = true;
    const int session = ++session_;
    samplesFed_ = samplesDecoded_ = lastSpeechAt_ = 0;
    hypothesis_.clear();
    auto decoder = decoder_;
    // Posted before the microphone opens, so the utterance starts ahead of the first chunk. A
    // session dropped on a microphone error leaves its utterance open; it is ended here first.
    QtConcurrent::run(&worker_, [decoder] {
        if (decoder->inUtterance) decoder->sphinx->endUtterance(decoder->ps);
        decoder->inUtterance = decoder->sphinx->startUtterance(decoder->ps) >= 0;
    });
    if (options_.useMicrophone) {
        openMicrophone();
        if (!source_) {
            listening_ = false;
            throw AppError(QStringLiteral("error_audio: the microphone could not be opened"));
        }
    }
    if (session == session_) emit statusChanged(QStringLiteral("listening"));
    co_return;
}

QCoro::Task<void> DesktopSpeechRecognizer::stop() {
    if (listening_) finishListening();
    co_return;
}

QCoro::Task<void> DesktopSpeechRecognizer::cancel() {
    if (!listening_) co_return;
    listening_ = false;
    // Makes the results of chunks still in the queue stale, so nothing is reported for them after
    // the cancel.
    ++session_;
    closeMicrophone();
    auto decoder = decoder_;
    QtConcurrent::run(&worker_, [decoder] {
        if (decoder->inUtterance) decoder->sphinx->endUtterance(decoder->ps);
        decoder->inUtterance = false;
    });
    emit statusChanged(QStringLiteral("notListening"));
}

// Two bytes make a sample: 640 bytes are 320 samples, or 20 ms. The task takes copies of all it
// needs and leaves the recogniser's members to the owner's thread.
void DesktopSpeechRecognizer::feed(const QByteArray& pcm) {
    if (!listening_ || pcm.size() < 2) return;
    emit soundLevelChanged(soundLevelOf(pcm));
    const qint64 samples = pcm.size() / 2;
    samplesFed_ += samples;
    const int session = session_;
    auto decoder = decoder_;
    QPointer self(this);
    QtConcurrent::run(&worker_, [decoder, pcm, samples, session, self] {
        if (!decoder->inUtterance) return;
        // The two FALSE flags ask for the search to run now, and say that this is a part of the
        // utterance with more to follow.
        decoder->sphinx->processRaw(decoder->ps, reinterpret_cast<const int16*>(pcm.constData()), size_t(samples), FALSE, FALSE);
        const QString hypothesis = decoder->hypothesis();
        const bool inSpeech = decoder->sphinx->inSpeech(decoder->ps) != 0;
        QMetaObject::invokeMethod(
            self.data(),
            [self, session, hypothesis, inSpeech, samples] {
                if (self) self->decoded(session, hypothesis, inSpeech, samples);
            },
            Qt::QueuedConnection);
    });
}

// Back on the owner's thread. Time is counted in decoded samples, not by a clock, so a slow
// decoder does not shorten the pause: a pauseForMs of 3000 is 48000 samples since the last chunk
// with speech.
void DesktopSpeechRecognizer::decoded(int session, const QString& hypothesis, bool inSpeech, qint64 samples) {
    if (session != session_ || !listening_) return;
    samplesDecoded_ += samples;
    if (inSpeech) lastSpeechAt_ = samplesDecoded_;
    if (listenOptions_.partialResults && hypothesis != hypothesis_) {
        hypothesis_ = hypothesis;
        emit resultReceived(hypothesis, false);
    }
    const qint64 pause = qint64(listenOptions_.pauseForMs) * kSampleRate / 1000;
    const qint64 limit = qint64(listenOptions_.listenForMs) * kSampleRate / 1000;
    if (samplesDecoded_ - lastSpeechAt_ >= pause || samplesDecoded_ >= limit) finishListening();
}

// The closing task queues behind the chunks already fed, so the final text covers them, while
// their own partial results are dropped by the raised session number. If listen() starts a new
// session before the final text arrives, that text is dropped too.
void DesktopSpeechRecognizer::finishListening() {
    listening_ = false;
    const int session = ++session_;
    closeMicrophone();
    auto decoder = decoder_;
    QPointer self(this);
    QtConcurrent::run(&worker_, [decoder, session, self] {
        QString final;
        if (decoder->inUtterance) {
            decoder->sphinx->endUtterance(decoder->ps);
            decoder->inUtterance = false;
            final = decoder->hypothesis();
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, session, final] {
                if (!self || session != self->session_) return;
                emit self->resultReceived(final, true);
                emit self->statusChanged(QStringLiteral("done"));
            },
            Qt::QueuedConnection);
    });
}

// Reports failure by leaving `source_` null, which listen() tests. Without a converter the device
// delivers the wanted format and its bytes go to feed() as they are.
void DesktopSpeechRecognizer::openMicrophone() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return;
    QAudioFormat wanted;
    wanted.setSampleRate(kSampleRate);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    const QAudioFormat format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
    converter_.reset();
    if (format != wanted) {
        converter_ = std::make_shared<Converter>();
        converter_->format = format;
    }
    source_ = new QAudioSource(device, format, this);
    connect(source_, &QAudioSource::stateChanged, this, [this](QAudio::State) {
        if (!source_ || source_->error() == QAudio::NoError || !listening_) return;
        desktopSpeechRecognizerLog().warning(QStringLiteral("The microphone failed: ") + QString::number(int(source_->error())));
        // Read before the signal, because a slot may change the options or end the session;
        // `listening_` is tested again afterwards for the same reason.
        const bool cancelling = listenOptions_.cancelOnError;
        emit errorOccurred(QStringLiteral("error_audio"), true);
        if (cancelling && listening_) {
            listening_ = false;
            ++session_;
            closeMicrophone();
        }
    });
    device_ = source_->start();
    if (!device_) {
        closeMicrophone();
        return;
    }
    connect(device_, &QIODevice::readyRead, this, &DesktopSpeechRecognizer::readMicrophone);
}

void DesktopSpeechRecognizer::readMicrophone() {
    if (!device_) return;
    const QByteArray raw = device_->readAll();
    feed(converter_ ? converter_->convert(raw) : raw);
}

void DesktopSpeechRecognizer::closeMicrophone() {
    if (!source_) return;
    // The member is cleared and the signals cut before stop(), so its state change cannot re-enter
    // the handler. Deletion is deferred because this may be running inside a signal of the source
    // itself.
    auto* source = std::exchange(source_, nullptr);
    source->disconnect(this);
    source->stop();
    source->deleteLater();
    device_ = nullptr;
}

double DesktopSpeechRecognizer::soundLevelOf(const QByteArray& pcm) {
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    if (n == 0) return -90.0;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) sum += double(s[i]) * double(s[i]);
    const double rms = std::sqrt(sum / double(n));
    // An RMS of 16384, half of full scale, gives about -6 dB. The tiny floor keeps the logarithm
    // away from zero, and the outer limit turns its result into -90.
    return std::max(-90.0, 20.0 * std::log10(std::max(rms, 1e-9) / 32768.0));
}

}  // namespace tavirol
