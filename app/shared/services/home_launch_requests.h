#pragma once
// The home screen's launch requests as the services below the screens reach them: a tapped
// reminder or a chosen quick action asks the home screen to open a lesson or the word
// addition. The composition root binds it to HomeLaunch.
#include "base/di/pod.h"

#include <QString>

namespace tavirol {

class HomeLaunchRequests {
public:
    virtual ~HomeLaunchRequests() = default;
    // `action` is "lesson", "addWord" or "addWordPhoto"; true when the home screen accepted it.
    virtual bool request(const QString& action) = 0;
};

extern const Pod<HomeLaunchRequests> homeLaunchRequestsPod;

}  // namespace tavirol
