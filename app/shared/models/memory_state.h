#pragma once
// The FSRS memory state of a term: stability in days and difficulty from 1 to 10.
#include "shared/models/number_text.h"

#include <QString>

namespace tavirol {

struct MemoryState {
    double stability = 0.0;
    double difficulty = 0.0;

    bool operator==(const MemoryState&) const = default;

    // "MemoryState(stability: <s>, difficulty: <d>)"
    QString toString() const {
        return QStringLiteral("MemoryState(stability: ") + shortestDoubleText(stability) +
               QStringLiteral(", difficulty: ") + shortestDoubleText(difficulty) + QStringLiteral(")");
    }
};

}  // namespace tavirol
