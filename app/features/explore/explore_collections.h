#pragma once
// The catalogue tab of the explore screen: one row of collections per category of the
// current pair's catalogue, titled for the interface language. The catalogue itself belongs
// to the collection notifier; the tab asks for it once per (pair, interface locale) and asks
// once more, forced, when the first answer holds no collection at all.
#include "base/di/pod_family.h"
#include "services/logger/logger_service.h"
#include "shared/models/dictionary_collection.h"
#include "shared/models/language_pair.h"
#include "shared/models/locale_code.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <tuple>
#include <vector>

namespace tavirol {

struct ExploreCatalogRequestKey {
    LanguagePair pair;
    LocaleCode uiLocale;
    bool operator==(const ExploreCatalogRequestKey& o) const {
        return LanguagePairX::stringValue(pair) == LanguagePairX::stringValue(o.pair) &&
               uiLocale.toString() == o.uiLocale.toString();
    }
    bool operator<(const ExploreCatalogRequestKey& o) const {
        return std::make_tuple(LanguagePairX::stringValue(pair), uiLocale.toString()) <
               std::make_tuple(LanguagePairX::stringValue(o.pair), o.uiLocale.toString());
    }
};

// Loads the key's catalogue into the collection notifier; the value carries nothing. A key
// nobody watches any more is dropped.
extern const FuturePodFamily<ExploreCatalogRequestKey, bool> exploreCatalogRequestProvider;

struct ExploreCollectionRow {
    std::vector<DictionaryCollection> collections;
    QString title;
    int index = 0;  // the category's position in the catalogue
    QString key;    // the category id
};

namespace ExploreCollections {
// The category's title for the interface: its localized title unless that merely repeats
// its id or code, else the code (the id when the code is blank) unslugified, each word
// capitalised.
QString resolveCategoryTitle(const DictionaryCategory& category, const LocaleCode& uiLocale);
// One row per category that has collections, in catalogue order; indexes stay the
// categories' catalogue positions.
std::vector<ExploreCollectionRow> buildRows(
    const std::vector<DictionaryCategory>& categories,
    const std::function<std::vector<DictionaryCollection>(const DictionaryCategory&)>& collectionsOf,
    const LocaleCode& uiLocale);
}  // namespace ExploreCollections

// The collection sheet's only entry: records the collection as recent, opens its sheet and
// reveals the collections feature.
void openExploreCollection(const DictionaryCollection& collection);

class ExploreCollectionsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{key, title, index, collections: [{id, title, count, imageUrl, thumbnailUrl}]}]
    Q_PROPERTY(QVariantList rows READ rowsForQml NOTIFY changed)
    // Nothing is shown below the builder button while the catalogue loads without rows.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    // The learned language's name, for the empty state.
    Q_PROPERTY(QString languageName READ languageName NOTIFY changed)
public:
    explicit ExploreCollectionsViewModel(QObject* parent = nullptr);

    std::vector<ExploreCollectionRow> rows() const;
    bool loading() const;
    bool showEmpty() const;
    QString languageName() const;
    const ExploreCatalogRequestKey& requestKey() const { return key_; }

    // Opens the collection's sheet; unknown ids are ignored.
    Q_INVOKABLE void openCollection(const QString& id);
    // The vocabulary builder.
    Q_INVOKABLE void openVocabularyBuilder();

signals:
    void changed();

private:
    void follow();
    QVariantList rowsForQml() const;

    ExploreCatalogRequestKey key_;
    FamilySubscription subscription_;
    DevLogger log_{QStringLiteral("explore-collections")};
};

}  // namespace tavirol
