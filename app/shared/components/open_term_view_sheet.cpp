/*
 * Finds the best match for a requested word and opens at most one sheet for it. The lookups go
 * through TermSheetSources and may suspend; each stage that finds nothing usable falls through to
 * the next, and the first sheet opened ends the request. The screen is checked again before every
 * presenter call.
 */
#include "shared/components/open_term_view_sheet.h"

#include "base/session/current_user.h"
#include "services/logger/logger_service.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/profile_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {

const DevLogger& openTermViewSheetLog() {
    static const DevLogger logger(QStringLiteral("TermSheetRequests"));
    return logger;
}

class StoreTermSheetSources final : public TermSheetSources {
public:
    LanguagePair currentLanguagePair() override { return currentLanguagePairProvider().value(); }
    QCoro::Task<std::optional<WordIsar>> getTerm(qint64 id) override {
        auto read = wordsServicePod().getTerm(id);
        co_return co_await read;
    }
    QCoro::Task<std::optional<WordIsar>> getTermByText(LanguagePair pair, QString text) override {
        // Signed out, the request ends here without touching the term store.
        if (!currentUserPod().isSignedIn()) co_return std::nullopt;
        auto find = wordsServicePod().getTermByText(pair, text);
        std::optional<WordIsar> term = co_await find;
        // A term that already carries its details needs no second read.
        if (!term || term->information) co_return term;
        // Read again by id, which brings the linked details along.
        auto full = wordsServicePod().getTerm(term->id);
        co_return co_await full;
    }
    DictionaryTermRef getWordById(const QString& key) override { return collectionProvider().getWordById(key); }
};

// Must be asked after the awaits, right before context is used, since the screen can go away while
// the coroutine is suspended.
bool mounted(const OpenTermViewSheetParams& p) { return !p.context.isNull(); }

// Opens the saved term's sheet when the term has stored details; true when it opened.
bool openDeckTerm(const OpenTermViewSheetParams& p, const WordIsar& term) {
    // False sends the caller on to the dictionary row or the bare word, so a saved term without
    // details does not end the request.
    if (!term.information || !mounted(p)) return false;
    termSheetPresenterPod().openInformationSheet(p.context.data(), term, *term.information, p.onSuccessAddition);
    return true;
}

}  // namespace

const Pod<TermSheetPresenter> termSheetPresenterPod;
const Pod<TermSheetSources> termSheetSourcesPod([] { return std::make_shared<StoreTermSheetSources>(); });

// The parameters are taken by value so that the coroutine frame owns them across suspensions, when
// the caller's object may be gone.
QCoro::Task<void> openTermViewSheetProvider(OpenTermViewSheetParams params) {
    auto sources = termSheetSourcesPod.get();
    // Read once, so the text search and the dictionary sheet use the same pair even if the user
    // switches meanwhile.
    const LanguagePair pair = sources->currentLanguagePair();
    const QString text = params.text.trimmed();

    std::optional<WordIsar> term;
    if (params.termId) {
        // A failed read leaves term empty, which lets the search by text below run.
        try {
            auto read = sources->getTerm(*params.termId);
            term = co_await read;
        } catch (const std::exception& e) {
            openTermViewSheetLog().error(QStringLiteral("Reading the saved term failed"), LogError(e));
        }
    }
    QString searchText = text;
    DictionaryTermRef row;
    bool rowLooked = false;
    // With blank text the row supplies the search text, in the pair's origin language. rowLooked
    // prevents a second read further down, even when the first found no row.
    if (!term && text.isEmpty() && params.dictionaryWordId) {
        row = sources->getWordById(*params.dictionaryWordId);
        rowLooked = true;
        if (row) searchText = row->getTranslationValue(pair.originLanguage.languageCode);
    }
    // Runs only when the id gave no term, so a term found by id is never replaced by one found by
    // text.
    if (!term && !searchText.isEmpty()) {
        try {
            auto find = sources->getTermByText(pair, searchText);
            term = co_await find;
        } catch (const std::exception& e) {
            openTermViewSheetLog().error(QStringLiteral("Looking for the saved term failed"), LogError(e));
        }
    }
    if (term && openDeckTerm(params, *term)) co_return;
    if (params.dictionaryWordId) {
        if (!rowLooked) row = sources->getWordById(*params.dictionaryWordId);
        if (row && mounted(params)) {
            termSheetPresenterPod().openSheetForDictionaryTerm(params.context.data(), pair, params.onSuccessAddition,
                                                               *row);
            co_return;
        }
    }
    // Last resort. With blank text and no dictionary row, no sheet opens.
    if (!searchText.isEmpty() && mounted(params))
        termSheetPresenterPod().openSheet(params.context.data(), params.onSuccessAddition, searchText);
}

}  // namespace tavirol
