#pragma once
// The memory state of one term under the FSRS-6 model: stability in days and difficulty
// from 1 to 10. Terms store it as memoryStability / memoryDifficulty.
#include <QString>

namespace tavirol {

struct MemoryState {
    double stability = 0.0;   // days
    double difficulty = 0.0;  // 1 … 10

    bool operator==(const MemoryState&) const = default;

    QString toString() const {
        return QStringLiteral("MemoryState(stability: ") + QString::number(stability) +
               QStringLiteral(", difficulty: ") + QString::number(difficulty) + QStringLiteral(")");
    }
};

}  // namespace tavirol
