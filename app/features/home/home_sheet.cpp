/*
 * Computes where the sheet may rest and keeps its current size: measure() sets the middle stop,
 * dragTo() moves freely within the bounds and release() settles on a stop.
 */
#include "features/home/home_sheet.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

namespace HomeSheet {

// A block of 348 in 800 gives (348 + 52) / 800 = 0.5. Without available height, it avoids the
// division and returns kMax.
double measuredSize(double blockHeight, double availableHeight) {
    if (availableHeight <= 0) return kMax;
    return std::clamp((blockHeight + 32 + 20) / availableHeight, kMin, kMax);
}

std::vector<double> snaps(std::optional<double> measured) {
    std::vector<double> out{kMin};
    if (measured && *measured > kMin && *measured < kMax) out.push_back(*measured);
    out.push_back(kMax);
    return out;
}

double nearestSnap(double size, const std::vector<double>& snaps) {
    double best = snaps.front();
    for (double s : snaps) {
        // The strict comparison keeps the earlier, smaller stop on a tie. The list must not be
        // empty.
        if (std::abs(s - size) < std::abs(best - size)) best = s;
    }
    return best;
}

}  // namespace HomeSheet

QVariantList HomeSheetModel::snapList() const {
    QVariantList out;
    for (double s : HomeSheet::snaps(measured_)) out << s;
    return out;
}

void HomeSheetModel::measure(double blockHeight, double availableHeight) {
    if (blockHeight <= 0 || availableHeight <= 0) return;
    const double next = HomeSheet::measuredSize(blockHeight, availableHeight);
    if (measured_ == next) return;
    // Decided before measured_ is replaced, by comparing with the old stop. The first measurement
    // counts as resting.
    const bool resting = !measured_ || size_ == *measured_;
    measured_ = next;
    if (resting) size_ = next;
    emit changed();
}

void HomeSheetModel::dragTo(double size) {
    size_ = std::clamp(size, HomeSheet::kMin, HomeSheet::kMax);
    emit changed();
}

void HomeSheetModel::release() {
    size_ = HomeSheet::nearestSnap(size_, HomeSheet::snaps(measured_));
    emit changed();
}

}  // namespace tavirol
