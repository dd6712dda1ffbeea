/*
 * Stores requests by id in place of handing them to the system. Schedule and cancel edit that
 * store, pending reads it, and initialize keeps the tap handler so that a test can call it as a
 * tap would. Time plays no part: a scheduled request does not become shown by itself, so the test
 * fills shown.
 */
#pragma once
// Local notifications in memory: what is scheduled, what is shown, and taps on demand.
#include "platform/local_notifications.h"

#include <algorithm>
#include <map>

namespace tavirol::test {

class FakeLocalNotifications final : public LocalNotifications {
public:
    std::vector<LocalNotificationCategory> categories;
    TapHandler onTap;
    std::optional<LocalNotificationResponse> launchResponse;
    std::map<std::int64_t, LocalNotificationRequest> scheduledById;
    std::vector<std::int64_t> shown;
    std::vector<std::int64_t> cancelled;
    int initializeCalls = 0;
    bool failInitialize = false;
    bool failSchedule = false;

    QCoro::Task<void> initialize(std::vector<LocalNotificationCategory> cs, TapHandler handler) override {
        ++initializeCalls;
        // A failed attempt is counted but keeps the earlier categories and handler.
        if (failInitialize) throw LocalNotificationsError("fake initialisation failure");
        categories = std::move(cs);
        onTap = std::move(handler);
        co_return;
    }
    std::optional<LocalNotificationResponse> takeLaunchResponse() override {
        auto r = std::move(launchResponse);
        // Moving from an optional leaves it holding a value, so the reset is what makes a second
        // call return nothing.
        launchResponse.reset();
        return r;
    }
    QCoro::Task<void> schedule(LocalNotificationRequest request) override {
        if (failSchedule) throw LocalNotificationsError("fake schedule failure");
        // A request with an id already in use replaces the earlier one.
        scheduledById[request.id] = std::move(request);
        co_return;
    }
    QCoro::Task<void> cancel(std::int64_t id) override {
        // Recorded even when the id is unknown. The notification is removed whether it was still
        // waiting or already shown.
        cancelled.push_back(id);
        scheduledById.erase(id);
        shown.erase(std::remove(shown.begin(), shown.end(), id), shown.end());
        co_return;
    }
    QCoro::Task<std::vector<PendingLocalNotification>> pending() override {
        std::vector<PendingLocalNotification> out;
        for (const auto& [id, r] : scheduledById) out.push_back({id, r.title, r.body, r.payload});
        co_return out;
    }
    QCoro::Task<std::vector<std::int64_t>> shownIds() override {
        std::vector<std::int64_t> copy = shown;  // co_return moves from a member
        co_return copy;
    }

    std::vector<std::int64_t> scheduledIds() const {
        std::vector<std::int64_t> ids;
        for (const auto& [id, r] : scheduledById) ids.push_back(id);
        return ids;
    }
};

}  // namespace tavirol::test
