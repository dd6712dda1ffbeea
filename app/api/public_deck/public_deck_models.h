#pragma once
// The records of the older backend's public-deck family. Every JSON key is in camel case.
// Deck and term objects are read strictly: a missing required key, a value of another JSON
// kind or a date that does not parse throws JsonReadException.
#include "api/api_json.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// One deck as the backend describes it. Language codes are the language subtags as the
// answer gives them (no country).
struct PublicDeckAllInfoModel {
    QString id;
    std::optional<QString> ownerId;
    QString name;
    QString description;
    bool isPublic = false;
    std::int64_t termsCount = 0;
    std::int64_t downloadsCount = 0;
    std::optional<QString> ownerProviderUserId;
    QString ownerName;
    QString ownerImage;
    bool isUserOwnDeck = false;
    QString learningLanguageCode;
    QString translationLanguageCode;

    // Also checks that "createdAt" and "updatedAt" are ISO-8601 date-times (kept by neither).
    static PublicDeckAllInfoModel fromJson(const Json& j);
    bool operator==(const PublicDeckAllInfoModel&) const = default;
};

// One stored term of a deck; `id` is none for a term not stored yet.
struct PublicDeckTermModel {
    std::optional<QString> id;
    QString text;
    QString translation;
    QString example;
    QString english;
    std::int64_t order = 0;

    static PublicDeckTermModel fromJson(const Json& j);
    // "id" (null without one), "text", "translation", "example", "english", "order".
    Json toJson() const;
    bool operator==(const PublicDeckTermModel&) const = default;
};

// One term of a deck being created.
struct CreateTermModel {
    QString text;
    QString translation;
    QString example;
    QString english;
    std::int64_t order = 0;
    Json toJson() const;
    bool operator==(const CreateTermModel&) const = default;
};

// The body that creates a deck. It carries no visibility: the backend chooses it.
struct CreatePublicDeckModel {
    QString name;
    QString description;
    QString learningLanguageCode;
    QString translationLanguageCode;
    std::vector<CreateTermModel> terms;
    Json toJson() const;
    bool operator==(const CreatePublicDeckModel&) const = default;
};

// The body that changes a deck: its terms in their new order (a term without id is new)
// and the ids of stored terms to remove ("termIdsToDelete" is written even when empty).
struct UpdatePublicDeckModel {
    QString deckId;
    QString name;
    QString description;
    bool isPublic = true;
    std::vector<QString> termIdsToDelete;
    std::vector<PublicDeckTermModel> terms;
    Json toJson() const;
    bool operator==(const UpdatePublicDeckModel&) const = default;
};

}  // namespace tavirol
