/*
 * Stores, finds and clears the dictionary records that terms link to. The two deletions choose
 * differently: one goes by language and translation language, whether or not a term links to the
 * record, the other goes only by the absence of a link.
 */
#include "shared/repositories/term_information_repository.h"

#include "shared/models/word_isar.h"
#include "shared/repositories/word_picture_state.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <set>

namespace tavirol {

using isar::Condition;

QCoro::Task<std::int64_t> TermInformationRepository::save(TermInformation record) const {
    auto db = co_await database();
    const std::int64_t id = db->writeTxn([&] {
        std::vector<TermInformation> one{std::move(record)};
        // keep takes a vector, hence the single-element wrapper. It runs before the put, so any
        // change it makes to the record is part of what is stored.
        WordPictureState::keep(*db, one);
        const std::int64_t stored = db->collection<TermInformation>().put(one.front());
        markWordsShowingInformation(*db, {stored});
        return stored;
    });
    // Reached only after the transaction has returned; a write that throws sends no signal.
    WordsSyncRepository::notifyLocalChange();
    co_return id;
}

QCoro::Task<std::vector<TermInformation>> TermInformationRepository::getSuitableInformation(
    QString languageCode, QString text, std::optional<QString> translation) const {
    auto db = co_await database();
    Condition c = Condition::equalTo("text", text) && Condition::equalTo("language", languageCode);
    // Without a translation the records of every translation of the text match.
    if (translation) c = std::move(c) && Condition::equalTo("translation", *translation);
    co_return db->collection<TermInformation>().filter(std::move(c)).findAll();
}

QCoro::Task<void> TermInformationRepository::deleteTerms(QString learningLanguageCode,
                                                         QString translationLanguageCode) const {
    auto db = co_await database();
    db->writeTxn([&] {
        db->collection<TermInformation>()
            .filter(Condition::equalTo("language", learningLanguageCode) &&
                    Condition::equalTo("translationLanguage", translationLanguageCode))
            .deleteAll();
    });
}

QCoro::Task<std::int64_t> TermInformationRepository::cleanupOrphanedTermInformation() const {
    auto db = co_await database();
    co_return db->writeTxn([&] {
        auto infos = db->collection<TermInformation>();
        auto terms = db->collection<WordIsar>();
        // Links are gathered over all terms, whoever owns them, and a shared record enters the set
        // once. With records 1, 2 and 3 and two terms both linking to 1, records 2 and 3 are
        // removed. Doing this in the write transaction keeps a term from linking to a record
        // between the check and the removal.
        std::set<std::int64_t> used;
        for (const std::int64_t termId : terms.where().findIds()) {
            if (auto info = terms.linkedId(termId, "information")) used.insert(*info);
        }
        std::vector<std::int64_t> orphans;
        for (const std::int64_t id : infos.where().findIds()) {
            if (!used.contains(id)) orphans.push_back(id);
        }
        return infos.removeAll(orphans);
    });
}

}  // namespace tavirol
