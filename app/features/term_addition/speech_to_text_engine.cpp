/*
 * Serves dictation by adapting the shared platform recogniser to the SpeechEngine interface. The
 * constructor connects the recogniser's signals once, and each handler forwards to whichever
 * callback is stored at that moment, so a new receiver replaces a callback and needs no new
 * connection. initialize() stores the error and status callbacks, listen() the result and level
 * ones; stop() and cancel() leave them in place.
 */
#include "features/term_addition/speech_to_text_engine.h"

namespace tavirol {

const Pod<SpeechEngine> speechEngineProvider(
    [] { return std::make_shared<SpeechToTextEngine>(speechRecognizerPod.get()); });

SpeechToTextEngine::SpeechToTextEngine(std::shared_ptr<SpeechRecognizer> recognizer)
    : recognizer_(std::move(recognizer)) {
    connect(recognizer_.get(), &SpeechRecognizer::errorOccurred, this, [this](const QString& error, bool permanent) {
        // The callback is copied before the call, so it may replace onError_, for instance by
        // calling initialize() again, without destroying the function that is running.
        if (auto call = onError_) call(error, permanent);
    });
    connect(recognizer_.get(), &SpeechRecognizer::statusChanged, this, [this](const QString& status) {
        if (auto call = onStatus_) call(status);
    });
    connect(recognizer_.get(), &SpeechRecognizer::resultReceived, this, [this](const QString& words, bool isFinal) {
        if (auto call = onResult_) call(words, isFinal);
    });
    connect(recognizer_.get(), &SpeechRecognizer::soundLevelChanged, this, [this](double level) {
        if (auto call = onSoundLevel_) call(level);
    });
}

QCoro::Task<bool> SpeechToTextEngine::initialize(SpeechErrorCallback onError, SpeechStatusCallback onStatus) {
    onError_ = std::move(onError);
    onStatus_ = std::move(onStatus);
    // The local copy lives in the coroutine frame and keeps the recogniser alive across the
    // co_await even if this engine is destroyed meanwhile.
    auto recognizer = recognizer_;
    QCoro::Task<bool> prepare = recognizer->initialize();
    co_return co_await prepare;
}

QCoro::Task<QStringList> SpeechToTextEngine::localeIds() {
    auto recognizer = recognizer_;
    QCoro::Task<QStringList> ids = recognizer->localeIds();
    co_return co_await ids;
}

QCoro::Task<bool> SpeechToTextEngine::hasPermission() {
    auto recognizer = recognizer_;
    QCoro::Task<bool> allowed = recognizer->hasPermission();
    co_return co_await allowed;
}

QCoro::Task<void> SpeechToTextEngine::listen(QString localeId, SpeechResultCallback onResult,
                                             SpeechLevelCallback onSoundLevel) {
    // Stored before the start, so a result that arrives while the start is still awaited reaches
    // the new callbacks.
    onResult_ = std::move(onResult);
    onSoundLevel_ = std::move(onSoundLevel);
    SpeechListenOptions options;
    options.localeId = std::move(localeId);
    options.partialResults = true;
    options.pauseForMs = 2000;
    options.listenForMs = 15000;
    options.cancelOnError = true;
    auto recognizer = recognizer_;
    QCoro::Task<void> started = recognizer->listen(options);
    co_await started;
}

QCoro::Task<void> SpeechToTextEngine::stop() {
    auto recognizer = recognizer_;
    QCoro::Task<void> stopped = recognizer->stop();
    co_await stopped;
}

QCoro::Task<void> SpeechToTextEngine::cancel() {
    auto recognizer = recognizer_;
    QCoro::Task<void> cancelled = recognizer->cancel();
    co_await cancelled;
}

}  // namespace tavirol
