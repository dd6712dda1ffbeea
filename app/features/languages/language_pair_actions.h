#pragma once
// What the language screens ask of the courses: the current pair, whether the user has a
// pair, adding a pair (it becomes current), making an existing pair or course current and
// removing a pair. Bound to ProfileService.
#include "base/di/pod.h"
#include "shared/models/language_pair.h"
#include "shared/models/learning_course.h"

#include <QCoro/QCoroTask>

namespace tavirol {

class LanguagePairActions {
public:
    virtual ~LanguagePairActions() = default;
    virtual bool languagePairExists(const LanguagePair& pair) const;
    virtual QCoro::Task<void> addLanguagePair(LanguagePair pair);
    virtual QCoro::Task<void> setCurrentLanguagePair(LanguagePair pair);
    virtual LanguagePair currentLanguagePair() const;
    virtual QCoro::Task<void> setCurrentLearningCourse(LearningCourse course);
    // Refuses the last pair with its toast.
    virtual QCoro::Task<void> removeLanguagePair(LanguagePair pair);
};

extern const Pod<LanguagePairActions> languagePairActionsPod;

class DevLogger;

// Runs a language action without waiting for it; a failure is logged as a warning under `what`.
void runDetached(QCoro::Task<void> task, const DevLogger& log, const char* what);

}  // namespace tavirol
