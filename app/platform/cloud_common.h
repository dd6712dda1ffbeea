#pragma once
// What the desktop's cloud layers share: the failure of a cloud call (with the provider's
// code, such as "not-found" or "object-not-found"), the folder they keep their files in,
// the check that a name from outside is one safe path segment, and JSON lines files.
#include "base/errors/app_error.h"
#include "base/time/instant.h"
#include "shared/utils/json.h"

#include <QString>

namespace tavirol {

// A failure reported by a cloud service, with its code.
class CloudError : public AppError {
public:
    CloudError(QString code, const QString& message) : AppError(code + QStringLiteral(": ") + message), code_(std::move(code)) {}
    const QString& code() const { return code_; }

private:
    QString code_;
};

namespace cloud_files {
// "<application support>/cloud": where the desktop keeps what would have gone to the cloud.
QString cloudFolder();
// True when `name` can stand as one path segment: not empty, not "." , and holding no
// "/", "\\", ".." or NUL.
bool isSinglePathSegment(const QString& name);
// Throws CloudError("invalid-argument") unless isSinglePathSegment(name).
void requireSinglePathSegment(const QString& name, const char* what);
// Appends `line` (one JSON object) and a line feed to the file, making its folder.
void appendJsonLine(const QString& filePath, const Json& line);
// An instant as ISO-8601 UTC text with milliseconds (and microseconds when not zero), "Z".
QString isoUtc(Instant instant);
}  // namespace cloud_files

}  // namespace tavirol
