#pragma once
// Opening the confirmation sheet from C++.
#include "core/navigation/app_navigation.h"

namespace tavirol::ConfirmationModal {

struct Options {
    std::optional<QString> prompt;
    std::optional<QString> promptDescription;
    QUrl content;  // optional component shown under the texts
    std::optional<QString> cancelLabel;
};

// Opens the sheet as a dynamic-height modal on the root navigator under the given name;
// runs onConfirm when the user confirms. Completes when the sheet closes.
QCoro::Task<void> openModal(const QString& confirmLabel, std::function<void()> onConfirm, ModalRouteName name,
                            Options options = {}, AppNavigation& navigation = appNavigationPod());

// The sheet's component and initial properties.
PageScreen screen(const QString& confirmLabel, const Options& options, bool cancelIsPrimary = false);

}  // namespace tavirol::ConfirmationModal
