/*
 * Keeps the reduced-motion flag in the key-value store, without a copy in memory.
 */
#include "platform/reduced_motion.h"

#include "platform/key_value_store.h"

namespace tavirol {

const Pod<ReducedMotion> reducedMotionPod;

bool DesktopReducedMotion::reduced() const {
    return keyValueStorePod().getBool(QString::fromLatin1(kPreferenceKey)).value_or(false);
}

void DesktopReducedMotion::setReduced(bool value) {
    // An unset preference reads as false, so setting false then stores and emits nothing.
    if (value == reduced()) return;
    keyValueStorePod().setBool(QString::fromLatin1(kPreferenceKey), value);
    emit changed(value);
}

}  // namespace tavirol
