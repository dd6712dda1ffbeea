/*
 * Holds the editable draft of a deck and turns it into a create or an update model. The draft
 * comes from the setters, from fillForm() loading the stored deck, or from setDraft() bringing
 * back an earlier model, and restored_ makes such a draft win over a load still in flight. An
 * empty deckId_ means create mode; with an id, filled_ has to be true before canSubmit() lets
 * anything through. submitAsync() builds the model, leaves the editor and hands the model to a
 * result sheet. Coroutines here can outlive the view model, hence the QPointer checks after a
 * wait.
 */
#include "features/public_deck_create/create_public_deck_view_model.h"

#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "features/public_deck/public_deck_view_model.h"
#include "features/public_deck_create/public_deck_sheets.h"
#include "shared/helpers/guarded.h"

#include <QPointer>

namespace tavirol {

namespace {
QString mapText(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}
}  // namespace

// Keeps the id empty (nullopt) when the map has none, rather than storing an empty string:
// updateModel() compares these ids with the stored ones to find what was removed.
std::vector<PublicDeckDraftTerm> draftTermsFromMaps(const QVariantList& maps) {
    std::vector<PublicDeckDraftTerm> out;
    for (const auto& item : maps) {
        const QVariantMap m = item.toMap();
        PublicDeckDraftTerm t{mapText(m, "text"), mapText(m, "translation"), mapText(m, "example"), mapText(m, "english"),
                              std::nullopt};
        const QVariant id = m.value(QStringLiteral("id"));
        if (id.isValid() && !id.isNull()) t.id = id.toString();
        out.push_back(std::move(t));
    }
    return out;
}

QVariantMap draftTermMap(const PublicDeckDraftTerm& term) {
    QVariantMap m{{QStringLiteral("text"), term.text},
                  {QStringLiteral("translation"), term.translation},
                  {QStringLiteral("example"), term.example},
                  {QStringLiteral("english"), term.english}};
    // A new term gets no "id" key at all, so draftTermsFromMaps() reads the map back to an equal
    // term.
    if (term.id) m.insert(QStringLiteral("id"), *term.id);
    return m;
}

CreatePublicDeckViewModel::CreatePublicDeckViewModel(QObject* parent) : QObject(parent) {}

void CreatePublicDeckViewModel::setDeckId(const QString& id) {
    if (id == deckId_) return;
    deckId_ = id;
    // Whatever was loaded belonged to the previous id, so an editor with an id is not ready again
    // until fillForm() succeeds.
    filled_ = false;
    emit changed();
    // A QCoro task starts at once and keeps running after its handle is dropped, so nothing waits
    // here. A restored draft is never replaced by a load.
    if (!deckId_.isEmpty() && !restored_) auto filling = fillForm();
}

// The exact type held by the variant decides which branch runs; any other content leaves the form
// as it was.
void CreatePublicDeckViewModel::setDraft(const QVariant& draft) {
    if (draft.metaType() == QMetaType::fromType<CreatePublicDeckModel>()) {
        const auto m = draft.value<CreatePublicDeckModel>();
        name_ = m.name;
        description_ = m.description;
        terms_.clear();
        // Terms of a create draft were never stored, so they carry no id.
        for (const auto& t : m.terms) terms_.push_back({t.text, t.translation, t.example, t.english, std::nullopt});
        restored_ = true;
    } else if (draft.metaType() == QMetaType::fromType<UpdatePublicDeckModel>()) {
        const auto m = draft.value<UpdatePublicDeckModel>();
        deckId_ = m.deckId;
        name_ = m.name;
        description_ = m.description;
        isPublic_ = m.isPublic;
        terms_.clear();
        for (const auto& t : m.terms) terms_.push_back({t.text, t.translation, t.example, t.english, t.id});
        restored_ = true;
        // The draft is already complete, and without this flag ready() would stay false for an
        // editor with an id.
        filled_ = true;
    }
    emit changed();
}

QVariantList CreatePublicDeckViewModel::terms() const {
    QVariantList out;
    for (const auto& t : terms_) out << draftTermMap(t);
    return out;
}

QString CreatePublicDeckViewModel::nameErrorKey() const {
    // Emptiness is tested first because an empty name is also shorter than the minimum. "ab" gives
    // nameMinLength, "abc" gives no error.
    if (name_.isEmpty()) return QStringLiteral("public_deck.create.fields.nameIsRequired");
    if (name_.size() < kNameMin) return QStringLiteral("public_deck.create.fields.nameMinLength");
    return {};
}

void CreatePublicDeckViewModel::setName(const QString& name) {
    // An overlong value is refused whole, not cut: with a limit of 25, setting 26 characters keeps
    // the previous name.
    if (name.size() > kNameMax || name == name_) return;
    name_ = name;
    emit changed();
}

void CreatePublicDeckViewModel::setDescription(const QString& description) {
    if (description.size() > kDescriptionMax || description == description_) return;
    description_ = description;
    emit changed();
}

void CreatePublicDeckViewModel::toggleIsPublic() {
    isPublic_ = !isPublic_;
    emit changed();
}

void CreatePublicDeckViewModel::addWords(const QVariantList& maps) {
    for (auto& t : draftTermsFromMaps(maps)) terms_.push_back(std::move(t));
    emit changed();
}

void CreatePublicDeckViewModel::removeTerm(int index) {
    if (index < 0 || index >= termsCount()) return;
    terms_.erase(terms_.begin() + index);
    emit changed();
}

void CreatePublicDeckViewModel::moveTerm(int from, int to) {
    // `to` may equal termsCount(), which is the gap after the last term; `from` must name an
    // existing term.
    if (from < 0 || from >= termsCount() || to < 0 || to > termsCount()) return;
    PublicDeckDraftTerm moved = terms_[static_cast<std::size_t>(from)];
    terms_.erase(terms_.begin() + from);
    // Erasing shifts the later terms down by one. For A B C D, moving 0 to 3 leaves B C D and
    // inserts at 2, giving B C A D; moving 2 to 0 needs no correction and gives C A B D.
    const int at = from < to ? to - 1 : to;
    terms_.insert(terms_.begin() + at, std::move(moved));
    emit changed();
}

QCoro::Task<void> CreatePublicDeckViewModel::fillForm() {
    QPointer<CreatePublicDeckViewModel> self(this);
    const QString id = deckId_;
    try {
        auto owned = getUserOwnedDecksProvider(currentUserPod().uid().value_or(QString()));
        const PublicDeckList decks = co_await std::move(owned);
        if (!self) co_return;
        const auto it = std::find_if(decks.begin(), decks.end(), [&](const auto& d) { return d.id == id; });
        // Leaves filled_ false, as any failed load does, so canSubmit() stays false and an
        // unfilled form cannot replace the stored deck.
        if (it == decks.end()) throw AppError(QStringLiteral("The deck is not among the user's own decks"));
        const PublicDeckAllInfoModel deck = *it;
        auto loading = getPublicDeckTerms(id);
        const PublicDeckTermList stored = co_await std::move(loading);
        // The user's draft may have arrived through setDraft() during the waits; writing the
        // stored values now would overwrite it.
        if (!self || restored_) co_return;
        name_ = deck.name;
        description_ = deck.description;
        isPublic_ = deck.isPublic;
        terms_.clear();
        for (const auto& t : stored) terms_.push_back({t.text, t.translation, t.example, t.english, t.id});
        filled_ = true;
        emit changed();
    } catch (const std::exception& e) {
        if (self) log_.error(QStringLiteral("Filling the deck editor failed"), LogError(e));
    }
}

CreatePublicDeckModel CreatePublicDeckViewModel::createModel() const {
    const PublicDeckPairKey pair = PublicDeckPairKey::current();
    CreatePublicDeckModel m{.name = name_, .description = description_, .learningLanguageCode = pair.learning,
                            .translationLanguageCode = pair.translation, .terms = {}};
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        const auto& t = terms_[i];
        // The position in the editor is sent as a number from 0, so the order of terms_ is the
        // order of the deck.
        m.terms.push_back({t.text, t.translation, t.example, t.english, static_cast<std::int64_t>(i)});
    }
    return m;
}

// Works out deletions by comparing ids. With stored ids a, b, c and a draft of a, c and one new
// term, b goes to termIdsToDelete, and the draft's three terms are sent with positions 0, 1 and 2.
UpdatePublicDeckModel CreatePublicDeckViewModel::updateModel(const PublicDeckTermList& stored) const {
    UpdatePublicDeckModel m{.deckId = deckId_, .name = name_, .description = description_, .isPublic = isPublic_,
                            .termIdsToDelete = {}, .terms = {}};
    for (const auto& s : stored) {
        if (!s.id) continue;
        const bool kept = std::any_of(terms_.begin(), terms_.end(), [&](const auto& t) { return t.id == s.id; });
        if (!kept) m.termIdsToDelete.push_back(*s.id);
    }
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        const auto& t = terms_[i];
        m.terms.push_back({t.id, t.text, t.translation, t.example, t.english, static_cast<std::int64_t>(i)});
    }
    return m;
}

void CreatePublicDeckViewModel::submit() {
    [](CreatePublicDeckViewModel* self) -> QCoro::Task<void> {
        auto submitting = self->submitAsync();
        co_await std::move(submitting);
    }(this);
}

QCoro::Task<void> CreatePublicDeckViewModel::submitAsync() {
    // submitting_ is reset only when an exception is caught, so a second call during or after a
    // successful submission does nothing.
    if (!canSubmit() || submitting_) co_return;
    submitting_ = true;
    QPointer<CreatePublicDeckViewModel> self(this);
    try {
        auto& navigation = appNavigationPod();
        if (!isEditing()) {
            // The model is built before pop(), since the editor may be destroyed once its route is
            // gone; from there on only locals are used.
            CreatePublicDeckModel model = createModel();
            navigation.pop();
            auto opening = openCreatePublicDeckResult(std::move(model));
            co_await std::move(opening);
            co_return;
        }
        // The stored terms are requested at submission because a restored draft does not know
        // which of them it dropped. The wait comes before pop(), so a failure here leaves the
        // editor open.
        auto loading = getPublicDeckTerms(deckId_);
        const PublicDeckTermList stored = co_await std::move(loading);
        if (!self) co_return;
        UpdatePublicDeckModel model = updateModel(stored);
        navigation.pop();
        if (const int viewKey = openPublicDeckViewSheetKey()) navigation.closeSheet(viewKey);
        auto opening = openUpdatePublicDeckResult(std::move(model));
        co_await std::move(opening);
    } catch (const std::exception& e) {
        // Nothing was sent; the editor stays.
        log_.error(QStringLiteral("Submitting the deck failed"), LogError(e));
        if (self) submitting_ = false;
    }
}

void CreatePublicDeckViewModel::openAddWords() {
    // The editor is passed as a parameter because parameters are copied into the coroutine's
    // frame, while captures would die with the temporary lambda at the first suspension.
    [](QPointer<CreatePublicDeckViewModel> self) -> QCoro::Task<void> {
        try {
            auto chain = runPublicDeckWordsChain();
            const QVariantList maps = co_await std::move(chain);
            // An empty list means the user left the sheets without choosing, so no change is
            // signalled.
            if (self && !maps.isEmpty()) self->addWords(maps);
        } catch (const std::exception& e) {
            if (self) self->log_.error(QStringLiteral("Adding words failed"), LogError(e));
        }
    }(this);
}

void CreatePublicDeckViewModel::openDelete() {
    if (!isEditing()) return;
    [](QPointer<CreatePublicDeckViewModel> self, QString id) -> QCoro::Task<void> {
        try {
            auto confirming = openDeletePublicDeckConfirmation(id);
            const bool deleted = co_await std::move(confirming);
            if (!deleted) co_return;
            // Leaves the editor and the deck's sheet beneath it.
            auto& navigation = appNavigationPod();
            const int viewKey = openPublicDeckViewSheetKey();
            // Pops only while the editor still exists; otherwise the call would take away some
            // other route.
            if (self) navigation.pop();
            if (viewKey) navigation.closeSheet(viewKey);
        } catch (const std::exception& e) {
            if (self) self->log_.error(QStringLiteral("Deleting the deck failed"), LogError(e));
        }
    }(this, deckId_);
}

}  // namespace tavirol
