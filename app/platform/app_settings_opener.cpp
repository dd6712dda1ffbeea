/*
 * Opens the desktop's notification settings by starting the first known settings program that is
 * installed. command() picks the program and its arguments, open() starts it, and both reach the
 * system through two replaceable functions. Each outcome is logged.
 */
#include "platform/app_settings_opener.h"

#include "services/logger/logger_service.h"

#include <QProcess>
#include <QStandardPaths>
#include <array>

namespace tavirol {

const Pod<AppSettingsOpener> appSettingsOpenerPod;

namespace {
const DevLogger& log() {
    static const DevLogger logger(QStringLiteral("app_settings"));
    return logger;
}
}  // namespace

DesktopAppSettingsOpener::DesktopAppSettingsOpener(std::function<QString(const QString&)> find,
                                                   std::function<bool(const QString&, const QStringList&)> start)
    : find_(std::move(find)), start_(std::move(start)) {
    // An empty function selects the real system call, so find_ and start_ can be called later
    // without a check.
    if (!find_) find_ = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    if (!start_) start_ = [](const QString& program, const QStringList& args) { return QProcess::startDetached(program, args); };
}

std::optional<DesktopAppSettingsOpener::Command> DesktopAppSettingsOpener::command() const {
    struct Known {
        const char* program;
        const char* argument;
    };
    static constexpr std::array<Known, 3> known{{{"gnome-control-center", "notifications"},
                                                 {"systemsettings", "kcm_notifications"},
                                                 {"xfce4-notifyd-config", nullptr}}};
    // The order of the table is the order of preference. If gnome-control-center is not found but
    // systemsettings is, the result is the latter's path with the argument kcm_notifications.
    for (const auto& k : known) {
        const QString path = find_(QString::fromLatin1(k.program));
        if (path.isEmpty()) continue;
        QStringList args;
        // A null argument leaves the list empty, and the program is started without arguments.
        if (k.argument) args << QString::fromLatin1(k.argument);
        return Command{path, args};
    }
    return std::nullopt;
}

bool DesktopAppSettingsOpener::open() {
    const auto found = command();
    // Searched again on each call, so a program installed meanwhile is found.
    if (!found) {
        log().warning(QStringLiteral("No settings program found to open the notification settings"));
        return false;
    }
    // With the default function, success means only that the process started, not that the
    // settings page appeared.
    if (!start_(found->program, found->arguments)) {
        log().warning(QStringLiteral("Could not start the settings program ") + found->program);
        return false;
    }
    log().info(QStringLiteral("Opened the notification settings with ") + found->program);
    return true;
}

}  // namespace tavirol
