#pragma once
// Waits for an asynchronous step at most a given time. The step itself is not cancelled: on
// a time-out it runs on to its end in the background and its outcome is dropped.
#include "base/errors/app_error.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavirol {

// A step that did not answer in time.
class TimeoutError : public AppError {
public:
    explicit TimeoutError(const QString& detail) : AppError(detail) {}
};

namespace timeout_detail {

// Tells the waiting side that the step ended or the time ran out, whichever comes first.
class Race : public QObject {
    Q_OBJECT
public:
    bool ended = false;
    std::exception_ptr error;
    void end() {
        ended = true;
        emit settled();
    }
signals:
    void settled();
};

template <class T>
struct Outcome : Race {
    std::optional<T> value;
};
template <>
struct Outcome<void> : Race {};

template <class T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            outcome->value.emplace(co_await task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->end();
}

}  // namespace timeout_detail

// The outcome of a step that several callers wait for: start it once with `shareTask`, then
// each caller awaits `awaitShared`.
template <class T>
using SharedOutcome = timeout_detail::Outcome<T>;

template <class T>
void shareTask(QCoro::Task<T> task, const std::shared_ptr<SharedOutcome<T>>& outcome) {
    auto running = timeout_detail::runInto<T>(std::move(task), outcome);
}

// `outcome` is the caller's, named, and outlives the wait.
template <class T>
QCoro::Task<T> awaitShared(const std::shared_ptr<SharedOutcome<T>>& outcome) {
    while (!outcome->ended) co_await qCoro(outcome.get(), &timeout_detail::Race::settled);
    if (outcome->error) std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>) {
        // A copy: the shared value stays for the other callers.
        T copy = *outcome->value;
        co_return copy;
    }
}

template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, QString what) {
    auto outcome = std::make_shared<timeout_detail::Outcome<T>>();
    auto running = timeout_detail::runInto<T>(std::move(task), outcome);
    if (!outcome->ended) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, outcome.get(), &timeout_detail::Race::settled);
        timer.start(limit);
        co_await qCoro(outcome.get(), &timeout_detail::Race::settled);
    }
    if (!outcome->ended) throw TimeoutError(what + QStringLiteral(" did not answer within ") +
                                            QString::number(limit.count()) + QStringLiteral(" ms"));
    if (outcome->error) std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*outcome->value);
}

}  // namespace tavirol
