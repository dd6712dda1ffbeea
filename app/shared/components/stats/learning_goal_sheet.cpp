/*
 * Pairs the goal sheet's QML page with its modal route and size options, and lets a caller await
 * the navigation's modal task through a coroutine of its own.
 */
#include "shared/components/stats/learning_goal_sheet.h"

namespace tavirol::LearningGoalSheet {

PageScreen screen() {
    return PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/shared/components/stats/LearningGoalSheet.qml")), {}};
}

QCoro::Task<void> show(AppNavigation& navigation) {
    DynamicModalOptions options;
    options.padding = 24;
    options.bottomPadding = 32;
    auto opening = navigation.openDynamicHeightModal(screen(), ModalRouteName::learningGoalSelection, options);
    co_await std::move(opening);
}

}  // namespace tavirol::LearningGoalSheet
