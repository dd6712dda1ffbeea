/*
 * Turns the words read from a photo into rows the user can tick, correct and add to, and keeps the
 * rows' ticks and meanings consistent. After the constructor fills the rows, changes work on a
 * copy of the state that goes through setState, which signals only real differences. A corrected
 * word starts an asynchronous lookup through the injected translator, and its answer is checked
 * against the current row before it is applied. The providers at the end supply the real
 * dependencies: dictionary lookup with plain translation behind it, the known words of the deck,
 * dictionary details, and saving with its feedback.
 */
#include "features/term_addition/photo_list.h"

#include "api/dictionaries/dictionaries_api.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/term_information/dictionary_term_information_mapper.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

#include <QRegularExpression>

namespace tavirol {

// ---- the state -------------------------------------------------------------------------

bool PhotoListState::isFinding() const {
    return std::ranges::any_of(rows, [](const PhotoListRow& r) { return r.meaningState == PhotoListMeaning::finding; });
}
std::vector<PhotoListRow> PhotoListState::ticked() const {
    std::vector<PhotoListRow> out;
    for (const auto& r : rows)
        if (r.ticked) out.push_back(r);
    return out;
}
int PhotoListState::tickedCount() const {
    return static_cast<int>(std::ranges::count_if(rows, [](const PhotoListRow& r) { return r.ticked; }));
}
int PhotoListState::tickableCount() const {
    return static_cast<int>(std::ranges::count_if(rows, [](const PhotoListRow& r) { return r.canTick(); }));
}
// Comparing the two counts is enough because a ticked row can always be ticked: wherever a row
// loses its meaning or turns out known, its tick is cleared too. With 5 rows, one known and one
// without a meaning, 3 ticks make this true. With nothing to tick it is false.
bool PhotoListState::allTicked() const { return tickableCount() >= 1 && tickedCount() == tickableCount(); }
// The pointer leads into the rows vector, so it must not be kept across setState, which replaces
// that vector. An unknown id gives null.
const PhotoListRow* PhotoListState::row(int id) const {
    const auto it = std::ranges::find_if(rows, [id](const PhotoListRow& r) { return r.id == id; });
    return it == rows.end() ? nullptr : &*it;
}

PhotoListIsKnown isKnownFrom(PhotoListKnownWords known, bool reversed) {
    // The returned function owns its copy of the known words, so words the user gains later are
    // not noticed by it.
    return [known = std::move(known), reversed](const QString& text, const QString& meaning,
                                                std::optional<std::int64_t> senseId) {
        if (senseId && known.senseIds.contains(*senseId)) return true;
        // With "haus" and "das haus" among the texts, " Das Haus " is known too, since trimming
        // and lower-casing happen before the comparison.
        return known.texts.contains((reversed ? meaning : text).trimmed().toLower());
    };
}

// ---- the controller --------------------------------------------------------------------

PhotoListController::PhotoListController(PhotoListIsKnown isKnown, QString language, QString meaningLanguage,
                                         bool reversed, PhotoListTranslate translate,
                                         const std::vector<PhotoWord>& words, QObject* parent)
    : QObject(parent),
      isKnown_(std::move(isKnown)),
      language_(std::move(language)),
      meaningLanguage_(std::move(meaningLanguage)),
      reversed_(reversed),
      translate_(std::move(translate)) {
    for (const auto& word : words) {
        PhotoListRow row;
        // A translation printed in the photo wins over the supplied one, and the known-word check
        // below uses the same choice.
        row.meaning = word.printedTranslation.isEmpty() ? word.translation : word.printedTranslation;
        if (!word.senseIds.empty()) row.senseId = word.senseIds.front();
        row.already = isKnown_(word.text, row.meaning, row.senseId);
        row.id = nextRowId_++;
        row.meaningState = row.meaning.isEmpty() ? PhotoListMeaning::notFound : PhotoListMeaning::ready;
        row.printedMeaning = !word.printedTranslation.isEmpty();
        row.unsure = word.unsure;
        row.text = word.text;
        row.photoText = word.text;
        // canTick reads already, text and meaningState, so this has to follow their assignments.
        // An unsure word starts unticked even when it could be ticked, which leaves the decision
        // to the user.
        row.ticked = row.canTick() && !row.unsure;
        state_.rows.push_back(std::move(row));
    }
    // Counts the words the photo gave; rows added or removed later do not change it.
    state_.foundCount = static_cast<int>(words.size());
}

PhotoListController::~PhotoListController() { dispose(); }

// The flag is shared with running lookups, which hold their own pointer to it and can therefore
// still read it after the controller is gone. Calling this twice does no harm.
void PhotoListController::dispose() { *alive_ = false; }

void PhotoListController::setState(PhotoListState next) {
    // Callers may pass an unchanged state, as toggle does for a row that cannot be ticked; no
    // signal goes out then.
    if (next == state_) return;
    state_ = std::move(next);
    emit stateChanged();
}

PhotoListState PhotoListController::closedEdit(PhotoListState s) const {
    if (!s.editingId) return s;
    const int id = *s.editingId;
    s.editingId.reset();
    // Only a row with neither photo text nor own text goes. A word typed in the editor but not yet
    // finished is not stored here, so callers must finish the edit first if they want to keep it.
    std::erase_if(s.rows, [id](const PhotoListRow& r) { return r.id == id && !r.photoText && r.text.isEmpty(); });
    return s;
}

void PhotoListController::startEditing(int id) {
    if (state_.editingId == id) return;
    PhotoListState next = closedEdit(state_);
    // With an unknown id the previous edit is still closed, but no new one begins.
    if (next.row(id)) next.editingId = id;
    setState(std::move(next));
}

QCoro::Task<void> PhotoListController::finishEditing(int id, QString text) {
    const PhotoListRow* current = state_.row(id);
    if (!current) co_return;
    // Inner runs of white space shrink to one space, so "  ice   cream " becomes "ice cream"
    // before it is compared, stored and looked up.
    const QString cleaned = text.trimmed().replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    PhotoListState next = state_;
    next.editingId.reset();
    auto it = std::ranges::find_if(next.rows, [id](const PhotoListRow& r) { return r.id == id; });
    if (cleaned.isEmpty()) {
        // Clearing the text deletes a row added by hand, even one that already had a word. A row
        // from the photo keeps its earlier text instead.
        if (!it->photoText) next.rows.erase(it);
        setState(std::move(next));
        co_return;
    }
    // Unchanged text needs no new lookup, and finishing the edit counts as confirming an unsure
    // reading. A row without a meaning falls through, so finishing it unchanged tries the lookup
    // again.
    if (cleaned == it->text && it->meaningState != PhotoListMeaning::notFound) {
        it->unsure = false;
        setState(std::move(next));
        co_return;
    }
    it->text = cleaned;
    it->meaning.clear();
    it->meaningState = PhotoListMeaning::finding;
    it->printedMeaning = it->unsure = it->ticked = it->already = false;
    it->senseId.reset();
    // Published before the first wait, so callers see the row as finding as soon as the call
    // returns to them.
    setState(std::move(next));

    const auto alive = alive_;
    PhotoListTranslation answer;
    try {
        // The dictionary step is asked for only when the list is not reversed, because
        // findInDictionary selects forward senses only.
        auto translating = translate_(cleaned, !reversed_, language_, meaningLanguage_);
        answer = co_await translating;
    } catch (const std::exception& e) {
        if (*alive) log_.warning(QStringLiteral("Could not find the meaning of a word"), e);
        answer = {};
    }
    // The controller may have gone during the wait, so no member may be touched before this check.
    if (!*alive) co_return;
    const PhotoListRow* row = state_.row(id);
    // If "cat" was changed to "car" while its lookup ran, the answer for "cat" ends here. A row
    // deleted meanwhile ends here as well.
    if (!row || row->text != cleaned) co_return;
    // Copied after the wait, not before it, so that ticks and edits made in the meantime survive.
    PhotoListState applied = state_;
    auto r = std::ranges::find_if(applied.rows, [id](const PhotoListRow& x) { return x.id == id; });
    const QString meaning = answer.meaning.trimmed();
    if (meaning.isEmpty()) {
        r->meaningState = PhotoListMeaning::notFound;
        r->meaning.clear();
        r->already = r->ticked = false;
        r->senseId.reset();
    } else {
        r->meaningState = PhotoListMeaning::ready;
        r->meaning = meaning;
        r->already = isKnown_(cleaned, meaning, answer.senseId);
        // A newly found word is ticked without asking, unless the user already has it.
        r->ticked = !r->already;
        r->senseId = answer.senseId;
    }
    setState(std::move(applied));
}

void PhotoListController::addMissedWord() {
    PhotoListState next = closedEdit(state_);
    PhotoListRow row;
    // Ids only count up and are not reused, so a late answer for a deleted row cannot land on a
    // new one. The empty text keeps this row from being ticked.
    row.id = nextRowId_++;
    next.editingId = row.id;
    next.rows.push_back(std::move(row));
    setState(std::move(next));
}

void PhotoListController::toggle(int id) {
    PhotoListState next = state_;
    for (auto& r : next.rows)
        if (r.id == id && r.canTick()) r.ticked = !r.ticked;
    setState(std::move(next));
}

void PhotoListController::toggleAll() {
    PhotoListState next = state_;
    // A partly ticked list is completed first: with 2 of 3 ticked, this call ticks the third and
    // the next call clears all 3.
    const bool target = !state_.allTicked();
    for (auto& r : next.rows)
        if (r.canTick()) r.ticked = target;
    setState(std::move(next));
}

// ---- the providers ---------------------------------------------------------------------

QCoro::Task<std::optional<PhotoListTranslation>> findInDictionary(QString text, QString language, QString meaningLanguage) {
    try {
        auto looking = dictionariesApiPod().lookupInitialV2(text, language, meaningLanguage);
        const DictionaryLookupResponse response = co_await looking;
        const auto selection = DictionaryTermInformationMapper::selectBestSense(DictionaryLookupMode::forward, text, response);
        if (!selection || !selection->sense || !selection->result || selection->sense->id < 1) co_return std::nullopt;
        const QString typed = text.trimmed().toLower();
        const QString lemma = selection->result->lemma.trimmed().toLower();
        const QString prefix = selection->result->prefix.trimmed().toLower();
        // For the lemma "Haus" with the prefix "das", both "haus" and "Das Haus" pass, while
        // "Häuser" does not. With an empty prefix the second form begins with a space, which the
        // trimmed input cannot match.
        if (typed != lemma && typed != prefix + QLatin1Char(' ') + lemma) co_return std::nullopt;
        std::vector<QString> candidates = selection->sense->lexemeTranslations;
        // Placed last, so it is used only when the lexeme translations are all blank.
        candidates.push_back(selection->sense->translation);
        for (const auto& c : candidates)
            if (!c.trimmed().isEmpty()) co_return PhotoListTranslation{c.trimmed(), selection->sense->id};
        co_return std::nullopt;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("PhotoList")).warning(QStringLiteral("Could not look a fixed word up in the dictionary"), e);
        co_return std::nullopt;
    }
}

namespace {
QCoro::Task<PhotoListTranslation> translateForList(QString text, bool inDictionary, QString language,
                                                   QString meaningLanguage) {
    if (inDictionary) {
        auto finding = findInDictionary(text, language, meaningLanguage);
        if (auto found = co_await finding) co_return *found;
    }
    auto translating = dictionariesApiPod().translateText(language, text, meaningLanguage);
    const auto answer = co_await translating;
    // Plain translation brings no sense id, so such a word is later recognised as known by its
    // text alone. An exception from it reaches finishEditing, which marks the row as not found.
    co_return PhotoListTranslation{answer.translation, std::nullopt};
}

QCoro::Task<PhotoListKnownWords> knownWordsOfDeck() {
    PhotoListKnownWords known;
    const auto deck = wordsServicePod().currentDeck();
    for (const WordRef& term : deck) {
        if (!term) continue;
        // Taken before the details are looked at, so a term whose details cannot be had still
        // counts through its sense id.
        if (term->remoteSenseId && *term->remoteSenseId >= 1) known.senseIds.insert(*term->remoteSenseId);
        std::optional<TermInformation> information;
        if (term->information) information = *term->information;
        else {
            // Only terms that carry no details are loaded, one after the other.
            auto loading = wordsServicePod().getTerm(term->id);
            const auto loaded = co_await loading;
            if (loaded && loaded->information) information = *loaded->information;
        }
        if (!information) continue;
        const QString text = information->text.trimmed().toLower();
        if (text.isEmpty()) continue;
        known.texts.insert(text);
        const QString prefix = information->prefix.value_or(QString()).trimmed().toLower();
        if (!prefix.isEmpty()) known.texts.insert(prefix + QLatin1Char(' ') + text);
    }
    co_return known;
}

QCoro::Task<std::vector<WordRef>> savePhotoListWords(std::vector<PhotoListSaveRecord> records,
                                                     std::optional<std::int64_t> wordListId) {
    std::vector<TermSaveItem> items;
    for (auto& r : records) items.push_back(TermSaveItem{std::move(r.termInfo), r.remoteSenseId, r.remoteLexemeId});
    auto saving = wordsServicePod().saveWordsWithInformation(WordIsarSource::manual, std::move(items));
    const std::vector<WordRef> saved = co_await saving;
    // An empty result gives no feedback here; the caller decides what it means.
    if (!saved.empty()) {
        if (wordListId) {
            std::vector<WordIsar> terms;
            for (const auto& t : saved)
                if (t) terms.push_back(*t);
            // Awaited before the feedback, so an exception from the list step leaves the function
            // without sound or toast.
            auto adding = wordListsServicePod().addWordsToWordLists({*wordListId}, std::move(terms));
            co_await adding;
        }
        auto haptic = appHapticsPod().lightImpact();
        co_await haptic;
        textToSpeechPod().playWordAddedSound();
        const int count = static_cast<int>(saved.size());
        toastServicePod().showSuccessToast(i18nServicePod().translatePlural(
            QStringLiteral("explore_pages.collection.feedback.successfullyAdded"), count, {QString::number(count)}));
    }
    co_return saved;
}
}  // namespace

const Pod<PhotoListTranslator> photoListTranslatorProvider(
    [] { return std::make_shared<PhotoListTranslator>(PhotoListTranslator{&translateForList}); });

const Pod<PhotoListKnownWordsSource> photoListKnownWordsProvider(
    [] { return std::make_shared<PhotoListKnownWordsSource>(PhotoListKnownWordsSource{&knownWordsOfDeck}); });

const Pod<PhotoListDictionaryWords> photoListDictionaryWordsProvider([] {
    return std::make_shared<PhotoListDictionaryWords>(
        PhotoListDictionaryWords{[](std::vector<std::int64_t> ids, LanguagePair pair) {
            return collectionProvider().fetchSenseInformationBatch(std::move(pair), std::move(ids), std::nullopt);
        }});
});

const Pod<PhotoListSaver> photoListSaverProvider(
    [] { return std::make_shared<PhotoListSaver>(PhotoListSaver{&savePhotoListWords}); });

}  // namespace tavirol
