#pragma once
// SharedListAdder: adds chosen words of another user's shared list to the current course
// and files them into a word list for that shared list. Reads its services at call time.
// Logs go to "shared-list".
#include "api/shared_lists/shared_lists_models.h"
#include "base/di/pod.h"
#include "features/shared_list/data/shared_list_rules.h"
#include "services/logger/logger_service.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace tavirol {

class SharedListAdder {
public:
    // Saves the words the deck has not got (dictionary details where the dictionary part
    // and sense id allow), files the existing and the newly saved terms into the list's
    // word list and records "added" for another user's list. Gives the number of newly
    // saved terms. Fails with "Shared words were not saved" (filing nothing) when new words
    // could not be saved.
    QCoro::Task<int> add(SharedList list, std::vector<SharedListWord> words);
    // The details of the words with a dictionary part and a sense id, fetched in batches
    // of at most 100 at once; a failed batch is logged and gives nothing.
    QCoro::Task<SharedWordDetails> dictionaryDetails(std::vector<SharedListWord> words, LanguagePair pair);
    // The deck's term that already holds the word: by sense id, else by text and
    // translation (from the deck's index, no scan).
    std::optional<WordIsar> existing(const SharedListWord& word, const SharedList& list) const;
    QString translation(const SharedListWord& word, const SharedList& list) const;

    // The word list that receives a shared list's words: the one made for this code
    // earlier, else a new one under a name that no list of the user has.
    static QCoro::Task<void> fileTerms(SharedList list, std::vector<WordIsar> terms);

private:
    DevLogger log_{QStringLiteral("shared-list")};
};

extern const Pod<SharedListAdder> sharedListAdderProvider;

}  // namespace tavirol
