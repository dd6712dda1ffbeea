#pragma once
// The photo reader of the development backend ("/api/v1/public/photo-words"): Tesseract
// reads the printed words of the uploaded picture (English or Spanish), and the project's
// dictionary fixture gives each word its translation and senses. It never recognises
// things, so every answer is of kind "text".
#include "dictionary.h"
#include "route_guard.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace devbackend {

struct ReadWord {
    std::string text;
    bool unsure = false;  // Tesseract's confidence was low
};

// The words printed in an encoded picture (PNG, JPEG, ...), in reading order without
// repeats (compared in lower case); nothing when the picture cannot be decoded or the
// language has no Tesseract model. `language` is a tag ("en-US") or a base code ("es").
std::optional<std::vector<ReadWord>> readPrintedWords(const std::string& picture, const std::string& language);

// The answer body for the words read: "enabled", "kind" and "items" with translations and
// sense ids from the dictionary (only for its own language pair, in either direction).
nlohmann::json photoWordsAnswer(const std::vector<ReadWord>& words, const Dictionary& dictionary,
                                const std::string& language, const std::string& readerLanguage);

void addPhotoWordsRoutes(httplib::Server& http, const Dictionary& dictionary, const RouteGuard& wrap);

}  // namespace devbackend
