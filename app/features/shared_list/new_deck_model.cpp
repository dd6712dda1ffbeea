#include "features/shared_list/new_deck_model.h"

#include "core/navigation/app_navigation.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {
const DevLogger& wizardLog() {
    static const DevLogger log(QStringLiteral("new_deck"));
    return log;
}
}  // namespace

NewDeckModel::NewDeckModel(QObject* parent) : QObject(parent) {}

QCoro::Task<void> NewDeckModel::start(std::optional<DeckStart> from) {
    QPointer<NewDeckModel> self(this);
    if (!from) co_return;
    auto reading = DeckCreator::stored(from->list);
    WordList list = co_await std::move(reading);
    std::vector<WordIsar> deck;
    for (const auto& ref : wordsServicePod().currentDeck())
        if (ref) deck.push_back(*ref);
    std::optional<TermListShare> share;
    if (list.syncId) {
        auto loading = loadMyShares();
        const ShareMap shares = co_await std::move(loading);
        if (const auto it = shares.find(*list.syncId); it != shares.end()) share = it->second;
    }
    if (!self) co_return;
    name_ = list.wordListName;
    words_ = withLoadedDetails(deck, list.words);
    if (share) {
        description_ = share->description;
        visibility_ = share->visibility;
    }
    saved_ = std::move(list);
    emit changed();
}

void NewDeckModel::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    emit changed();
}

void NewDeckModel::setDescription(const QString& description) {
    if (description == description_) return;
    description_ = description;
    emit changed();
}

void NewDeckModel::setVisibility(const QString& value) {
    const DeckVisibility v = DeckVisibilities::fromValue(value);
    if (v == visibility_) return;
    visibility_ = v;
    emit changed();
}

void NewDeckModel::setOwnerName(const QString& name) {
    if (name == ownerName_) return;
    ownerName_ = name;
    emit changed();
}

QString NewDeckModel::nameError() const {
    if (!showNameError_) return {};
    return guarded(
        wizardLog(), QStringLiteral("Checking the deck name"),
        [this] {
            const auto problem =
                deckCreatorProvider().problemWith(name_, saved_ ? std::optional(saved_->id) : std::nullopt);
            return deckNameErrorText(problem).value_or(QString());
        },
        QString());
}

bool NewDeckModel::canGoOn() const {
    if (saving_) return false;
    if (step_ == 0) return !name_.trimmed().isEmpty();
    if (step_ == 1) return !words_.empty();
    return true;
}

void NewDeckModel::confirmName() {
    showNameError_ = true;
    emit changed();
}

void NewDeckModel::next() {
    guarded(wizardLog(), QStringLiteral("Going on in the deck wizard"), [this] {
        if (step_ == 0) {
            showNameError_ = true;
            const auto problem =
                deckCreatorProvider().problemWith(name_, saved_ ? std::optional(saved_->id) : std::nullopt);
            if (problem) {
                emit changed();
                return;
            }
        }
        if (step_ == 1 && words_.empty()) return;
        if (step_ == 2) {
            auto finishing = finish();
            return;
        }
        ++step_;
        emit changed();
    });
}

void NewDeckModel::back() {
    if (step_ == 0) {
        emit closeRequested();
        return;
    }
    --step_;
    emit changed();
}

void NewDeckModel::addWords(std::vector<WordIsar> terms) {
    QSet<std::int64_t> ids;
    for (const auto& t : words_) ids.insert(t.id);
    for (auto& t : terms)
        if (!ids.contains(t.id)) {
            ids.insert(t.id);
            words_.push_back(std::move(t));
        }
    emit changed();
}

void NewDeckModel::setWords(std::vector<WordIsar> terms) {
    words_ = std::move(terms);
    emit changed();
}

void NewDeckModel::remove(const std::vector<WordIsar>& terms) {
    QSet<std::int64_t> ids;
    for (const auto& t : terms) ids.insert(t.id);
    std::erase_if(words_, [&](const WordIsar& t) { return ids.contains(t.id); });
    emit changed();
}

void NewDeckModel::applyPicked(const std::vector<WordIsar>& picked, const QSet<std::int64_t>& shownIds) {
    setWords(mergePicked(words_, shownIds, picked));
}

QCoro::Task<WordList> NewDeckModel::saveList() {
    if (!saved_) {
        auto creating = deckCreatorProvider().create(name_, words_);
        co_return co_await std::move(creating);
    }
    auto updating = deckCreatorProvider().update(*saved_, name_, words_);
    co_return co_await std::move(updating);
}

QCoro::Task<void> NewDeckModel::finish() {
    if (saving_) co_return;
    QPointer<NewDeckModel> self(this);
    saving_ = true;
    emit changed();
    std::exception_ptr failure;
    std::optional<DeckReadyArgs> done;
    try {
        auto saving = saveList();
        WordList deck = co_await std::move(saving);
        if (self) saved_ = deck;  // a second attempt updates this list
        auto sharing = shareListControllerProvider().share(deck, ownerName_.trimmed(), visibility_,
                                                           description_.trimmed());
        TermListShare share = co_await std::move(sharing);
        done = DeckReadyArgs{std::move(deck), std::move(share)};
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            wizardLog().error(QStringLiteral("Failed to finish the deck"), LogError(e));
        } catch (...) {
        }
        showDeckShareError(failure);
    }
    if (!self) co_return;
    saving_ = false;
    emit changed();
    if (done) emit finished(QVariant::fromValue(*done));
}

}  // namespace tavirol
