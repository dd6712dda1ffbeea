/*
 * Builds the confirmation sheet's page and awaits its result. The callback runs after the sheet
 * has closed, and only for a result that converts to true.
 */
#include "shared/components/confirmation_modal.h"

namespace tavirol::ConfirmationModal {

PageScreen screen(const QString& confirmLabel, const Options& o, bool cancelIsPrimary) {
    QVariantMap props{{QStringLiteral("confirmLabel"), confirmLabel},
                      {QStringLiteral("cancelIsPrimary"), cancelIsPrimary}};
    // Unset options are left out of the map instead of being passed as empty values.
    if (o.prompt) props.insert(QStringLiteral("prompt"), *o.prompt);
    if (o.promptDescription) props.insert(QStringLiteral("promptDescription"), *o.promptDescription);
    if (!o.content.isEmpty()) props.insert(QStringLiteral("contentUrl"), o.content);
    if (o.cancelLabel) props.insert(QStringLiteral("cancelLabel"), *o.cancelLabel);
    return PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/shared/components/ConfirmationModal.qml")), props};
}

QCoro::Task<void> openModal(const QString& confirmLabel, std::function<void()> onConfirm, ModalRouteName name,
                            Options options, AppNavigation& navigation) {
    auto opening = navigation.openDynamicHeightModal(screen(confirmLabel, options), name);
    const QVariant result = co_await std::move(opening);
    // A sheet closed without a result gives an invalid QVariant, which reads as false. An empty
    // callback is skipped.
    if (result.toBool() && onConfirm) onConfirm();
}

}  // namespace tavirol::ConfirmationModal
