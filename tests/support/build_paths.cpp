// The one test source that knows absolute paths: it is compiled alone, so every other test
// source stays the same in any clone of a commit and a compiler cache filled by one clone
// serves another.
#include "support/build_paths.h"

namespace tavirol::test {

QString sourceDir() { return QStringLiteral(TAVIROL_SOURCE_DIR); }
QString hostAssetsDir() { return QStringLiteral(TAVIROL_HOST_ASSETS_DIR); }
QString hostProgram() { return QStringLiteral(TAVIROL_HOST_PROGRAM); }
QString devBackendProgram() { return QStringLiteral(TAVIROL_DEV_BACKEND_EXE); }
QString twoDevicesDriverProgram() { return QStringLiteral(TAVIROL_TWO_DEVICES_DRIVER); }

}  // namespace tavirol::test
