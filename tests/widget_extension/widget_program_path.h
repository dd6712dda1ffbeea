#pragma once
#include <QString>

namespace tavirol::widget::test {

// The built widget program.
QString widgetProgramPath();
// Where screen tests put their pictures: <build>/screenshots.
QString screenshotsFolder();

}  // namespace tavirol::widget::test
