#pragma once
// One running operation that several callers wait for (a deck load, a start-up sequence):
// the runner marks it done with its error, if any; waiters complete when it has ended.
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <exception>

namespace tavirol {

class SharedRun : public QObject {
    Q_OBJECT
public:
    explicit SharedRun(QString runKey = {}) : key(std::move(runKey)) {}
    const QString key;
    bool done = false;
    std::exception_ptr error;

    // Marks the run ended and wakes the waiters.
    void finish(std::exception_ptr failure) {
        error = std::move(failure);
        done = true;
        emit finished();
    }
    // Completes when the run has ended; rethrows its error.
    QCoro::Task<void> wait() {
        if (!done) co_await qCoro(this, &SharedRun::finished);
        if (error) std::rethrow_exception(error);
    }
    // Completes when the run has ended, whatever its outcome.
    QCoro::Task<void> settle() {
        if (!done) co_await qCoro(this, &SharedRun::finished);
    }
signals:
    void finished();
};

}  // namespace tavirol
