#pragma once
// A consistent copy of the live database for sharing: SQLite's online backup from a
// read-only connection of its own, so the copy holds every committed transaction, also
// those still in the write-ahead log, and the live file is never handed out.
#include <QString>

namespace tavirol {

// Writes the copy to `target` (replaced when present). Throws AppError on failure.
void copyDatabaseForSharing(const QString& source, const QString& target);

}  // namespace tavirol
