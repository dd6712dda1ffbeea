#pragma once
// The desktop's speech recogniser: the default microphone, read as 16 kHz mono 16-bit
// samples, decoded by PocketSphinx with its US English model. Decoding runs on one worker
// thread in the order the sound came; everything the recogniser reports is emitted on the
// thread that owns it.
//
// Listening ends ("done", with the final result) after `pauseForMs` of sound without speech
// (counted from the start when nobody has spoken yet) or after `listenForMs` of sound, both
// measured in samples, or when stop() is called.
#include "platform/speech_recognizer.h"

#include <QByteArray>
#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <memory>

class QAudioSource;
class QIODevice;

namespace tavirol {

struct DesktopSpeechOptions {
    // The folder of the US English model (acoustic model "en-us", "en-us.lm.bin",
    // "cmudict-en-us.dict").
    QString modelDir = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
    // Off in tests, which feed samples themselves.
    bool useMicrophone = true;
};

class DesktopSpeechRecognizer final : public SpeechRecognizer {
    Q_OBJECT
public:
    static constexpr int kSampleRate = 16000;

    explicit DesktopSpeechRecognizer(DesktopSpeechOptions options = {});
    ~DesktopSpeechRecognizer() override;

    QCoro::Task<bool> initialize() override;
    QCoro::Task<QStringList> localeIds() override;
    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<void> listen(SpeechListenOptions options) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> cancel() override;

    // Takes 16 kHz mono 16-bit samples as the microphone delivers them.
    void feed(const QByteArray& pcm);
    bool isListening() const { return listening_; }
    // The samples decoded since listening began.
    qint64 samplesDecoded() const { return samplesDecoded_; }

    // The loudness of a stretch of samples in decibels below full scale (-90 for silence).
    static double soundLevelOf(const QByteArray& pcm);

    struct Decoder;

private:
    void openMicrophone();
    void closeMicrophone();
    void readMicrophone();
    void decoded(int session, const QString& hypothesis, bool inSpeech, qint64 samples);
    void finishListening();

    DesktopSpeechOptions options_;
    QThreadPool worker_;
    std::shared_ptr<Decoder> decoder_;
    std::optional<QFuture<std::shared_ptr<Decoder>>> loading_;
    QAudioSource* source_ = nullptr;
    QPointer<QIODevice> device_;
    struct Converter;
    std::shared_ptr<Converter> converter_;

    SpeechListenOptions listenOptions_;
    bool listening_ = false;
    int session_ = 0;
    qint64 samplesFed_ = 0;
    qint64 samplesDecoded_ = 0;
    qint64 lastSpeechAt_ = 0;
    QString hypothesis_;
};

}  // namespace tavirol
