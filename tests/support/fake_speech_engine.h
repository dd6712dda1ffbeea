#pragma once
// A speech engine that a test drives by hand: it answers as set, counts the calls, keeps
// the callbacks so the test can deliver words, levels, statuses and errors, and can hold
// initialize() until the test opens its gate.
#include "base/errors/app_error.h"
#include "features/term_addition/speech_to_text_engine.h"
#include "shared/services/shared_run.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace tavirol::test {

class FakeSpeechEngine final : public SpeechEngine {
public:
    bool available = true;
    bool permission = true;
    QStringList ids{QStringLiteral("en_US"), QStringLiteral("es_ES")};
    bool failListen = false;
    bool failLocaleIds = false;
    // While set, initialize() waits until openInitialize().
    std::shared_ptr<SharedRun> initializeGate;

    int initializeCalls = 0;
    int stopCalls = 0;
    int cancelCalls = 0;
    std::vector<QString> listenedLocales;

    SpeechErrorCallback onError;
    SpeechStatusCallback onStatus;
    SpeechResultCallback onResult;
    SpeechLevelCallback onSoundLevel;

    QCoro::Task<bool> initialize(SpeechErrorCallback error, SpeechStatusCallback status) override {
        ++initializeCalls;
        onError = std::move(error);
        onStatus = std::move(status);
        if (auto gate = initializeGate) co_await gate->settle();
        co_return std::as_const(available);
    }
    QCoro::Task<QStringList> localeIds() override {
        if (failLocaleIds) throw std::runtime_error("the recogniser went away");
        QStringList copy = ids;  // co_return of a member would move it away
        co_return copy;
    }
    QCoro::Task<bool> hasPermission() override { co_return std::as_const(permission); }
    QCoro::Task<void> listen(QString localeId, SpeechResultCallback result, SpeechLevelCallback level) override {
        listenedLocales.push_back(localeId);
        if (failListen) throw AppError(QStringLiteral("error_busy"));
        onResult = std::move(result);
        onSoundLevel = std::move(level);
        co_return;
    }
    QCoro::Task<void> stop() override {
        ++stopCalls;
        co_return;
    }
    QCoro::Task<void> cancel() override {
        ++cancelCalls;
        co_return;
    }

    void holdInitialize() { initializeGate = std::make_shared<SharedRun>(); }
    void openInitialize() {
        if (auto gate = std::exchange(initializeGate, nullptr)) gate->finish(nullptr);
    }
    void hear(const QString& words, bool isFinal) { onResult(words, isFinal); }
};

}  // namespace tavirol::test
