/*
 * Backs the explore screen's catalogue tab and the opening of a collection from it. The view model
 * turns the current language pair and interface locale into a request key and listens to the
 * request provider for that key, which makes the collection notifier fetch. The provider's value
 * is not used: rows, loading and empty state are read from the notifier each time QML asks.
 * Changes of the pair or locale go through follow(), which may replace the key, while changes of
 * the notifier are passed on directly as changed().
 */
#include "features/explore/explore_collections.h"

#include "api/client_environment.h"
#include "core/navigation/app_navigation.h"
#include "features/explore/explore_collection_modal.h"
#include "features/languages/language_pair_actions.h"
#include "services/i18n/i18n_service.h"
#include "shared/extensions/string_ext.h"
#include "shared/helpers/guarded.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/profile_service.h"

namespace tavirol {

namespace {
// The key is taken by value so that the coroutine's own frame holds it across both awaits. The
// fetched catalogue stays in the notifier, and the returned true only marks completion.
QCoro::Task<bool> exploreCatalogRequestRun(ExploreCatalogRequestKey key) {
    CollectionNotifier& notifier = collectionProvider();
    auto first = notifier.fetchCatalogForPair(key.pair, false, key.uiLocale);
    co_await first;
    // Emptiness is judged by the notifier's list once the first fetch has finished, so the two
    // fetches must stay in sequence. The second differs only in its flag and runs at most once per
    // request.
    if (notifier.collections().empty()) {
        auto forced = notifier.fetchCatalogForPair(key.pair, true, key.uiLocale);
        co_await forced;
    }
    co_return true;
}

// Read afresh on each call, so request keys and titles follow the locale in force at that moment.
LocaleCode exploreCollectionsUiLocale() {
    const UiLocale& ui = i18nServicePod().currentLocale();
    return LocaleCode::fromSubtags(ui.languageCode, ui.scriptCode, ui.countryCode);
}
}  // namespace

const FuturePodFamily<ExploreCatalogRequestKey, bool> exploreCatalogRequestProvider(
    [](ExploreCatalogRequestKey key) { return exploreCatalogRequestRun(std::move(key)); }, FamilyDisposal::autoDispose);

// With the code "street_food" and the localized title "Street_Food", the lower-cased title equals
// the code and is rejected. The code then becomes "street-food" before it is unslugified and
// capitalised.
QString ExploreCollections::resolveCategoryTitle(const DictionaryCategory& category, const LocaleCode& uiLocale) {
    const QString t = category.getLocaleTitle(uiLocale).trimmed();
    const QString lower = t.toLower();
    if (!t.isEmpty() && lower != category.id.trimmed().toLower() && lower != category.code.trimmed().toLower()) return t;
    const QString source = category.code.trimmed().isEmpty() ? category.id : category.code;
    const QString made = StringExt::capitalizeEachWord(StringExt::unslugify(QString(source).replace(QLatin1Char('_'), QLatin1Char('-')))).trimmed();
    // If neither code nor id yields any text, the trimmed localized title is returned after all,
    // so the result is empty only when that is empty too.
    return made.isEmpty() ? t : made;
}

std::vector<ExploreCollectionRow> ExploreCollections::buildRows(
    const std::vector<DictionaryCategory>& categories,
    const std::function<std::vector<DictionaryCollection>(const DictionaryCategory&)>& collectionsOf,
    const LocaleCode& uiLocale) {
    std::vector<ExploreCollectionRow> rows;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        std::vector<DictionaryCollection> collections = collectionsOf(categories[i]);
        // Skipped categories leave gaps in the indexes: of three categories with an empty second
        // one, the rows carry 0 and 2. An index must therefore not be used as a position in the
        // returned vector.
        if (collections.empty()) continue;
        rows.push_back({std::move(collections), resolveCategoryTitle(categories[i], uiLocale), static_cast<int>(i),
                        categories[i].id});
    }
    return rows;
}

void openExploreCollection(const DictionaryCollection& collection) {
    // Static, so the logger still exists if the detached reveal fails after this function has
    // returned.
    static const DevLogger log(QStringLiteral("explore-collections"));
    guarded(log, QStringLiteral("Recording the opened collection"),
            [&] { collectionProvider().addRecentCollection(collection); });
    // Recording comes first, in a guarded step of its own. The reveal comes last and is detached,
    // so the sheet does not wait for it.
    ExploreCollectionModal::openModal(collection);
    runDetached(featureRevealServicePod().revealFeature(FeatureRevealCode::exploreGroups), log,
                "revealing the collections feature failed");
}

ExploreCollectionsViewModel::ExploreCollectionsViewModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Watching the catalogue"), [this] {
        // All four properties notify through the one changed signal, so a notifier change makes
        // QML read each of them again.
        connect(collectionProvider.get().get(), &CollectionNotifier::changed, this, &ExploreCollectionsViewModel::changed);
        connect(currentLanguagePairProvider.get().get(), &CurrentLanguagePair::changed, this, [this] { follow(); });
        connect(i18nServicePod.get().get(), &I18nService::localeChanged, this, [this] { follow(); });
    });
    // The signals report later changes only, so this call makes the request for the pair and
    // locale already in force.
    follow();
}

void ExploreCollectionsViewModel::follow() {
    guarded(log_, QStringLiteral("Asking for the catalogue"), [this] {
        ExploreCatalogRequestKey key{currentLanguagePairProvider().value(), exploreCollectionsUiLocale()};
        // An unchanged key with a live subscription needs no new request. The subscription is
        // tested as well because the default key must not pass for one already asked for. The
        // return leaves only the lambda, so changed() below is still emitted.
        if (subscription_.isActive() && key == key_) return;
        key_ = std::move(key);
        // Listening keeps the request alive as long as the tab; a failure shows through the
        // notifier's state, never as such.
        subscription_ = exploreCatalogRequestProvider.listen(key_, [] {});
        (void)exploreCatalogRequestProvider(key_);
    });
    emit changed();
}

// Nothing is cached: each call filters the notifier's categories again and resolves the titles for
// the current locale. The lambda may hold the notifier by reference because buildRows uses it only
// during the call.
std::vector<ExploreCollectionRow> ExploreCollectionsViewModel::rows() const {
    const CollectionNotifier& notifier = collectionProvider();
    return ExploreCollections::buildRows(
        notifier.categories(),
        [&notifier](const DictionaryCategory& c) { return notifier.filteredCollections(c, CollectionFilter::all); },
        exploreCollectionsUiLocale());
}

QVariantList ExploreCollectionsViewModel::rowsForQml() const {
    return guarded(log_, QStringLiteral("Listing the collection rows"), [this] {
        const LocaleCode ui = exploreCollectionsUiLocale();
        QVariantList out;
        for (const ExploreCollectionRow& row : rows()) {
            QVariantList tiles;
            for (const DictionaryCollection& c : row.collections)
                tiles << c.tileVariant(ui);
            out << QVariantMap{{QStringLiteral("key"), row.key},
                               {QStringLiteral("title"), row.title},
                               {QStringLiteral("index"), row.index},
                               {QStringLiteral("collections"), tiles}};
        }
        return out;
    });
}

// The closing false is the fallback given to guarded, so an unreadable state does not count as
// loading.
bool ExploreCollectionsViewModel::loading() const {
    return guarded(log_, QStringLiteral("Reading the catalogue state"),
                   [] { return collectionProvider().catalogState() == DictionaryLoadingState::loading; }, false);
}

// The loading test comes first, which spares building the rows during a load. A catalogue whose
// categories all lack collections also counts as empty, since buildRows drops them.
bool ExploreCollectionsViewModel::showEmpty() const {
    return guarded(log_, QStringLiteral("Reading the catalogue state"),
                   [this] { return !loading() && rows().empty(); }, false);
}

// Uses the pair of the stored key rather than the provider's current one, so the name belongs to
// the catalogue last asked for.
QString ExploreCollectionsViewModel::languageName() const {
    return guarded(log_, QStringLiteral("Naming the learned language"), [this] {
        return LocaleContextExtension::tLangName(uiTranslatorPod(),
                                                 LocaleCode::canonicalLanguage(key_.pair.originLanguage.languageCode));
    });
}

void ExploreCollectionsViewModel::openCollection(const QString& id) {
    guarded(log_, QStringLiteral("Opening a collection"), [&] {
        if (auto collection = collectionProvider().collectionById(id)) openExploreCollection(*collection);
    });
}

void ExploreCollectionsViewModel::openVocabularyBuilder() {
    guarded(log_, QStringLiteral("Opening the vocabulary builder"),
            [] { appNavigationPod().pushNamed(QStringLiteral("termPicker")); });
}

}  // namespace tavirol
