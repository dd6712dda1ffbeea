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

struct TermInformation {
    std::int64_t id = kUnsavedRecordId;
    Instant createdAt;                         // "createdAt"
    std::optional<QString> englishEquivalent;  // "englishEquivalent"
    QString example;                           // "example"
    QString language;                          // "language"
    QString text;                              // "text"
    QString translation;                       // "translation"
    QString translationLanguage;               // "translationLanguage"

    static const isar::CollectionSchema<TermInformation>& isarSchema();

    bool operator==(const TermInformation&) const = default;
};

}  // namespace tavirol
