// The one source that knows the build folder's absolute path: it is compiled alone, so the
// other test sources stay the same in every clone and a compiler cache filled by one clone
// serves another.
#include "support/host_assets_dir.h"

namespace tavirol::test {

QString hostAssetsDir() { return QStringLiteral(TAVIROL_HOST_ASSETS_DIR); }

}  // namespace tavirol::test
