#pragma once
// TermInformationRepository: the dictionary details of terms. Saving a record marks every
// term that shows it for sync, in the same transaction.
#include "shared/models/term_information.h"
#include "shared/repositories/base_repository.h"

#include <optional>
#include <vector>

namespace tavirol {

class TermInformationRepository : public BaseRepository<TermInformation> {
public:
    using BaseRepository::BaseRepository;

    // Stores the record and marks the terms showing it, in one write transaction; then one
    // local-change signal (also when no term shows it). Gives the id.
    QCoro::Task<std::int64_t> save(TermInformation record) const;
    // The records of that language and text (exact), and of that translation when given.
    QCoro::Task<std::vector<TermInformation>> getSuitableInformation(QString languageCode, QString text,
                                                                     std::optional<QString> translation) const;
    // Deletes every record of that language and translation language; terms stay.
    QCoro::Task<void> deleteTerms(QString learningLanguageCode, QString translationLanguageCode) const;
    // Deletes the records no term links to (read and deleted in one transaction); gives how many.
    QCoro::Task<std::int64_t> cleanupOrphanedTermInformation() const;
};

}  // namespace tavirol
