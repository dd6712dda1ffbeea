#pragma once
// The three database operations of the own-picture service: change one term's dictionary
// details in a write transaction, the user's terms whose pictures wait for upload, and the
// picture file names that any stored record still uses.
#include "shared/models/word_isar.h"
#include "shared/repositories/base_repository.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <set>
#include <vector>

namespace tavirol {

// Changes the stored record in place; answers whether it changed anything.
using TermInformationEdit = std::function<bool(TermInformation&)>;

class WordPicturesStore {
public:
    virtual ~WordPicturesStore() = default;
    // In one write transaction: the stored term of this user and its stored details, edited;
    // when the edit changed them they are written and, with `markChanged`, the term is
    // marked changed in its content for the sync. A local change is signalled after the
    // commit. Answers whether anything was written.
    virtual QCoro::Task<bool> updateInformation(QString userId, std::int64_t termId, TermInformationEdit edit,
                                                bool markChanged = false) = 0;
    // The user's terms whose details name a waiting file, ascending by id, details loaded.
    virtual QCoro::Task<std::vector<WordIsar>> wordsWithWaitingPictures(QString userId) = 0;
    // Every non-empty waiting file name of every stored record, of all users.
    virtual QCoro::Task<std::set<QString>> filesInUse() = 0;
};

class IsarWordPicturesStore final : public WordPicturesStore, public BaseRepository<WordIsar> {
public:
    using BaseRepository::BaseRepository;
    QCoro::Task<bool> updateInformation(QString userId, std::int64_t termId, TermInformationEdit edit,
                                        bool markChanged = false) override;
    QCoro::Task<std::vector<WordIsar>> wordsWithWaitingPictures(QString userId) override;
    QCoro::Task<std::set<QString>> filesInUse() override;
};

}  // namespace tavirol
