#pragma once
// The older backend's public decks in the development backend ("/public-deck", camel-case
// keys, the "Authorization-Firebase" token as on "/profile"): decks, their terms, visits
// and download counts in the store's SQLite file. New decks start public; the list of all
// decks pages with offset and limit (1-50) and matches the name case-insensitively. Bad
// input is refused with 4xx and stores nothing: 401 without a token, 404 for an unknown
// deck, 403 when another user's deck is changed, 400 naming the field otherwise. A few
// English-to-Spanish decks of our own are there from the start.
#include "db.h"
#include "route_guard.h"

#include <functional>
#include <optional>
#include <string>

namespace devbackend {

void ensurePublicDeckTables(Db& db);

// `userOf` answers the signed-in user's id of a request or refuses it with 401; `nameOf`
// gives a user's name, if any.
void addPublicDeckRoutes(httplib::Server& http, Db& db, const RouteGuard& wrap,
                         const std::function<std::string(const httplib::Request&)>& userOf,
                         const std::function<std::optional<std::string>(const std::string&)>& nameOf);

}  // namespace devbackend
