#pragma once
// The review prompt's screens: the sheet that asks whether the user likes the application
// (its "yes" asks the store for a review without the timing check), and the fallback
// dialog "goToStoreListingDialog" that leads to the store listing when asking failed.
#include "services/logger/logger_service.h"
#include "shared/services/review_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class RequestReviewActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit RequestReviewActions(QObject* parent = nullptr) : QObject(parent) {}
    // The sheet's "yes": a review request without the timing check, not awaited.
    Q_INVOKABLE void requestReviewUnchecked();
    // The dialog's "rate it": opens the store page; the dialog stays.
    Q_INVOKABLE void openStoreListing();
    // Opens the sheet (the debug menu does).
    Q_INVOKABLE static void openModalSheet();
};

// The fallback dialog over the root navigator; completes when it closes.
class StoreListingDialog final : public ReviewFallbackDialog {
public:
    QCoro::Task<void> open() override;
};

}  // namespace tavirol
