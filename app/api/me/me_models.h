#pragma once
// Records of the "me" family: the profile change, its answer and the marketing attribution.
#include "api/api_json.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavirol {

struct PatchMeRequest {
    std::optional<QString> displayName;
    std::optional<QString> ageRange;
    std::optional<QString> learningTime;
    std::optional<QString> proficiencyLevel;
    std::optional<std::vector<QString>> goals;
    std::optional<std::vector<QString>> interests;
    std::optional<std::int64_t> notificationTime;
    Json toJson() const;  // only the present fields, in this order
};

struct MeResponse {
    std::optional<QString> displayName;
    std::optional<QString> ageRange;
    std::optional<QString> learningTime;
    std::optional<QString> proficiencyLevel;
    std::vector<QString> goals;
    std::vector<QString> interests;
    std::optional<std::int64_t> notificationTime;
    static MeResponse fromJson(const Json& j);
};

// The marketing attribution captured from links.
struct MarketingAttributionPatch {
    std::optional<QString> fbclid;
    std::optional<QString> fbc;
    std::optional<QString> fbp;
    std::optional<QString> eventSourceUrl;
    std::optional<QString> branchReferringLink;
    std::optional<QString> branchLinkId;
    bool hasUsefulData() const;
    Json toJson() const;  // only the non-empty values, trimmed
};

}  // namespace tavirol
