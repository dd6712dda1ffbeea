#pragma once
// LanguagesService builds the catalogue of learning languages from the backend's list, or
// from the built-in list when that fails; learningLanguagesPod shares one load per interface
// locale (keyed by its tag, "en-US") for the life of the application.
#include "api/languages/languages_api.h"
#include "base/di/pod_family.h"
#include "services/logger/logger_service.h"
#include "shared/services/languages_service/learning_language.h"

#include <QCoro/QCoroTask>
#include <vector>

namespace tavirol {

class LanguagesService {
public:
    // The catalogue for an interface locale, sorted; the built-in list when the endpoint
    // or the building of its entries fails. Never throws.
    QCoro::Task<std::vector<LearningLanguage>> load(QString uiLocale);

    // The endpoint's entries in its order, each variant without voice groups taking those
    // of its parent chain (a cycle ends with none).
    static std::vector<LearningLanguage> buildFromPublicLanguages(const std::vector<PublicLanguageModel>& models,
                                                                  const QString& uiLocale);
    // One entry per flag-table language, in the table's order, with English names.
    static std::vector<LearningLanguage> bundledFallbackLanguages();

private:
    DevLogger log_{QStringLiteral("languages-service")};
};

extern const Pod<LanguagesService> languagesServicePod;
// The sorted catalogue of an interface locale tag.
extern const FuturePodFamily<QString, std::vector<LearningLanguage>> learningLanguagesPod;

}  // namespace tavirol
