#pragma once
// A time of day given in minutes after midnight, as the locale writes it with the 24-hour
// clock forced: the hour is the whole part of minutes / 60, the minute minutes modulo 60
// (never negative). 1440 minutes is written "24:00".
#include <QLocale>
#include <QString>

namespace tavirol::ReminderTimeFormat {

QString reminderTime(int minutes, const QLocale& locale = QLocale());

}  // namespace tavirol::ReminderTimeFormat
