/*
 * Turns the stored lesson preferences into QML properties and sends each user action back to the
 * preference service. Three of the models keep no copy: they read the preferences on every call
 * and emit changed when the preferences change. The size selector differs, holding its own size
 * and flag so that a step shows before its save has finished. Card types and card details are
 * built from fixed tables, whose order is the order of the rows on the page.
 */
#include "features/user_preferences/lesson_settings_models.h"

#include "features/user_preferences/settings_support.h"
#include "shared/helpers/guarded.h"
#include "shared/services/user_preference_service.h"

#include <algorithm>

namespace tavirol {

namespace ss = settings_support;

namespace {
// Returns a copy, so a caller that takes it once works on one consistent snapshot even while a
// save is under way.
FlashcardLearningPreferences lessonPrefs() { return ss::preferences().flashcardLearningPreferences; }
}  // namespace

// --- lesson flow -------------------------------------------------------------------------------

LessonFlowSectionModel::LessonFlowSectionModel(QObject* parent) : QObject(parent) {
    ss::followPreferences(this, [this] { emit changed(); });
}

bool LessonFlowSectionModel::spacedRepetition() const { return lessonPrefs().isSpacedRepetitionEnabled(); }
// Any order other than recommended reads as off.
bool LessonFlowSectionModel::recommendedOrder() const { return lessonPrefs().order == FlashcardLearningOrder::recommended; }
bool LessonFlowSectionModel::playTranslation() const { return lessonPrefs().playTranslation; }

// The service flips the stored value itself, so no current value is read here. The new state comes
// back through followPreferences.
void LessonFlowSectionModel::toggleSpacedRepetition() {
    guarded(log_, QStringLiteral("Switching spaced repetition"),
            [] { ss::startLogged(userPreferencesPod().toggleSpacedRepetition(), QStringLiteral("Saving spaced repetition")); });
}

void LessonFlowSectionModel::toggleRecommendedOrder() {
    guarded(log_, QStringLiteral("Switching the order"),
            [] { ss::startLogged(userPreferencesPod().toggleLearningOrder(), QStringLiteral("Saving the order")); });
}

void LessonFlowSectionModel::togglePlayTranslation() {
    // Unlike the two toggles above, this one sends an explicit value, the opposite of what the
    // page shows at the time of the press.
    const bool on = playTranslation();
    guarded(log_, QStringLiteral("Switching translation playback"), [on] {
        ss::startLogged(userPreferencesPod().setPlayingTranslation(!on), QStringLiteral("Saving translation playback"));
    });
}

// --- lesson size -------------------------------------------------------------------------------

SessionSizeSelectorModel::SessionSizeSelectorModel(QObject* parent) : QObject(parent) {
    // Read once before following, so the first QML binding sees the stored size and not the member
    // defaults. seen_ is empty at this point, so the first call takes the values whatever they
    // are.
    takePreferences();
    ss::followPreferences(this, [this] { takePreferences(); });
    followInterfaceLanguage(this, [this] { emit changed(); });
}

// Compares with the values last seen in the preferences, not with those on display. Suppose 25 is
// stored and the user steps to 30: a notification about another preference still carries 25,
// equals seen_ and leaves the 30 alone. Once the save brings 30, it differs from seen_ and is
// taken over.
void SessionSizeSelectorModel::takePreferences() {
    const auto p = lessonPrefs();
    const std::pair<bool, std::int64_t> now{p.isUnlimitedSession, p.sessionWordsLimit};
    if (seen_ == now) return;
    seen_ = now;
    unlimited_ = now.first;
    size_ = static_cast<int>(now.second);
    emit changed();
}

void SessionSizeSelectorModel::start(QCoro::Task<void> task, const QString& what) { ss::startLogged(std::move(task), what); }

// Does nothing while lessons are unlimited or the size is already at the limit in the direction of
// the step. Otherwise the result is clamped: 25 plus 5 gives 30, while a stored 98 plus 5 would be
// 103 and becomes 100.
QCoro::Task<void> SessionSizeSelectorModel::stepBy(int delta) {
    if (unlimited_) co_return;
    if (delta > 0 && size_ >= kMax) co_return;
    if (delta < 0 && size_ <= kMin) co_return;
    // Placed after the checks, so a press that changes nothing gives no impact.
    ss::lightImpact();
    size_ = std::clamp(size_ + delta, kMin, kMax);
    // Emitted before the save is awaited, so the stepper moves at once.
    emit changed();
    auto saving = userPreferencesPod().setSessionWordsLimit(size_);
    co_await std::move(saving);
}

QCoro::Task<void> SessionSizeSelectorModel::switchUnlimited() {
    ss::lightImpact();
    unlimited_ = !unlimited_;
    // Leaving unlimited mode with a size of 0 would show an empty lesson, so kDefaultLimited takes
    // its place. Any other size is kept, so 40 is still 40 after switching there and back.
    if (!unlimited_ && size_ == 0) size_ = kDefaultLimited;
    emit changed();
    auto toggling = userPreferencesPod().toggleUnlimitedSession();
    co_await std::move(toggling);
    if (!unlimited_ && size_ == 0) {
        auto saving = userPreferencesPod().setSessionWordsLimit(0);
        co_await std::move(saving);
    }
}

void SessionSizeSelectorModel::plus() {
    guarded(log_, QStringLiteral("A larger lesson"), [this] { start(stepBy(kStep), QStringLiteral("Saving the lesson size")); });
}

void SessionSizeSelectorModel::minus() {
    guarded(log_, QStringLiteral("A smaller lesson"), [this] { start(stepBy(-kStep), QStringLiteral("Saving the lesson size")); });
}

void SessionSizeSelectorModel::toggleUnlimited() {
    guarded(log_, QStringLiteral("Switching unlimited lessons"),
            [this] { start(switchUnlimited(), QStringLiteral("Saving unlimited lessons")); });
}

// --- card types --------------------------------------------------------------------------------

namespace {
// One row of the card types page. learningLanguage matters only when named is true, which means
// that the title text takes a language name.
struct CardTypeRow {
    RepetitionWordCardType type;
    const char* titleKey;
    bool learningLanguage;  // "{lang}" is the learning language (else the translation one, when present)
    bool named;
};

const CardTypeRow kCardTypeRows[] = {
    {RepetitionWordCardType::originFirst, "learning_pages.settings.sections.types.origin", true, true},
    {RepetitionWordCardType::translationFirst, "learning_pages.settings.sections.types.translation", false, true},
    {RepetitionWordCardType::soundOnly, "learning_pages.settings.sections.types.sound", false, false},
    {RepetitionWordCardType::matchPairs, "learning_pages.settings.sections.types.matchPairs", false, false},
    {RepetitionWordCardType::oneOfFourTranslation, "userPreferences.cardTypes.pickTranslation", false, false},
    {RepetitionWordCardType::oneOfFourTerm, "userPreferences.cardTypes.pickTerm", false, false},
    {RepetitionWordCardType::typingMode, "userPreferences.cardTypes.typingMode", false, false},
};

// An empty translation counts as missing and gives way to the English text.
QString textOrEnglish(const QString& key, const QString& english) {
    const QString t = ss::text(key);
    return t.isEmpty() ? english : t;
}
}  // namespace

CardTypesSectionModel::CardTypesSectionModel(QObject* parent) : QObject(parent) {
    ss::followPreferences(this, [this] { emit changed(); });
    // The row titles are translated when they are read, so a change of interface language has to
    // renew them too.
    followInterfaceLanguage(this, [this] { emit changed(); });
}

// The typing row is left out when the learning language is script based. enabledCount and rows
// both build on this list, so they agree on which rows exist.
std::vector<RepetitionWordCardType> CardTypesSectionModel::shownTypes() const {
    const bool scriptBased = LocaleX::isScriptBased(ss::currentPair().originLanguage);
    std::vector<RepetitionWordCardType> types;
    for (const auto& row : kCardTypeRows) {
        if (row.type == RepetitionWordCardType::typingMode && scriptBased) continue;
        types.push_back(row.type);
    }
    return types;
}

// Counts only rows the user can see. If origin-first and typing are enabled but typing is hidden,
// the count is 1.
int CardTypesSectionModel::enabledCount() const {
    const auto p = lessonPrefs();
    const auto types = shownTypes();
    return static_cast<int>(std::count_if(types.begin(), types.end(), [&](auto t) { return p.isCardTypeEnabled(t); }));
}

QVariantList CardTypesSectionModel::rows() const {
    const auto p = lessonPrefs();
    const auto pair = ss::currentPair();
    const auto types = shownTypes();
    // With one visible type left, the row that is on gets disabled, so the user cannot switch it
    // off from the page. Rows that are off stay usable, and enabling one of them frees the first.
    const bool lastOne = enabledCount() == 1;
    QVariantList out;
    for (const auto& row : kCardTypeRows) {
        if (std::find(types.begin(), types.end(), row.type) == types.end()) continue;
        const QString key = QString::fromLatin1(row.titleKey);
        const QString title =
            row.named ? ss::textWithLanguage(key, row.learningLanguage ? pair.originLanguage.languageCode
                                                                       : pair.translationLanguage.languageCode)
                      : ss::text(key);
        const bool on = p.isCardTypeEnabled(row.type);
        // The type number goes back to toggle as it is, so both sides must use the enum's own
        // values.
        out << QVariantMap{{QStringLiteral("type"), static_cast<int>(row.type)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("on"), on},
                           {QStringLiteral("disabled"), on && lastOne}};
    }
    return out;
}

QString CardTypesSectionModel::subtitle() const {
    return textOrEnglish(QStringLiteral("userPreferences.cardTypes.subtitle"),
                         QStringLiteral("Choose at least one learning card type."));
}

QString CardTypesSectionModel::tooltip() const {
    return textOrEnglish(QStringLiteral("userPreferences.cardTypes.minimumOneTooltip"),
                         QStringLiteral("At least one learning card type should stay enabled."));
}

void CardTypesSectionModel::toggle(int type) {
    // The number comes from QML, so it is checked before the cast. typingMode serves as the upper
    // bound, so an enumerator placed after it would be rejected until this line is changed.
    if (type < 0 || type > static_cast<int>(RepetitionWordCardType::typingMode)) return;
    const auto t = static_cast<RepetitionWordCardType>(type);
    guarded(log_, QStringLiteral("Switching a card type"), [t] {
        ss::startLogged(userPreferencesPod().toggleFlashcardsLearningType(t), QStringLiteral("Saving a card type"));
    });
}

// --- card details ------------------------------------------------------------------------------

namespace {
using D = LessonCardDetail;

// The front offers five details and the back twelve. A detail absent from a list gets no row on
// that side.
const D kFrontDetailRows[] = {D::picture, D::partOfSpeech, D::pronunciation, D::soundsLike, D::memoryBar};
const D kBackDetailRows[] = {D::picture,          D::partOfSpeech, D::pronunciation, D::soundsLike,
                             D::otherTranslations, D::definition,  D::example,       D::exampleTranslation,
                             D::synonymsAntonyms,  D::collocations, D::memoryBar,    D::learningStats};

// The keys are built from the enum name, so renaming a detail in UserPreferenceEnums also changes
// the text key looked up here. soundsLike has a key outside that family.
QString detailTitleKey(D d) {
    switch (d) {
        case D::soundsLike: return QStringLiteral("sounds_like.label");
        default: return QStringLiteral("userPreferences.flashcards.cardDetails.") + UserPreferenceEnums::name(d);
    }
}

// An empty string means that the row has no description. The side matters only for picture,
// pronunciation and memoryBar, which are described on the front alone; the rest read the same on
// both sides.
QString detailDescription(D d, CardSide side, const LanguagePair& pair) {
    const bool front = side == CardSide::front;
    switch (d) {
        case D::picture:
            return front ? ss::textWithLanguage(QStringLiteral("learning_pages.settings.sections.types.origin"),
                                                pair.translationLanguage.languageCode)
                         : QString();
        case D::pronunciation:
            return front ? ss::textWithLanguage(QStringLiteral("learning_pages.settings.sections.types.origin"),
                                                pair.originLanguage.languageCode)
                         : QString();
        case D::memoryBar: return front ? ss::text(QStringLiteral("userPreferences.flashcards.cardDetails.memoryBarInfo")) : QString();
        case D::otherTranslations: return ss::text(QStringLiteral("userPreferences.flashcards.cardDetails.otherTranslationsInfo"));
        case D::definition: return ss::text(QStringLiteral("userPreferences.flashcards.cardDetails.definitionInfo"));
        case D::exampleTranslation: return ss::text(QStringLiteral("userPreferences.flashcards.cardDetails.exampleTranslationInfo"));
        case D::synonymsAntonyms: return ss::text(QStringLiteral("userPreferences.flashcards.cardDetails.synonymsAntonymsInfo"));
        case D::collocations: return ss::text(QStringLiteral("userPreferences.flashcards.cardDetails.collocationsInfo"));
        case D::learningStats: return ss::text(QStringLiteral("userPreferences.flashcards.cardDetails.learningStatsInfo"));
        case D::soundsLike: return ss::text(QStringLiteral("userPreferences.flashcards.cardDetails.soundsLikeInfo"));
        // Listed by name with no default branch, so a compiler that checks enum switches can point
        // out a detail added later.
        case D::partOfSpeech:
        case D::example: return QString();
    }
    return QString();
}
}  // namespace

CardDetailsSectionModel::CardDetailsSectionModel(QObject* parent) : QObject(parent) {
    ss::followPreferences(this, [this] { emit changed(); });
}

// The preferences and the language pair are read once, so all rows of a side describe the same
// moment.
QVariantList CardDetailsSectionModel::rowsOf(CardSide side) const {
    const auto p = lessonPrefs();
    const auto pair = ss::currentPair();
    const bool front = side == CardSide::front;
    QVariantList out;
    auto add = [&](D d) {
        // The example's translation follows the example on the back: off and disabled while it is hidden.
        const bool blocked = !front && d == D::exampleTranslation && !p.shows(D::example, CardSide::back);
        // While blocked, the row shows off whatever is stored. The stored choice is not touched
        // here, so a translation that was on shows as on again once the example is shown.
        out << QVariantMap{
            {QStringLiteral("key"), QStringLiteral("card-detail-") + (front ? QStringLiteral("front") : QStringLiteral("back")) +
                                        QLatin1Char('-') + UserPreferenceEnums::name(d)},
            {QStringLiteral("detail"), static_cast<int>(d)},
            {QStringLiteral("title"), ss::text(detailTitleKey(d))},
            {QStringLiteral("description"), detailDescription(d, side, pair)},
            {QStringLiteral("on"), !blocked && p.shows(d, side)},
            {QStringLiteral("disabled"), blocked}};
    };
    if (front) {
        for (D d : kFrontDetailRows) add(d);
    } else {
        for (D d : kBackDetailRows) add(d);
    }
    return out;
}

void CardDetailsSectionModel::toggle(int detail, bool front) {
    // Numbers from QML outside the range 0 to soundsLike are dropped before the cast. An
    // enumerator added after soundsLike needs this bound moved.
    if (detail < 0 || detail > static_cast<int>(D::soundsLike)) return;
    const auto d = static_cast<D>(detail);
    const CardSide side = front ? CardSide::front : CardSide::back;
    const auto p = lessonPrefs();
    // Repeats the blocking rule of rowsOf, so a call for the disabled row cannot change the hidden
    // setting. The front side is not affected.
    if (!front && d == D::exampleTranslation && !p.shows(D::example, CardSide::back)) return;
    // Read before the save starts, so the value sent is the opposite of what the user saw.
    const bool shown = p.shows(d, side);
    guarded(log_, QStringLiteral("Switching a card detail"), [d, side, shown] {
        ss::startLogged(userPreferencesPod().setLessonCardDetail(d, side, !shown), QStringLiteral("Saving a card detail"));
    });
}

}  // namespace tavirol
