#pragma once
// Toasts: short messages in a card that slides in at the top of the screen, one at a time
// (a new toast replaces the one on screen). The root view's ToastHost shows `current`.
// An empty text shows nothing. Infrastructure code reaches this service through
// toastPresenterPod, which the composition root binds to it.
#include "platform/toast_presenter.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavirol {

enum class ToastState { success, error, info, reward };
QString toStored(ToastState s);

class ToastService : public QObject, public ToastPresenter {
    Q_OBJECT
    QML_NAMED_ELEMENT(Toasts)
    QML_SINGLETON
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY currentChanged)
    Q_PROPERTY(QUrl picture READ picture NOTIFY currentChanged)
    Q_PROPERTY(int serial READ serial NOTIFY currentChanged)
    Q_PROPERTY(int displayMs READ displayMs WRITE setDisplayMs NOTIFY displayMsChanged)
public:
    // The presenter's standard display time.
    static constexpr int kDisplayMs = 3000;

    // Not default-constructible, so that QML takes the process instance through create().
    explicit ToastService(int displayMs, QObject* parent = nullptr);
    static ToastService* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void showInfoToast(const QString& text) override;
    Q_INVOKABLE void showErrorToast(const QString& text) override;
    Q_INVOKABLE void showSuccessToast(const QString& text) override;
    Q_INVOKABLE void showRewardToast(const QString& text, const QUrl& picture);
    void showTranslatedErrorToast(const QString& key) override;
    // Hides the toast on screen (its time is up, or a test clears it).
    Q_INVOKABLE void dismiss();

    bool showing() const { return showing_; }
    QString text() const { return text_; }
    QString kind() const { return toStored(kind_); }
    ToastState state() const { return kind_; }
    QUrl picture() const { return picture_; }
    int serial() const { return serial_; }
    int displayMs() const { return displayMs_; }
    void setDisplayMs(int ms);
    // Whether the presenter was bound to the screen (on the first toast with a text).
    bool presenterBound() const { return bound_; }

signals:
    void currentChanged();
    void displayMsChanged();

private:
    void show(ToastState kind, const QString& text, const QUrl& picture = {});
    bool showing_ = false;
    bool bound_ = false;
    QString text_;
    ToastState kind_ = ToastState::info;
    QUrl picture_;
    int serial_ = 0;
    int displayMs_ = kDisplayMs;
    QTimer hideTimer_;
};

extern const Pod<ToastService> toastServicePod;

}  // namespace tavirol
