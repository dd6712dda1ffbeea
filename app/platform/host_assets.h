#pragma once
// The host application's assets (environment file, translation tables, pictures, sounds,
// data files). The composition root gives the folder the host named; without one, the
// folder "assets" next to the program is used, which is where the desktop host keeps it.
#include "base/di/pod.h"

#include <QString>

namespace tavirol {

class HostAssets {
public:
    // An empty folder means "assets" next to the program.
    explicit HostAssets(QString folder = {});

    const QString& folder() const { return folder_; }
    // The path of one asset, given relative to the assets folder. Names are the
    // application's own constants, never outside data.
    QString path(const QString& relativePath) const;

private:
    QString folder_;
};

extern const Pod<HostAssets> hostAssetsPod;

}  // namespace tavirol
