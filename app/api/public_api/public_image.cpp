/*
 * Turns a picture object into a PublicImage, with both addresses trimmed first so that blank ones
 * count as missing.
 */
#include "api/public_api/public_image.h"

namespace tavirol {

std::optional<PublicImage> parsePublicImage(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    PublicImage image;
    image.assetId = json::optionalNumberTrunc(value, "asset_id").value_or(0);
    image.fullUrl = json::stringOr(value, "full_url", {}).trimmed();
    const QString thumb = json::stringOr(value, "thumb_url", {}).trimmed();
    // A record with only a thumbnail is kept, and its fullUrl stays empty.
    if (image.fullUrl.isEmpty() && thumb.isEmpty()) return std::nullopt;
    image.thumbUrl = thumb.isEmpty() ? image.fullUrl : thumb;
    return image;
}

}  // namespace tavirol
