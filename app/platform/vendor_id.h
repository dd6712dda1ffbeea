#pragma once
// The device's identifier for the application's vendor. The desktop makes a random UUID
// once and keeps it in the preferences ("desktop_vendor_id").
#include "base/di/pod.h"

#include <QString>
#include <optional>

namespace tavirol {

class VendorIdSource {
public:
    virtual ~VendorIdSource() = default;
    // Nothing when the platform gives none.
    virtual std::optional<QString> vendorId() = 0;
};

class DesktopVendorIdSource final : public VendorIdSource {
public:
    static inline const QString kKey = QStringLiteral("desktop_vendor_id");
    std::optional<QString> vendorId() override;
};

extern const Pod<VendorIdSource> vendorIdSourcePod;

}  // namespace tavirol
