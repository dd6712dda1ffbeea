#pragma once
// Where the build assembles the host's assets as they ship (host/assets with the drawn
// pictures of host/art): translation tables, fonts, images, options.
#include <QString>

namespace tavirol::test {

QString hostAssetsDir();

}  // namespace tavirol::test
