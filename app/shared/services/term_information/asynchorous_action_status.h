#pragma once
// The status of a progressing action (a lookup, a save) as screens show it. The spelling of
// the type's name is the product's.
#include <QString>

namespace tavirol {

enum class AsynchorousActionStatus {
    idle,              // nothing is being done yet
    fetching,          // a lookup runs
    partialCompleted,  // a first, partial result is present and the lookup goes on
    completed,         // the final result is present
    saving,            // a save runs
    error,             // ended without any usable result
    backgroundError,   // a partial result was shown, completing it failed
    validationError,   // the dictionary refused the text
};

// The member's name ("partialCompleted").
QString toString(AsynchorousActionStatus status);

}  // namespace tavirol
