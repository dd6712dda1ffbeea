#pragma once
// Fakes of what the account layer needs from higher layers: the term store's side of a
// user change, the review prompt and the router. Each records what it was asked.
#include "services/firebase/account_ports.h"

#include <QCoroTimer>
#include <QStringList>

namespace tavirol::test {

class FakeUserTermStore final : public UserTermStore {
public:
    QStringList calls;  // "change <uid|null>", "refresh <uid>", "deleteProfile", "reviewDate"
    std::optional<QString> step;
    std::int64_t appOpens = 0;  // the count before the next increment
    bool failRefresh = false;
    int refreshDelayMs = 0;

    QCoro::Task<void> handleAuthUserChanged(std::optional<CloudUser> user) override {
        calls.append(QStringLiteral("change ") + (user ? user->uid : QStringLiteral("null")));
        co_return;
    }
    std::optional<QString> onboardingStep() const override { return step; }
    QCoro::Task<void> refreshRemoteBootstrap(CloudUser user) override {
        calls.append(QStringLiteral("refresh ") + user.uid);
        if (refreshDelayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(refreshDelayMs));
        if (failRefresh) throw AppError("fake refresh failure");
    }
    QCoro::Task<std::optional<std::int64_t>> incrementAppOpenCountForAuthorizedUser() override {
        co_return ++appOpens;
    }
    void setLastReviewRequestDate(Instant) override { calls.append(QStringLiteral("reviewDate")); }
    QCoro::Task<void> deleteProfile() override {
        calls.append(QStringLiteral("deleteProfile"));
        co_return;
    }
};

class FakeReviewRequester final : public ReviewRequester {
public:
    int requests = 0;
    QCoro::Task<void> requestReview(bool, std::function<void()> onSuccess) override {
        ++requests;
        if (onSuccess) onSuccess();
        co_return;
    }
};

class FakeUserChangeNavigator final : public UserChangeNavigator {
public:
    bool initialized = true;
    QString route = QStringLiteral("home");
    QStringList calls;  // "redirect signedIn|signedOut", "restore"
    bool isAppInitialized() const override { return initialized; }
    QString currentRouteName() const override { return route; }
    void redirectOnUserChange(bool isSignedIn) override {
        calls.append(isSignedIn ? QStringLiteral("redirect signedIn") : QStringLiteral("redirect signedOut"));
    }
    void redirectToRestoreOnboardingSession() override { calls.append(QStringLiteral("restore")); }
};

}  // namespace tavirol::test
