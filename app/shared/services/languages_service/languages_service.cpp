/*
 * Produces the sorted list of learning languages for an interface locale. The load fetches the
 * public models and converts them, passing voice groups down from parent languages to variants
 * that have none; if fetching or converting throws, the list is built from the country code table
 * instead. Both paths end in the same sort.
 */
#include "shared/services/languages_service/languages_service.h"

#include "shared/utils/country_code_map.h"

#include <QHash>
#include <QSet>

namespace tavirol {

const Pod<LanguagesService> languagesServicePod([] { return std::make_shared<LanguagesService>(); });

const FuturePodFamily<QString, std::vector<LearningLanguage>> learningLanguagesPod(
    [](QString uiLocale) -> QCoro::Task<std::vector<LearningLanguage>> {
        const auto service = languagesServicePod.get();
        auto loading = service->load(std::move(uiLocale));
        co_return co_await loading;
    });

QCoro::Task<std::vector<LearningLanguage>> LanguagesService::load(QString uiLocale) {
    std::vector<LearningLanguage> out;
    try {
        auto fetch = languagesApiPod().fetchLanguages();
        const auto models = co_await fetch;
        // Assigned once the whole list is built, so a failure halfway leaves no partial entries
        // beside the fallback ones.
        out = buildFromPublicLanguages(models, uiLocale);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Falling back to bundled learning languages"), LogError(e));
        out = bundledFallbackLanguages();
    }
    // Sorted by the names just set, so the order within a rank can differ between interface
    // locales.
    LearningLanguageList::sort(out);
    co_return out;
}

namespace {

// The voice groups of a code: its own, else its parent chain's; a code met twice ends the
// walk with none.
std::vector<QString> groupsOf(const QString& code, const QHash<QString, PublicLanguageModel>& index, QSet<QString>& visited) {
    // The walk also ends with none at a code or parent that the index does not hold.
    const auto it = index.constFind(code);
    if (it == index.cend()) return {};
    if (!it->audioGroups.empty()) return it->audioGroups;
    // With a and b as each other's parent and both without groups, the walk for a starts with a
    // visited, adds b, comes back to a and stops here.
    if (visited.contains(code)) return {};
    visited.insert(code);
    if (!it->parentCode || !index.contains(*it->parentCode)) return {};
    return groupsOf(*it->parentCode, index, visited);
}

}  // namespace

std::vector<LearningLanguage> LanguagesService::buildFromPublicLanguages(const std::vector<PublicLanguageModel>& models,
                                                                         const QString& uiLocale) {
    QHash<QString, PublicLanguageModel> index;
    // For a code listed twice the index keeps the later model, while both entries still reach the
    // result.
    for (const auto& m : models) index.insert(m.code, m);
    std::vector<LearningLanguage> out;
    out.reserve(models.size());
    for (const auto& m : models) {
        PublicLanguageModel model = m;
        // A model with its own groups is left as it is. Lookups go through the index of unmodified
        // models, so it does not matter whether a parent comes before or after its variant in the
        // list.
        if (model.audioGroups.empty() && model.parentCode) {
            QSet<QString> visited{model.code};
            auto inherited = index.contains(*model.parentCode) ? groupsOf(*model.parentCode, index, visited)
                                                               : std::vector<QString>{};
            if (!inherited.empty()) model = model.copyWith(std::move(inherited));
        }
        out.push_back(LearningLanguage::fromPublicLanguage(model, uiLocale));
    }
    return out;
}

std::vector<LearningLanguage> LanguagesService::bundledFallbackLanguages() {
    // Keyed by the full code, language and country together, so a name applies just to that
    // pairing; other codes take the display name table's answer.
    static const QHash<QString, QString> renamed = {{QStringLiteral("pt-PT"), QStringLiteral("Portuguese")},
                                                    {QStringLiteral("fr-FR"), QStringLiteral("French")},
                                                    {QStringLiteral("zh-CN"), QStringLiteral("Chinese")}};
    std::vector<LearningLanguage> out;
    for (const auto& [key, country] : CountryCodeMap::entries()) {
        LearningLanguage l;
        l.languageCode = QString::fromLatin1(key);
        if (country) l.countryCode = QString::fromLatin1(country);
        // A table row without a country gives a bare language code and leaves countryCode unset.
        l.code = country ? l.languageCode + QLatin1Char('-') + *l.countryCode : l.languageCode;
        l.name = l.nativeName = renamed.value(l.code, LearningLanguage::displayNameForCode(l.code));
        out.push_back(std::move(l));
    }
    return out;
}

}  // namespace tavirol
