#include "shared/components/term_actions.h"

#include "shared/services/word_lists_service.h"

namespace tavirol {

namespace {

class WordListsServiceAdder final : public WordListAdder {
public:
    QCoro::Task<void> addTermsToWordListByName(std::vector<WordIsar> terms, QString name,
                                               WordListSource source) override {
        auto adding = wordListsServicePod().addTermsToWordListByName(std::move(terms), std::move(name), source);
        co_await adding;
    }
};

}  // namespace

const Pod<CurrentSpeakingCourse> currentSpeakingCoursePod;
const Pod<LearningAudio> learningAudioPod;
const Pod<DictionaryLookup> dictionaryLookupPod;
const Pod<TermViewSheet> termViewSheetPod;
const Pod<WordListAdder> wordListAdderPod([] { return std::make_shared<WordListsServiceAdder>(); });

}  // namespace tavirol
