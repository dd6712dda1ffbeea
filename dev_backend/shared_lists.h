#pragma once
// The reader's side of shared lists in the development backend
// ("/api/v1/public/shared-lists"): GET "/<code>" opens a list (the term-list shares kept
// by the shares family, with the owner's synced terms in list order; the reader's
// translation and the dictionary part from the dictionary fixture), POST "/<code>/events"
// ("opened" or "added") and "/<code>/reports" store them in the SQLite file, GET of the
// start pages the public lists of a learning language (limit 1-20, "has_more"), GET
// "/old/<id>" gives the code an older public deck moved to. Private lists open for their
// owner only. Refusals: no token 401; an unknown or malformed code 404; a bad event type,
// an unknown reason or details over 500 characters 400. Seeded: the public list
// "deck2345" (30 words, some with sense ids), to which the older deck "seed-kitchen" moved;
// 22 more public English decks of other learners (one of them, "endeckmy", of the user
// "local-test-user") and 3 public Spanish decks.
#include "route_guard.h"

#include <functional>
#include <string>

namespace devbackend {

class Db;
class Dictionary;

void addSharedListRoutes(httplib::Server& http, Db& db, const Dictionary& dictionary, const RouteGuard& wrap,
                         const std::function<std::string(const httplib::Request&)>& userOf);

}  // namespace devbackend
