#pragma once
// A cancellation handle for requests of the HTTP client. A request that carries a token is
// aborted as soon as the token is cancelled (or refused before it is sent when the token
// was cancelled already) and fails with HttpFailureKind::cancel.
#include <QObject>
#include <QString>

namespace tavirol {

class CancelToken : public QObject {
    Q_OBJECT
public:
    CancelToken() = default;

    // Cancels once; later calls keep the first reason.
    void cancel(const QString& reason = {}) {
        if (cancelled_) return;
        cancelled_ = true;
        reason_ = reason;
        emit cancelled();
    }
    bool isCancelled() const { return cancelled_; }
    const QString& reason() const { return reason_; }

signals:
    void cancelled();

private:
    bool cancelled_ = false;
    QString reason_;
};

}  // namespace tavirol
