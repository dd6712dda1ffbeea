#pragma once
// The one interface for the user's name, with its two back ends: the public backend's
// "me" family and the older backend's profile. Also the retry of the user-name fetch.
#include "api/http/http_client.h"
#include "api/me/me_api.h"
#include "api/profile/profile_api.h"
#include "base/async/sleep.h"
#include "base/errors/app_error.h"

#include <chrono>
#include <functional>
#include <optional>

namespace tavirol {

// Setting or generating a name failed; the message is meant for the user.
class UsernameRequestException : public AppError {
public:
    explicit UsernameRequestException(const QString& message) : AppError(message) {}
    const QString& message() const { return detail(); }
    QString toString() const { return QStringLiteral("UsernameRequestException: ") + message(); }
};

class UsernameSource {
public:
    virtual ~UsernameSource() = default;
    // The current name, or nothing when the user has none.
    virtual QCoro::Task<std::optional<QString>> getUsername() = 0;
    // Gives the name now in force.
    virtual QCoro::Task<QString> setUsername(QString username) = 0;
    virtual QCoro::Task<QString> generateUsername() = 0;
};

// Over the public backend.
class ServerUsernameSource final : public UsernameSource {
public:
    explicit ServerUsernameSource(std::shared_ptr<MeApi> me) : me_(std::move(me)) {}
    QCoro::Task<std::optional<QString>> getUsername() override;
    QCoro::Task<QString> setUsername(QString username) override;
    QCoro::Task<QString> generateUsername() override;

private:
    std::shared_ptr<MeApi> me_;
};

// Over the older backend.
class SupabaseUsernameSource final : public UsernameSource {
public:
    explicit SupabaseUsernameSource(std::shared_ptr<ProfileApi> profile) : profile_(std::move(profile)) {}
    QCoro::Task<std::optional<QString>> getUsername() override;
    QCoro::Task<QString> setUsername(QString username) override;
    QCoro::Task<QString> generateUsername() override;

private:
    std::shared_ptr<ProfileApi> profile_;
};

// The message of a failed name change on the public backend, from "details"."reason".
QString serverUsernameErrorMessage(const HttpException& error);

// The source that remote configuration chooses ("are_usernames_from_supabase").
std::shared_ptr<UsernameSource> chooseUsernameSource();

// The waits before the second and third attempt of a user-name fetch.
std::vector<std::chrono::milliseconds> profileRequestRetryDelays();
void setProfileRequestRetryDelays(std::vector<std::chrono::milliseconds> delays);

// Whether a failed user-name fetch is tried again: HTTP failures with status >= 500, and
// transport failures other than cancellation; never a refused answer without status.
bool isRetryableUsernameFailure(const std::exception_ptr& error);

// Whether the user name may be fetched, from the backend-login bootstrap state.
enum class ProfileUsernameGate { noUsername, waitForBackend, backendFailed, ready };

// The error value of a failed bootstrap: "Start-up bootstrap failed".
class StartupBootstrapFailed : public AppError {
public:
    StartupBootstrapFailed() : AppError("Start-up bootstrap failed") {}
};

// `State` is the bootstrap state record, with isSyncedFor(uid) and hasFailedFor(uid).
template <class State>
ProfileUsernameGate resolveProfileUsernameGate(const std::optional<State>& state, const std::optional<QString>& signedInUid,
                                               const QString& profileUid) {
    if (!signedInUid || profileUid.isEmpty()) return ProfileUsernameGate::noUsername;
    if (!state) return ProfileUsernameGate::waitForBackend;
    if (state->isSyncedFor(*signedInUid)) return ProfileUsernameGate::ready;
    if (state->hasFailedFor(*signedInUid)) return ProfileUsernameGate::backendFailed;
    return ProfileUsernameGate::waitForBackend;
}

// Runs `request`; after a failure that `retry` accepts, waits the next delay, asks `retry`
// again, and tries again. At most delays.size() + 1 attempts.
template <class T>
QCoro::Task<T> retryProfileRequest(std::function<QCoro::Task<T>()> request,
                                   std::vector<std::chrono::milliseconds> delays,
                                   std::function<bool(const std::exception_ptr&)> retry) {
    std::size_t attempt = 0;
    while (true) {
        std::exception_ptr failure;
        std::optional<T> result;
        try {
            result = co_await request();
        } catch (...) {
            failure = std::current_exception();
        }
        if (result) co_return std::move(*result);
        if (attempt >= delays.size() || !retry(failure)) std::rethrow_exception(failure);
        QCoro::Task<void> waiting = sleepAtLeast(delays[attempt]);
        co_await waiting;
        if (!retry(failure)) std::rethrow_exception(failure);
        ++attempt;
    }
}

}  // namespace tavirol
