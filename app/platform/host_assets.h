#pragma once
// The host application's assets (environment file, translation tables, pictures, sounds,
// data files). The host hands its folder to App at start-up; until then the folder
// "assets" next to the program is used, which is where the desktop host keeps it.
#include <QString>

namespace tavirol {

QString hostAssetsFolder();
void setHostAssetsFolder(const QString& folder);

// The path of one asset, given relative to the assets folder. Names are the
// application's own constants, never outside data.
QString hostAssetPath(const QString& relativePath);

}  // namespace tavirol
