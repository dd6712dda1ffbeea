/*
 * Decides, one backend item at a time, whether it becomes a suggestion. The caller owns the two
 * seen sets and passes them to every call, which is what drops repeats across pages as well as
 * within one.
 */
#include "dictionary_pick_terms_mapper.h"

#include "shared/services/collections/collection_notifier.h"

namespace tavirol::DictionaryPickTermsMapper {

namespace {
QString normalize(const QString& text) { return text.trimmed().toLower(); }
}  // namespace

bool isPickTermsCandidateValid(const ExploreCollectionWordViewData& item) {
    return !normalize(item.text).isEmpty() && !normalize(item.translation).isEmpty();
}

std::optional<PickSuggestion> mapCollectionItemToSearchSuggestion(const QSet<std::int64_t>& excludedSenseIds,
                                                                 const ExploreCollectionWordViewData& item,
                                                                 const LanguagePair& pair,
                                                                 QSet<std::int64_t>& seenSenseIds,
                                                                 QSet<QString>& seenKeys) {
    if (!isPickTermsCandidateValid(item)) return std::nullopt;
    // Sense ids of zero or below cannot identify a sense, so such items are dropped before they
    // reach the seen set.
    if (item.senseId <= 0 || excludedSenseIds.contains(item.senseId)) return std::nullopt;
    if (seenSenseIds.contains(item.senseId)) return std::nullopt;
    // Recorded before the key check on purpose of order: if sense 8 has the same key as an
    // accepted sense 7, it is dropped, yet 8 counts as seen and is not mapped again.
    seenSenseIds.insert(item.senseId);
    DictionaryTerm term = CollectionWords::toDictionaryTermFromCollectionItem(item, pair);
    if (seenKeys.contains(term.key())) return std::nullopt;
    seenKeys.insert(term.key());
    return std::make_shared<const DictionaryPickTermsSuggestion>(
        DictionaryPickTermsSuggestion::fromCollectionItem(item, std::move(term)));
}

}  // namespace tavirol::DictionaryPickTermsMapper
