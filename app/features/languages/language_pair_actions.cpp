#include "features/languages/language_pair_actions.h"

#include "shared/services/profile_service.h"

namespace tavirol {

const Pod<LanguagePairActions> languagePairActionsPod([] { return std::make_shared<LanguagePairActions>(); });

bool LanguagePairActions::languagePairExists(const LanguagePair& pair) const { return profileServicePod().languagePairExists(pair); }

QCoro::Task<void> LanguagePairActions::addLanguagePair(LanguagePair pair) {
    auto adding = profileServicePod().addLanguagePair(std::move(pair));
    co_await adding;
}

QCoro::Task<void> LanguagePairActions::setCurrentLanguagePair(LanguagePair pair) {
    auto setting = profileServicePod().setCurrentLanguagePair(std::move(pair));
    (void)co_await setting;
}

}  // namespace tavirol
