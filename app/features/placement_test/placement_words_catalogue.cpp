/*
 * Adapts the collection store to the word catalogue that the placement test reads, copying each
 * loaded entry into a plain PlacementDictionaryWord.
 */
#include "features/placement_test/placement_words_catalogue.h"

#include "shared/services/collections/collection_notifier.h"

namespace tavirol {

QCoro::Task<void> CollectionPlacementWords::ensureWordsForLocales(std::vector<LocaleCode> locales) {
    auto ensuring = collectionProvider().ensureWordsForLocales(std::move(locales));
    co_await ensuring;
}

std::vector<PlacementDictionaryWord> CollectionPlacementWords::loadedWords() const {
    std::vector<PlacementDictionaryWord> out;
    const auto words = collectionProvider().words();
    // No loaded words gives an empty list, not an error.
    if (!words) return out;
    out.reserve(words->ordered.size());
    for (const DictionaryTermRef& term : words->ordered) {
        if (!term) continue;
        PlacementDictionaryWord w;
        w.text = term->englishText();
        // English is entered first, so a non-empty "en" translation of the entry replaces it
        // below. Empty translations and examples are left out, which lets the lookups report them
        // as missing and the caller use its fallback.
        w.translations[QStringLiteral("en")] = term->englishText();
        for (auto it = term->translations().cbegin(); it != term->translations().cend(); ++it)
            if (!it.value().isEmpty()) w.translations[it.key()] = it.value();
        for (auto it = term->examplesOfUse().cbegin(); it != term->examplesOfUse().cend(); ++it)
            if (!it.value().isEmpty()) w.examples[it.key()] = it.value();
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace tavirol
