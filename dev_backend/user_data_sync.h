#pragma once
// The user-data change endpoints of the development backend: the feed of a user's changes
// ("/api/v1/public/user-data/terms/changes", GET) and the uploads of term, word list,
// lesson record and synced setting changes (POST ".../terms/changes",
// ".../term-lists/changes", ".../lessons/changes", ".../settings/changes").
//
// Every record is kept per user under the client id its first device gave it, with a
// remote id and the change id of its last change; deletions stay as rows so that the feed
// can tell other devices. Courses are those of the course family whose ids are decimal.
#include "route_guard.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace devbackend {

class Db;

struct UserDataSyncLimits {
    std::size_t maxTerms = 200;
    std::size_t maxLists = 50;
    std::size_t maxLessons = 100;
    std::size_t maxSettings = 50;
    int maxPage = 500;
};

// The largest body these routes read (a list of 10,000 members with its base is ~1 MB).
constexpr std::size_t kUserDataSyncMaxBody = 2 * 1024 * 1024;

// Creates the tables when missing and adds the routes. `wrap` guards a handler (it must let
// bodies of kUserDataSyncMaxBody through); `userOf` answers the signed-in user's id of a
// request or refuses it; `pictureOf` answers the stored own picture of a user by its id
// ({"id", "full_url", "thumb_url"}), or none.
void addUserDataSyncRoutes(
    httplib::Server& http, Db& db, const RouteGuard& wrap,
    const std::function<std::string(const httplib::Request&)>& userOf,
    const std::function<std::optional<nlohmann::json>(const httplib::Request&, const std::string& uid,
                                                      const std::string& pictureId)>& pictureOf,
    UserDataSyncLimits limits = {});

// Removes every row these routes keep for the uid (inside the caller's transaction).
void removeUserDataSyncRows(Db& db, const std::string& uid);

}  // namespace devbackend
