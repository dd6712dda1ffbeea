#pragma once
// What the backend clients share on top of the JSON readers of shared/utils/json.h: the
// failures that their operations raise, ISO-8601 instants and Base64 bytes. (Json, the
// json:: readers and their failure, JsonReadException, come with shared/utils/json.h.)
#include "base/errors/app_error.h"
#include "base/time/instant.h"
#include "shared/utils/json.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tavirol {

// An answer whose shape is not what an operation expects (a list where an object belongs).
class FormatException : public AppError {
public:
    explicit FormatException(const QString& message) : AppError(message) {}
    QString message() const { return detail(); }
};

// A precondition of the caller's request does not hold (for example an empty batch).
class ArgumentException : public AppError {
public:
    explicit ArgumentException(const QString& message) : AppError(message) {}
    QString message() const { return detail(); }
};

// A client cannot be set up or used in its current state (for example a missing base address).
class StateException : public AppError {
public:
    explicit StateException(const QString& message) : AppError(message) {}
    QString message() const { return detail(); }
};

namespace iso8601 {
// Parses an ISO-8601 date-time ("2024-05-01T10:00:00Z", "2024-05-01T10:00:00.123456+02:00",
// "2024-05-01 10:00:00"); a text without zone is local time. Nothing when it does not parse.
std::optional<Instant> parse(const QString& text);
// UTC form with milliseconds, and microseconds when they are not zero: "2024-05-01T10:00:00.000Z".
QString toUtcString(Instant instant);
}  // namespace iso8601

namespace base64 {
// Standard alphabet (RFC 4648); an empty text gives an empty byte list.
QByteArray decode(const QString& text);
}  // namespace base64

}  // namespace tavirol
