#pragma once
// What the language screens ask of the courses: whether the user has a pair, adding a pair
// (it becomes current) and making an existing pair current. Bound to ProfileService.
#include "base/di/pod.h"
#include "shared/models/language_pair.h"

#include <QCoro/QCoroTask>

namespace tavirol {

class LanguagePairActions {
public:
    virtual ~LanguagePairActions() = default;
    virtual bool languagePairExists(const LanguagePair& pair) const;
    virtual QCoro::Task<void> addLanguagePair(LanguagePair pair);
    virtual QCoro::Task<void> setCurrentLanguagePair(LanguagePair pair);
};

extern const Pod<LanguagePairActions> languagePairActionsPod;

}  // namespace tavirol
