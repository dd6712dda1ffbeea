#pragma once
// LanguagesApi: the catalogue of languages that can be learned, "/api/v1/public/languages".
#include "api/public_api/public_api_service.h"

#include <optional>
#include <vector>

namespace tavirol {

struct PublicLanguageModel {
    QString code;
    QString name;
    QString nativeName;
    bool rtl = false;
    std::optional<QString> parentCode;
    std::vector<QString> audioGroups;

    static PublicLanguageModel fromJson(const Json& j);
    Json toJson() const;
    PublicLanguageModel copyWith(std::vector<QString> groups) const {
        PublicLanguageModel c = *this;
        c.audioGroups = std::move(groups);
        return c;
    }
    bool operator==(const PublicLanguageModel&) const = default;
};

class LanguagesApi {
public:
    explicit LanguagesApi(std::shared_ptr<PublicApiService> api);
    // Reloads the base address, then fetches; "Unexpected languages response shape" when
    // the answer is not a list.
    QCoro::Task<std::vector<PublicLanguageModel>> fetchLanguages();

private:
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("languages-api")};
};

extern const Pod<LanguagesApi> languagesApiPod;

}  // namespace tavirol
