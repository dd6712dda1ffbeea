/*
 * Holds the one current toast and the timer that ends it. The public show methods lead to the
 * private show(), which stores the content, restarts the timer and signals the view; the timer or
 * a caller then ends the toast through dismiss().
 */
#include "shared/components/toast_service.h"

#include "api/client_environment.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace tavirol {

QString toStored(ToastState s) {
    switch (s) {
        case ToastState::success: return QStringLiteral("success");
        case ToastState::error: return QStringLiteral("error");
        case ToastState::info: return QStringLiteral("info");
        case ToastState::reward: return QStringLiteral("reward");
    }
    return QStringLiteral("info");
}

ToastService::ToastService(int displayMs, QObject* parent) : QObject(parent), displayMs_(displayMs) {
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &ToastService::dismiss);
}

ToastService* ToastService::create(QQmlEngine*, QJSEngine*) {
    ToastService* service = toastServicePod.get().get();
    // The pod holds the instance; without this the QML engine would take ownership of it and
    // delete it too.
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

void ToastService::showInfoToast(const QString& text) { show(ToastState::info, text); }
void ToastService::showErrorToast(const QString& text) { show(ToastState::error, text); }
void ToastService::showSuccessToast(const QString& text) { show(ToastState::success, text); }
void ToastService::showRewardToast(const QString& text, const QUrl& picture) { show(ToastState::reward, text, picture); }

void ToastService::showTranslatedErrorToast(const QString& key) {
    showErrorToast(uiTranslatorPod().translate(key));
}

void ToastService::show(ToastState kind, const QString& text, const QUrl& picture) {
    if (text.isEmpty()) return;
    bound_ = true;
    showing_ = true;
    kind_ = kind;
    text_ = text;
    picture_ = picture;
    ++serial_;
    // Starting a running timer begins it anew: with 3000 ms, a toast replaced after 2000 ms leaves
    // its successor on screen until 5000 ms.
    hideTimer_.start(displayMs_);
    emit currentChanged();
}

void ToastService::dismiss() {
    hideTimer_.stop();
    if (!showing_) return;
    // Text, kind and picture stay set, so the view can still read them while the card leaves.
    showing_ = false;
    emit currentChanged();
}

void ToastService::setDisplayMs(int ms) {
    if (ms == displayMs_) return;
    // Takes effect with the next toast; a running timer keeps its time.
    displayMs_ = ms;
    emit displayMsChanged();
}

const Pod<ToastService> toastServicePod([] { return std::make_shared<ToastService>(ToastService::kDisplayMs); });

}  // namespace tavirol
