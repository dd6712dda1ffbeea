#include "daily_word_view_model.h"

#include "features/term_view/term_sheets.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

const Pod<SenseDetailsSheet> senseDetailsSheetPod;

void TermSheetSenseDetails::open(const ExploreCollectionWordViewData& word, const LanguagePair& pair) {
    [](ExploreCollectionWordViewData shown, LanguagePair languages) -> QCoro::Task<void> {
        try {
            auto resolving = senseTermResolverPod().resolveFromSense(languages, shown.senseId, shown.text,
                                                                     shown.translation, shown.lexicalCategory);
            std::optional<TermInformation> information = co_await resolving;
            if (!information) {
                TermSheets::openSheet(shown.text);
                co_return;
            }
            if (!information->dictionarySenseId) information->dictionarySenseId = shown.senseId;
            TermSheets::openSheetForInformation(*information, std::nullopt);
        } catch (const std::exception& e) {
            DevLogger(QStringLiteral("DailyWordViewModel")).warning(QStringLiteral("The word's details could not be read"), LogError(e));
            toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
        }
    }(word, pair);
}

namespace {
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
    follow();
}

void DailyWordViewModel::follow() {
    pair_ = currentLanguagePairProvider().value();
    key_ = DailyWordKey::today(pair_);
    subscription_.reset();
    // Every showing asks again: a kept answer of an earlier showing is loaded anew.
    dailyWordProvider.invalidate(key_);
    subscription_ = dailyWordProvider.listen(key_, [this] { read(); });
    read();
}

void DailyWordViewModel::read() {
    const auto value = dailyWordProvider(key_);
    loading_ = value.loading;
    word_ = value.loading ? std::nullopt : value.valueOr(std::nullopt);
    emit changed();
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
    try {
        return dailyWordDeckPod().hasSense(word_->senseId);
    } catch (const std::exception&) {
        return false;
    }
}

void DailyWordViewModel::addToDeck() {
    if (adding_ || !word_) return;
    [](DailyWordViewModel* self) -> QCoro::Task<void> {
        auto task = self->add();
        co_await task;
    }(this);
}

QCoro::Task<void> DailyWordViewModel::add() {
    if (adding_ || !word_) co_return;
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
                toastServicePod().showSuccessToast(
                    i18nServicePod().translate(QStringLiteral("explore_pages.wordWasAdded.title")));
            }
        }
    } catch (const std::exception& e) {
        dailyWordViewModelLog().error(QStringLiteral("Failed to add the word of the day"), LogError(e));
        toastServicePod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
    }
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
