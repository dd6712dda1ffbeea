/*
 * Keeps one word card in step with the language pair, the daily word, the display choices and the
 * sense's details. A change of pair enters through follow(), which subscribes to the day's key;
 * read() stores the answer, refreshDetails() decides whether details are needed, and
 * updateContent() rebuilds the card and emits changed(). A change of display choices joins that
 * path at refreshDetails(). Adding the word runs as a coroutine on copies of the word and pair,
 * since both members can change while it waits.
 */
#include "daily_word_view_model.h"

#include "features/explore/explore_sense_details.h"
#include "shared/helpers/guarded.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "shared/services/user_preference_service.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

const Pod<SenseDetailsSheet> senseDetailsSheetPod(
    []() -> std::shared_ptr<SenseDetailsSheet> { return std::make_shared<ExploreSenseDetailsOpener>(); });

void ExploreSenseDetailsOpener::open(const ExploreCollectionWordViewData& word, const LanguagePair& pair) {
    ExploreSenseDetailsSheet::openModal(word, pair, word.senseId);
}

namespace {
// Remembers the last saved word, because addToList() gets an id while the list service wants the
// word itself. save() therefore has to run first on the same object; for another id the service is
// called with no terms.
class ServicesDailyWordDeck final : public DailyWordDeck {
public:
    bool hasSense(std::int64_t senseId) override { return wordsServicePod().isTermAlreadyInDeck(senseId); }
    QCoro::Task<std::int64_t> save(TermInformation information) override {
        auto saving = wordsServicePod().saveTermWithInformation(WordIsarSource::dailyWord, std::move(information));
        const WordRef saved = co_await saving;
        saved_ = saved;
        co_return std::as_const(saved->id);
    }
    QCoro::Task<void> addToList(std::int64_t termId, QString listName) override {
        std::vector<WordIsar> terms;
        if (saved_ && saved_->id == termId) terms.push_back(*saved_);
        auto listing = wordListsServicePod().addTermsToWordListByName(std::move(terms), listName, WordListSource::dailyWord);
        co_await listing;
    }

private:
    WordRef saved_;
};
}  // namespace

const Pod<DailyWordDeck> dailyWordDeckPod(
    []() -> std::shared_ptr<DailyWordDeck> { return std::make_shared<ServicesDailyWordDeck>(); });

namespace {
const DevLogger& dailyWordViewModelLog() {
    static const DevLogger log(QStringLiteral("daily_word"));
    return log;
}

// add() starts this without waiting, so it catches its own std::exception and a failed reveal
// can't stop the addition.
QCoro::Task<void> revealWordOfTheDay() {
    try {
        auto reveal = featureRevealServicePod().revealFeature(FeatureRevealCode::wordOfTheDay);
        co_await reveal;
    } catch (const std::exception& e) {
        dailyWordViewModelLog().warning(QStringLiteral("Cannot mark the word of the day as revealed"), LogError(e));
    }
}
}  // namespace

DailyWordViewModel::DailyWordViewModel(QObject* parent) : QObject(parent) {
    connect(currentLanguagePairProvider.get().get(), &CurrentLanguagePair::changed, this, [this] { follow(); });
    connect(wordsServicePod.get().get(), &WordsService::changed, this, &DailyWordViewModel::changed);
    guarded(dailyWordViewModelLog(), QStringLiteral("Following the display choices"), [this] {
        connect(userPreferencesPod.get().get(), &UserPreferenceService::changed, this, [this] {
            readPreferences();
            refreshDetails();
        });
    });
    // Preferences come before follow(), whose path through read() already uses them to decide on
    // the details.
    readPreferences();
    follow();
}

void DailyWordViewModel::readPreferences() {
    preferences_ = guarded(
        dailyWordViewModelLog(), QStringLiteral("Reading the display choices"),
        [] { return userPreferencesPod().state().wordListPreferences; }, WordListPreferences{});
}

// Asks for details when examples are shown, or when definitions are shown and the word's own is
// blank. With only definitions on, a definition of "fruit" asks for nothing, while "  " asks for
// the sense. No word means no request, which also drops the details of the previous one.
void DailyWordViewModel::refreshDetails() {
    using WordListPreferencesX::shows;
    std::optional<ExploreWordDetailsRequest> wanted;
    if (word_ && (shows(preferences_, WordCardDetail::example) ||
                  (shows(preferences_, WordCardDetail::definition) && word_->definition.trimmed().isEmpty())))
        wanted = ExploreWordDetailsRequest{{word_->senseId}, pair_};
    // An unchanged request keeps its subscription and details; only the card is rebuilt, with the
    // choices now in force.
    if (wanted != detailsRequest_) {
        detailsSubscription_.reset();
        details_.reset();
        detailsRequest_ = wanted;
        if (detailsRequest_) {
            QPointer<DailyWordViewModel> self(this);
            const ExploreWordDetailsRequest request = *detailsRequest_;
            const auto take = [self, request] {
                // A notification may arrive after the model is gone or has moved on to another
                // request; such an answer must not reach this card.
                if (!self || self->detailsRequest_ != request) return;
                const auto value = exploreWordDetailsProvider(request);
                self->details_.reset();
                if (!value.loading && value.value && value.error.isEmpty()) {
                    if (auto it = value.value->find(request.senseIds.front()); it != value.value->end())
                        self->details_ = it->second;
                }
                self->updateContent();
            };
            detailsSubscription_ = exploreWordDetailsProvider.listen(request, take);
            // Run once by hand to use a value that is already there. It ends in updateContent(),
            // hence the return, which avoids a second changed().
            take();
            return;
        }
    }
    updateContent();
}

void DailyWordViewModel::updateContent() {
    content_.setContent(word_ ? exploreWordCardContent(*word_, preferences_, details_ ? &*details_ : nullptr, pair_)
                              : WordCardContent{});
    emit changed();
}

void DailyWordViewModel::follow() {
    pair_ = currentLanguagePairProvider().value();
    key_ = DailyWordKey::today(pair_);
    subscription_.reset();
    // Every showing asks again: a kept answer of an earlier showing is loaded anew.
    dailyWordProvider.invalidate(key_);
    subscription_ = dailyWordProvider.listen(key_, [this] { read(); });
    // Sets the loading state or a ready word for the new key without waiting for a notification.
    read();
}

void DailyWordViewModel::read() {
    const auto value = dailyWordProvider(key_);
    loading_ = value.loading;
    // Cleared while loading, so the word of the former pair doesn't stay on the card under the new
    // one.
    word_ = value.loading ? std::nullopt : value.valueOr(std::nullopt);
    refreshDetails();
}

QString DailyWordViewModel::status() const {
    if (loading_) return QStringLiteral("loading");
    return word_ ? QStringLiteral("word") : QStringLiteral("none");
}

QUrl DailyWordViewModel::imageUrl() const {
    if (!word_) return {};
    const auto url = word_->preferredThumbnailImageUrl();
    return url ? QUrl(*url) : QUrl();
}

QString DailyWordViewModel::learningLocale() const { return LocaleX::fullLanguageCode(pair_.originLanguage); }

bool DailyWordViewModel::inDeck() const {
    if (!word_) return false;
    // QML reads this through inDeck and pickState, so a failing lookup counts as "not in the deck"
    // instead of throwing into the binding.
    try {
        return dailyWordDeckPod().hasSense(word_->senseId);
    } catch (const std::exception&) {
        return false;
    }
}

void DailyWordViewModel::addToDeck() {
    if (adding_ || !word_) return;
    // The model is passed as a parameter, not captured: a coroutine's frame keeps its parameters,
    // while captures would die with the temporary lambda once the call returns to addToDeck().
    [](DailyWordViewModel* self) -> QCoro::Task<void> {
        auto task = self->add();
        co_await task;
    }(this);
}

QCoro::Task<void> DailyWordViewModel::add() {
    if (adding_ || !word_) co_return;
    // Set before the first wait, so a second tap during the addition returns at the guard.
    adding_ = true;
    emit changed();
    const ExploreCollectionWordViewData word = *word_;
    const LanguagePair pair = pair_;
    QPointer<DailyWordViewModel> self(this);
    revealWordOfTheDay();
    try {
        auto deck = dailyWordDeckPod.get();
        if (deck->hasSense(word.senseId)) {
            toastServicePod().showInfoToast(i18nServicePod().translate(QStringLiteral("explore_pages.wordAlreadyAdded.title")));
        } else {
            auto resolving = senseTermResolverPod().resolveFromSense(pair, word.senseId, word.text, word.translation,
                                                                     word.lexicalCategory);
            std::optional<TermInformation> info = co_await resolving;
            if (!info) {
                toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
            } else {
                if (!info->dictionarySenseId) info->dictionarySenseId = word.senseId;
                auto saving = deck->save(*info);
                const std::int64_t saved = co_await saving;
                const QString listName = i18nServicePod().translate(QStringLiteral("explore_pages.wordOfTheDay.title"));
                auto listing = deck->addToList(saved, listName);
                co_await listing;
                if (textToSpeechPod.isBound()) textToSpeechPod().playWordAddedSound();
                toastServicePod().showSuccessToast(
                    i18nServicePod().translate(QStringLiteral("explore_pages.wordWasAdded.title")));
            }
        }
    } catch (const std::exception& e) {
        dailyWordViewModelLog().error(QStringLiteral("Failed to add the word of the day"), LogError(e));
        toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
    }
    // The model can be destroyed during a wait, so its members are reached only through the
    // guarded pointer here. Failures caught above arrive here too, which makes the button usable
    // again.
    if (self) {
        self->adding_ = false;
        emit self->changed();
    }
}

void DailyWordViewModel::openDetails() {
    if (!word_) return;
    try {
        senseDetailsSheetPod().open(*word_, pair_);
    } catch (const std::exception& e) {
        dailyWordViewModelLog().warning(QStringLiteral("The word details sheet is not available"), LogError(e));
    }
}

}  // namespace tavirol
