#pragma once
// The placement test's words from the loaded local word dictionaries (the collection
// store): each entry with its English text and its translations and examples by language.
#include "features/placement_test/placement_test_notifier.h"

namespace tavirol {

class CollectionPlacementWords final : public PlacementWordsCatalogue {
public:
    QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode> locales) override;
    // English is among the translations, under "en".
    std::vector<PlacementDictionaryWord> loadedWords() const override;
};

}  // namespace tavirol
