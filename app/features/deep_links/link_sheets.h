#pragma once
// The sheets of incoming links: the loading sheet that runs a request and turns into an
// error content when it fails, and the error content itself (broken link, deck not found).
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tavirol {

// What the loading sheet shows when its request fails.
struct LoadingErrorParams {
    QString title;        // translation keys
    QString description;
    QString buttonText;
    QUrl image;
    std::function<void()> action;
};

// The state of one loading sheet: loading, error, or neither.
class LoadingModalState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool error READ error NOTIFY changed)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
    Q_PROPERTY(QString errorDescription READ errorDescription CONSTANT)
    Q_PROPERTY(QString errorButtonText READ errorButtonText CONSTANT)
    Q_PROPERTY(QUrl errorImage READ errorImage CONSTANT)
public:
    using Request = std::function<QCoro::Task<void>()>;

    explicit LoadingModalState(QObject* parent = nullptr);
    LoadingModalState(Request request, LoadingErrorParams params, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    bool error() const { return error_; }
    // "common.states.loading", translated and capitalised.
    QString loadingText() const;
    QString errorTitle() const { return params_.title; }
    QString errorDescription() const { return params_.description; }
    QString errorButtonText() const { return params_.buttonText; }
    QUrl errorImage() const { return params_.image; }

    // Sets loading and runs the request; a failure turns the sheet into its error.
    Q_INVOKABLE void start();
    // The error button.
    Q_INVOKABLE void runAction();
    // For screens that show a state without a request.
    void setFlags(bool loading, bool error);

signals:
    void changed();

private:
    QCoro::Task<void> run();

    Request request_;
    LoadingErrorParams params_;
    bool loading_ = false;
    bool error_ = false;
    bool started_ = false;
};

// The text with its first letter in upper case.
QString capitalize(const QString& text);

}  // namespace tavirol
