#pragma once
// Short stories written around a user's words, for the learning courses' stories family.
// No model writes them here: fixed templates do, one for English, one for Spanish and a
// plain one (the words as sentences of their own) for every other language. The stories
// are kept per user and course, so that their audio can be asked for later.
#include "db.h"

#include <optional>
#include <string>
#include <vector>

namespace devbackend {

struct WrittenStory {
    std::string title;
    std::vector<std::string> paragraphs;
};

// The story of `words` (1 or more) in the language of the code ("en", "en-US", "es_ES", ...).
WrittenStory writeStory(const std::string& languageCode, const std::vector<std::string>& words);

// The stories table (idempotent).
void ensureStoriesTable(Db& db);
void insertStory(Db& db, const std::string& id, const std::string& uid, const std::string& courseId,
                 const WrittenStory& story, const std::string& now);
// Whether the user's course holds the story.
bool storyExists(Db& db, const std::string& id, const std::string& uid, const std::string& courseId);
// The paragraphs of the user's story in the course, or nothing when it holds no such story.
std::optional<std::vector<std::string>> storyParagraphs(Db& db, const std::string& id, const std::string& uid,
                                                        const std::string& courseId);

}  // namespace devbackend
