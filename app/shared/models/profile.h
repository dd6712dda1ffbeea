#pragma once
// The local copy of the signed-in user's profile: one stored record with the fixed id 0,
// so saving a profile replaces the stored one.
#include "base/time/instant.h"
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"
#include "shared/models/onboarding_data.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavirol {

struct Profile {
    static constexpr std::int64_t kFixedId = 0;

    std::int64_t id = kFixedId;
    std::optional<QString> currentLanguagePairString;          // older versions' current pair
    std::optional<std::vector<QString>> languagePairsStrings;  // older versions' pairs; unused
    std::optional<Instant> lastReviewRequestDate;
    std::optional<std::int64_t> notificationTime;  // hour of the daily reminder
    std::optional<OnboardingData> onboardingData;
    std::optional<OnboardingStep> onboardingStep;  // stored by name
    std::optional<std::vector<QString>> recentCollectionsIds = std::vector<QString>{};  // oldest first
    std::int64_t swipeSessionsCount = 0;
    QString uid;
    bool showDebugFeatures = false;  // not stored

    // An empty profile of the user.
    static Profile empty(const QString& uid = {}) {
        Profile p;
        p.uid = uid;
        return p;
    }

    // A new profile for the user id with id 0; carries every field except the two legacy
    // pair fields, which are none in the copy.
    Profile copyWith(const QString& newUid) const;

    // "Profile(uid: ..., recentCollectionsIds: ..., swipeSessionsCount: ..., ...)"
    QString toString() const;

    static const isar::CollectionSchema<Profile>& isarSchema();

    bool operator==(const Profile&) const = default;
};

namespace ProfileQuery {
isar::Condition uidEqualTo(const QString& uid);
}

}  // namespace tavirol
