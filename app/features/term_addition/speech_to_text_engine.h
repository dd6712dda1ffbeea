#pragma once
// SpeechEngine: what dictation asks of a speech recogniser. SpeechToTextEngine serves it
// with the platform recogniser (speechRecognizerPod), which the whole application shares.
#include "base/di/pod.h"
#include "platform/speech_recognizer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace tavirol {

using SpeechErrorCallback = std::function<void(const QString& error, bool permanent)>;
using SpeechStatusCallback = std::function<void(const QString& status)>;
using SpeechResultCallback = std::function<void(const QString& words, bool isFinal)>;
using SpeechLevelCallback = std::function<void(double level)>;

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Registers the two callbacks (replacing earlier ones) and prepares the recogniser;
    // whether speech recognition can be used.
    virtual QCoro::Task<bool> initialize(SpeechErrorCallback onError, SpeechStatusCallback onStatus) = 0;
    virtual QCoro::Task<QStringList> localeIds() = 0;
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Starts listening in the locale: partial results on, ends after 2 s of silence and at
    // the latest after 15 s, a permanent error cancels. Throws when it cannot start.
    virtual QCoro::Task<void> listen(QString localeId, SpeechResultCallback onResult, SpeechLevelCallback onSoundLevel) = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> cancel() = 0;
};

class SpeechToTextEngine final : public QObject, public SpeechEngine {
    Q_OBJECT
public:
    explicit SpeechToTextEngine(std::shared_ptr<SpeechRecognizer> recognizer);

    QCoro::Task<bool> initialize(SpeechErrorCallback onError, SpeechStatusCallback onStatus) override;
    QCoro::Task<QStringList> localeIds() override;
    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<void> listen(QString localeId, SpeechResultCallback onResult, SpeechLevelCallback onSoundLevel) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> cancel() override;

private:
    std::shared_ptr<SpeechRecognizer> recognizer_;
    SpeechErrorCallback onError_;
    SpeechStatusCallback onStatus_;
    SpeechResultCallback onResult_;
    SpeechLevelCallback onSoundLevel_;
};

// The application-wide engine over the platform recogniser.
extern const Pod<SpeechEngine> speechEngineProvider;

}  // namespace tavirol
