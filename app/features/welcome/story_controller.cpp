/*
 * Runs the story around one single-shot timer: each timeout goes through next() to show(), which
 * arms the timer again only while playing. setPages() supplies the count, and without pages
 * play(), next() and previous() return at once.
 */
#include "features/welcome/story_controller.h"

#include <algorithm>

namespace tavirol {

StoryController::StoryController(int pageDurationMs, QObject* parent)
    : QObject(parent), durationMs_(pageDurationMs), remainingMs_(pageDurationMs) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { next(); });
}

void StoryController::setPages(int count, int startAt) {
    if (count_ != count) {
        count_ = count;
        emit countChanged();
    }
    // The inner max keeps the upper bound at 0 for an empty set, as std::clamp needs low <= high.
    index_ = std::clamp(startAt, 0, std::max(0, count - 1));
    emit currentIndexChanged();
}

void StoryController::play() {
    if (closed_ || count_ == 0 || playing_) return;
    playing_ = true;
    started_.start();
    timer_.start(std::max(0, remainingMs_));
    emit playingChanged();
}

void StoryController::pause() {
    if (!playing_) return;
    playing_ = false;
    // Paused 1200 ms into a fresh 3000 ms page, this leaves 1800 ms for play() to arm.
    remainingMs_ = std::max<int>(0, remainingMs_ - static_cast<int>(started_.elapsed()));
    timer_.stop();
    emit playingChanged();
}

void StoryController::next() {
    if (closed_ || count_ == 0) return;
    show((index_ + 1) % count_);
}

void StoryController::previous() {
    if (closed_ || count_ == 0) return;
    show(std::max(0, index_ - 1));
}

void StoryController::close() {
    closed_ = true;
    timer_.stop();
    if (playing_) {
        playing_ = false;
        emit playingChanged();
    }
}

void StoryController::show(int index) {
    timer_.stop();
    index_ = index;
    remainingMs_ = durationMs_;
    emit currentIndexChanged();
    emit pageShown(index_);
    if (playing_) {
        started_.start();
        timer_.start(durationMs_);
    }
    // Sent even when playing_ did not change, because remainingMs notifies through this signal.
    emit playingChanged();
}

}  // namespace tavirol
