/*
 * Backs the onboarding pages with models that turn the shared view model's answers into translated
 * texts and rows, and write the user's choices back to it. Answers are not copied into the models:
 * a change in the view model or the interface language comes back as a changed signal, and the
 * page reads again. The preparing page and the placement test look up the same test by language
 * pair, so cards built on the first can be shown on the second. Work that outlives a call is
 * detached, and after a wait it checks that its model still exists.
 */
#include "features/onboarding/pages/onboarding_page_models.h"

#include "base/di/pod_family.h"
#include "core/navigation/app_navigation.h"
#include "features/languages/language_pair_actions.h"
#include "features/onboarding/illustrations/onboarding_art.h"
#include "features/placement_test/placement_test_notifier.h"
#include "features/ui_language/ui_language_offer_sheet.h"
#include "services/i18n/i18n_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/helpers/styled_text.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/languages_service/languages_service.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/term_store_ports.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tavirol {

const Pod<OnboardingPageServices> onboardingPageServicesPod([] { return std::make_shared<AppOnboardingPageServices>(); });

namespace {
// Serves the page services and the language and goals motivation models; the other models log
// through their own log_.
const DevLogger& onboardingPagesLog() {
    static const DevLogger log(QStringLiteral("OnboardingPages"));
    return log;
}

// Read anew at each call, so texts and catalogue lookups follow a switch of the interface
// language.
QString pagesUiLocaleTag() { return i18nServicePod().currentLocale().tag(); }

// Returns without waiting for the move; the count is handed on to the view model as it is.
void pagesAskNextStep(int skipCount) { onboardingPageServicesPod().nextOnboardingStep(skipCount); }
}  // namespace

void AppOnboardingPageServices::selectionFeedback() {
    runDetached(appHapticsPod().selectionClick(), onboardingPagesLog(), "the selection haptic failed");
    audioPlayerServicePod().playSelectSound();
}

void AppOnboardingPageServices::lightImpact() {
    runDetached(appHapticsPod().lightImpact(), onboardingPagesLog(), "the light haptic failed");
}

void AppOnboardingPageServices::playPositiveSound() { audioPlayerServicePod().playPositiveSound(); }

QCoro::Task<void> AppOnboardingPageServices::addLearningCourse(LearningCourse course) {
    auto adding = profileServicePod().addLearningCourseFromOnboarding(std::move(course));
    co_await adding;
}

LanguagePair AppOnboardingPageServices::currentLanguagePair() const { return currentLanguagePairProvider().value(); }

bool AppOnboardingPageServices::placementTestActive() const { return OnboardingSteps::isActive(OnboardingStep::placementTest); }

// The move is detached, so a failure is logged and does not reach the page that asked for it.
void AppOnboardingPageServices::nextOnboardingStep(int skipCount) {
    runDetached(onboardingPod().nextOnboardingStep(skipCount), onboardingPagesLog(), "the next onboarding step failed");
}

// ---------------------------------------------------------------------------------------
// Question pages

OnboardingQuestionModel::OnboardingQuestionModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Watching the onboarding answers"), [this] {
        // Both signals are forwarded because labels depend on the answers and on the interface
        // language. With this as the receiver, Qt drops the connections when the model is
        // destroyed.
        connect(onboardingPod.get().get(), &OnboardingViewModel::stateChanged, this, &OnboardingQuestionModel::changed);
        connect(i18nServicePod.get().get(), &I18nService::localeChanged, this, &OnboardingQuestionModel::changed);
    });
}

OnboardingQuestionModel::~OnboardingQuestionModel() = default;

const OnboardingViewModelState& OnboardingQuestionModel::state() const { return onboardingPod().state(); }

QString OnboardingQuestionModel::translate(const QString& key, const QStringList& args) {
    return i18nServicePod().translate(key, args);
}

// Keys are translated at each call, so the labels are in the current interface language. An option
// without a subtitle key gets an empty subtitle instead of a lookup with an empty key.
QVariantList OnboardingQuestionModel::optionsForQml() const {
    return guarded(log_, QStringLiteral("Listing the options"), [this] {
        QVariantList out;
        for (const OnboardingOption& o : options())
            out << QVariantMap{{QStringLiteral("name"), o.name},
                               {QStringLiteral("label"), translate(o.labelKey, o.labelArgs)},
                               {QStringLiteral("subtitle"), o.subtitleKey.isEmpty() ? QString() : translate(o.subtitleKey)},
                               {QStringLiteral("icon"), o.icon},
                               {QStringLiteral("selected"), o.selected}};
        return out;
    });
}

// The index is resolved against a freshly built list and passed on as a name, so choose does not
// depend on positions. An index outside the list does nothing and gives no feedback: with the four
// proficiency levels, -1 and 4 are both ignored.
void OnboardingQuestionModel::tap(int index) {
    guarded(log_, QStringLiteral("Choosing an option"), [&] {
        const auto all = options();
        if (index < 0 || index >= static_cast<int>(all.size())) return;
        onboardingPageServicesPod().selectionFeedback();
        choose(all[static_cast<std::size_t>(index)].name);
    });
}

// This list fixes which levels the page shows and in what order; the other question pages walk
// their enum instead.
const std::vector<OnboardingProficiency>& OnboardingProficiencyQuestionModel::offered() {
    static const std::vector<OnboardingProficiency> values{OnboardingProficiency::a0, OnboardingProficiency::a1,
                                                           OnboardingProficiency::b1, OnboardingProficiency::b2Plus};
    return values;
}

std::vector<OnboardingOption> OnboardingProficiencyQuestionModel::options() const {
    std::vector<OnboardingOption> out;
    // The fields are positional: name, label key, label arguments, subtitle key, icon, selected.
    for (auto p : offered())
        out.push_back({OnboardingEnums::name(p), OnboardingAnswerTexts::title(p), {}, {}, OnboardingAnswerTexts::icon(p),
                       state().proficiency == p});
    return out;
}

QString OnboardingProficiencyQuestionModel::title() const {
    QString language = state().originLanguageLabelFor(pagesUiLocaleTag());
    // Until there is a name for the learning language, the title uses a translated general wording
    // in its place.
    if (language.isEmpty()) language = translate(QStringLiteral("onboarding.proficiency.default_language"));
    return translate(QStringLiteral("onboarding.proficiency.title"), {language});
}

// Empty until a level is chosen, then the level's name, so the value changes with each different
// answer.
QString OnboardingProficiencyQuestionModel::peekTrigger() const {
    return state().proficiency ? OnboardingEnums::name(*state().proficiency) : QString();
}

// A name that matches no level leaves the stored answer as it is.
void OnboardingProficiencyQuestionModel::choose(const QString& name) {
    if (auto p = OnboardingEnums::proficiencyFromName(name)) onboardingPod().setProficiency(*p);
}

std::vector<OnboardingOption> OnboardingGoalsQuestionModel::options() const {
    // Goal labels name the learning language in the interface language.
    std::optional<LearningLanguage> language;
    // Stays empty until a learning language is chosen; the labels are then asked for without a
    // language.
    if (state().originLanguage) language = state().originLanguage->namedIn(pagesUiLocaleTag());
    const auto& chosen = state().goals;
    std::vector<OnboardingOption> out;
    // Counts through the enum's numeric values, so they must run from zero without gaps. The last
    // goal is named in the condition: one added after speakMoreFluently would not be listed until
    // the bound is moved. The interests, ages and learning times below are walked in the same way.
    for (int i = 0; i <= static_cast<int>(OnboardingGoal::speakMoreFluently); ++i) {
        const auto g = static_cast<OnboardingGoal>(i);
        const OnboardingText label = OnboardingAnswerTexts::label(g, language);
        out.push_back({OnboardingEnums::name(g), label.key, label.args, {}, {},
                       std::find(chosen.begin(), chosen.end(), g) != chosen.end()});
    }
    return out;
}

QString OnboardingGoalsQuestionModel::title() const { return translate(QStringLiteral("onboarding.questions.title.goals")); }
QString OnboardingGoalsQuestionModel::subtitle() const { return translate(QStringLiteral("onboarding.questions.subtitle")); }

// Several goals can be chosen, so a tap toggles one; level, age and learning time hold a single
// answer and are set outright.
void OnboardingGoalsQuestionModel::choose(const QString& name) {
    if (auto g = OnboardingEnums::goalFromName(name)) onboardingPod().toggleGoal(*g);
}

std::vector<OnboardingOption> OnboardingInterestsQuestionModel::options() const {
    const auto& chosen = state().interests;
    std::vector<OnboardingOption> out;
    for (int i = 0; i <= static_cast<int>(OnboardingInterest::romance); ++i) {
        const auto v = static_cast<OnboardingInterest>(i);
        out.push_back({OnboardingEnums::name(v), OnboardingAnswerTexts::label(v), {}, {}, {},
                       std::find(chosen.begin(), chosen.end(), v) != chosen.end()});
    }
    return out;
}

QString OnboardingInterestsQuestionModel::title() const {
    return translate(QStringLiteral("onboarding.questions.title.interests"));
}
QString OnboardingInterestsQuestionModel::subtitle() const { return translate(QStringLiteral("onboarding.questions.subtitle")); }

void OnboardingInterestsQuestionModel::choose(const QString& name) {
    if (auto v = OnboardingEnums::interestFromName(name)) onboardingPod().toggleInterest(*v);
}

std::vector<OnboardingOption> OnboardingAgeQuestionModel::options() const {
    std::vector<OnboardingOption> out;
    for (int i = 0; i <= static_cast<int>(AgeRange::from65OrOlder); ++i) {
        const auto v = static_cast<AgeRange>(i);
        // The stored age is optional, and an empty optional equals no value, so nothing is
        // selected before the first answer.
        out.push_back({OnboardingEnums::name(v), OnboardingAnswerTexts::label(v), {}, {}, {}, state().age == v});
    }
    return out;
}

QString OnboardingAgeQuestionModel::title() const { return translate(QStringLiteral("onboarding.questions.title.age")); }
QString OnboardingAgeQuestionModel::peekTrigger() const { return state().age ? OnboardingEnums::name(*state().age) : QString(); }

void OnboardingAgeQuestionModel::choose(const QString& name) {
    if (auto v = OnboardingEnums::ageRangeFromName(name)) onboardingPod().setAge(*v);
}

std::vector<OnboardingOption> OnboardingLearningTimeModel::options() const {
    // Indexed by the numeric value of LearningTime, so the order must match the enum and each
    // value through fifteenMinsOrMore needs an entry here.
    static const char* icons[] = {"leaf", "grass", "tree"};
    std::vector<OnboardingOption> out;
    for (int i = 0; i <= static_cast<int>(LearningTime::fifteenMinsOrMore); ++i) {
        const auto v = static_cast<LearningTime>(i);
        out.push_back({OnboardingEnums::name(v), OnboardingAnswerTexts::title(v), {}, OnboardingAnswerTexts::subtitle(v),
                       QString::fromUtf8(icons[i]), state().learningTime == v});
    }
    return out;
}

QString OnboardingLearningTimeModel::title() const {
    return translate(QStringLiteral("onboarding.notifications.learningTime.title"));
}

QString OnboardingLearningTimeModel::learningTime() const {
    return guarded(log_, QStringLiteral("Reading the learning time"),
                   [this] { return state().learningTime ? OnboardingEnums::name(*state().learningTime) : QString(); });
}

void OnboardingLearningTimeModel::choose(const QString& name) {
    if (auto v = OnboardingEnums::learningTimeFromName(name)) onboardingPod().setLearningTime(*v);
}

// ---------------------------------------------------------------------------------------
// Language pages

OnboardingLanguageChoiceModel::OnboardingLanguageChoiceModel(QObject* parent) : OnboardingSubmitAction(parent) {
    // The shared list only reports the pick; the derived page's chosen decides which side of the
    // language pair it sets.
    connect(&list_, &LanguagesListModel::picked, this, [this](const LearningLanguage& language) {
        guarded(log_, QStringLiteral("Choosing a language"), [&] { chosen(language); });
    });
    guarded(log_, QStringLiteral("Watching the onboarding answers"), [this] {
        connect(onboardingPod.get().get(), &OnboardingViewModel::stateChanged, this, [this] {
            // The mark is taken from the view model and not from the tap, so the list shows the
            // stored answer even when it was changed elsewhere.
            guarded(log_, QStringLiteral("Showing the chosen language"), [this] { list_.setSelected(selected()); });
            emit changed();
        });
    });
    // The catalogue names the languages in the interface language: a new one is watched in
    // its place, the choice stays.
    followInterfaceLanguage(this, [this] {
        // Without a subscription the derived constructor has not started watching yet, so there is
        // nothing to replace. An unchanged tag keeps the current subscription.
        if (subscription_ && uiLocale_ != pagesUiLocaleTag()) watchCatalogue();
    });
}

OnboardingLanguageChoiceModel::~OnboardingLanguageChoiceModel() = default;

const OnboardingViewModelState& OnboardingLanguageChoiceModel::state() const { return onboardingPod().state(); }

// The tag is stored first because it is the key for both the subscription and the read in refresh.
// The new subscription is made before the assignment releases the old one. The closing refresh
// shows a catalogue that is already loaded without waiting for a change.
void OnboardingLanguageChoiceModel::watchCatalogue() {
    guarded(log_, QStringLiteral("Watching the language catalogue"), [this] {
        uiLocale_ = pagesUiLocaleTag();
        subscription_ = std::make_unique<FamilySubscription>(
            learningLanguagesPod.listen(uiLocale_, [self = QPointer<OnboardingLanguageChoiceModel>(this)] {
                if (self) self->refresh();
            }));
        refresh();
    });
}

void OnboardingLanguageChoiceModel::refresh() {
    guarded(log_, QStringLiteral("Reading the language catalogue"), [this] {
        const auto catalogue = learningLanguagesPod(uiLocale_);
        // A reload that still has an earlier catalogue does not count as loading, so the list
        // stays visible meanwhile.
        loading_ = catalogue.loading && !catalogue.value;
        if (catalogue.value) {
            // This hook comes before the selection is read below, because it may rename the chosen
            // languages in the view model. The selection is set after the rows, so it is applied
            // to the new list.
            catalogueShown(*catalogue.value);
            list_.setLanguages(shown(*catalogue.value));
        }
        list_.setSelected(selected());
        emit changed();
    });
}

OnboardingLearningLanguageModel::OnboardingLearningLanguageModel(QObject* parent) : OnboardingLanguageChoiceModel(parent) {
    // Started here and not in the base constructor: refresh calls hooks that derived classes
    // override, and during base construction a virtual call would not reach them.
    watchCatalogue();
}

void OnboardingLearningLanguageModel::chosen(const LearningLanguage& language) { onboardingPod().setOriginLanguage(language); }

OnboardingTranslationLanguageModel::OnboardingTranslationLanguageModel(QObject* parent)
    : OnboardingLanguageChoiceModel(parent) {
    watchCatalogue();
}

// Until a learning language is chosen the catalogue is shown whole; after that it is filtered by
// that language's locale. The state is read at each refresh.
std::vector<LearningLanguage> OnboardingTranslationLanguageModel::shown(const std::vector<LearningLanguage>& catalogue) const {
    if (!state().originLanguage) return catalogue;
    return LearningLanguageList::filterSomeLocales(catalogue, {state().originLanguage->locale()});
}

void OnboardingTranslationLanguageModel::chosen(const LearningLanguage& language) {
    // The answer is stored before the offer opens, so it stands whatever the user decides about
    // the interface language.
    onboardingPod().setTranslationLanguage(language);
    // Not awaited: the page stays usable while the offer is open.
    runDetached(offerInterfaceLanguage(language.locale()), log_, "the interface-language offer failed");
}

QCoro::Task<void> OnboardingTranslationLanguageModel::offerInterfaceLanguage(LocaleCode locale) {
    // The page may be closed while the sheet is open, so members are touched after the wait only
    // if this pointer still holds the model.
    const QPointer<OnboardingTranslationLanguageModel> self(this);
    auto offering = uiLanguageOfferSheetPod().offerSwitchTo(ViewContext(this),
                                                           UiLocale{locale.languageCode, locale.scriptCode, locale.countryCode});
    const std::optional<UiLanguage> switched = co_await offering;
    // No value means the interface language was not switched, so the names in use stay as they
    // are.
    if (!switched || !self) co_return;
    // The two chosen languages take their names from the catalogue of the new interface
    // language as soon as it is there.
    renamePending_ = true;
    // The flag must be set before this call, because watching refreshes at once: a catalogue that
    // is already loaded would otherwise pass catalogueShown without the rename. The watch is also
    // renewed if the language change has already replaced the subscription, since that refresh may
    // have run before the flag was set.
    watchCatalogue();
}

// Does its work once per switch. The flag is cleared before the rename, so later refreshes of the
// same catalogue do not repeat it; a refresh without a catalogue does not get here and leaves the
// flag set.
void OnboardingTranslationLanguageModel::catalogueShown(const std::vector<LearningLanguage>& catalogue) {
    if (!renamePending_) return;
    renamePending_ = false;
    onboardingPod().refreshLanguageNames(catalogue);
}

// Without a course from the answers nothing is added and the result is false. True is returned
// only after the adding has completed.
QCoro::Task<std::optional<bool>> OnboardingTranslationLanguageModel::onSubmit() {
    const auto course = onboardingPod().state().learningCourse();
    if (!course) co_return false;
    // A failure reaches the frame, which logs it and stays on the page with its buttons
    // enabled again.
    auto adding = onboardingPageServicesPod().addLearningCourse(*course);
    co_await adding;
    co_return true;
}

OnboardingLanguageMotivationModel::OnboardingLanguageMotivationModel(QObject* parent) : QObject(parent) {
    guarded(onboardingPagesLog(), QStringLiteral("Watching the onboarding answers"), [this] {
        connect(onboardingPod.get().get(), &OnboardingViewModel::stateChanged, this, &OnboardingLanguageMotivationModel::changed);
        connect(i18nServicePod.get().get(), &I18nService::localeChanged, this, &OnboardingLanguageMotivationModel::changed);
    });
}

int OnboardingLanguageMotivationModel::rank() const {
    // If the rank cannot be read the result is 6, the upper end of the range that subtitleKeyFor
    // accepts.
    return guarded(onboardingPagesLog(), QStringLiteral("Reading the language rank"), [] { return onboardingPod().state().popularLanguageRank(); }, 6);
}

// Ranks outside the range take the nearest key: 0 gives subtitleRank1 and 9 gives subtitleRank6.
QString OnboardingLanguageMotivationModel::subtitleKeyFor(int rank) {
    return QStringLiteral("onboarding.language_motivation.subtitleRank%1").arg(std::clamp(rank, 1, 6));
}

QString OnboardingLanguageMotivationModel::subtitle() const {
    return guarded(onboardingPagesLog(), QStringLiteral("Reading the motivation subtitle"), [this] {
        QString label = onboardingPod().state().originLanguageLabelFor(pagesUiLocaleTag());
        if (label.isEmpty()) label = i18nServicePod().translate(QStringLiteral("onboarding.learning_language_motivation.default_name"));
        // Marked parts of the translation are emphasised.
        QString rich;
        // The language name is inserted before parsing, so it goes through the same escaping as
        // the rest of the sentence.
        for (const auto& span : InlineFormattedTextParser::parse(i18nServicePod().translate(subtitleKey(), {label}), true)) {
            // Each span is escaped before the tags are added. Escaping the finished string would
            // show the tags as text, and without escaping a "<" or "&" in a translation would be
            // read as markup.
            const QString text = span.text.toHtmlEscaped();
            switch (span.style) {
            case InlineFormattedTextParser::SpanStyle::bold: rich += QStringLiteral("<b>") + text + QStringLiteral("</b>"); break;
            case InlineFormattedTextParser::SpanStyle::italic: rich += QStringLiteral("<i>") + text + QStringLiteral("</i>"); break;
            case InlineFormattedTextParser::SpanStyle::primary:
                rich += QStringLiteral("<b><font color=\"#2F54E2\">") + text + QStringLiteral("</font></b>");
                break;
            default: rich += text;
            }
        }
        return rich;
    });
}

QString OnboardingLanguageMotivationModel::medalText() const { return OnboardingArt::medalText(rank()); }

// ---------------------------------------------------------------------------------------
// Motivation pages

OnboardingGoalsMotivationModel::OnboardingGoalsMotivationModel(QObject* parent) : QObject(parent) {
    guarded(onboardingPagesLog(), QStringLiteral("Watching the onboarding answers"), [this] {
        connect(onboardingPod.get().get(), &OnboardingViewModel::stateChanged, this, &OnboardingGoalsMotivationModel::changed);
        connect(i18nServicePod.get().get(), &I18nService::localeChanged, this, &OnboardingGoalsMotivationModel::changed);
    });
}

// Gives one card for each chosen goal, in the order the view model holds them, so currentIndex
// refers to that order. No goals give an empty list.
QVariantList OnboardingGoalsMotivationModel::cards() const {
    return guarded(onboardingPagesLog(), QStringLiteral("Listing the goal cards"), [] {
        const auto& state = onboardingPod().state();
        std::optional<LearningLanguage> language;
        // Title and description name the learning language in the interface language; both are
        // asked for without a language while none is chosen.
        if (state.originLanguage) language = state.originLanguage->namedIn(pagesUiLocaleTag());
        QVariantList out;
        for (OnboardingGoal g : state.goals) {
            const OnboardingText title = OnboardingAnswerTexts::label(g, language);
            const OnboardingText description = OnboardingAnswerTexts::description(g, language);
            out << QVariantMap{
                {QStringLiteral("goal"), OnboardingEnums::name(g)},
                {QStringLiteral("picture"), OnboardingArt::goalPicture(g)},
                {QStringLiteral("title"), i18nServicePod().translate(title.key, title.args)},
                {QStringLiteral("description"),
                 OnboardingAnswerTexts::richDescription(i18nServicePod().translate(description.key, description.args))}};
        }
        return out;
    });
}

// With one card or none there is nothing to page through.
bool OnboardingGoalsMotivationModel::showDots() const { return cards().size() >= 2; }

void OnboardingGoalsMotivationModel::setCurrentIndex(int index) {
    // Returning on an equal index keeps a view that writes its position back from causing another
    // signal.
    if (index == currentIndex_) return;
    currentIndex_ = index;
    emit currentIndexChanged();
}

// Stops at the last card instead of wrapping: with three cards, index 1 gives 2 and index 2 gives
// 2. With no cards the index stays unchanged.
int OnboardingGoalsMotivationModel::nextIndex() const {
    const int count = static_cast<int>(cards().size());
    return currentIndex_ + 1 < count ? currentIndex_ + 1 : currentIndex_;
}

OnboardingInterestsMotivationModel::OnboardingInterestsMotivationModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Watching the collection catalogue"), [this] {
        // Rows are built from the notifier on demand, so forwarding its signal is enough to have
        // the page read them again.
        connect(collectionProvider.get().get(), &CollectionNotifier::changed, this, &OnboardingInterestsMotivationModel::changed);
    });
    // The row titles are named in the interface language.
    followInterfaceLanguage(this, [this] { emit changed(); });
}

// Takes the categories and the lookup as arguments, so the rows depend on nothing but the input.
// The lookup is called only during this call and is not kept.
std::vector<OnboardingCollectionRowData> OnboardingInterestsMotivationModel::buildRows(
    const std::vector<DictionaryCategory>& categories,
    const std::function<std::vector<DictionaryCollection>(const DictionaryCategory&)>& collectionsOf,
    const LocaleCode& uiLocale) {
    std::vector<OnboardingCollectionRowData> rows;
    for (const DictionaryCategory& c : categories) {
        std::vector<DictionaryCollection> collections = collectionsOf(c);
        if (collections.empty()) continue;
        // The index is the number of rows kept so far, not the category's position: when the
        // second of three categories is empty, the third gets index 1. Thus the indices have no
        // gaps.
        rows.push_back({c.id, c.getLocaleTitle(uiLocale), static_cast<int>(rows.size()), std::move(collections)});
    }
    return rows;
}

namespace {
// Gives the interface language as a LocaleCode, which the catalogue's title lookups take, where
// the tag above is a string.
LocaleCode pagesUiLocaleCode() {
    const UiLocale& ui = i18nServicePod().currentLocale();
    return LocaleCode::fromSubtags(ui.languageCode, ui.scriptCode, ui.countryCode);
}
}  // namespace

std::vector<OnboardingCollectionRowData> OnboardingInterestsMotivationModel::rows() const {
    const CollectionNotifier& notifier = collectionProvider();
    return buildRows(
        notifier.categories(),
        [&notifier](const DictionaryCategory& c) { return notifier.filteredCollections(c, CollectionFilter::all); },
        pagesUiLocaleCode());
}

QVariantList OnboardingInterestsMotivationModel::rowsForQml() const {
    return guarded(log_, QStringLiteral("Listing the collection rows"), [this] {
        const LocaleCode ui = pagesUiLocaleCode();
        QVariantList out;
        for (const OnboardingCollectionRowData& row : rows()) {
            QVariantList tiles;
            // Limits only what the page receives; rows() keeps the full collections. A shorter row
            // gives as many tiles as it has.
            for (std::size_t i = 0; i < row.collections.size() && i < kTilesPerRow; ++i) {
                const DictionaryCollection& c = row.collections[i];
                tiles << c.tileVariant(ui);
            }
            out << QVariantMap{{QStringLiteral("key"), row.key},
                               {QStringLiteral("title"), row.title},
                               {QStringLiteral("index"), row.index},
                               {QStringLiteral("collections"), tiles}};
        }
        return out;
    });
}

// A failed read counts as not loading, so the page is not held in its loading state by it.
bool OnboardingInterestsMotivationModel::loading() const {
    return guarded(log_, QStringLiteral("Reading the catalogue state"),
                   [] { return collectionProvider().catalogState() == DictionaryLoadingState::loading; }, false);
}

void OnboardingInterestsMotivationModel::loopReported() {
    // A counter changes with each report, so each loop can be told from the one before.
    ++loopCounter_;
    emit loopCounterChanged();
}

void OnboardingInterestsMotivationModel::load() { runDetached(fetch(), log_, "the collection catalogue failed"); }

QCoro::Task<void> OnboardingInterestsMotivationModel::fetch() {
    // The copy stays readable after the model is gone, and it is checked before each use of a
    // member after the wait.
    const auto alive = alive_;
    // The English catalogue, with titles in the interface language.
    const LanguagePair current = onboardingPageServicesPod().currentLanguagePair();
    // Only the translation side comes from the user's pair: for someone learning German from
    // French, this fetches English to French.
    const LanguagePair pair{LocaleCode(QStringLiteral("en")), current.translationLanguage};
    const std::optional<LocaleCode> ui = pagesUiLocaleCode();
    try {
        auto fetching = collectionProvider().fetchCatalogForPair(pair, true, ui);
        co_await fetching;
    } catch (const std::exception& e) {
        if (*alive) log_.warning(QStringLiteral("The interests catalogue did not load"), LogError(e));
    }
    // Sent after a failure too, so the page reads the rows and the loading state again in either
    // case.
    if (*alive) emit changed();
}

// ---------------------------------------------------------------------------------------
// Preparing page

OnboardingPreparingModel::OnboardingPreparingModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Opening the preparing page"), [this] {
        // The branch and the pair are read once, so start and backPressed work on the same test
        // even if the answers change while the page is open.
        placementBranch_ = onboardingPageServicesPod().placementTestActive();
        pair_ = onboardingPageServicesPod().currentLanguagePair();
        connect(onboardingPod.get().get(), &OnboardingViewModel::stateChanged, this, &OnboardingPreparingModel::answersChanged);
        connect(onboardingPod.get().get(), &OnboardingViewModel::woofWordsChanged, this, &OnboardingPreparingModel::answersChanged);
        connect(i18nServicePod.get().get(), &I18nService::localeChanged, this, &OnboardingPreparingModel::answersChanged);
        placement_ = placementTestPod(pair_);
        // Connected before the state is read below, so a change cannot fall between the two.
        connect(placement_.get(), &PlacementTestNotifier::stateChanged, this, &OnboardingPreparingModel::followPlacementTest);
        // A test built earlier for this pair makes the page ready at once.
        followPlacementTest();
    });
}

// Coroutines hold their own copy of this flag, so after a wait they can see that the model is gone
// without touching it.
OnboardingPreparingModel::~OnboardingPreparingModel() { *alive_ = false; }

// The progress is held at kCap until the work is done, so the count cannot finish before there is
// something to continue to. Input is limited first: 1.2 gives 1.0 when ready, and otherwise the
// smaller of 1.0 and kCap.
double OnboardingPreparingModel::effectiveProgressOf(double progress, bool ready) {
    const double p = std::clamp(progress, 0.0, 1.0);
    return ready ? p : std::min(p, kCap);
}

QString OnboardingPreparingModel::topMessageKey(double effectiveProgress, bool ready, bool placementTestActive) {
    // Rounded in the same way as percent(), so the message changes together with the number shown:
    // 0.324 gives 32 and the first message, 0.326 gives 33 and the second.
    const int p = static_cast<int>(std::lround(effectiveProgress * 100));
    if (p < 33) return QStringLiteral("onboarding.preparation.status1");
    if (p < 66) {
        return placementTestActive ? QStringLiteral("onboarding.preparation.status2")
                                   : QStringLiteral("onboarding.preparation.status2Alternative");
    }
    // The final message needs both the full count and readiness; at 100 without readiness the
    // third message stays.
    if (p >= 100 && ready) return QStringLiteral("onboarding.preparation.status4");
    return QStringLiteral("onboarding.preparation.status3");
}

// An index outside the table uses the nearest end: -1 gives 0.2 and 7 gives 0.95.
double OnboardingPreparingModel::chipThreshold(int index) {
    static constexpr double thresholds[] = {0.2, 0.45, 0.7, 0.95};
    return thresholds[std::clamp(index, 0, 3)];
}

int OnboardingPreparingModel::visibleChipsAt(double effectiveProgress, int chipCount) {
    int shown = 0;
    for (int i = 0; i < std::min(chipCount, kMaxChips); ++i)
        if (effectiveProgress >= chipThreshold(i)) shown = i + 1;
    return shown;
}

QStringList OnboardingPreparingModel::answersFor(const OnboardingViewModelState& state, const QString& uiLocale) {
    const I18nService& i18n = i18nServicePod();
    QStringList texts;
    texts << state.originLanguageLabelFor(uiLocale);
    if (state.proficiency) texts << i18n.translate(OnboardingAnswerTexts::title(*state.proficiency));
    // The size is passed twice: as a number to select the plural form and as a string to fill the
    // text.
    if (!state.goals.empty())
        texts << i18n.translatePlural(QStringLiteral("onboarding.preparation.goals_count"), static_cast<double>(state.goals.size()),
                                      {QString::number(state.goals.size())});
    if (!state.interests.empty())
        texts << i18n.translatePlural(QStringLiteral("onboarding.preparation.interests_count"),
                                      static_cast<double>(state.interests.size()), {QString::number(state.interests.size())});
    // Blank texts, such as the label of a language not yet chosen, are removed before the limit is
    // applied, so they take no chip's place.
    texts.removeIf([](const QString& t) { return t.trimmed().isEmpty(); });
    while (texts.size() > kMaxChips) texts.removeLast();
    return texts;
}

void OnboardingPreparingModel::setProgress(double p) {
    // The raw value is stored unclamped; its limits are applied when the effective progress is
    // read.
    if (p == progress_) return;
    progress_ = p;
    emit changed();
}

int OnboardingPreparingModel::percent() const { return static_cast<int>(std::lround(effectiveProgress() * 100)); }

QString OnboardingPreparingModel::topMessage() const {
    return guarded(log_, QStringLiteral("Reading the top message"), [this] {
        return i18nServicePod().translate(topMessageKey(effectiveProgress(), ready_, placementBranch_));
    });
}

QStringList OnboardingPreparingModel::chips() const {
    return guarded(log_, QStringLiteral("Listing the answers"), [] { return answersFor(onboardingPod().state(), pagesUiLocaleTag()); });
}

QStringList OnboardingPreparingModel::words() const {
    return guarded(log_, QStringLiteral("Reading the mascot words"), [] { return onboardingPod().woofWords(); });
}

// Readiness is never taken back here, and a request to skip stays: setReady(true) followed by
// setReady(false) still skips the next step. A call that changes nothing returns early, which
// keeps repeated test notifications from signalling each time.
void OnboardingPreparingModel::setReady(bool skipNext) {
    if (ready_ && skipNext_ == skipNext) return;
    ready_ = true;
    skipNext_ = skipNext_ || skipNext;
    emit changed();
}

// A failed fetch makes the page ready as well, but marks the next step to be skipped, so the user
// is not kept waiting. Failure is tested first and wins if both flags are set; while neither is
// set, the page goes on waiting.
void OnboardingPreparingModel::followPlacementTest() {
    if (!placement_) return;
    const PlacementTestState& s = placement_->state();
    if (s.isFetchingTermsFailed) setReady(true);
    else if (s.isInitialized) setReady(false);
}

// In the placement branch only the test is started, and readiness arrives through
// followPlacementTest. Otherwise prepareDictionaries reports it when it ends.
void OnboardingPreparingModel::start() {
    guarded(log_, QStringLiteral("Starting the preparation"), [this] {
        if (placementBranch_) {
            if (placement_) placement_->start();
            return;
        }
        runDetached(prepareDictionaries(pair_), log_, "preparing the dictionaries failed");
    });
}

QCoro::Task<void> OnboardingPreparingModel::prepareDictionaries(LanguagePair pair) {
    const auto alive = alive_;
    // Starts as false, so an exception before the health check leads to the same result as
    // unhealthy dictionaries.
    bool healthy = false;
    try {
        // Both locales pass through their full language code, and the same two values are used for
        // the loading and for the health check.
        const LocaleCode learning = LanguagePair::localeFromCode(LocaleX::fullLanguageCode(pair.originLanguage));
        const LocaleCode translation = LanguagePair::localeFromCode(LocaleX::fullLanguageCode(pair.translationLanguage));
        auto ensuring = dictionaryWordsPod().ensureWordsForLocales({learning, translation});
        co_await ensuring;
        // The model is gone, so neither the check nor the readiness is of use to a page.
        if (!*alive) co_return;
        healthy = dictionaryWordsPod().isDictionaryHealthyForPair(learning, translation);
    } catch (const std::exception& e) {
        if (*alive) log_.warning(QStringLiteral("Preparing the word dictionaries failed"), LogError(e));
    }
    // Success and failure both make the page ready; without healthy dictionaries the next step is
    // skipped.
    if (*alive) setReady(!healthy);
}

// A count that ends before readiness is ignored, so no sound plays and nothing is counted. Each
// accepted call plays the sound and raises the counter by one.
void OnboardingPreparingModel::progressCompleted() {
    guarded(log_, QStringLiteral("Finishing the count"), [this] {
        if (!ready_) return;
        ++positiveSounds_;
        onboardingPageServicesPod().playPositiveSound();
        emit changed();
    });
}

void OnboardingPreparingModel::continueTapped() {
    guarded(log_, QStringLiteral("Continuing"), [this] {
        if (!continueEnabled()) return;
        onboardingPageServicesPod().lightImpact();
        // A count of 1 passes over the following step when its test or dictionaries could not be
        // prepared; 0 moves on normally.
        pagesAskNextStep(skipNext_ ? 1 : 0);
    });
}

// The order matters: disconnecting first keeps changes made during disposal from reaching this
// page, and the family's entry is invalidated last, so the next lookup for this pair builds a new
// test instead of returning the disposed one. A second call finds no test and does nothing.
void OnboardingPreparingModel::backPressed() {
    guarded(log_, QStringLiteral("Discarding the placement test"), [this] {
        if (!placement_) return;
        disconnect(placement_.get(), nullptr, this, nullptr);
        placement_->dispose();
        placement_.reset();
        placementTestPod.byText.invalidate(LanguagePairX::stringValue(pair_));
    });
}

// ---------------------------------------------------------------------------------------
// Placement test

OnboardingPlacementTestModel::OnboardingPlacementTestModel(QObject* parent) : FlashcardsStackSource(parent) {
    // Each change of the model also announces the blocked state, so the card stack reads it again,
    // for instance after the next step has been asked for.
    connect(this, &OnboardingPlacementTestModel::changed, this, &FlashcardsStackSource::blockedChanged);
    // Turning the top card over advances the swipe-and-flip guide; a new top card starts on its front.
    connect(&stackState_, &FlashcardsStackState::changed, this, [this] {
        // The stack's signal may report other changes; only a side that differs from the last one
        // seen counts as a flip.
        if (stackState_.frontSide() == frontSide_) return;
        frontSide_ = stackState_.frontSide();
        flipped();
    });
    guarded(log_, QStringLiteral("Opening the placement test"), [this] {
        notifier_ = placementTestPod(onboardingPageServicesPod().currentLanguagePair());
        // Filled before any signal arrives, so a test already built on the preparing page shows
        // its cards at once.
        stack_.update(notifier_->state().currentStackCards, 0);
        connect(notifier_.get(), &PlacementTestNotifier::stateChanged, this, [this] {
            // The stack gets the new cards before the page is told to read, and the check comes
            // last because it may end the test.
            stack_.update(notifier_->state().currentStackCards, 0);
            emit changed();
            check();
        });
    });
}

OnboardingPlacementTestModel::~OnboardingPlacementTestModel() { *alive_ = false; }

QObject* OnboardingPlacementTestModel::test() const { return notifier_.get(); }

// Zero also covers the case where opening failed and there is no notifier.
int OnboardingPlacementTestModel::progress() const { return notifier_ ? notifier_->progress() : 0; }

QString OnboardingPlacementTestModel::progressLabel() const {
    return QStringLiteral("%1/%2").arg(progress()).arg(PlacementTestState::kCompletedAnswers);
}

bool OnboardingPlacementTestModel::showProgress() const { return !notifier_ || !notifier_->isCompleted(); }

// The check comes first, so a test that has already failed or been completed moves on at once. The
// notifier is started only if it has neither cards nor a failure, so a test prepared earlier is
// kept.
void OnboardingPlacementTestModel::start() {
    guarded(log_, QStringLiteral("Building the placement test"), [this] {
        if (!notifier_) return;
        check();
        if (!notifier_->isInitialized() && !notifier_->isFetchingTermsFailed()) notifier_->start();
    });
}

// Answers are ignored once the next step has been asked for, so a late swipe cannot change a
// finished test. The side is reset before the swipe, so the card that becomes the top one starts
// on its front. The guide hears of the swipe last.
void OnboardingPlacementTestModel::swipeKnown() {
    guarded(log_, QStringLiteral("Answering known"), [this] {
        if (!notifier_ || nextStepAsked_) return;
        resetSide();
        notifier_->swipeTopAsKnown();
        onboardingPod().afterSwipe();
    });
}

void OnboardingPlacementTestModel::swipeUnknown() {
    guarded(log_, QStringLiteral("Answering unknown"), [this] {
        if (!notifier_ || nextStepAsked_) return;
        resetSide();
        notifier_->swipeTopAsUnknown();
        onboardingPod().afterSwipe();
    });
}

void OnboardingPlacementTestModel::flipped() {
    guarded(log_, QStringLiteral("Flipping the card"), [] { onboardingPod().afterFlip(); });
}

// The remembered side is set first: when setSide signals a change, the handler finds the two sides
// equal and does not count this reset as a flip by the user.
void OnboardingPlacementTestModel::resetSide() {
    frontSide_ = true;
    stackState_.setSide(true);
}

// Completion counts only for an initialised test, whereas a failed fetch moves on by itself, so
// the user is not left without cards.
void OnboardingPlacementTestModel::check() {
    if (!notifier_) return;
    if (notifier_->isFetchingTermsFailed() || (notifier_->isInitialized() && notifier_->isCompleted())) askNextStep();
}

void OnboardingPlacementTestModel::askNextStep() {
    if (nextStepAsked_) return;
    // Set before the signal, so a handler that leads back here returns at once. It is not cleared
    // in this file's code, so one model asks for the next step at most once.
    nextStepAsked_ = true;
    emit changed();
    // After the current frame.
    const auto alive = alive_;
    // The zero timer runs from the event loop, after the notifier's signal has returned. The timer
    // has no context object, so the flag is what stops the move if the page is destroyed first.
    QTimer::singleShot(0, [alive] {
        if (*alive) pagesAskNextStep(0);
    });
}

void OnboardingPlacementTestModel::closeRequested() {
    guarded(log_, QStringLiteral("Asking to leave the test"), [this] { runDetached(askToLeave(), log_, "the leave sheet failed"); });
}

QCoro::Task<void> OnboardingPlacementTestModel::askToLeave() {
    const auto alive = alive_;
    auto opening = appNavigationPod().openDynamicHeightModal(
        PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/features/flashcards_learning/FlashcardsConfirmSessionEnd.qml")), {}},
        ModalRouteName::confirmExitFlashcardsLearning);
    const QVariant answer = co_await opening;
    // The page may be closed while the sheet is open, and then the answer no longer matters.
    if (!*alive) co_return;
    // Only this answer leaves the test, and leaving goes through the same single move as
    // completing it. A sheet closed without an answer converts to another text, so the test
    // continues.
    if (answer.toString() == QLatin1String("goBack")) askNextStep();
}

}  // namespace tavirol
