#pragma once
// The language and text rules that the shared-list preview and the adding of its words
// share. Pure functions.
#include "api/shared_lists/shared_lists_models.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"
#include "shared/services/words_service.h"

#include <QString>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace tavirol {

// The dictionary details of shared words: sense id to its record, in the reader's pair.
using SharedWordDetails = std::map<std::int64_t, TermInformation>;

namespace SharedListRules {

// The code trimmed and lower-cased, cut at its first "-" or "_" ("en-US", "EN" and
// "en_gb" are all "en").
QString baseLanguage(const QString& code);
// The base languages are equal (two empty codes too).
bool isSameLanguage(const QString& a, const QString& b);
// The canonical language code without region of the pair's translation (or learned) locale.
QString readerTranslationCode(const LanguagePair& pair);
QString readerLearningCode(const LanguagePair& pair);

// The translation to show and save: the owner's when the list and the reader share the
// translation language; else the dictionary's, then the server's reader translation
// (trimmed, first non-empty), else the owner's.
QString readerTranslation(const SharedListWord& word, const QString& listTranslationCode,
                          const QString& readerTranslationCode);

struct WordTexts {
    QString definition;
    QString example;
    bool operator==(const WordTexts&) const = default;
};
// The owner's definition only with a shared translation language, else the details';
// the owner's example, else the details'. All trimmed.
WordTexts sharedWordTexts(const SharedListWord& word, const TermInformation* information, bool sameTranslationLanguage);

// The record that saves one new word. Without details: a fresh record and no remote ids.
// With details: the found record with the reader's translation, the owner's example (which
// drops the example's translation and id when it differs) and the computed definition.
TermSaveItem sharedWordDraft(const SharedListWord& word, const SharedWordDetails& details,
                             const QString& listTranslationCode, const LanguagePair& pair);

// Consecutive slices of at most `size` items (100 by default), in order.
template <class T>
std::vector<std::vector<T>> chunked(const std::vector<T>& items, std::size_t size = 100) {
    std::vector<std::vector<T>> out;
    for (std::size_t i = 0; i < items.size(); i += size)
        out.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(i),
                         items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), i + size)));
    return out;
}

// The names tried, in turn, for a new list made from another user's title: 0 the trimmed
// title; 1 the title cut to 25 code points ("Shared deck" when that is empty or
// reserved); n >= 2 that name cut to leave room for " n", then " n".
QString listNameCandidate(const QString& title, int attempt);

}  // namespace SharedListRules

}  // namespace tavirol
