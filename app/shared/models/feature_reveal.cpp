/*
 * Keeps the fixed facts about each reveal code in one table and answers lookups from it, in both
 * directions between code and stored text. The lookups by code go through info(), which uses the
 * enum value as a row index, while fromStored() searches the rows by text. The rest ties the
 * FeatureReveal record to its collection: the schema registers the property names, and the query
 * helpers refer to the same names as plain strings, so the two must be changed together.
 */
#include "shared/models/feature_reveal.h"

#include <array>

namespace tavirol {

namespace {

struct CodeInfo {
    FeatureRevealCode code;
    const char* name;
    const char* text;
    std::int64_t order;
    std::vector<HighlightedWidget> widgets;
};

// The table is a function-local static, built on first use, so callers do not depend on the
// initialisation order of other globals.
const std::vector<CodeInfo>& table() {
    using H = HighlightedWidget;
    using C = FeatureRevealCode;
    static const std::vector<CodeInfo> t = {
        {C::publicDeckCreateWithoutReward, "publicDeckCreateWithoutReward", "public_deck_create_without_reward", 10, {}},
        {C::wordOfTheDay, "wordOfTheDay", "word_of_the_day", 0, {H::exploreNavigationTabButton}},
        {C::exploreGroups, "exploreGroups", "explore_groups", 1, {H::exploreNavigationTabButton}},
        {C::typeNecessaryWord, "typeNecessaryWord", "type_necessary_word", 2, {H::addWordTabButton}},
        {C::listOfWords, "listOfWords", "list_of_words", 3, {H::homeMenuTileWords}},
        {C::manageWords, "manageWords", "manage_words", 4, {H::homeMenuTileWords}},
        {C::groupsSelection, "groupsSelection", "groups_selection", 5, {H::homeMenuTileWords}},
        {C::createStory, "createStory", "create_story", 6, {H::audioNavigationTabButton, H::createStoryWidget}},
        {C::createList, "createList", "create_list", 7, {H::audioNavigationTabButton, H::createAudioListWidget}},
        {C::publicDeckToView, "publicDeckToView", "public_deck_to_view", 8,
         {H::exploreNavigationTabButton, H::exploreScreenPublicDeckTab}},
        {C::publicDeckCreate, "publicDeckCreate", "public_deck_create", 9,
         {H::exploreNavigationTabButton, H::exploreScreenPublicDeckTab}},
    };
    return t;
}

// Rows must stand in the declaration order of FeatureRevealCode, because the index is not checked
// against the row's code. The row position is not the reveal order: wordOfTheDay is row 1 but has
// order 0.
const CodeInfo& info(FeatureRevealCode c) { return table()[static_cast<std::size_t>(c)]; }

}  // namespace

namespace FeatureRevealCodes {

const std::vector<FeatureRevealCode>& all() {
    // Derived from the table, so a new row appears here without a second list to maintain.
    static const std::vector<FeatureRevealCode> codes = [] {
        std::vector<FeatureRevealCode> v;
        for (const auto& i : table()) v.push_back(i.code);
        return v;
    }();
    return codes;
}

QString toStored(FeatureRevealCode c) { return QString::fromLatin1(info(c).text); }

// The match is exact and uses the stored text, not the name: "explore_groups" gives exploreGroups,
// while "exploreGroups" gives none. Changing a text in the table would therefore leave records
// saved under the old one unrecognised.
std::optional<FeatureRevealCode> fromStored(const QString& text) {
    for (const auto& i : table()) {
        if (text == QLatin1String(i.text)) return i.code;
    }
    return std::nullopt;
}

std::int64_t orderToReveal(FeatureRevealCode c) { return info(c).order; }
std::vector<HighlightedWidget> highlightedWidget(FeatureRevealCode c) { return info(c).widgets; }
QString name(FeatureRevealCode c) { return QString::fromLatin1(info(c).name); }
QString toString(FeatureRevealCode c) { return QStringLiteral("FeatureRevealCode.") + name(c); }

}  // namespace FeatureRevealCodes

const isar::CollectionSchema<FeatureReveal>& FeatureReveal::isarSchema() {
    static const auto schema = isar::CollectionSchema<FeatureReveal>("FeatureReveal", &FeatureReveal::id)
                                   .property("codeString", &FeatureReveal::codeString)
                                   .property("orderToReveal", &FeatureReveal::orderToReveal)
                                   .property("revealDate", &FeatureReveal::revealDate)
                                   .property("userId", &FeatureReveal::userId);
    return schema;
}

namespace FeatureRevealQuery {

isar::Condition userIdEqualTo(const QString& userId) { return isar::Condition::equalTo("userId", userId); }

isar::Condition codeStringEqualTo(const QString& code) { return isar::Condition::equalTo("codeString", code); }

isar::Query<FeatureReveal>& sortByOrderToReveal(isar::Query<FeatureReveal>& query) {
    return query.sortBy("orderToReveal");
}

// The values are optional because a record may carry no order.
std::vector<std::optional<std::int64_t>> orderToRevealProperty(const isar::Query<FeatureReveal>& query) {
    return query.property("orderToReveal", &FeatureReveal::orderToReveal);
}

}  // namespace FeatureRevealQuery

}  // namespace tavirol
