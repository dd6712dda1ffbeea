#pragma once
// Opening the system's settings page of this application (where a refused permission is
// given back). The desktop has no per-application page: it opens the desktop's
// notification settings with the first settings program it finds.
#include "base/di/pod.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavirol {

class AppSettingsOpener {
public:
    virtual ~AppSettingsOpener() = default;
    // False when no settings page could be opened.
    virtual bool open() = 0;
};

class DesktopAppSettingsOpener final : public AppSettingsOpener {
public:
    struct Command {
        QString program;
        QStringList arguments;
    };
    // `find` locates a program by name (on PATH by default); `start` starts it detached.
    explicit DesktopAppSettingsOpener(std::function<QString(const QString&)> find = {},
                                      std::function<bool(const QString&, const QStringList&)> start = {});
    bool open() override;
    // The first known settings program found, with the arguments of its notification page.
    std::optional<Command> command() const;

private:
    std::function<QString(const QString&)> find_;
    std::function<bool(const QString&, const QStringList&)> start_;
};

extern const Pod<AppSettingsOpener> appSettingsOpenerPod;

}  // namespace tavirol
