#pragma once
// WordListsService: the word lists of the current language pair as screens list, create
// and fill them. Every listing starts with the unsaved list "All words"; the first listing
// of a pair makes "Favorites". Name errors of a new list go to the word-list form through
// newWordListErrorChanged, never as exceptions. Logs go to "word_lists_service".
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "services/logger/logger_service.h"
#include "shared/models/word_list.h"
#include "shared/repositories/word_lists_repository.h"
#include "shared/services/learning_courses_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class WordListsService : public QObject {
    Q_OBJECT
public:
    static inline const QString kAllWords = QStringLiteral("All words");
    static inline const QString kUnexpectedError = QStringLiteral("Unexpected error occurred");
    static inline const QString kDuplicateName = QStringLiteral("Group with this name already exists");

    WordListsService();

    // A new repository over the database handle.
    WordListsRepository repository() const { return WordListsRepository(); }

    // Calls `onLists` with "All words" followed by the lists of the current pair, now and
    // after every change, while `context` lives.
    QCoro::Task<void> listenWordListsForUser(QObject* context, std::function<void(std::vector<WordList>)> onLists);
    QCoro::Task<void> listenWordListById(std::int64_t id, QObject* context,
                                         std::function<void(std::optional<WordList>)> onList) const;
    QCoro::Task<std::optional<WordList>> getWordListBySourceId(
        QString sourceId, WordListSource source = WordListSource::collection) const;
    // Validates the formatted name, stores the typed one (trimmed); false after an error,
    // whose text goes to the form.
    QCoro::Task<bool> saveWordList(QString typedName);
    // Errors reach the caller.
    QCoro::Task<void> addTermsToWordListByName(std::vector<WordIsar> terms, QString name, WordListSource source,
                                               std::optional<QString> wordListSourceId = std::nullopt);
    QCoro::Task<bool> addWordsToWordLists(std::vector<std::int64_t> listIds, std::vector<WordIsar> terms);
    QCoro::Task<bool> toggleWordListsForWord(WordIsar term, std::vector<std::int64_t> listIds);
    QCoro::Task<bool> toggleWordsForWordList(std::int64_t listId, std::vector<WordIsar> terms);

signals:
    void changed();
    // The error text of the form that creates a list; none clears it.
    void newWordListErrorChanged(std::optional<QString> error);

private:
    QCoro::Task<std::optional<LearningCourse>> ensureCourse(LanguagePair pair) const;
    // Reads the stored lists of these ids with their terms, edits each, then writes their
    // term links and saves them together. Missing ids are skipped.
    QCoro::Task<void> editStoredLists(std::vector<std::int64_t> listIds, std::function<void(WordList&)> edit) const;
    std::shared_ptr<LearningCoursesService> courses_;
    DevLogger log_{QStringLiteral("word_lists_service")};
};

extern const Pod<WordListsService> wordListsServicePod;
// The current pair's word list whose source id is the key, or none; dropped when nobody
// listens any more, so a screen opened again reads it afresh.
extern const FuturePodFamily<QString, std::optional<WordList>> getWordListBySourceIdProvider;

}  // namespace tavirol
