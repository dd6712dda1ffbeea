/*
 * Decides what the deck screens accept, show and say: whether a name is allowed, how picked terms
 * join a deck, which words of a shared list appear and in what order, and which toast fits a
 * failure. Name problems and sharing failures are both turned into translation keys first and into
 * text second, so the choice of message can be checked without the translator. The functions build
 * new results and leave their inputs unchanged.
 */
#include "features/shared_list/deck_rules.h"

#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"

#include <algorithm>

namespace tavirol {

const QStringList& DeckNames::reserved() {
    // These literals are compared as they stand, whatever the interface language is.
    static const QStringList names{QStringLiteral("All words"), QStringLiteral("Favorites"),
                                   QStringLiteral("Marked as learned"), QStringLiteral("Highlighted words"),
                                   QStringLiteral("Story words")};
    return names;
}

std::optional<DeckNameProblem> deckNameProblem(const QString& name, const QStringList& otherNames) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return DeckNameProblem::empty;
    // Counts code points, not QChars: an emoji outside the basic plane takes two QChars but counts
    // once, so 25 of them pass although size() would be 50.
    if (trimmed.toUcs4().size() > DeckNames::kMaxLength) return DeckNameProblem::tooLong;
    const QString lower = trimmed.toLower();
    for (const QString& r : DeckNames::reserved())
        if (r.toLower() == lower) return DeckNameProblem::reserved;
    // Both sides are trimmed and lower-cased, so " Animals " blocks "animals". A caller renaming a
    // deck has to leave that deck's present name out, or the unchanged name counts as taken.
    for (const QString& other : otherNames)
        if (other.trimmed().toLower() == lower) return DeckNameProblem::taken;
    return std::nullopt;
}

std::optional<DeckText> deckNameErrorKey(std::optional<DeckNameProblem> problem) {
    if (!problem) return std::nullopt;
    switch (*problem) {
    case DeckNameProblem::empty: return DeckText{QStringLiteral("shared_list.new.name_empty"), {}};
    case DeckNameProblem::tooLong:
        // The limit is passed twice: as the text argument "25" and as the number that picks the
        // plural form.
        return DeckText{QStringLiteral("shared_list.new.name_too_long"), {QString::number(DeckNames::kMaxLength)},
                        DeckNames::kMaxLength};
    case DeckNameProblem::reserved: return DeckText{QStringLiteral("shared_list.new.name_reserved"), {}};
    // Leaves the switch for the return below, which gives the function a result on every path.
    case DeckNameProblem::taken: break;
    }
    return DeckText{QStringLiteral("shared_list.new.name_taken"), {}};
}

std::optional<QString> deckNameErrorText(std::optional<DeckNameProblem> problem) {
    const auto text = deckNameErrorKey(problem);
    if (!text) return std::nullopt;
    if (text->count) return i18nServicePod().translatePlural(text->key, *text->count, text->args);
    return i18nServicePod().translate(text->key, text->args);
}

std::vector<WordIsar> mergePicked(const std::vector<WordIsar>& current, const QSet<std::int64_t>& shownIds,
                                  const std::vector<WordIsar>& picked) {
    // Example: with current 1, 2, 3, shown 2, 3, 4 and picked 4, 3, term 2 is dropped, 1 stays
    // because the picker did not show it, 3 keeps its place and 4 is added, giving 1, 3, 4.
    QSet<std::int64_t> pickedIds;
    for (const auto& t : picked) pickedIds.insert(t.id);
    std::vector<WordIsar> out;
    QSet<std::int64_t> kept;
    for (const auto& t : current) {
        if (shownIds.contains(t.id) && !pickedIds.contains(t.id)) continue;
        out.push_back(t);
        kept.insert(t.id);
    }
    for (const auto& t : picked) {
        // Skips terms the deck already has, whose current copy is kept over the picker's, and
        // repeats within the picked list.
        if (kept.contains(t.id)) continue;
        out.push_back(t);
        kept.insert(t.id);
    }
    return out;
}

std::vector<WordIsar> withLoadedDetails(const std::vector<WordIsar>& deckTerms, const std::vector<WordIsar>& linked) {
    // Holds pointers into deckTerms, which stays unchanged while the map is in use. If an id
    // occurs twice, the later term wins.
    QHash<std::int64_t, const WordIsar*> byId;
    for (const auto& t : deckTerms) byId.insert(t.id, &t);
    std::vector<WordIsar> out;
    out.reserve(linked.size());
    for (const auto& t : linked) {
        const auto it = byId.constFind(t.id);
        // A linked term the deck does not know goes in as it is, so the result is as long as the
        // links and in their order.
        out.push_back(it != byId.cend() ? **it : t);
    }
    return out;
}

std::vector<int> deckWordIndexes(const std::vector<SharedListWord>& words, const std::vector<bool>& have,
                                 DeckWordOrder order, const QString& search, DeckWordsShowing showing) {
    std::vector<int> out;
    const QString needle = search.trimmed().toLower();
    for (int i = 0; i < int(words.size()); ++i) {
        // The flags may be fewer than the words; a word without a flag counts as not had. With 5
        // words and 3 flags, words 3 and 4 are fresh.
        const bool had = i < int(have.size()) && have[std::size_t(i)];
        if (showing == DeckWordsShowing::fresh && had) continue;
        if (showing == DeckWordsShowing::have && !had) continue;
        const auto& w = words[std::size_t(i)];
        // A search of blanks only is empty after trimming and filters nothing.
        if (!needle.isEmpty() && !w.text.toLower().contains(needle) && !w.translation.toLower().contains(needle)) continue;
        out.push_back(i);
    }
    const auto key = [&](int i) { return words[std::size_t(i)].text.toLower(); };
    switch (order) {
    case DeckWordOrder::deck: break;
    // No date is read: the deck's order is taken as oldest first, so indexes 0, 2, 5 become 5, 2,
    // 0.
    case DeckWordOrder::newest: std::reverse(out.begin(), out.end()); break;
    case DeckWordOrder::alphabet:
        // The stable sort keeps words with equal keys in deck order. QString's comparison goes by
        // code units and not by locale, so "é" comes after "z".
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return key(a) < key(b); });
        break;
    case DeckWordOrder::alphabetDesc:
        // Swaps the operands instead of reversing the ascending result, so equal words stay in
        // deck order here too.
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return key(b) < key(a); });
        break;
    }
    return out;
}

DeckShareToast deckShareErrorToast(const std::exception& error) {
    // A refusal brings its own key. The three kinds tested here give info toasts; whatever is left
    // falls to the general error toast.
    if (const auto* refused = dynamic_cast<const DeckPublicRefused*>(&error)) return {refused->key(), false};
    if (dynamic_cast<const SharedListsPaused*>(&error)) return {QStringLiteral("shared_list.share.paused"), false};
    if (dynamic_cast<const SharedListNotFound*>(&error)) return {QStringLiteral("shared_list.share.not_synced"), false};
    return {QStringLiteral("shared_list.share.error"), true};
}

DeckShareToast deckShareErrorToast(const std::exception_ptr& error) {
    try {
        // Rethrowing is how the type inside the pointer is reached. A null pointer and an
        // exception not derived from std::exception both end at the general error below.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return deckShareErrorToast(e);
    } catch (...) {
    }
    return {QStringLiteral("shared_list.share.error"), true};
}

QString deckShareErrorText(const std::exception_ptr& error) {
    return i18nServicePod().translate(deckShareErrorToast(error).key);
}

void showDeckShareError(const std::exception_ptr& error) {
    const DeckShareToast toast = deckShareErrorToast(error);
    const QString text = i18nServicePod().translate(toast.key);
    if (toast.error) toastServicePod().showErrorToast(text);
    else toastServicePod().showInfoToast(text);
}

void reportDeckShareFailure(const DevLogger& log, const QString& what, const std::exception_ptr& failure) {
    try {
        // The pointer must hold an exception here: unlike deckShareErrorToast, this does not test
        // for null, and std::rethrow_exception requires a non-null one.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        log.error(what, LogError(e));
    } catch (...) {
        log.error(what);
    }
    showDeckShareError(failure);
}

}  // namespace tavirol
