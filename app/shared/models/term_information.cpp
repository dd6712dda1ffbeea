#include "shared/models/term_information.h"

namespace tavirol {

const isar::CollectionSchema<TermInformation>& TermInformation::isarSchema() {
    static const auto schema = isar::CollectionSchema<TermInformation>("TermInformation", &TermInformation::id)
                                   .property("createdAt", &TermInformation::createdAt)
                                   .property("englishEquivalent", &TermInformation::englishEquivalent)
                                   .property("example", &TermInformation::example)
                                   .property("language", &TermInformation::language)
                                   .property("text", &TermInformation::text)
                                   .property("translation", &TermInformation::translation)
                                   .property("translationLanguage", &TermInformation::translationLanguage);
    return schema;
}

}  // namespace tavirol
