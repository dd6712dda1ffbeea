/*
 * Holds the signed-in user behind a mutex: reads hand out copies taken under the lock, and both
 * signIn() and signOut() go through set(), which stores the new state and then announces it.
 */
#include "base/session/current_user.h"

namespace tavirol {

const Pod<CurrentUser> currentUserPod([] { return std::make_shared<CurrentUser>(); });

std::optional<SignedInUser> CurrentUser::user() const {
    std::lock_guard lock(mutex_);
    return user_;
}

std::optional<QString> CurrentUser::uid() const {
    std::lock_guard lock(mutex_);
    if (!user_) return std::nullopt;
    return user_->uid;
}

std::optional<Instant> CurrentUser::createdAt() const {
    std::lock_guard lock(mutex_);
    if (!user_) return std::nullopt;
    return user_->createdAt;
}

bool CurrentUser::isSignedIn() const {
    std::lock_guard lock(mutex_);
    return user_.has_value();
}

QCoro::Task<std::optional<QString>> CurrentUser::idToken(bool forceRefresh) {
    std::shared_ptr<IdTokenSource> source;
    {
        std::lock_guard lock(mutex_);
        if (user_) source = user_->idTokens;
    }
    // Awaited without the lock; the copied pointer keeps the source alive through a sign-out.
    if (!source) co_return std::nullopt;
    co_return co_await source->idToken(forceRefresh);
}

void CurrentUser::signIn(SignedInUser user) { set(std::move(user)); }

void CurrentUser::signOut() { set(std::nullopt); }

void CurrentUser::set(std::optional<SignedInUser> user) {
    {
        std::lock_guard lock(mutex_);
        if (user_ == user) return;
        user_ = std::move(user);
    }
    // Emitted after unlocking: a directly connected slot may call user(), which locks the same
    // non-recursive mutex.
    emit changed();
}

}  // namespace tavirol
