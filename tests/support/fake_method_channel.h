/*
 * Plays the native side of a channel. A call to invokeMethod is noted, takes the answer set for
 * its method and passes through that answer's delay, gate and failure in this order. Gates are
 * made by the held calls themselves and opened by release. In the other direction, callApplication
 * runs the handler the application has registered.
 */
#pragma once
// A named channel for tests: each method answers what the test set (a value, null, a text,
// a failure), at once, after a delay, or when the test releases it; every call is noted.
// Unset methods answer null.
#include "base/async/sleep.h"
#include "platform/method_channel.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace tavirol::test {

class FakeChannelGate : public QObject {
    Q_OBJECT
public:
    void open() {
        opened = true;
        emit released();
    }
    bool opened = false;
signals:
    void released();
};

class FakeMethodChannel final : public MethodChannel {
public:
    // The factories below fill this by position, so the order of the fields matters to them.
    struct Answer {
        QVariant value;
        bool fails = false;
        int delayMs = 0;
        bool held = false;
    };
    static Answer value(QVariant v) { return {std::move(v)}; }
    static Answer null() { return {}; }
    static Answer text(const QString& t) { return {QVariant(t)}; }
    static Answer failure() { return {{}, true}; }
    static Answer delayed(QVariant v, int ms) { return {std::move(v), false, ms}; }
    // Answers when release(method) is called.
    static Answer held(QVariant v) { return {std::move(v), false, 0, true}; }

    struct Call {
        QString method;
        QVariant arguments;
    };

    explicit FakeMethodChannel(QString name = QStringLiteral("test")) : name_(std::move(name)) {}

    void answer(const QString& method, Answer a) { answers_[method] = std::move(a); }
    void release(const QString& method) {
        // Release acts only on calls already waiting. With none there is no gate, nothing is
        // remembered, and a held call made later still waits.
        if (auto it = gates_.find(method); it != gates_.end()) {
            auto gate = it.value();
            // The gate leaves the table before it opens, so a held call made from then on gets a
            // new gate and needs its own release.
            gates_.erase(it);
            gate->open();
        }
    }
    int count(const QString& method) const {
        int n = 0;
        for (const auto& c : calls)
            if (c.method == method) ++n;
        return n;
    }
    QStringList methods() const {
        QStringList out;
        for (const auto& c : calls) out << c.method;
        return out;
    }
    // The arguments of the last call of the method.
    QVariant lastArguments(const QString& method) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == method) return it->arguments;
        // An invalid variant also stands for a call made without arguments; count tells the two
        // cases apart.
        return {};
    }

    QString name() const override { return name_; }
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) override {
        // Noted before any wait or failure, so a test can see a call that is still held.
        calls.push_back({method, arguments});
        // The answer is copied when the call starts. Setting another one while this call waits
        // affects only later calls.
        const Answer a = answers_.value(method);
        if (a.delayMs > 0) {
            auto waiting = sleepAtLeast(std::chrono::milliseconds(a.delayMs));
            co_await waiting;
        }
        if (a.held) {
            auto gate = gates_.value(method);
            // Calls of one method that wait together share a gate and are released together. The
            // local pointer keeps the gate alive after release has taken it out of the table.
            if (!gate) gates_.insert(method, gate = std::make_shared<FakeChannelGate>());
            if (!gate->opened) co_await qCoro(gate.get(), &FakeChannelGate::released);
        }
        if (a.fails) throw MethodChannelError(QStringLiteral("failed"), QStringLiteral("fake failure of ") + method);
        co_return a.value;
    }
    void setMethodCallHandler(Handler handler) override { handler_ = std::move(handler); }
    // Calls the application's handler as the native side would.
    QCoro::Task<QVariant> callApplication(QString method, QVariant arguments = {}) {
        if (!handler_) throw MissingChannelImplementation(name_, method);
        // The task is kept in a local so that it lives until the handler has finished.
        auto call = handler_(std::move(method), std::move(arguments));
        co_return co_await call;
    }

    std::vector<Call> calls;

private:
    QString name_;
    QHash<QString, Answer> answers_;
    QHash<QString, std::shared_ptr<FakeChannelGate>> gates_;
    Handler handler_;
};

}  // namespace tavirol::test
