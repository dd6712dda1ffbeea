#pragma once
// Runs a piece of work on a thread pool and resumes the awaiting coroutine on its own
// thread with the result. A failure of the work is rethrown in the awaiting coroutine.
// The result travels in a shared box and is moved out of it, so a large value (a parsed
// answer, a list of records) is never copied on the awaiting thread.
//   inBackground: the shared pool.
//   inDeckWorker: the pool of the long work over a whole deck, below the interface
//                 thread's priority (base/async/deck_work_pool.h).
#include "base/async/deck_work_pool.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavirol {

namespace detail {

template <class F>
QCoro::Task<std::invoke_result_t<F&>> inPool(QThreadPool* pool, bool lowered, F work) {
    using R = std::invoke_result_t<F&>;
    struct Outcome {
        std::optional<R> value;
        std::exception_ptr failure;
    };
    QFuture<std::shared_ptr<Outcome>> future = QtConcurrent::run(pool, [lowered, work = std::move(work)]() mutable {
        if (lowered) lowerDeckWorkThread();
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

}  // namespace detail

template <class F>
QCoro::Task<std::invoke_result_t<F&>> inBackground(F work) {
    return detail::inPool(QThreadPool::globalInstance(), false, std::move(work));
}

template <class F>
QCoro::Task<std::invoke_result_t<F&>> inDeckWorker(F work) {
    return detail::inPool(&deckWorkPool(), true, std::move(work));
}

// Starts a piece of work on the deck work pool without waiting for it.
template <class F>
auto deckWork(F work) {
    return QtConcurrent::run(&deckWorkPool(), [work = std::move(work)]() mutable {
        lowerDeckWorkThread();
        return work();
    });
}

}  // namespace tavirol
