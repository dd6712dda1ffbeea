#include "platform/toast_presenter.h"

namespace tavirol {

const Pod<ToastPresenter> toastPresenterPod([] { return std::make_shared<NullToastPresenter>(); });

}  // namespace tavirol
