#pragma once
// FeatureRevealRepository: one FeatureReveal record per user key and revealed feature.
// The current feature is the first of the fixed sequence that holds no record.
#include "shared/models/feature_reveal.h"
#include "shared/repositories/base_repository.h"

#include <optional>
#include <vector>

namespace tavirol {

class FeatureRevealRepository : public BaseRepository<FeatureReveal> {
public:
    using BaseRepository::BaseRepository;

    // Stores a new record (user key, now, the code's text and order).
    QCoro::Task<void> revealFeature(FeatureRevealCode code, QString userKey) const;
    QCoro::Task<std::vector<FeatureReveal>> getRevealedFeatures(QString userKey) const;
    QCoro::Task<bool> isRevealed(FeatureRevealCode code, QString userKey) const;
    // The current feature, or none when every feature is revealed.
    QCoro::Task<std::optional<FeatureRevealCode>> getNextFeatureCodeToReveal(QString userKey) const;
    // Deletes the user key's records in one write transaction.
    QCoro::Task<void> deleteAllRevealsForUser(QString userKey) const;

    // The current feature for these stored orders: the smallest order that no record holds
    // (repeats are passed over), as the first code in declaration order with that order.
    static std::optional<FeatureRevealCode> nextFeatureCode(std::vector<std::int64_t> orders);
};

}  // namespace tavirol
