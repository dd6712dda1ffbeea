/*
 * Builds a short story around a list of words by filling fixed sentence patterns, and keeps
 * stories in an SQL table. writeStory picks the pattern set from the language code, or falls back
 * to bare words as sentences. insertStory saves the result with its paragraphs as one JSON text,
 * which storyParagraphs parses again. Reads match id, user and course together, so a story is
 * found only under the pair it was saved for. ensureStoriesTable has to run before the other
 * database calls.
 */
#include "stories.h"

#include <nlohmann/json.hpp>

#include <array>

namespace devbackend {

namespace {

// Words per paragraph.
constexpr std::size_t kWordsPerParagraph = 4;

struct StoryTemplate {
    std::array<const char*, 3> titles;     // "{w}" is the first word
    const char* opening;
    std::array<const char*, 6> sentences;  // one per word, in turn
    const char* closing;
};

// Each title and sentence holds "{w}" once, since filled replaces a single mark; the opening and
// closing are copied as they stand.
const StoryTemplate kEnglish{
    {"A Day with {w}", "Mia Learns {w}", "The Story of {w}"},
    "This is a short story about Mia and her friend Leo.",
    {"In the morning, Mia thought about {w}.", "Leo asked her what {w} means.",
     "They talked about {w} on the way to the market.", "Later, Mia wrote {w} in her notebook.",
     "Everyone smiled when Leo said {w}.", "By the evening, {w} felt like an old friend."},
    "At night, Mia remembered every word of the day."};

const StoryTemplate kSpanish{
    {"Un día con {w}", "Mia aprende {w}", "La historia de {w}"},
    "Esta es una historia corta sobre Mia y su amigo Leo.",
    {"Por la mañana, Mia pensó en {w}.", "Leo le preguntó qué significa {w}.",
     "Hablaron de {w} camino al mercado.", "Más tarde, Mia escribió {w} en su cuaderno.",
     "Todos sonrieron cuando Leo dijo {w}.", "Por la noche, {w} ya parecía un viejo amigo."},
    "Antes de dormir, Mia recordó cada palabra del día."};

// Replaces the first "{w}" only, and does not look at the result again, so a word that itself
// contains "{w}" stays as typed.
std::string filled(const char* pattern, const std::string& word) {
    std::string out = pattern;
    const auto at = out.find("{w}");
    if (at != std::string::npos) out.replace(at, 3, word);
    return out;
}

// The language of a code: the part before the first "-" or "_", lower-cased.
std::string languageOf(const std::string& code) {
    // Without a separator the search gives npos and substr keeps the whole code: "es_ES" and "es"
    // both give "es".
    std::string language = code.substr(0, code.find_first_of("-_"));
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes above 127 can be.
    for (auto& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return language;
}

// Needs at least one word, for front() and back(). With 5 words the title is number 5 % 3 = 2,
// "The Story of ...", the first paragraph takes the opening and words 0 to 3, and the second takes
// word 4 and the closing.
WrittenStory fromTemplate(const StoryTemplate& t, const std::vector<std::string>& words) {
    WrittenStory story;
    story.title = filled(t.titles[words.size() % t.titles.size()], words.front());
    for (std::size_t first = 0; first < words.size(); first += kWordsPerParagraph) {
        std::string paragraph = first == 0 ? std::string(t.opening) : std::string();
        for (std::size_t i = first; i < words.size() && i < first + kWordsPerParagraph; ++i) {
            if (!paragraph.empty()) paragraph += ' ';
            // The index runs over the whole list, not the paragraph, so patterns go on across
            // paragraphs and the seventh word (i = 6) starts again at pattern 0.
            paragraph += filled(t.sentences[i % t.sentences.size()], words[i]);
        }
        story.paragraphs.push_back(std::move(paragraph));
    }
    // With four words or fewer, this is the same paragraph that began with the opening.
    story.paragraphs.back() += std::string(" ") + t.closing;
    return story;
}

// Every other language: the words themselves, one sentence each.
WrittenStory plainStory(const std::vector<std::string>& words) {
    WrittenStory story;
    story.title = words.front();
    for (std::size_t first = 0; first < words.size(); first += kWordsPerParagraph) {
        std::string paragraph;
        for (std::size_t i = first; i < words.size() && i < first + kWordsPerParagraph; ++i) {
            if (!paragraph.empty()) paragraph += ' ';
            paragraph += words[i] + ".";
        }
        story.paragraphs.push_back(std::move(paragraph));
    }
    return story;
}

}  // namespace

WrittenStory writeStory(const std::string& languageCode, const std::vector<std::string>& words) {
    // Both builders call front() on the list, so an empty one must end here, as a story without
    // title or paragraphs.
    if (words.empty()) return {};
    const std::string language = languageOf(languageCode);
    if (language == "en") return fromTemplate(kEnglish, words);
    if (language == "es") return fromTemplate(kSpanish, words);
    return plainStory(words);
}

void ensureStoriesTable(Db& db) {
    db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS stories (
  id TEXT PRIMARY KEY, uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
  course_id TEXT NOT NULL REFERENCES courses(id) ON DELETE CASCADE, title TEXT NOT NULL,
  paragraphs TEXT NOT NULL, created_at TEXT NOT NULL);
)SQL");
}

void insertStory(Db& db, const std::string& id, const std::string& uid, const std::string& courseId,
                 const WrittenStory& story, const std::string& now) {
    db.prepare("INSERT INTO stories(id, uid, course_id, title, paragraphs, created_at) VALUES (?,?,?,?,?,?)")
        .with(id, uid, courseId, story.title, nlohmann::json(story.paragraphs).dump(), now)
        .run();
}

bool storyExists(Db& db, const std::string& id, const std::string& uid, const std::string& courseId) {
    auto s = db.prepare("SELECT 1 FROM stories WHERE id=? AND uid=? AND course_id=?").with(id, uid, courseId);
    return s.step();
}

std::optional<std::vector<std::string>> storyParagraphs(Db& db, const std::string& id, const std::string& uid,
                                                        const std::string& courseId) {
    auto s = db.prepare("SELECT paragraphs FROM stories WHERE id=? AND uid=? AND course_id=?").with(id, uid, courseId);
    if (!s.step()) return std::nullopt;
    std::vector<std::string> out;
    // With exceptions off, unreadable text gives a discarded value that is no array, so a damaged
    // row yields an empty list, while nullopt means that no row matched.
    const auto list = nlohmann::json::parse(s.text(0), nullptr, false);
    if (list.is_array())
        for (const auto& p : list)
            if (p.is_string()) out.push_back(p.get<std::string>());
    return out;
}

}  // namespace devbackend
