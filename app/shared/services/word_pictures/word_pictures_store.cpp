/*
 * Runs the picture service's database work, each call first awaiting the database handle. The edit
 * checks the owner, lets the caller's function change the linked details and writes them back
 * inside one transaction, so no other write can come between the check and the put.
 */
#include "shared/services/word_pictures/word_pictures_store.h"

#include "shared/services/words_sync/words_sync_repository.h"

namespace tavirol {

QCoro::Task<bool> IsarWordPicturesStore::updateInformation(QString userId, std::int64_t termId,
                                                           TermInformationEdit edit, bool markChanged) {
    auto db = co_await database();
    bool changed = false;
    db->writeTxn([&] {
        auto terms = db->collection<WordIsar>();
        auto term = terms.get(termId);
        // A term that is gone or belongs to another user ends the transaction with nothing
        // written, and the caller gets false.
        if (!term || term->userId != userId) return;
        auto information = terms.loadLink<TermInformation>(termId, "information");
        // Whatever the edit did to the loaded details is lost when it answers false, since the put
        // below is not reached.
        if (!information || !edit(*information)) return;
        db->collection<TermInformation>().put(*information);
        if (markChanged) {
            WordsSyncRepository::markChanged(*term, true);
            terms.put(*term);
        }
        changed = true;
    });
    if (changed) WordsSyncRepository::notifyLocalChange();
    co_return changed;
}

QCoro::Task<std::vector<WordIsar>> IsarWordPicturesStore::wordsWithWaitingPictures(QString userId) {
    auto db = co_await database();
    auto terms = db->collection<WordIsar>()
                     .filter(WordIsarQuery::userIdEqualTo(userId) &&
                             WordIsarQuery::information(TermInformationQuery::ownPictureFileIsNotNull() &&
                                                        !TermInformationQuery::ownPictureFileEqualTo()))
                     .findAll();
    std::vector<WordIsar> out;
    for (auto& term : terms) {
        WordIsarLinks::load(*db, term);
        // The details are loaded after the query ran, so the file name is checked again on what
        // was loaded.
        if (term.information && !term.information->ownPictureFile.value_or(QString()).isEmpty())
            out.push_back(std::move(term));
    }
    co_return out;
}

QCoro::Task<std::set<QString>> IsarWordPicturesStore::filesInUse() {
    auto db = co_await database();
    std::set<QString> names;
    const auto query = db->collection<TermInformation>().filter(TermInformationQuery::ownPictureFileIsNotNull());
    for (const auto& name : TermInformationQuery::ownPictureFileProperty(query)) {
        if (name && !name->isEmpty()) names.insert(*name);
    }
    co_return names;
}

}  // namespace tavirol
