#pragma once
// Desktop entries (".desktop" files) that the host writes: the launcher's entry with its
// quick actions, and the autostart entries of the widget window and the reminders agent.
#include <QString>
#include <QStringList>

namespace tavirol::host {

// A value of a desktop entry: one line.
QString desktopEntryValue(QString text);
// One argument of an Exec line, quoted as desktop entries quote them.
QString desktopExecArgument(QString argument);
// An Exec line of a program and its arguments.
QString desktopExecLine(const QString& program, const QStringList& arguments);
// Writes `text` whole to `path`, making its folder; false with the reason in `error`.
bool writeDesktopEntry(const QString& path, const QString& text, QString* error);
// "<config home>/autostart" ($XDG_CONFIG_HOME, else ~/.config).
QString autostartFolder();

}  // namespace tavirol::host
