/*
 * Passes on the system locale's ordered list, asked for at each call.
 */
#include "preferred_languages.h"

#include <QLocale>

namespace tavirol::widget {

QStringList SystemPreferredLanguages::languages() const { return QLocale::system().uiLanguages(); }

}  // namespace tavirol::widget
