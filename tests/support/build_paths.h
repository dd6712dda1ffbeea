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
// The dictionary that dev_backend/data/build_dictionaries wrote for the user running the
// tests: $TAVIROL_DICTIONARY when set, else the build's default place under the user's data
// folder, as the environment gave them when the test program started (tests point HOME
// elsewhere). The file may be missing.
QString builtDictionaryFile();
// Whether $TAVIROL_DICTIONARY names it: then a missing file is a failure, not a reason to skip.
bool builtDictionaryRequired();

}  // namespace tavirol::test
