#pragma once
// The system's chrome around the application: the screen orientations it may take and the
// style of the status bar. A desktop window has neither; its layer only remembers what
// was asked, so that the start-up can be checked.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>

namespace tavirol {

enum class StatusBarStyle { dark, light };

class SystemChrome {
public:
    virtual ~SystemChrome() = default;
    virtual QCoro::Task<void> lockPortraitUp() = 0;
    virtual void setStatusBarStyle(StatusBarStyle style) = 0;
};

class DesktopSystemChrome final : public SystemChrome {
public:
    QCoro::Task<void> lockPortraitUp() override {
        portraitLocked = true;
        co_return;
    }
    void setStatusBarStyle(StatusBarStyle style) override { statusBar = style; }

    bool portraitLocked = false;
    StatusBarStyle statusBar = StatusBarStyle::dark;
};

extern const Pod<SystemChrome> systemChromePod;

}  // namespace tavirol
