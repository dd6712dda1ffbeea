#pragma once
// Runs a piece of work on the shared thread pool and resumes the awaiting coroutine on its
// own thread with the result. A failure of the work is rethrown in the awaiting coroutine.
// The result travels in a shared box and is moved out of it, so a large value (a parsed
// answer, a list of records) is never copied on the awaiting thread.
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavirol {

template <class F>
QCoro::Task<std::invoke_result_t<F&>> inBackground(F work) {
    using R = std::invoke_result_t<F&>;
    struct Outcome {
        std::optional<R> value;
        std::exception_ptr failure;
    };
    QFuture<std::shared_ptr<Outcome>> future = QtConcurrent::run([work = std::move(work)]() mutable {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        return outcome;
    });
    const std::shared_ptr<Outcome> outcome = co_await future;
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    R result = std::move(*outcome->value);
    co_return result;
}

}  // namespace tavirol
