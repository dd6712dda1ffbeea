/*
 * Keeps the running count and the last tap's time, and hands a completed run over to the feedback
 * form.
 */
#include "features/user_feedback/version_tap_detector.h"

#include "features/user_feedback/user_feedback_view_model.h"
#include "shared/helpers/guarded_clock.h"

namespace tavirol {

namespace {
constexpr std::int64_t kMaxGapMicros = 5LL * 1000 * 1000;
constexpr int kTapsToOpen = 5;
}  // namespace

bool VersionTapDetector::tapAt(Instant now) {
    // A gap of exactly 5,000,000 microseconds still continues the run; one more resets it, and
    // this tap counts as 1.
    if (last_ && now.micros - last_->micros > kMaxGapMicros) count_ = 0;
    last_ = now;
    ++count_;
    if (count_ < kTapsToOpen) return false;
    count_ = 0;
    last_.reset();
    return true;
}

void VersionTapDetector::tap() {
    static const DevLogger log(QStringLiteral("UserFeedbackViewModel"));
    if (tapAt(guardedNow(log))) UserFeedbackViewModel::openForm();
}

}  // namespace tavirol
