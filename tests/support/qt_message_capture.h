#pragma once
// Collects what Qt logs while it lives, and still passes every message on to the handler that
// was installed before it. QQmlEngine::warnings reports binding errors only; a component that
// fails to create ("QQmlComponent: Component is not ready") is logged as a plain warning.
//
// Captures nest: while several live (a test's own capture and a screen harness's), each of
// them receives every message, and the handler that was installed before the first one gets
// it once.
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>

namespace tavirol::test {

// One logged message with what Qt says about where it comes from. For a QML warning the
// file is the URL of the QML file (and the message starts with it).
struct QtLoggedMessage {
    QtMsgType type = QtDebugMsg;
    QString category;
    QString file;
    QString message;
};

class QtMessageCapture {
public:
    QtMessageCapture() {
        QMutexLocker lock(&mutex());
        if (live().isEmpty()) outer() = qInstallMessageHandler(&QtMessageCapture::handle);
        live().append(this);
    }
    ~QtMessageCapture() {
        QMutexLocker lock(&mutex());
        live().removeOne(this);
        if (live().isEmpty()) qInstallMessageHandler(outer());
    }
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    QStringList messages() const {
        QMutexLocker lock(&mutex());
        QStringList out;
        for (const auto& m : logged_) out << m.message;
        return out;
    }
    QList<QtLoggedMessage> logged() const {
        QMutexLocker lock(&mutex());
        return logged_;
    }
    // Forgets what was logged so far.
    void clear() {
        QMutexLocker lock(&mutex());
        logged_.clear();
    }
    // The messages that contain `part`, in the order they came.
    QStringList containing(const QString& part) const { return messages().filter(part); }

private:
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static QList<QtMessageCapture*>& live() {
        static QList<QtMessageCapture*> l;
        return l;
    }
    static QtMessageHandler& outer() {
        static QtMessageHandler h = nullptr;
        return h;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QtMessageHandler next = nullptr;
        {
            QMutexLocker lock(&mutex());
            const QtLoggedMessage m{type, QString::fromUtf8(context.category ? context.category : ""),
                                    QString::fromUtf8(context.file ? context.file : ""), message};
            for (QtMessageCapture* c : live()) c->logged_ << m;
            next = outer();
        }
        if (next) next(type, context, message);
        else fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    QList<QtLoggedMessage> logged_;
};

} // namespace tavirol::test
