#pragma once
// A term's dictionary details: the target of the term's "information" link. Only the
// fields that the term record reads are here so far; the dictionary area extends the
// record with the rest of its stored properties.
#include "base/time/instant.h"
#include "shared/models/record_id.h"
#include "services/isar/isar_schema.h"

#include <QString>
#include <optional>

namespace tavirol {

// The part of speech; stored as one byte holding the value's index.
enum class TermLexicalCategory {
    noun, verb, adjective, adverb, article, auxiliaryVerb, conjunction, determiner, exclamation, linkingVerb,
    modalVerb, number, ordinalNumber, preposition, pronoun, idiom, phrasalVerb, phrase, unknown, properNoun,
    onomatopoeia,
};

namespace TermLexicalCategories {
QString name(TermLexicalCategory c);
// A byte that names no value (or none) reads as unknown.
TermLexicalCategory fromStored(std::optional<int> byte);
}  // namespace TermLexicalCategories

struct TermInformation {
    std::int64_t id = kUnsavedRecordId;
    Instant createdAt;                         // "createdAt"
    std::optional<QString> englishEquivalent;  // "englishEquivalent"
    QString example;                           // "example"
    QString language;                          // "language"
    TermLexicalCategory lexicalCategory = TermLexicalCategory::unknown;  // "lexicalCategory"
    QString text;                              // "text"
    QString translation;                       // "translation"
    QString translationLanguage;               // "translationLanguage"

    static const isar::CollectionSchema<TermInformation>& isarSchema();

    bool operator==(const TermInformation&) const = default;
};

}  // namespace tavirol
