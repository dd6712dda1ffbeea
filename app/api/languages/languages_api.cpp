/*
 * Fetches the learnable languages through the shared public API service and converts each one to
 * and from JSON. fetchLanguages reloads the base address, awaits the GET, insists on an array and
 * passes every object in it to PublicLanguageModel::fromJson. toJson writes the same keys that
 * fromJson reads, so the output of one is input for the other.
 */
#include "api/languages/languages_api.h"

namespace tavirol {

PublicLanguageModel PublicLanguageModel::fromJson(const Json& j) {
    PublicLanguageModel m;
    m.code = json::requiredString(j, "code");
    m.name = json::requiredString(j, "name");
    m.nativeName = json::stringOr(j, "native_name", {});
    m.rtl = json::boolOr(j, "rtl", false);
    m.parentCode = json::optionalString(j, "parent_code");
    // A missing audio_groups, or one that is not an array, leaves the list empty and does not fail
    // the language.
    if (const Json* groups = json::member(j, "audio_groups"); groups && groups->is_array())
        m.audioGroups = json::textItems(*groups);
    return m;
}

Json PublicLanguageModel::toJson() const {
    Json j = Json::object();
    j["code"] = code.toStdString();
    j["name"] = name.toStdString();
    j["native_name"] = nativeName.toStdString();
    j["rtl"] = rtl;
    // An unset parent is written as an explicit null, so the key appears in every output.
    j["parent_code"] = parentCode ? Json(parentCode->toStdString()) : Json(nullptr);
    j["audio_groups"] = Json::array();
    for (const auto& g : audioGroups) j["audio_groups"].push_back(g.toStdString());
    return j;
}

LanguagesApi::LanguagesApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

const Pod<LanguagesApi> languagesApiPod([] { return std::make_shared<LanguagesApi>(publicApiServicePod.get()); });

QCoro::Task<std::vector<PublicLanguageModel>> LanguagesApi::fetchLanguages() {
    api_->reloadBaseUrl();
    auto call = requestAny(*api_, makeRequest("GET", QStringLiteral("/api/v1/public/languages")),
                           FamilyCall{log_, QStringLiteral("Failed to fetch languages"), {}});
    const Json body = co_await std::move(call);
    if (!body.is_array()) {
        const QString text = QStringLiteral("Unexpected languages response shape");
        log_.error(text);
        throw FormatException(text);
    }
    std::vector<PublicLanguageModel> out;
    // Elements that are not objects are skipped, so a list of one object and the number 5 gives
    // one language. An exception from fromJson, by contrast, ends the whole fetch and no partial
    // list is returned.
    for (const auto& item : body)
        if (item.is_object()) out.push_back(PublicLanguageModel::fromJson(item));
    co_return out;
}

}  // namespace tavirol
