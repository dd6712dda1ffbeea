#pragma once
// Paths of this build that tests read: the source folder, the host's assets as they ship
// (host/assets with the drawn pictures of host/art: translation tables, fonts, images,
// options) and the programs the tests start.
#include <QString>

namespace tavirol::test {

QString sourceDir();
QString hostAssetsDir();
QString hostProgram();
QString devBackendProgram();
// One device of the two-device tests (tests/two_devices/two_devices_driver.cpp).
QString twoDevicesDriverProgram();

}  // namespace tavirol::test
