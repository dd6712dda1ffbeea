#pragma once
// WordListsRepository: the user's word lists. Every write marks the lists for sync and
// fires the local-change signal after its transaction; a list the sync engine deleted
// meanwhile is never written back; deleting a list the backend knows leaves a tombstone.
// The owner of the queries is the signed-in user ("Unknown" when nobody is signed in); a
// list belongs to a pair through its live course of that normalised pair.
#include "shared/models/word_list.h"
#include "shared/repositories/base_repository.h"

#include <QSet>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

class WordListsRepository : public BaseRepository<WordList> {
public:
    using BaseRepository::BaseRepository;

    static inline const QString kFavorites = QStringLiteral("Favorites");

    // ---- writing ----
    // Links the list to a live course of its pair and owner, marks it and stores it with
    // its course link (members are written by updateWordListLinkedWords); gives its id.
    QCoro::Task<std::int64_t> save(WordList list) const;
    QCoro::Task<std::vector<std::int64_t>> saveList(std::vector<WordList> lists) const;
    // Marks the list and writes it with its members.
    QCoro::Task<void> updateWordListLinkedWords(WordList list) const;
    // Adds stored terms to stored lists (list id → term ids) in one transaction, without
    // reading the lists' members; each list is marked changed. Missing lists are skipped.
    QCoro::Task<void> addWordIdsToWordLists(QHash<std::int64_t, std::vector<std::int64_t>> termIdsByList) const;
    // addWordIdsToWordLists inside the caller's write transaction (the caller sends the
    // local-change signal after it when this returns true).
    static bool addWordIdsWithin(isar::Isar& db, const QHash<std::int64_t, std::vector<std::int64_t>>& termIdsByList);
    // The new name is stored as given (callers validate it); nothing happens for the same name.
    QCoro::Task<void> rename(std::int64_t id, QString newName) const;
    // Whether a list was deleted; its members stay.
    QCoro::Task<bool> deleteById(std::int64_t id) const;
    QCoro::Task<std::int64_t> deleteByUserIdAndCourseId(QString userId, std::int64_t courseId) const;

    // ---- reading (lists come with their course and members loaded) ----
    QCoro::Task<std::optional<WordList>> getWordListByName(LanguagePair pair, QString name) const;
    // The owner's list of the pair with this source (a collection unless told) and source id.
    QCoro::Task<std::optional<WordList>> getWordListBySourceId(LanguagePair pair, QString sourceId,
                                                               WordListSource source = WordListSource::collection) const;
    QCoro::Task<std::vector<WordList>> getWordListsContainingWord(WordIsar term) const;
    QCoro::Task<std::vector<WordList>> getWordListsContainingAnyWordIds(QSet<std::int64_t> ids, QString userId) const;
    // Makes sure "Favorites" exists, then calls `onLists` with the owner's lists of the
    // pair at once and after every change of the lists, while `context` lives.
    QCoro::Task<void> listenWordLists(LanguagePair pair, std::optional<LearningCourse> course, QObject* context,
                                      std::function<void(std::vector<WordList>)> onLists) const;
    // The owner's "Favorites" of the pair; made (without sync marks or signal) when missing.
    QCoro::Task<WordList> getOrCreateFavouriteList(std::optional<LearningCourse> course, LanguagePair pair) const;

    static QString owner();

private:
    static void ensureCourseForLists(isar::Isar& db, std::vector<WordList>& lists);
};

}  // namespace tavirol
