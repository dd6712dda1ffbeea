#pragma once
// Dates and numbers in the interface locale: named ICU skeletons ("MMMMd", "MMM") through
// the locale's pattern generator, fixed patterns ("LLLL y"), and decimal numbers with the
// locale's grouping. When the locale gives no pattern, the default locale is used.
#include <QDate>
#include <QString>

namespace tavirol::LocalizedDates {

// The interface locale's tag ("en-US").
QString interfaceLocale();

QString formatSkeleton(QDate date, const QString& skeleton, const QString& localeTag = interfaceLocale());
QString formatPattern(QDate date, const QString& pattern, const QString& localeTag = interfaceLocale());
// The number with the locale's grouping separators.
QString formatDecimal(qint64 n, const QString& localeTag = interfaceLocale());
// The text with its first letter upper-cased.
QString capitalised(const QString& text);

}  // namespace tavirol::LocalizedDates
