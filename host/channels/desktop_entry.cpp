#include "desktop_entry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace tavirol::host {

QString desktopEntryValue(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString desktopExecArgument(QString argument) {
    argument = desktopEntryValue(std::move(argument));
    // Quoted only when it holds a reserved character: launchers and xdg-open's own reading
    // of Exec lines take a plain word as it is.
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`%");
    const bool plain = !argument.isEmpty() &&
                       std::none_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    if (plain) return argument;
    for (const char* c : {"\\", "\"", "`", "$"}) argument.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    // A literal percent sign is doubled: a single one starts a field code.
    argument.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + argument + QLatin1Char('"');
}

QString desktopExecLine(const QString& program, const QStringList& arguments) {
    QStringList parts{desktopExecArgument(program)};
    for (const QString& a : arguments) parts << desktopExecArgument(a);
    return parts.join(QLatin1Char(' '));
}

bool writeDesktopEntry(const QString& path, const QString& text, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("Cannot make the folder of ") + path;
        return false;
    }
    QSaveFile file(path);
    const QByteArray data = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString autostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

}  // namespace tavirol::host
