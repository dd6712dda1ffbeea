#include "shared/models/term_information.h"

#include <array>

namespace tavirol {

namespace TermLexicalCategories {
namespace {
constexpr std::array kNames = {
    "noun",        "verb",   "adjective",     "adverb",      "article", "auxiliaryVerb", "conjunction",
    "determiner",  "exclamation", "linkingVerb", "modalVerb", "number", "ordinalNumber", "preposition",
    "pronoun",     "idiom",  "phrasalVerb",   "phrase",      "unknown", "properNoun",    "onomatopoeia",
};
}  // namespace
QString name(TermLexicalCategory c) { return QString::fromLatin1(kNames[static_cast<std::size_t>(c)]); }
TermLexicalCategory fromStored(std::optional<int> byte) {
    if (!byte || *byte < 0 || *byte >= static_cast<int>(kNames.size())) return TermLexicalCategory::unknown;
    return static_cast<TermLexicalCategory>(*byte);
}
}  // namespace TermLexicalCategories

const isar::CollectionSchema<TermInformation>& TermInformation::isarSchema() {
    static const auto schema = isar::CollectionSchema<TermInformation>("TermInformation", &TermInformation::id)
                                   .property("createdAt", &TermInformation::createdAt)
                                   .property("englishEquivalent", &TermInformation::englishEquivalent)
                                   .property("example", &TermInformation::example)
                                   .property("language", &TermInformation::language)
                                   .property(
                                       "lexicalCategory",
                                       [](const TermInformation& i) { return static_cast<int>(i.lexicalCategory); },
                                       [](TermInformation& i, std::optional<int> b) {
                                           i.lexicalCategory = TermLexicalCategories::fromStored(b);
                                       })
                                   .property("text", &TermInformation::text)
                                   .property("translation", &TermInformation::translation)
                                   .property("translationLanguage", &TermInformation::translationLanguage);
    return schema;
}

}  // namespace tavirol
