#pragma once
// The term-list shares of the development backend, over the word lists that the user-data
// change endpoints keep ("/api/v1/public/user-data/term-list-shares": GET the user's
// shares; PUT and DELETE ".../<list client id>" to share a list or stop sharing it).
//
// Each share has a code of 8 characters of the share alphabet (2-9 and a-z without i, l
// and o), unique among all shares and kept across changes, private ones included. Only
// the owner of a list can share it. Two switches for tests, changed through PUT
// "/api/v1/public/test/term-list-shares" when the backend runs with --allow-test-grants:
// "enabled" (false: every answer says "enabled": false) and "refuse_public" (a reason: a
// public share is refused with 422 and that reason; null: allowed).
#include "route_guard.h"

#include <functional>
#include <string>

namespace devbackend {

class Db;

void addTermListShareRoutes(httplib::Server& http, Db& db, const RouteGuard& wrap,
                            const std::function<std::string(const httplib::Request&)>& userOf, bool testSwitches);

}  // namespace devbackend
