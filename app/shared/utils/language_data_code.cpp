/*
 * Maps two Norwegian codes to one, lower-casing only for the comparison: "NB" gives "no".
 */
#include "shared/utils/language_data_code.h"

namespace tavirol {

QString languageDataCode(const QString& code) {
    const QString lower = code.toLower();
    if (lower == QLatin1String("nb") || lower == QLatin1String("nn")) return QStringLiteral("no");
    return code;
}

}  // namespace tavirol
