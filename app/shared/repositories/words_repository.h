#pragma once
// WordsRepository: the term collection's typed queries and its writes, which keep every
// term linked to a live course of its pair and owner and marked for sync. It never calls
// the backend. Terms read here come with their course and information links loaded.
#include "shared/models/word_isar.h"
#include "shared/repositories/base_repository.h"

#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// Records read straight into shared objects, and what is done to such a list on the thread
// that read it.
using SharedTerms = std::vector<std::shared_ptr<WordIsar>>;
using SharedTermsFinish = std::function<void(SharedTerms&)>;

class WordsRepository : public BaseRepository<WordIsar> {
public:
    using BaseRepository::BaseRepository;

    // ---- reading ----
    QCoro::Task<std::vector<WordIsar>> getAllByIds(std::vector<std::int64_t> ids) const;
    // The histories of the user's terms that have no course or a live one.
    QCoro::Task<std::vector<QString>> getRepetitionsByUser(QString userId) const;
    // How many of those histories pass `counts` (called on a deck worker), without a list of them.
    QCoro::Task<std::int64_t> countRepetitionsByUser(QString userId, std::function<bool(const QString&)> counts) const;
    // The user's terms of one live course: by id when given (the pair is then ignored),
    // else by the pair's normalised key ignoring case, else of any live course.
    QCoro::Task<std::vector<WordIsar>> getLanguageDeck(QString userId, std::optional<LanguagePair> languagePair = {},
                                                       std::optional<std::int64_t> courseId = {}) const;
    // The same terms, each read straight into a shared record; `finish` (when given) runs over
    // the whole list on the thread that read it, a worker for a large course, before the list
    // comes back (it may run more than once when the deck changes during the read).
    QCoro::Task<SharedTerms> getLanguageDeckShared(QString userId, std::optional<LanguagePair> languagePair,
                                                   std::optional<std::int64_t> courseId, SharedTermsFinish finish) const;
    QCoro::Task<std::vector<WordIsar>> getAllUserTermsWithoutInformation(LanguagePair pair, QString userId) const;
    // Calls `onDeck` with the user's terms of the pair's live course at once, then after
    // every committed change of the collection, while `context` lives.
    QCoro::Task<void> listenLanguageDeck(LanguagePair pair, QString userId, QObject* context,
                                         std::function<void(std::vector<WordIsar>)> onDeck) const;
    // Calls `onTerm` with the term and its course and information links (or none) at once,
    // then after every committed change of the term, its links or its information record,
    // while `context` lives.
    QCoro::Task<void> listenTermWithLinks(std::int64_t id, QObject* context,
                                          std::function<void(std::optional<WordIsar>)> onTerm) const;
    QCoro::Task<std::optional<WordIsar>> getTermByText(QString text, LanguagePair pair, QString userId) const;
    QCoro::Task<std::optional<WordIsar>> getTermByInformation(TermInformation information) const;
    QCoro::Task<std::optional<WordIsar>> getTermByRemoteSenseIdForPair(LanguagePair pair, std::int64_t senseId,
                                                                       QString userId) const;
    // The one sense id shared by every term of the course whose information text is the
    // trimmed text; none when they disagree or the text is blank.
    QCoro::Task<std::optional<std::int64_t>> remoteSenseIdForText(std::int64_t courseId, QString text) const;
    // Every term of the user, whatever its course.
    QCoro::Task<std::vector<WordIsar>> getAllWordsByUser(QString userId) const;
    // The user's terms with no course or a live one.
    QCoro::Task<std::vector<WordIsar>> getAllWordsByUserWithInfoPreloaded(QString userId) const;
    // The same terms, read by a deck worker on a read-only handle of its own while the event
    // loop turns (here when that handle cannot open): for a caller that does not need them
    // soonest.
    QCoro::Task<std::vector<WordIsar>> getAllWordsByUserOnDeckWorker(QString userId) const;
    QCoro::Task<std::vector<WordIsar>> getWordsByWordListId(std::int64_t wordListId) const;
    QCoro::Task<QSet<QString>> getUserWordDuplicateKeys(QString userId) const;

    // The import's key of a term: the five parts joined by "|", each with "\" and "|"
    // escaped by "\" so that no two different tuples share a key. Never stored.
    static QString duplicateKey(const QString& userId, const QString& courseKey, const QString& text,
                                const QString& translation, TermLexicalCategory lexicalCategory);
    static QString courseKeyForWord(const WordIsar& term);
    // What a stored term's import key is made of: the texts of its information record (else
    // its own), the record's category and the term's course key; none when the text or the
    // translation is blank (such a term matches no draft).
    struct DuplicateParts {
        QString courseKey;
        QString text;
        QString translation;
        TermLexicalCategory lexicalCategory = TermLexicalCategory::unknown;
    };
    static std::optional<DuplicateParts> duplicatePartsOf(const WordIsar& term);

    // ---- writing (each ends with one local-change signal after its transaction) ----
    // Marks the term changed and stores it; links are neither made nor written.
    QCoro::Task<std::int64_t> save(WordIsar term) const;
    // Links every term to a course, marks them with one change time, and stores them with
    // their information records and links in one transaction; ids in the given order.
    QCoro::Task<std::vector<std::int64_t>> saveList(std::vector<WordIsar> terms) const;
    // saveList in two steps, for a write transaction that stores more: first, outside the
    // transaction, the courses and the change time; then, inside it, the terms with their
    // information records and links (the caller sends the local-change signal after it).
    static void prepareList(isar::Isar& db, std::vector<WordIsar>& terms);
    static std::vector<std::int64_t> writeListWithin(isar::Isar& db, std::vector<WordIsar> terms);
    // writeListWithin for terms that stay with the caller: each new one gets its id written in
    // (their information records do not), and those deleted meanwhile are taken out. The new information record of terms[k] may
    // come with its column values made ahead from it as it is (informationRows[k]; null, or
    // no entry, for none), which are then written without binding the record again.
    // New terms may come with their own rows made ahead too (termRows[k], made before
    // prepareList with the columns of preparedColumns() deferred); rows of stored terms are
    // not used, as their sync state is read again.
    static std::vector<std::int64_t> writeListKeeping(isar::Isar& db, std::vector<WordIsar>& terms,
                                                      const std::vector<const isar::EncodedRow*>& informationRows = {},
                                                      const std::vector<const isar::EncodedRow*>& termRows = {});
    // The positions of the term columns that prepareList sets (ascending).
    static const std::vector<int>& preparedColumns();
    // writeListWithin for terms of which only the row may have changed (an answer): stores
    // the same, but a stored term whose information record and links are stored as they are
    // gets only its own row written, and of that only the index entries that change.
    static void writeProgressWithin(isar::Isar& db, std::vector<WordIsar> terms);
    // The stored term, or the user's existing term of the same sense in the same course.
    QCoro::Task<WordIsar> saveTermWithInformation(WordIsar term) const;
    QCoro::Task<void> linkNewInformationToTerm(WordIsar term) const;

    // Links each term to a live course of its normalised pair and owner, creating one
    // pending course per pair and owner (stored at once).
    static void ensureCoursesForWords(isar::Isar& db, std::vector<WordIsar>& terms);
};

}  // namespace tavirol
