#pragma once
// FeatureReveal: one feature of the application revealed to one user. FeatureRevealCode
// names the features, their reveal order and the interface elements highlighted while each
// is revealed. Stored as the collection "FeatureReveal".
#include "base/time/instant.h"
#include "services/isar/isar.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// Interface elements that a feature reveal can highlight.
enum class HighlightedWidget {
    exploreNavigationTabButton,
    addWordTabButton,
    homeMenuTileWords,
    audioNavigationTabButton,
    createStoryWidget,
    createAudioListWidget,
    exploreScreenPublicDeckTab,
};

// Values in declaration order.
enum class FeatureRevealCode {
    publicDeckCreateWithoutReward,
    wordOfTheDay,
    exploreGroups,
    typeNecessaryWord,
    listOfWords,
    manageWords,
    groupsSelection,
    createStory,
    createList,
    publicDeckToView,
    publicDeckCreate,
};

namespace FeatureRevealCodes {
// Every value, in declaration order.
const std::vector<FeatureRevealCode>& all();
// The code text stored in FeatureReveal.codeString ("word_of_the_day", ...).
QString toStored(FeatureRevealCode c);
// The code of a stored text; none for a text that names no code.
std::optional<FeatureRevealCode> fromStored(const QString& text);
// The position in the reveal sequence (from 0); codes outside the sequence give 10.
std::int64_t orderToReveal(FeatureRevealCode c);
// The elements highlighted while the feature is revealed, in order; may be empty.
std::vector<HighlightedWidget> highlightedWidget(FeatureRevealCode c);
QString name(FeatureRevealCode c);
// "FeatureRevealCode.<name>"
QString toString(FeatureRevealCode c);
}  // namespace FeatureRevealCodes

struct FeatureReveal {
    isar::Id id = isar::kAutoIncrement;
    QString codeString;                         // "codeString"
    std::optional<std::int64_t> orderToReveal;  // "orderToReveal"
    Instant revealDate;                         // "revealDate" (the epoch when missing)
    QString userId;                             // "userId"

    FeatureReveal() = default;
    FeatureReveal(QString userId, Instant revealDate, QString codeString, std::int64_t orderToReveal)
        : codeString(std::move(codeString)), orderToReveal(orderToReveal), revealDate(revealDate),
          userId(std::move(userId)) {}

    bool operator==(const FeatureReveal&) const = default;

    static const isar::CollectionSchema<FeatureReveal>& isarSchema();
};

// The query operations of the collection.
namespace FeatureRevealQuery {
isar::Condition userIdEqualTo(const QString& userId);
// Case-sensitive.
isar::Condition codeStringEqualTo(const QString& code);
isar::Query<FeatureReveal>& sortByOrderToReveal(isar::Query<FeatureReveal>& query);
// The orderToReveal values of the matching records alone.
std::vector<std::optional<std::int64_t>> orderToRevealProperty(const isar::Query<FeatureReveal>& query);
}  // namespace FeatureRevealQuery

}  // namespace tavirol
