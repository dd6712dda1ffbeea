/*
 * Defines the bindings behind a long press on a word. Adding to a list and looking up a term
 * default to thin adapters over existing services; the course, audio and sheet bindings have no
 * default here.
 */
#include "shared/components/term_actions.h"

#include "shared/services/collections/collection_notifier.h"
#include "shared/services/word_lists_service.h"

namespace tavirol {

namespace {

class WordListsServiceAdder final : public WordListAdder {
public:
    QCoro::Task<void> addTermsToWordListByName(std::vector<WordIsar> terms, QString name,
                                               WordListSource source) override {
        auto adding = wordListsServicePod().addTermsToWordListByName(std::move(terms), std::move(name), source);
        // An exception from the service passes through this await to whoever awaits the returned
        // task.
        co_await adding;
    }
};

class LoadedDictionaryLookup final : public DictionaryLookup {
public:
    std::optional<QString> findTermByText(const QString& text, const QString& locale) const override {
        // Only the entry's key is handed on, so callers need not know the dictionary's own type.
        if (auto term = collectionProvider().findTermByText(text, LocaleCode(locale))) return term->key();
        return std::nullopt;
    }
};

}  // namespace

const Pod<CurrentSpeakingCourse> currentSpeakingCoursePod;
const Pod<LearningAudio> learningAudioPod;
const Pod<DictionaryLookup> dictionaryLookupPod([] { return std::make_shared<LoadedDictionaryLookup>(); });
const Pod<TermViewSheet> termViewSheetPod;
const Pod<WordListAdder> wordListAdderPod([] { return std::make_shared<WordListsServiceAdder>(); });

}  // namespace tavirol
