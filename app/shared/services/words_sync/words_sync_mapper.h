#pragma once
// WordsSyncMapper: pure conversions between the local records (a term with its linked
// information, a word list) and the wire records of the user-data change endpoints. What
// counts as a term's content and its hash, the change record of a term or list, new local
// records for downloaded ones, applying the backend's progress, wording and picture, and
// the merge of a list's member sets after a download or an upload. Nothing here saves.
#include "api/user_terms/user_terms_models.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/learning_course.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tavirol {

// A term's content as the backend sees it (all texts trimmed).
struct WordSyncContent {
    QString text;
    QString translation;
    QString definition;
    QString example;
    QString lexicalCategory;  // the category's name; empty for unknown
    std::optional<std::int64_t> senseId;
    std::optional<std::int64_t> lexemeId;
    std::optional<std::int64_t> senseExampleId;
    std::optional<QString> pictureId;  // only while no own picture file waits for upload

    bool operator==(const WordSyncContent&) const = default;
};

using MemberSet = std::set<QString>;  // sorted by UTF-16 code unit

class WordsSyncMapper {
public:
    static WordSyncContent contentOf(const WordIsar& term);
    // FNV-1a 32 over the UTF-8 of the parts joined by U+0001.
    static std::uint32_t contentHash(const WordSyncContent& content);
    static std::optional<QString> pictureIdOf(const std::optional<TermInformation>& information);

    // None when neither the content nor the history changed since the last confirmation.
    static std::optional<UserTermChange> changeFor(const WordIsar& term, std::optional<std::int64_t> courseRemoteId);
    // A new term with new linked information for a downloaded term that matches no local one.
    static WordIsar newWord(const UserTerm& remote, const LearningCourse& course);
    static void markSynced(WordIsar& term, const UserTerm& remote);
    static void applyProgress(WordIsar& term, const UserTerm& remote);
    // Only for a term with information. A downloaded term without "translation" keeps the
    // stored translation.
    static void applyContent(WordIsar& term, const UserTerm& remote);
    static void applyPicture(TermInformation& information, const std::optional<UserTermPicture>& picture);
    static void fillDictionaryDetails(TermInformation& information, const TermInformation& dictionary);

    static WordList newList(const UserTermList& remote, const LearningCourse& course);

    // A record stored with a pair text that does not parse ("_") takes the course its backend
    // record names: the course link, the pair text and, for a term, the empty language codes
    // of its information. Nothing else changes (a pending change stays pending). Whether the
    // record was mended.
    static bool mendCourse(WordIsar& term, const LearningCourse& course);
    static bool mendCourse(WordList& list, const LearningCourse& course);
    static bool mendCourse(FlashcardsSession& lesson, const LearningCourse& course);
    // None when the list is known to the backend and neither its members nor its name
    // changed since the last agreement.
    static std::optional<UserTermListChange> listChangeFor(const WordList& list,
                                                           std::optional<std::int64_t> courseRemoteId,
                                                           const MemberSet& members);
    static bool sameMembers(const std::vector<QString>& synced, const MemberSet& members);
    static MemberSet membersAfterDownload(const std::optional<std::vector<QString>>& base, const MemberSet& local,
                                          const MemberSet& remote);
    static MemberSet membersAfterUpload(const MemberSet& local, const MemberSet& sent,
                                        const std::optional<MemberSet>& base, const MemberSet& remote);
};

namespace WordIsarSources {
// A name that names no value reads as unknown.
WordIsarSource fromName(const QString& name);
}

}  // namespace tavirol
