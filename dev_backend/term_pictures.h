#pragma once
// The user's own term pictures in the development backend
// ("/api/v1/public/user-data/term-pictures"): an uploaded JPEG or PNG is kept, with a small
// thumbnail, in a folder of the data folder, and served under "/user-pictures/". Uploads
// over the day's or the overall number of pictures a user may keep are refused with 429
// (details.reason "daily_limit" or "total_limit"); a file that is no picture with 400.
#include "route_guard.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace devbackend {

struct TermPictureLimits {
    int perDay = 20;
    int total = 200;
    std::size_t maxBytes = 4 * 1024 * 1024;
};

// `wrap` guards a handler (the store's lock, refusals as error bodies); `userOf` answers the
// signed-in user's id of a request or refuses it.
void addTermPictureRoutes(httplib::Server& http, const std::filesystem::path& folder, const RouteGuard& wrap,
                          const std::function<std::string(const httplib::Request&)>& userOf,
                          TermPictureLimits limits = {});

// The user's stored picture `id` as an upload answered it ({"id", "full_url", "thumb_url"}),
// or none when the id is malformed or the user has no such picture.
std::optional<nlohmann::json> storedTermPicture(const std::filesystem::path& folder, const httplib::Request& req,
                                                const std::string& uid, const std::string& id);

// The cover address of a stored term record's own picture ("picture": its "thumb_url", else
// its "full_url"), on the origin of this request: only an address of the form the uploads
// hand out ("/user-pictures/<folder>/<id>[_thumb].jpg") is given; none otherwise.
std::optional<std::string> termPictureCoverUrl(const nlohmann::json& term, const httplib::Request& req);

// Removes every stored picture of the user (when the account is deleted).
void removeUserTermPictures(const std::filesystem::path& folder, const std::string& uid);

}  // namespace devbackend
