/*
 * Holds the one definition of the pod that yields ToastPresenter.
 */
#include "platform/toast_presenter.h"

namespace tavirol {

const Pod<ToastPresenter> toastPresenterPod;

}  // namespace tavirol
