#pragma once
// The collection family of the development backend (under /api/v1/public/collections):
// a small catalogue of word sets made from the dictionary fixture (its words grouped by part
// of speech), the items of each set by page, and an empty word map. Read-only, no lock.
#include "dictionary.h"
#include "route_guard.h"

#include <functional>
#include <string>

namespace devbackend {

// Adds the family's routes; `learnedLanguage` is the fixture's learned base code ("en"):
// other languages get an empty catalogue. `wrap` puts each handler under the server's guard.
void addCollectionRoutes(httplib::Server& http, const Dictionary& dictionary, std::string learnedLanguage,
                         const RouteGuard& wrap);

}  // namespace devbackend
