#pragma once
// The collection family of the development backend (under /api/v1/public/collections): the
// catalogue of a learned language (a collection per topic and level of its dictionary words,
// English titles), the items of each in a translation language by page, and the word map of
// a pair. Read-only, no lock.
#include "dictionary.h"
#include "route_guard.h"

#include <functional>
#include <string>

namespace devbackend {

// Adds the family's routes; `wrap` puts each handler under the server's guard.
void addCollectionRoutes(httplib::Server& http, const Dictionary& dictionary, const RouteGuard& wrap);

}  // namespace devbackend
