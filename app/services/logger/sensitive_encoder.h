#pragma once
// Masking of the values that must never be stored in the clear: authorisation and cookie
// header lines, the values of sensitive keys, cloud API keys, dotted tokens, very long
// words, dumps of the signed-in user object and e-mail addresses. Every log message,
// error text and stack trace passes through sanitizeSensitive before it is written.
#include "base/di/pod.h"

#include <QMutex>
#include <QString>
#include <QStringList>

namespace tavirol {

// The masked text; an empty text is returned unchanged.
QString sanitizeSensitive(const QString& text);

// Compiles the masking's patterns now (they are otherwise compiled at the first message).
// Safe to call from any thread; a message logged meanwhile waits for the compile.
void prepareSensitiveMasking();

// The sensitive keys, in the order their patterns are applied.
const QStringList& sensitiveKeys();

// The secret values known at run time (such as the anonymous backend key of the
// environment file): any occurrence of one is blotted out, before the other rules run.
class MaskedSecrets {
public:
    // Values shorter than 4 characters are ignored.
    void add(const QString& value);
    QString mask(QString text) const;

private:
    mutable QMutex mutex_;
    QStringList values_;
};

extern const Pod<MaskedSecrets> maskedSecretsPod;

namespace sensitive_masks {
// The building blocks of the masking, exposed for tests.
QString maskKeepingLength(const QString& value);
QString maskLongToken(const QString& value);
QString maskEmail(const QString& email);
QString sanitizeUserDump(const QString& dump);
QString limitExcessiveEncoding(const QString& text);
}  // namespace sensitive_masks

}  // namespace tavirol
