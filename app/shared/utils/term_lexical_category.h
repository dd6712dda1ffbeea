#pragma once
// The part of speech of a term, TermLexicalCategory, with its stored byte, its names and the
// codes the dictionary service uses. Kept below the records so that the dictionary client can
// send a normalised code.
#include <QString>
#include <optional>

namespace tavirol {

// The part of speech; stored as one byte holding the value's index (unknown is 18).
enum class TermLexicalCategory {
    noun, verb, adjective, adverb, article, auxiliaryVerb, conjunction, determiner, exclamation, linkingVerb,
    modalVerb, number, ordinalNumber, preposition, pronoun, idiom, phrasalVerb, phrase, unknown, properNoun,
    onomatopoeia,
};

namespace TermLexicalCategories {
QString name(TermLexicalCategory c);
// "TermLexicalCategory.<name>"
QString toString(TermLexicalCategory c);
constexpr int toStored(TermLexicalCategory c) { return static_cast<int>(c); }
// A byte that names no value (or none) reads as unknown.
TermLexicalCategory fromStored(std::optional<int> byte);
// The value for a part-of-speech text: a value's name in any case, a dictionary code
// ("prop-noun", "adj", "interj", ...) after normalising, or a kebab-case name; unknown
// when nothing fits. Never fails.
TermLexicalCategory fromString(const QString& text);
// English name ("proper noun"; "interjection" for exclamation, "particle" for
// auxiliaryVerb, empty for unknown).
QString displayName(TermLexicalCategory c);
// The code the dictionary service knows ("adj", "determiner", ...; empty for unknown).
QString backendCode(TermLexicalCategory c);
}  // namespace TermLexicalCategories

}  // namespace tavirol
