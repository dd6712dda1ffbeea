/*
 * Returns the identifier kept in the key-value store, or makes a random UUID and stores it when
 * the kept one is missing or empty.
 */
#include "platform/vendor_id.h"

#include "platform/key_value_store.h"

#include <QUuid>

namespace tavirol {

const Pod<VendorIdSource> vendorIdSourcePod;

std::optional<QString> DesktopVendorIdSource::vendorId() {
    auto& store = keyValueStorePod();
    if (auto kept = store.getString(kKey); kept && !kept->isEmpty()) return kept;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.setString(kKey, made);
    return made;
}

}  // namespace tavirol
