#pragma once
// Runs a QCoro task to its end from a test, pumping the event loop, and gives its result
// or rethrows its exception. (QCoro::waitFor would wait forever on a task that throws.)
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <exception>
#include <optional>
#include <stdexcept>

namespace tavirol::test {

namespace detail {
template <class T>
QCoro::Task<void> captureTask(QCoro::Task<T> task, std::optional<T>* out, std::exception_ptr* error, bool* done) {
    try {
        out->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}
inline QCoro::Task<void> captureVoid(QCoro::Task<void> task, std::exception_ptr* error, bool* done) {
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}
inline void pumpUntil(const bool& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done) {
        if (t.elapsed() > timeoutMs) throw std::runtime_error("the task did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
}  // namespace detail

template <class T>
T runTask(QCoro::Task<T>&& task, int timeoutMs = 20000) {
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::captureTask<T>(std::move(task), &out, &error, &done);
    detail::pumpUntil(done, timeoutMs);
    if (error) std::rethrow_exception(error);
    return std::move(*out);
}

inline void runTask(QCoro::Task<void>&& task, int timeoutMs = 20000) {
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::captureVoid(std::move(task), &error, &done);
    detail::pumpUntil(done, timeoutMs);
    if (error) std::rethrow_exception(error);
}

}  // namespace tavirol::test
