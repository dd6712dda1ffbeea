/*
 * Answers paths fixed at build time; both macros must expand to string literals.
 */
#include "widget_program_path.h"

namespace tavirol::widget::test {

QString widgetProgramPath() { return QStringLiteral(TAVIROL_WIDGET_PROGRAM); }

QString screenshotsFolder() { return QStringLiteral(TAVIROL_WIDGET_BUILD_DIR "/screenshots"); }

}  // namespace tavirol::widget::test
