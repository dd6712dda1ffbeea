/*
 * Logs review requests and store-page openings as JSON lines, stamped with the time; both go
 * through append() and finish without awaiting anything.
 */
#include "platform/store_review.h"

#include "base/time/clock.h"
#include "platform/cloud_common.h"

#include "services/file_system/file_system_service.h"

namespace tavirol {

const Pod<StoreReview> storeReviewPod;

DesktopStoreReview::DesktopStoreReview(std::function<QString()> file) : file_(std::move(file)) {
    if (!file_) {
        // The support folder is looked up at each append, not here, so the file system service
        // needn't be ready at construction.
        file_ = [] {
            return fileSystemServicePod().appSupportDirectory() + QStringLiteral("/store_review.jsonl");
        };
    }
}

void DesktopStoreReview::append(const char* kind) {
    Json line = Json::object();
    line["at"] = cloud_files::isoUtc(clockPod().now()).toStdString();
    line["kind"] = kind;
    cloud_files::appendJsonLine(file_(), line);
}

QCoro::Task<void> DesktopStoreReview::requestReview() {
    append("requestReview");
    co_return;
}

QCoro::Task<void> DesktopStoreReview::openStoreListing() {
    append("openStoreListing");
    co_return;
}

}  // namespace tavirol
