#pragma once
// Shortest text of a double that reads back as the same value, always with a decimal
// point for whole numbers ("1.0", "0.75", "1e+21" stays as written).
#include <QLocale>
#include <QString>
#include <cmath>

namespace tavirol {

inline QString shortestDoubleText(double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) s += QStringLiteral(".0");
    return s;
}

}  // namespace tavirol
