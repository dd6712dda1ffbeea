#pragma once
// The rules the deck screens share: the naming rule of decks, merging a picker's result
// into a deck, the filter and order of a shared list's words, and the texts and toasts of
// sharing failures. Plain functions without side effects (but showDeckShareError).
#include "api/shared_lists/shared_lists_models.h"
#include "services/logger/logger_service.h"
#include "shared/models/word_isar.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <vector>

namespace tavirol {

enum class DeckNameProblem { empty, tooLong, reserved, taken };

namespace DeckNames {
constexpr int kMaxLength = 25;
// Compared without regard to case.
const QStringList& reserved();
}  // namespace DeckNames

// The first problem of the trimmed name: empty, more than 25 code points, a reserved name,
// or one of `otherNames` (each trimmed, all without case); none when it is acceptable.
std::optional<DeckNameProblem> deckNameProblem(const QString& name, const QStringList& otherNames);

// The translation key of a problem and its arguments, with the count that chooses the
// plural form where the key is a plural group; none for no problem.
struct DeckText {
    QString key;
    QStringList args;
    std::optional<int> count = std::nullopt;
    bool operator==(const DeckText&) const = default;
};
std::optional<DeckText> deckNameErrorKey(std::optional<DeckNameProblem> problem);
// The translated text of deckNameErrorKey.
std::optional<QString> deckNameErrorText(std::optional<DeckNameProblem> problem);

// The current terms without those shown in the picker and left unpicked, then the picked
// terms not kept yet, in picked order (ids compared, each once).
std::vector<WordIsar> mergePicked(const std::vector<WordIsar>& current, const QSet<std::int64_t>& shownIds,
                                  const std::vector<WordIsar>& picked);

// For each linked term in link order, the deck's term of the same id when there is one.
std::vector<WordIsar> withLoadedDetails(const std::vector<WordIsar>& deckTerms, const std::vector<WordIsar>& linked);

enum class DeckWordOrder { deck, newest, alphabet, alphabetDesc };
enum class DeckWordsShowing { all, fresh, have };

// The indexes of a shared list's words to show, in display order: filtered by `showing`
// and the `have` flags, then by the trimmed, lower-cased search in text or translation,
// then ordered.
std::vector<int> deckWordIndexes(const std::vector<SharedListWord>& words, const std::vector<bool>& have,
                                 DeckWordOrder order, const QString& search, DeckWordsShowing showing);

// The toast of a sharing failure: its key and whether it is an error toast (else info).
struct DeckShareToast {
    QString key;
    bool error = false;
    bool operator==(const DeckShareToast&) const = default;
};
DeckShareToast deckShareErrorToast(const std::exception& error);
DeckShareToast deckShareErrorToast(const std::exception_ptr& error);
QString deckShareErrorText(const std::exception_ptr& error);
void showDeckShareError(const std::exception_ptr& error);
// Logs a failed deck action as `what` (with the error's text when it has one) and shows its
// toast.
void reportDeckShareFailure(const DevLogger& log, const QString& what, const std::exception_ptr& failure);

}  // namespace tavirol
