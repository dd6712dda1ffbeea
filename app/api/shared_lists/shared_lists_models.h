#pragma once
// The owner's side of the term-list shares: one share of a list (`TermListShare`), who may
// open it (`DeckVisibility`), and the failures of sharing.
#include "base/errors/app_error.h"
#include "shared/utils/json.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// In this order: kept to the owner, anyone with the code or link, listed publicly too.
enum class DeckVisibility { private_, link, public_ };

namespace DeckVisibilities {
// The wire text: "private", "link", "public".
QString value(DeckVisibility v);
// The value whose wire text equals `text` exactly (case matters); anything else, and none,
// give `link`.
DeckVisibility fromValue(const std::optional<QString>& text);
}  // namespace DeckVisibilities

struct TermListShare {
    QString listClientId;
    QString code;
    DeckVisibility visibility = DeckVisibility::link;
    std::int64_t openedCount = 0;
    QString title;
    QString description;
    std::int64_t wordCount = 0;
    std::vector<QString> coverImageUrls;
    std::vector<QString> coverWords;
    bool hidden = false;

    // Null counts as missing; numbers are truncated toward zero; the cover lists keep their
    // text items that are not blank, untrimmed. A value of the wrong kind throws
    // JsonReadException.
    static TermListShare fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const TermListShare&) const = default;
};

// ---- What a reader receives: a shared list opened by its code and the public grid ----

// The dictionary view of a shared word in the reader's translation language.
struct SharedListDictionaryWord {
    QString translation;
    // The "image" object's non-empty "thumb_url", else "image_url" (may be absent).
    std::optional<QString> imageUrl;
    bool operator==(const SharedListDictionaryWord&) const = default;
};

// One word of a shared list as readers see it.
struct SharedListWord {
    QString text;
    QString translation;
    std::optional<std::int64_t> senseId;
    std::optional<std::int64_t> lexemeId;
    QString definition;
    QString example;
    // Only when "dictionary" is an object (which must carry "sense_id").
    std::optional<SharedListDictionaryWord> dictionary;
    // A translation into the reader's translation language, when the server has one.
    QString readerTranslation;
    bool operator==(const SharedListWord&) const = default;

    static SharedListWord fromJson(const Json& object);
};

// A list opened by its code. Absent or null texts read empty, counts 0 (fractions cut),
// flags false; a value of the wrong JSON type makes the answer unreadable
// (JsonReadException).
struct SharedList {
    QString code;
    QString title;
    QString description;
    std::int64_t openedCount = 0;
    QString ownerName;
    bool isOwn = false;
    QString learningLanguageCode;
    QString translationLanguageCode;
    std::int64_t wordCount = 0;
    // In the owner's order; entries that are not objects are skipped.
    std::vector<SharedListWord> words;
    bool operator==(const SharedList&) const = default;

    static SharedList fromJson(const Json& object);
};

// One entry of the public grid. The cover lists keep their non-blank text entries.
struct PublicDeck {
    QString code;
    QString title;
    QString ownerName;
    bool isOwn = false;
    std::int64_t wordCount = 0;
    std::int64_t openedCount = 0;
    std::vector<QString> coverImageUrls;
    std::vector<QString> coverWords;
    bool operator==(const PublicDeck&) const = default;

    static PublicDeck fromJson(const Json& object);
};

struct PublicDecksPage {
    std::vector<PublicDeck> decks;
    bool hasMore = false;
    bool operator==(const PublicDecksPage&) const = default;
};

// A share code: 8 characters of 2-9 and a-z without i, l and o, after trimming and
// lower-casing; nothing for any other text.
std::optional<QString> shareCodeOf(const QString& text);

// In display order.
enum class DeckReportReason { offensive, spam, wrongWords, other };

namespace DeckReportReasons {
// "offensive", "spam", "wrong_words", "other".
QString value(DeckReportReason reason);
const std::vector<DeckReportReason>& all();
}  // namespace DeckReportReasons

// Sharing is switched off on the backend (its answer's "enabled" is not true).
class SharedListsPaused : public AppError {
public:
    SharedListsPaused() : AppError(QStringLiteral("Shared lists are paused"), QStringLiteral("shared_list.share.paused")) {}
};

// The backend does not know the list, or the list has not reached the backend yet.
class SharedListNotFound : public AppError {
public:
    SharedListNotFound()
        : AppError(QStringLiteral("The list is not known to the backend"), QStringLiteral("shared_list.share.not_synced")) {}
};

enum class PublicRefusal { notAllowed, paused, checkUnavailable };

// The backend refused the asked visibility (status 422).
class DeckPublicRefused : public AppError {
public:
    explicit DeckPublicRefused(PublicRefusal reason);
    PublicRefusal reason() const { return reason_; }

    // A refusal only for status 422 with an object body; the reason from "details"."reason".
    static std::optional<DeckPublicRefused> fromResponse(int statusCode, const Json& body);

private:
    PublicRefusal reason_;
};

// A list client id that cannot be one path segment ("", ".", "..", a "/" or a control
// character); refused before any request.
class InvalidListClientId : public AppError {
public:
    explicit InvalidListClientId(const QString& id)
        : AppError(QStringLiteral("Not a list client id: ") + id, QStringLiteral("shared_list.share.error")) {}
};

}  // namespace tavirol
