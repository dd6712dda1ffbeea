#include "features/user_preferences/reminder_time_format.h"

#include <QRegularExpression>
#include <QTime>

namespace tavirol::ReminderTimeFormat {

namespace {
// The locale's short time format with the 12-hour parts turned into the 24-hour form.
QString twentyFourHourFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.replace(QLatin1Char('h'), QLatin1Char('H'));
    for (const char* marker : {"AP", "ap", "A", "a"}) format.remove(QLatin1String(marker));
    // Seconds are not part of a reminder time.
    static const QRegularExpression seconds(QStringLiteral("[^Hhm]?s+"));
    format.remove(seconds);
    format = format.trimmed();
    if (!format.startsWith(QStringLiteral("HH")) && format.startsWith(QLatin1Char('H'))) format.prepend(QLatin1Char('H'));
    return format.isEmpty() ? QStringLiteral("HH:mm") : format;
}
}  // namespace

QString reminderTime(int minutes, const QLocale& locale) {
    const int hour = minutes / 60;
    const int minute = ((minutes % 60) + 60) % 60;
    const QTime time(hour, minute);
    if (!time.isValid()) {
        // Midnight at the end of the day (and anything past it) has no QTime: written by hand.
        return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    }
    return locale.toString(time, twentyFourHourFormat(locale));
}

}  // namespace tavirol::ReminderTimeFormat
