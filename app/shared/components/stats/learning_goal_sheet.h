#pragma once
// Opens the learning-goal sheet (a dynamic-height sheet, padding 24, bottom padding 32)
// and completes when it closes.
#include "core/navigation/app_navigation.h"

#include <QCoroTask>

namespace tavirol::LearningGoalSheet {

PageScreen screen();
QCoro::Task<void> show(AppNavigation& navigation);

}  // namespace tavirol::LearningGoalSheet
