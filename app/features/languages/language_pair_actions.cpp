/*
 * Forwards the language screens' requests to ProfileService and gives them a way to start such a
 * task without awaiting it. The methods are virtual and reached through a pod, so callers do not
 * depend on the profile service directly.
 */
#include "features/languages/language_pair_actions.h"

#include "services/logger/logger_service.h"
#include "shared/services/profile_service.h"

namespace tavirol {

void runDetached(QCoro::Task<void> task, const DevLogger& log, const char* what) {
    // Task, logger and text are passed as parameters, not captured: they are then kept in the
    // coroutine's frame and outlive both this call and the temporary lambda. Catching here matters
    // because no caller awaits the result, so an exception would otherwise go unreported.
    [](QCoro::Task<void> t, DevLogger log, QString what) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception& e) {
            log.warning(what, LogError(e));
        }
    }(std::move(task), log, QString::fromLatin1(what));
}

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

LanguagePair LanguagePairActions::currentLanguagePair() const { return profileServicePod().currentLanguagePair(); }

QCoro::Task<void> LanguagePairActions::setCurrentLearningCourse(LearningCourse course) {
    auto setting = profileServicePod().setCurrentLearningCourse(std::move(course));
    (void)co_await setting;
}

QCoro::Task<void> LanguagePairActions::removeLanguagePair(LanguagePair pair) {
    auto removing = profileServicePod().removeLanguagePair(std::move(pair));
    co_await removing;
}

}  // namespace tavirol
