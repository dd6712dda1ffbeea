/*
 * Gives QML a loading flag and a reload action, both backed by the shared collection notifier. The
 * model holds no state of its own, as each read of the flag asks the notifier again. The
 * notifier's change signal is passed on as the model's own.
 */
#include "shared/components/app_empty_state.h"

#include "services/firebase/cloud_support.h"
#include "services/logger/logger_service.h"
#include "shared/services/collections/collection_notifier.h"

namespace tavirol {

AppEmptyStateModel::AppEmptyStateModel(QObject* parent) : QObject(parent) {
    auto notifier = collectionProvider.get();
    connect(notifier.get(), &CollectionNotifier::changed, this, &AppEmptyStateModel::changed);
}

bool AppEmptyStateModel::dictionariesLoading() const {
    const auto& notifier = collectionProvider();
    return notifier.catalogState() == DictionaryLoadingState::loading ||
           notifier.wordsState() == DictionaryLoadingState::loading;
}

void AppEmptyStateModel::reloadDictionaries() {
    static const DevLogger log(QStringLiteral("AppEmptyState"));
    // The reload runs detached, so the caller does not wait for it.
    cloud_support::startDetached(collectionProvider().forceReloadDictionaries(), log,
                                 QStringLiteral("Reloading the dictionaries failed"));
}

}  // namespace tavirol
