#pragma once
// UserWordsExportService: all of a user's terms as the export CSV text, and the terms of an
// import stored from their drafts (duplicates skipped, new terms put into word lists). The
// caller creates its own instance; it keeps no state beyond its two repositories.
#include "features/words_import/words_import_format.h"
#include "services/logger/logger_service.h"
#include "shared/repositories/word_lists_repository.h"
#include "shared/repositories/words_repository.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <optional>
#include <vector>

namespace tavirol {

struct ExportResult {
    bool success = false;
    std::optional<QString> content;  // empty when the user has no terms; none on failure
    int count = 0;

    static ExportResult makeSuccess(QString content, int count) { return {true, std::move(content), count}; }
    static ExportResult error() { return {}; }
};

struct ImportResult {
    bool success = false;
    int importedCount = 0;
    int skippedCount = 0;    // duplicateCount + refusedCount
    int duplicateCount = 0;  // already stored, or met earlier in the same import
    int refusedCount = 0;    // without both texts, or failed to convert
    QStringList errors;      // one per failed draft; on failure the one message
    std::vector<LanguagePair> languagePairs;  // of the stored terms, in the order first met

    static ImportResult makeSuccess(int imported, int duplicates, int refused, QStringList errors,
                                    std::vector<LanguagePair> pairs) {
        return {true, imported, duplicates + refused, duplicates, refused, std::move(errors), std::move(pairs)};
    }
    static ImportResult error(const QString& message) { return {false, 0, 0, 0, 0, {message}, {}}; }
};

namespace WordDrafts {
// A new, unsaved term with its details linked. Throws AppError without a language pair.
WordIsar toWordIsar(const WordDraft& draft, const QString& userId);
}  // namespace WordDrafts

class UserWordsExportService {
public:
    static constexpr std::size_t kImportChunk = 100;

    UserWordsExportService();
    UserWordsExportService(WordsRepository words, WordListsRepository lists);

    static QString generateTavirolCSV(const std::vector<UserWordExportRow>& rows);
    static QString encryptRepetitions(const QString& history);

    QCoro::Task<ExportResult> exportUserWords(QString userId) const;
    QCoro::Task<ImportResult> importWordDrafts(std::vector<WordDraft> drafts, QString userId,
                                               std::optional<QString> wordListId = {}) const;
    // The same for drafts the caller keeps as well (the wizard's state): they are not copied.
    QCoro::Task<ImportResult> importWordDrafts(std::shared_ptr<const std::vector<WordDraft>> drafts, QString userId,
                                               std::optional<QString> wordListId = {}) const;

private:
    struct CachedList {
        QString name;
        QSet<std::int64_t> members;  // term ids
        int assigned = 0;            // terms this import put in
    };
    struct ListCache {
        QHash<QString, std::int64_t> idsByName;  // pair text and lower-case name → id
        QHash<std::int64_t, CachedList> byId;
        bool chosenLooked = false;
        std::optional<std::int64_t> chosenId;
    };
    // The lists each of a chunk's terms goes into (by the draft's names, else the chosen
    // list), looked up once per import or created. `keys` holds each draft's cache keys of
    // its names where they were worked out already (else none: they are made here).
    QCoro::Task<std::vector<std::vector<std::int64_t>>> listsFor(std::vector<const WordDraft*> drafts,
                                                                 std::vector<const std::vector<QString>*> keys,
                                                                 std::vector<LanguagePair> pairs,
                                                                 std::optional<QString> wordListId,
                                                                 ListCache& cache) const;

    WordsRepository words_;
    WordListsRepository lists_;
    DevLogger log_{QStringLiteral("user_words_export_service")};
};

}  // namespace tavirol
