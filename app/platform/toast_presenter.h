#pragma once
// Where infrastructure code (which cannot reach the interface layer) shows toasts. The
// composition root binds the null presenter until the interface layer has its toast
// service; the null presenter drops toasts.
#include "base/di/pod.h"

#include <QString>

namespace tavirol {

class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;
    // Shows the text as it is.
    virtual void showErrorToast(const QString& text) = 0;
    virtual void showInfoToast(const QString& text) = 0;
    virtual void showSuccessToast(const QString& text) = 0;
    // Shows the translation of a translation key.
    virtual void showTranslatedErrorToast(const QString& key) = 0;
};

class NullToastPresenter final : public ToastPresenter {
public:
    void showErrorToast(const QString&) override {}
    void showInfoToast(const QString&) override {}
    void showSuccessToast(const QString&) override {}
    void showTranslatedErrorToast(const QString&) override {}
};

extern const Pod<ToastPresenter> toastPresenterPod;

}  // namespace tavirol
