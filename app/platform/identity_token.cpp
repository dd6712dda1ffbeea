/*
 * Issues and checks identity tokens with an HMAC key kept in a file. loadOrCreateKey yields the
 * key, the constructor takes it, and issue and verify both run signatureOf over the prefix and the
 * encoded payload, so a token has to be checked with the key that signed it. verify answers a bad
 * token with a TokenRejection value, while trouble with the key is thrown as IdentityKeyError.
 */
#include "platform/identity_token.h"

#include "shared/utils/constant_time.h"
#include "shared/utils/json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavirol {

namespace {

const QByteArray kPrefix = QByteArrayLiteral("tvl1");
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signatureOf(const QByteArray& key, const QByteArray& signedPart) {
    return QMessageAuthenticationCode::hash(signedPart, key, QCryptographicHash::Sha256);
}

std::optional<QByteArray> decodeStrict(const QByteArray& text) {
    // Without the abort flag Qt skips characters outside the alphabet, so different texts could
    // decode to the same bytes.
    auto result = QByteArray::fromBase64Encoding(text, kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

QByteArray readKeyFile(int fd, const QString& path) {
    struct stat st {};
    // The checks look at the open descriptor rather than the path, so they hold for the very file
    // that is read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) throw IdentityKeyError(QStringLiteral("Cannot inspect the identity key ") + path);
    if (!S_ISREG(st.st_mode)) throw IdentityKeyError(QStringLiteral("The identity key is not a regular file: ") + path);
    if (st.st_uid != ::geteuid()) throw IdentityKeyError(QStringLiteral("The identity key belongs to another user: ") + path);
    // Any group or other bit refuses the key: 0640 & 077 leaves 040, while 0600 leaves 0.
    if ((st.st_mode & 077) != 0) throw IdentityKeyError(QStringLiteral("The identity key is open to others: ") + path);
    QByteArray key(IdentityTokenSigner::kKeyBytes, '\0');
    qsizetype got = 0;
    // read may return fewer bytes than asked, so the loop goes on until the key is full. An
    // interrupted call is repeated; end of file or another error ends the loop and falls to the
    // length check. Bytes past the first 32 are ignored.
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, static_cast<size_t>(key.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    if (got < key.size()) throw IdentityKeyError(QStringLiteral("The identity key is too short: ") + path);
    return key;
}

}  // namespace

QString toString(TokenRejection rejection) {
    switch (rejection) {
        case TokenRejection::malformed: return QStringLiteral("malformed");
        case TokenRejection::badSignature: return QStringLiteral("bad signature");
        case TokenRejection::expired: return QStringLiteral("expired");
        case TokenRejection::notYetValid: return QStringLiteral("not yet valid");
    }
    return {};
}

IdentityTokenSigner::IdentityTokenSigner(QByteArray key) : key_(std::move(key)) {
    if (key_.size() < kKeyBytes) throw IdentityKeyError(QStringLiteral("The identity key is too short"));
}

QString IdentityTokenSigner::keyFileIn(const QString& supportDirectory) {
    return QDir(supportDirectory).filePath(QStringLiteral("identity_token.key"));
}

QByteArray IdentityTokenSigner::loadOrCreateKey(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) throw IdentityKeyError(QStringLiteral("Cannot make the folder of ") + path);
    const QByteArray native = QFile::encodeName(path);
    // The first pass reads an existing key or makes one. The second is for a lost race: link found
    // a file that another process had just placed, so that file is opened and checked like any
    // other.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            try {
                QByteArray key = readKeyFile(fd, path);
                ::close(fd);
                return key;
            } catch (...) {
                ::close(fd);
                throw;
            }
        }
        // Only a missing file leads to creation. A symbolic link fails with a different error
        // because of O_NOFOLLOW and is refused here.
        if (errno != ENOENT) throw IdentityKeyError(QStringLiteral("Cannot open the identity key ") + path);
        // Written under a temporary name and linked into place, so a reader never sees a
        // half-written key and a second writer loses the race instead of replacing it.
        const QByteArray temp = native + ".tmp-" + QByteArray::number(::getpid()) + '-' +
                                QByteArray::number(QRandomGenerator::system()->generate());
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) throw IdentityKeyError(QStringLiteral("Cannot create the identity key ") + path);
        QByteArray key(kKeyBytes, '\0');
        // generate fills whole quint32 values, so the key length must be a multiple of four: 32
        // bytes are 8 values.
        QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(key.data()),
                                             reinterpret_cast<quint32*>(key.data() + key.size()));
        // fsync comes before link, so the final name is not given to bytes that were never
        // flushed.
        const bool written = ::write(fd, key.constData(), static_cast<size_t>(key.size())) == key.size() &&
                             ::fsync(fd) == 0;
        ::close(fd);
        if (!written) {
            ::unlink(temp.constData());
            throw IdentityKeyError(QStringLiteral("Cannot write the identity key ") + path);
        }
        // link fails with EEXIST when the name is taken, where rename would replace the other
        // process's key. errno is saved because unlink may change it.
        const int linked = ::link(temp.constData(), native.constData());
        const int linkErrno = errno;
        ::unlink(temp.constData());
        if (linked == 0) return key;
        if (linkErrno != EEXIST) throw IdentityKeyError(QStringLiteral("Cannot place the identity key ") + path);
        // Another process made it first: read theirs.
    }
    throw IdentityKeyError(QStringLiteral("Cannot read the identity key ") + path);
}

QString IdentityTokenSigner::issue(const IdentityClaims& claims) const {
    Json payload = Json::object();
    payload["uid"] = claims.uid.toStdString();
    payload["anon"] = claims.isAnonymous;
    payload["iat"] = claims.issuedAt;
    payload["exp"] = claims.expiresAt;
    const std::string text = payload.dump();
    // The signature covers the encoded text, not the JSON, so verify can check the received
    // characters without rebuilding identical JSON.
    const QByteArray signedPart =
        kPrefix + '.' + QByteArray(text.data(), static_cast<qsizetype>(text.size())).toBase64(kB64);
    return QString::fromLatin1(signedPart + '.' + signatureOf(key_, signedPart).toBase64(kB64));
}

std::expected<IdentityClaims, TokenRejection> IdentityTokenSigner::verify(const QString& token,
                                                                        std::int64_t nowSeconds) const {
    if (token.size() > 4096) return std::unexpected(TokenRejection::malformed);
    const QByteArray raw = token.toLatin1();
    const QList<QByteArray> parts = raw.split('.');
    if (parts.size() != 3 || parts[0] != kPrefix || parts[1].isEmpty() || parts[2].isEmpty())
        return std::unexpected(TokenRejection::malformed);
    const auto signature = decodeStrict(parts[2]);
    if (!signature) return std::unexpected(TokenRejection::malformed);
    // The signature is checked before the payload is decoded, so the JSON parser sees only text
    // signed with this key.
    if (!sameBytesInConstantTime(*signature, signatureOf(key_, parts[0] + '.' + parts[1])))
        return std::unexpected(TokenRejection::badSignature);
    const auto payloadText = decodeStrict(parts[1]);
    if (!payloadText) return std::unexpected(TokenRejection::malformed);
    // The last argument turns parse exceptions off: bad JSON comes back as a discarded value and
    // is reported as malformed.
    const Json payload = Json::parse(payloadText->constData(), payloadText->constData() + payloadText->size(), nullptr,
                                     false);
    if (payload.is_discarded() || !payload.is_object()) return std::unexpected(TokenRejection::malformed);
    const Json* uid = json::member(payload, "uid");
    const Json* anon = json::member(payload, "anon");
    const Json* iat = json::member(payload, "iat");
    const Json* exp = json::member(payload, "exp");
    if (!uid || !uid->is_string() || uid->get<std::string>().empty() || !anon || !anon->is_boolean() || !iat ||
        !iat->is_number_integer() || !exp || !exp->is_number_integer())
        return std::unexpected(TokenRejection::malformed);
    IdentityClaims claims{QString::fromStdString(uid->get<std::string>()), anon->get<bool>(),
                          iat->get<std::int64_t>(), exp->get<std::int64_t>()};
    // Expiry has no tolerance, while the issue time may lie up to 60 seconds ahead. At now = 1000,
    // exp 1000 is expired and 1001 is valid; iat 1060 passes and 1061 is not yet valid.
    if (claims.expiresAt <= nowSeconds) return std::unexpected(TokenRejection::expired);
    if (claims.issuedAt > nowSeconds + kClockSkewSeconds) return std::unexpected(TokenRejection::notYetValid);
    return claims;
}

}  // namespace tavirol
