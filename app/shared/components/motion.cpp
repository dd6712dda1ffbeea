#include "shared/components/motion.h"

namespace tavirol {

MotionQml::MotionQml(QObject* parent) : QObject(parent), source_(reducedMotionPod.get()) {
    connect(source_.get(), &ReducedMotion::changed, this, &MotionQml::reducedChanged);
}

}  // namespace tavirol
