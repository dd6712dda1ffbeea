#pragma once
// The platform speech recogniser: one instance for the whole application, which listens to
// the microphone and reports what it hears.
//
// Reports arrive as signals on the thread that owns the recogniser:
// - `statusChanged`: "listening" when listening begins, "done" when it has ended (after a
//   pause, at the time limit, after stop()), "notListening" after cancel();
// - `resultReceived`: the recognised words so far and whether they are final;
// - `soundLevelChanged`: the loudness of the latest stretch of sound (larger is louder);
// - `errorOccurred`: an error text ("error_permission", "error_language_not_supported",
//   "error_not_available", "error_audio", "error_busy") and whether it is permanent.
//
// The desktop decodes the default microphone with PocketSphinx's US English model; a machine
// without a microphone or without the model cannot recognise (initialize() answers false),
// and nothing asks for a permission there (hasPermission() answers true).
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tavirol {

struct SpeechListenOptions {
    QString localeId;
    bool partialResults = true;
    // Listening ends after this much silence, and at the latest after listenForMs.
    int pauseForMs = 2000;
    int listenForMs = 15000;
    // A permanent error cancels the recognition.
    bool cancelOnError = true;
};

class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    // Prepares the recogniser (at once when it is prepared already); whether it can be used.
    virtual QCoro::Task<bool> initialize() = 0;
    // The locale identifiers it recognises ("en_US").
    virtual QCoro::Task<QStringList> localeIds() = 0;
    // Whether the user allowed speech recognition and the microphone.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Starts listening; throws an AppError when it cannot start.
    virtual QCoro::Task<void> listen(SpeechListenOptions options) = 0;
    // Ends listening; the final result follows.
    virtual QCoro::Task<void> stop() = 0;
    // Ends listening and drops the result.
    virtual QCoro::Task<void> cancel() = 0;

signals:
    void statusChanged(const QString& status);
    void resultReceived(const QString& words, bool isFinal);
    void soundLevelChanged(double level);
    void errorOccurred(const QString& error, bool permanent);
};

// Bound by the composition root.
extern const Pod<SpeechRecognizer> speechRecognizerPod;

}  // namespace tavirol
