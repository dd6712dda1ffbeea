#pragma once
#include <QCoroTask>

namespace tavirol {

// Start-up step 2: the initialisations that run together before the root view is
// mounted. Each failure is logged; none stops the others.
QCoro::Task<void> runStartupInitialisations();

}  // namespace tavirol
