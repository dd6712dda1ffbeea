#pragma once
// The store's in-app review facility: whether a review prompt can be asked for, asking for
// it (the platform decides whether it shows), and opening the application's store page.
// The desktop is always able to ask; it appends each request to "store_review.jsonl" in
// the application-support folder ({"at": ..., "kind": "requestReview" | "openStoreListing"}).
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace tavirol {

class StoreReview {
public:
    virtual ~StoreReview() = default;
    virtual QCoro::Task<bool> isAvailable() = 0;
    virtual QCoro::Task<void> requestReview() = 0;
    virtual QCoro::Task<void> openStoreListing() = 0;
};

class DesktopStoreReview final : public StoreReview {
public:
    // `file` gives the file to append to; by default "<support>/store_review.jsonl".
    explicit DesktopStoreReview(std::function<QString()> file = {});
    QCoro::Task<bool> isAvailable() override { co_return true; }
    QCoro::Task<void> requestReview() override;
    QCoro::Task<void> openStoreListing() override;

private:
    void append(const char* kind);
    std::function<QString()> file_;
};

extern const Pod<StoreReview> storeReviewPod;

}  // namespace tavirol
