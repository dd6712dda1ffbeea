#pragma once
// Signed identity tokens of the desktop: the desktop identity layer issues them for the
// signed-in user, and the local development backend accepts nothing else.
//
// A token is "tvl1.<payload>.<signature>": the payload is the base64url (no padding) of a
// compact JSON object {"uid": text, "anon": bool, "iat": seconds, "exp": seconds}, and the
// signature the base64url of HMAC-SHA256 over "tvl1.<payload>" with the shared key.
//
// The key is 32 random bytes in a file of the application-support folder that both sides
// read. It is created on first use with mode 0600 (created exclusively, so two processes
// that start together end with one key); a key file that group or others may read or
// write, that is not a regular file, or that is shorter than 32 bytes is refused.
#include "base/errors/app_error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <expected>

namespace tavirol {

// The shared key cannot be read or made safely.
class IdentityKeyError : public AppError {
public:
    using AppError::AppError;
};

struct IdentityClaims {
    QString uid;
    bool isAnonymous = false;
    std::int64_t issuedAt = 0;   // seconds since the epoch
    std::int64_t expiresAt = 0;  // seconds since the epoch
    bool operator==(const IdentityClaims&) const = default;
};

enum class TokenRejection { malformed, badSignature, expired, notYetValid };

class IdentityTokenSigner {
public:
    static constexpr int kKeyBytes = 32;
    static constexpr std::int64_t kDefaultLifetimeSeconds = 3600;
    // Tolerated clock difference for "iat" in the future.
    static constexpr std::int64_t kClockSkewSeconds = 60;

    // Refuses a key shorter than kKeyBytes with IdentityKeyError.
    explicit IdentityTokenSigner(QByteArray key);

    // The key file's name inside the application-support folder.
    static QString keyFileIn(const QString& supportDirectory);
    // Reads the key at `path`, creating the file (and its folder, 0700) when missing.
    static QByteArray loadOrCreateKey(const QString& path);

    QString issue(const IdentityClaims& claims) const;
    std::expected<IdentityClaims, TokenRejection> verify(const QString& token, std::int64_t nowSeconds) const;

private:
    QByteArray key_;
};

QString toString(TokenRejection rejection);

}  // namespace tavirol
