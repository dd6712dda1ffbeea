#pragma once
// A picture of the backend's public image store, as answers carry it under "image".
#include "api/api_json.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavirol {

struct PublicImage {
    std::int64_t assetId = 0;
    QString fullUrl;
    QString thumbUrl;  // the full-size address when the answer gives no thumbnail

    // The address for small views: the thumbnail unless it is blank.
    QString smallUrl() const { return thumbUrl.trimmed().isEmpty() ? fullUrl : thumbUrl; }
    bool operator==(const PublicImage&) const = default;
};

// Nothing for a value that is not an object or has neither address; a wrong type under
// "asset_id", "full_url" or "thumb_url" throws JsonReadException.
std::optional<PublicImage> parsePublicImage(const Json& value);

}  // namespace tavirol
