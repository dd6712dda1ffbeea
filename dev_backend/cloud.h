#pragma once
// The cloud family of the development backend (under /cloud/v1/): the identity service
// ("accounts/..."), the document store ("documents/{collection}/{id}"), the file storage
// ("storage/...") and the callable functions ("functions/{name}") that the desktop's cloud
// clients call, so that every home on the machine shares one account.
//
// - Accounts: passwords are kept only as salted PBKDF2-HMAC-SHA256 digests; ID tokens are
//   signed with the backend's own key; refresh tokens are kept only as their SHA-256.
// - Failures are {"error": {"code", "message"}} with the identity service's codes.
// - A deleted account's tokens are refused (its uid is kept as deleted for as long as a
//   token issued before the deletion could live).
// - Password-reset codes go to "outbox.jsonl" of the data folder as {"to", "code"}: short,
//   single use, valid for one hour.
#include "route_guard.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tavirol {
class IdentityTokenSigner;
struct IdentityClaims;
}  // namespace tavirol

namespace devbackend {

class Db;

struct CloudOptions {
    std::filesystem::path dataDir;         // outbox.jsonl, feedback.jsonl, storage/
    std::filesystem::path storageSeedDir;  // objects copied into storage/ when missing there
    // Built word dictionaries (<code>.csv), copied after the seeds into
    // storage/dictionaries_v2/word_dictionaries/ when missing there or different.
    std::filesystem::path wordDictionariesDir;
    int passwordIterations = 120000;       // PBKDF2 rounds of new digests
};

// Creates the tables when missing, seeds the storage (then copies the built word dictionaries
// in) and adds the routes. `eraseUser`
// removes every other row and file of a uid (called, inside the store's lock, when its
// account is deleted).
void addCloudRoutes(httplib::Server& http, Db& db, const RouteGuard& wrap, const tavirol::IdentityTokenSigner& signer,
                    CloudOptions options, std::function<void(const std::string& uid)> eraseUser);

// True when the token's account was deleted after the token was issued.
bool isRevokedToken(Db& db, const tavirol::IdentityClaims& claims);

// Removes the uid's account, tokens, reset codes and user document, and keeps the uid as
// deleted (for isRevokedToken).
void eraseCloudAccount(Db& db, const std::string& uid, std::int64_t nowSeconds);

}  // namespace devbackend
