#pragma once
// Collects what Qt logs while it lives, and still passes every message on to the handler that
// was installed before it. QQmlEngine::warnings reports binding errors only; a component that
// fails to create ("QQmlComponent: Component is not ready") is logged as a plain warning.
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>

namespace tavirol::test {

class QtMessageCapture {
public:
    QtMessageCapture() {
        QMutexLocker lock(&mutex());
        previous_ = current();
        current() = this;
        handler_ = qInstallMessageHandler(&QtMessageCapture::handle);
    }
    ~QtMessageCapture() {
        qInstallMessageHandler(handler_);
        QMutexLocker lock(&mutex());
        current() = previous_;
    }
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    QStringList messages() const {
        QMutexLocker lock(&mutex());
        return messages_;
    }
    // The messages that contain `part`, in the order they came.
    QStringList containing(const QString& part) const { return messages().filter(part); }

private:
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static QtMessageCapture*& current() {
        static QtMessageCapture* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QtMessageHandler next = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (auto* c = current()) {
                c->messages_ << message;
                next = c->handler_;
            }
        }
        if (next) next(type, context, message);
        else fprintf(stderr, "%s\n", qPrintable(message));
    }

    QtMessageCapture* previous_ = nullptr;
    QtMessageHandler handler_ = nullptr;
    QStringList messages_;
};

} // namespace tavirol::test
