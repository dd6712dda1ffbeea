/*
 * Passes the platform's reduced-motion state and its changes on to QML, with guards so that a
 * failing platform source reads as motion not reduced.
 */
#include "shared/components/motion.h"

#include "shared/helpers/guarded.h"

namespace tavirol {

namespace {
const DevLogger& motionLog() {
    static const DevLogger log(QStringLiteral("motion"));
    return log;
}
}  // namespace

// Without a readable platform request, motion is not reduced.
MotionQml::MotionQml(QObject* parent)
    : QObject(parent),
      source_(guarded(motionLog(), QStringLiteral("Reaching the reduced-motion request"),
                      [] { return reducedMotionPod.get(); })) {
    // With no source there is nothing to connect, and reduced() stays false for this object's
    // life.
    if (source_) connect(source_.get(), &ReducedMotion::changed, this, &MotionQml::reducedChanged);
}

bool MotionQml::reduced() const {
    // The last argument is the answer when the read fails.
    return source_ && guarded(motionLog(), QStringLiteral("Reading the reduced-motion request"),
                              [this] { return source_->reduced(); }, false);
}

}  // namespace tavirol
