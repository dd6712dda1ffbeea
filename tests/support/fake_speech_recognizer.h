#pragma once
// The platform speech recogniser as a test sets it up. By default it is a machine without a
// microphone: initialize() answers false and nothing asks for a permission.
#include "base/errors/app_error.h"
#include "platform/speech_recognizer.h"

#include <vector>

namespace tavirol::test {

class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    bool available = false;
    bool permission = true;
    QStringList ids{QStringLiteral("en_US")};
    bool failListen = false;
    std::vector<SpeechListenOptions> listens;
    int stops = 0;
    int cancels = 0;

    QCoro::Task<bool> initialize() override { co_return std::as_const(available); }
    QCoro::Task<QStringList> localeIds() override {
        QStringList copy = ids;  // co_return of a member would move it away
        co_return copy;
    }
    QCoro::Task<bool> hasPermission() override { co_return std::as_const(permission); }
    QCoro::Task<void> listen(SpeechListenOptions options) override {
        if (failListen) throw AppError(QStringLiteral("error_audio: no sound"));
        listens.push_back(options);
        emit statusChanged(QStringLiteral("listening"));
        co_return;
    }
    QCoro::Task<void> stop() override {
        ++stops;
        co_return;
    }
    QCoro::Task<void> cancel() override {
        ++cancels;
        co_return;
    }

    void hear(const QString& words, bool isFinal) { emit resultReceived(words, isFinal); }
    void level(double value) { emit soundLevelChanged(value); }
    void status(const QString& text) { emit statusChanged(text); }
    void fail(const QString& error, bool permanent) { emit errorOccurred(error, permanent); }
};

}  // namespace tavirol::test
