/*
 * Keeps the rules behind a user's study settings: which card details are visible, which card types
 * are on, and how these settings are stored. A detail's visibility is not saved as such; it is a
 * base value that is flipped when the detail is in a toggled list, so the code that reads it and
 * the code that changes it must agree on the base. Edits work on copies and hand back the settings
 * unchanged when a rule would be broken, such as switching off the last card type. Loading starts
 * from defaults, so a partial record still gives usable settings.
 */
#include "shared/models/user_preference.h"

#include "base/time/clock.h"

#include <algorithm>
#include <array>

namespace tavirol {

namespace {

// Each name's position must equal its enumerator's value: name() indexes by the value and
// lessonCardDetailFromName casts the position back. The names are also what writeDetails stores,
// so a renamed entry would make older records read as picture.
constexpr std::array kLessonDetailNames = {
    "picture",     "partOfSpeech", "pronunciation", "otherTranslations", "definition", "example",
    "exampleTranslation", "synonymsAntonyms", "collocations", "memoryBar", "learningStats", "soundsLike",
};
// The positions differ from the lesson table: soundsLike is 8 here and 11 there, so a value of one
// enumeration must not be used with the other's table.
constexpr std::array kWordDetailNames = {
    "picture", "word", "partOfSpeech", "pronunciation", "definition", "example", "memoryBar", "learningStats", "soundsLike",
};

// The set of details as a list without repeats, in the enumeration's order.
template <class E>
std::vector<E> ordered(const std::vector<E>& items) {
    std::vector<E> out = items;
    // Sorting has to come first, since std::unique drops only neighbouring repeats: example,
    // picture, example becomes picture, example, example and then picture, example.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The search is linear because lists read from storage may be unsorted or hold repeats.
template <class E>
bool containsDetail(const std::vector<E>& items, E d) {
    return std::find(items.begin(), items.end(), d) != items.end();
}

// Removes the detail, adds it again when `on`, and orders the list.
template <class E>
std::vector<E> withToggle(const std::vector<E>& items, E d, bool on) {
    // Copying what differs from `d` removes each of its occurrences, so repeats from storage
    // vanish too. With example and picture in the list, turning picture on gives picture, example;
    // turning it off leaves example.
    std::vector<E> out;
    for (E e : items) {
        if (e != d) out.push_back(e);
    }
    if (on) out.push_back(d);
    return ordered(out);
}

// Returns a reference into `p`, so that reading and flipping a card type share one mapping; it
// must not be used after `p` is gone.
bool& switchOf(FlashcardLearningPreferences& p, RepetitionWordCardType t) {
    switch (t) {
        case RepetitionWordCardType::originFirst: return p.cardTypeLearningText;
        case RepetitionWordCardType::translationFirst: return p.cardTypeTranslationText;
        case RepetitionWordCardType::soundOnly: return p.cardTypeSoundOnly;
        case RepetitionWordCardType::matchPairs: return p.cardTypeMatchPairs;
        case RepetitionWordCardType::oneOfFourTranslation: return p.cardTypeOneOfFourTranslation;
        case RepetitionWordCardType::oneOfFourTerm: return p.cardTypeOneOfFourTerm;
        case RepetitionWordCardType::typingMode: return p.cardTypeTypingMode;
    }
    return p.cardTypeLearningText;
}

// Base visibility of a lesson-card detail.
bool lessonBase(const FlashcardLearningPreferences& p, LessonCardDetail d) {
    // The toggled lists are relative to these values, and withCardDetail repeats the mapping in
    // its own switch, so the two must change together.
    switch (d) {
        case LessonCardDetail::picture: return true;
        case LessonCardDetail::partOfSpeech: return p.showPartOfSpeech;
        case LessonCardDetail::pronunciation: return p.showTranscription;
        case LessonCardDetail::example: return p.showExample;
        // Details without a switch of their own, such as collocations, stay hidden until a toggled
        // list names them.
        default: return false;
    }
}

// Here the base is fixed and does not depend on the settings. Changing one of these values would
// invert the meaning of toggles already stored. An enumerator added without a case starts out
// shown, whereas in lessonBase it starts out hidden.
bool wordBase(WordCardDetail d) {
    switch (d) {
        case WordCardDetail::definition:
        case WordCardDetail::example:
        case WordCardDetail::learningStats:
        case WordCardDetail::soundsLike: return false;
        default: return true;
    }
}

// Leaves `out` untouched when the key is absent, null or unusable, so the caller must put the
// default there first.
template <class T>
void readField(const Json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    // bool counts as an integral type in C++, so it is excluded here and takes the generic
    // conversion below.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // a fraction or a number out of range reads as missing, like a value of the wrong kind
        if (const auto v = json::exactInteger<T>(*it)) out = *v;
    } else {
        try {
            out = it->get<T>();
        } catch (const std::exception&) {
            // a value of the wrong kind reads as missing
        }
    }
}

// Unlike readField, this keeps no earlier value: a missing key or a value that is not an array
// gives an empty list. Order and repeats are kept as stored.
template <class E, class F>
std::vector<E> readDetails(const Json& j, const char* key, F fromName) {
    std::vector<E> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& item : *it) {
        // An item that is not a string is not skipped; it is passed on as an empty name and
        // becomes whatever `fromName` falls back to.
        out.push_back(fromName(item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString()));
    }
    return out;
}

template <class E>
Json writeDetails(const std::vector<E>& items) {
    // Starting from an explicit array makes an empty list store as [] and not as null.
    auto arr = Json::array();
    for (E e : items) arr.push_back(UserPreferenceEnums::name(e).toStdString());
    return arr;
}

}  // namespace

namespace UserPreferenceEnums {

QString name(FlashcardLearningOrder v) {
    return v == FlashcardLearningOrder::random ? QStringLiteral("random") : QStringLiteral("recommended");
}
QString name(FlashcardLearningDeckFillingMode v) {
    return v == FlashcardLearningDeckFillingMode::all ? QStringLiteral("all") : QStringLiteral("spacedRepetition");
}
// The index is not checked, so the value must be a declared enumerator; the same holds for
// WordCardDetail.
QString name(LessonCardDetail v) { return QString::fromLatin1(kLessonDetailNames[static_cast<std::size_t>(v)]); }
QString name(WordCardDetail v) { return QString::fromLatin1(kWordDetailNames[static_cast<std::size_t>(v)]); }
QString toString(FlashcardLearningOrder v) { return QStringLiteral("FlashcardLearningOrder.") + name(v); }
QString toString(FlashcardLearningDeckFillingMode v) {
    return QStringLiteral("FlashcardLearningDeckFillingMode.") + name(v);
}
QString toString(LessonCardDetail v) { return QStringLiteral("LessonCardDetail.") + name(v); }
QString toString(WordCardDetail v) { return QStringLiteral("WordCardDetail.") + name(v); }

// Just 1 means random; 0, 7 or -1 give recommended. to_json writes the enumerator's number, so
// random has to keep the value 1.
FlashcardLearningOrder orderFromStored(int byte) {
    return byte == 1 ? FlashcardLearningOrder::random : FlashcardLearningOrder::recommended;
}
FlashcardLearningDeckFillingMode deckFillingModeFromStored(int byte) {
    return byte == 1 ? FlashcardLearningDeckFillingMode::all : FlashcardLearningDeckFillingMode::spacedRepetition;
}
// Unknown or empty names fall back to picture, so a name dropped from the table would turn into a
// picture toggle when an old record is read.
LessonCardDetail lessonCardDetailFromName(const QString& n) {
    for (std::size_t i = 0; i < kLessonDetailNames.size(); ++i) {
        if (n == QLatin1String(kLessonDetailNames[i])) return static_cast<LessonCardDetail>(i);
    }
    return LessonCardDetail::picture;
}
WordCardDetail wordCardDetailFromName(const QString& n) {
    for (std::size_t i = 0; i < kWordDetailNames.size(); ++i) {
        if (n == QLatin1String(kWordDetailNames[i])) return static_cast<WordCardDetail>(i);
    }
    return WordCardDetail::picture;
}
// Five details may appear on the front. shows and withCardDetail both ask here, so a detail left
// out is hidden on the front even if the stored front list contains it.
bool isFrontDetail(LessonCardDetail d) {
    return d == LessonCardDetail::picture || d == LessonCardDetail::partOfSpeech ||
           d == LessonCardDetail::pronunciation || d == LessonCardDetail::soundsLike || d == LessonCardDetail::memoryBar;
}

}  // namespace UserPreferenceEnums

// ---- FlashcardLearningPreferences ----

bool FlashcardLearningPreferences::isAllCardTypesDisabled() const {
    // A new card type's switch must be added here as well; otherwise copyWithToggleCardType would
    // treat settings with just that type on as empty and refuse the change.
    return !cardTypeLearningText && !cardTypeMatchPairs && !cardTypeOneOfFourTerm && !cardTypeOneOfFourTranslation &&
           !cardTypeSoundOnly && !cardTypeTranslationText && !cardTypeTypingMode;
}

// With matchPairs as the sole enabled type this is true, while isAllCardTypesDisabled is false.
bool FlashcardLearningPreferences::isAllSwipeableCardTypesDisabled() const {
    return !cardTypeLearningText && !cardTypeTranslationText && !cardTypeSoundOnly;
}

FlashcardLearningPreferences FlashcardLearningPreferences::copyWith(const Changes& c) const {
    // An empty optional keeps the current value, while one holding false does switch the setting
    // off. Nothing is checked here, so the result may have no card type on;
    // normalizeForLearningLanguage repairs that.
    FlashcardLearningPreferences p = *this;
    if (c.cardTypeLearningText) p.cardTypeLearningText = *c.cardTypeLearningText;
    if (c.cardTypeMatchPairs) p.cardTypeMatchPairs = *c.cardTypeMatchPairs;
    if (c.cardTypeOneOfFourTerm) p.cardTypeOneOfFourTerm = *c.cardTypeOneOfFourTerm;
    if (c.cardTypeOneOfFourTranslation) p.cardTypeOneOfFourTranslation = *c.cardTypeOneOfFourTranslation;
    if (c.cardTypeSoundOnly) p.cardTypeSoundOnly = *c.cardTypeSoundOnly;
    if (c.cardTypeTranslationText) p.cardTypeTranslationText = *c.cardTypeTranslationText;
    if (c.cardTypeTypingMode) p.cardTypeTypingMode = *c.cardTypeTypingMode;
    if (c.deckFillingMode) p.deckFillingMode = *c.deckFillingMode;
    if (c.isUnlimitedSession) p.isUnlimitedSession = *c.isUnlimitedSession;
    if (c.order) p.order = *c.order;
    if (c.playTranslation) p.playTranslation = *c.playTranslation;
    if (c.sessionWordsLimit) p.sessionWordsLimit = *c.sessionWordsLimit;
    if (c.showExample) p.showExample = *c.showExample;
    if (c.showPartOfSpeech) p.showPartOfSpeech = *c.showPartOfSpeech;
    if (c.showTranscription) p.showTranscription = *c.showTranscription;
    // The given list replaces the old one whole, without merging, sorting or removing repeats.
    if (c.toggledBackDetails) p.toggledBackDetails = *c.toggledBackDetails;
    if (c.toggledFrontDetails) p.toggledFrontDetails = *c.toggledFrontDetails;
    return p;
}

bool FlashcardLearningPreferences::isCardTypeEnabled(RepetitionWordCardType type) const {
    // The const_cast lets switchOf serve a const object; the result is copied into the returned
    // bool at once and nothing is written through it.
    return switchOf(const_cast<FlashcardLearningPreferences&>(*this), type);
}

bool FlashcardLearningPreferences::shows(LessonCardDetail detail, CardSide side) const {
    if (side == CardSide::front && !UserPreferenceEnums::isFrontDetail(detail)) return false;
    const auto& toggled = side == CardSide::front ? toggledFrontDetails : toggledBackDetails;
    // The inequality flips the base when the detail is listed: with showExample true and example
    // in the back list, true != true gives false, so the example is hidden.
    return lessonBase(*this, detail) != containsDetail(toggled, detail);
}

FlashcardLearningPreferences FlashcardLearningPreferences::withCardDetail(LessonCardDetail detail, CardSide side,
                                                                          bool visible) const {
    const bool front = UserPreferenceEnums::isFrontDetail(detail);
    // A detail that cannot appear on the front has no front visibility to change, so the request
    // is ignored.
    if (side == CardSide::front && !front) return *this;
    // Both sides' visibility is worked out before anything changes, because they share one base
    // and moving it for the back would otherwise alter the front as well.
    const bool newBack = side == CardSide::back ? visible : shows(detail, CardSide::back);
    const bool newFront = side == CardSide::front ? visible : shows(detail, CardSide::front);
    FlashcardLearningPreferences p = *this;
    bool base = false;
    // Where the detail has its own switch, the switch follows the back side, and the front list
    // makes up the difference. Take pronunciation shown on both sides with no toggles, then hidden
    // on the back: newBack is false, newFront true, base becomes false. The back needs no toggle,
    // the front gets one, and shows still gives true for the front.
    switch (detail) {
        case LessonCardDetail::partOfSpeech: base = p.showPartOfSpeech = newBack; break;
        case LessonCardDetail::pronunciation: base = p.showTranscription = newBack; break;
        case LessonCardDetail::example: base = p.showExample = newBack; break;
        // The picture has no switch, so hiding it on either side is recorded purely as a toggle.
        case LessonCardDetail::picture: base = true; break;
        default: base = false; break;
    }
    // Without the `front` test, a visible example would compare newFront false with base true and
    // be put in the front list, where it has no meaning.
    const bool frontToggle = front && newFront != base;
    const bool backToggle = newBack != base;
    // Both lists are rewritten even when no toggle is needed, which clears an entry that the new
    // base has made out of date.
    p.toggledFrontDetails = withToggle(p.toggledFrontDetails, detail, frontToggle);
    p.toggledBackDetails = withToggle(p.toggledBackDetails, detail, backToggle);
    return p;
}

FlashcardLearningPreferences FlashcardLearningPreferences::copyWithToggleCardType(RepetitionWordCardType type) const {
    FlashcardLearningPreferences p = *this;
    bool& s = switchOf(p, type);
    s = !s;
    // The flip is tried on the copy and then judged: if typingMode was the last type on, switching
    // it off leaves none, and the unchanged settings are returned.
    if (p.isAllCardTypesDisabled()) return *this;
    return p;
}

FlashcardLearningPreferences FlashcardLearningPreferences::copyWithToggleLearningOrder() const {
    FlashcardLearningPreferences p = *this;
    p.order = order == FlashcardLearningOrder::random ? FlashcardLearningOrder::recommended : FlashcardLearningOrder::random;
    return p;
}

FlashcardLearningPreferences FlashcardLearningPreferences::copyWithToggleSpacedRepetition() const {
    FlashcardLearningPreferences p = *this;
    p.deckFillingMode = deckFillingMode == FlashcardLearningDeckFillingMode::spacedRepetition
                            ? FlashcardLearningDeckFillingMode::all
                            : FlashcardLearningDeckFillingMode::spacedRepetition;
    return p;
}

FlashcardLearningPreferences FlashcardLearningPreferences::normalizeForLearningLanguage(bool isScriptBased) const {
    // Any enabled type other than typing is enough to leave the settings alone, even if typing is
    // on too and `isScriptBased` is true.
    if (cardTypeLearningText || cardTypeTranslationText || cardTypeSoundOnly || cardTypeMatchPairs ||
        cardTypeOneOfFourTranslation || cardTypeOneOfFourTerm) {
        return *this;
    }
    // From here on either no type is on or typing is the sole one; typing alone is accepted unless
    // `isScriptBased` is set.
    if (cardTypeTypingMode && !isScriptBased) return *this;
    FlashcardLearningPreferences p = *this;
    // Learning text is switched on before typing may be switched off, so the result has at least
    // one type enabled. Typing alone with `isScriptBased` true ends as learning text alone.
    p.cardTypeLearningText = true;
    if (isScriptBased) p.cardTypeTypingMode = false;
    return p;
}

// ---- WordListPreferences ----

WordListPreferences WordListPreferences::copyWith(const Changes& c) const {
    WordListPreferences p = *this;
    if (c.compactView) p.compactView = *c.compactView;
    if (c.preferredSort) p.preferredSort = *c.preferredSort;
    if (c.showTranslations) p.showTranslations = *c.showTranslations;
    // As with the flashcard lists, the new list replaces the old one as given.
    if (c.toggledCardDetails) p.toggledCardDetails = *c.toggledCardDetails;
    return p;
}

namespace WordListPreferencesX {

bool shows(const WordListPreferences& p, WordCardDetail detail) {
    return wordBase(detail) != containsDetail(p.toggledCardDetails, detail);
}

WordListPreferences withTranslation(const WordListPreferences& p, bool shown) {
    // The word and its translation may not both be hidden: if the word is already hidden, a
    // request to hide the translation returns the settings unchanged.
    if (!shown && !shows(p, WordCardDetail::word)) return p;
    WordListPreferences out = p;
    out.showTranslations = shown;
    return out;
}

WordListPreferences withDetail(const WordListPreferences& p, WordCardDetail detail, bool shown) {
    // This is the other half of the rule in withTranslation: the word cannot be hidden while
    // translations are off.
    if (detail == WordCardDetail::word && !shown && !p.showTranslations) return p;
    WordListPreferences out = p;
    // A detail is listed just when the wish differs from its base. Hiding memoryBar (base true)
    // lists it, showing it again removes it; for definition (base false) it is the other way
    // round.
    out.toggledCardDetails = withToggle(p.toggledCardDetails, detail, shown != wordBase(detail));
    return out;
}

}  // namespace WordListPreferencesX

// ---- UserPreference ----

UserPreference UserPreference::copyWith(const Changes& c) const {
    UserPreference p = *this;
    // The copy does not keep the source's record id, so code that needs the old record's identity
    // must take it from the source.
    p.id = kUnsavedRecordId;
    if (c.appOpenCount) p.appOpenCount = *c.appOpenCount;
    // The optional is assigned as a whole after the test, so a change can set this key but not
    // clear it; lastTimeAskedForReminders behaves the same way.
    if (c.currentLearningCourseKey) p.currentLearningCourseKey = c.currentLearningCourseKey;
    if (c.enableSounds) p.enableSounds = *c.enableSounds;
    if (c.enableVibration) p.enableVibration = *c.enableVibration;
    if (c.flashcardLearningPreferences) p.flashcardLearningPreferences = *c.flashcardLearningPreferences;
    if (c.lastTimeAskedForReminders) p.lastTimeAskedForReminders = c.lastTimeAskedForReminders;
    if (c.wordListPreferences) p.wordListPreferences = *c.wordListPreferences;
    // Sound effects: the given value, else the current one, else (when the sounds switch
    // changes) the sounds switch as it was before this copy; none otherwise.
    if (c.enableSoundEffects) {
        p.enableSoundEffects = c.enableSoundEffects;
    } else if (enableSoundEffects) {
        p.enableSoundEffects = enableSoundEffects;
    } else if (c.enableSounds) {
        // This reads the source's switch, because p.enableSounds already holds the new value. With
        // effects unset and sounds going from true to false, the copy has sounds off and effects
        // true.
        p.enableSoundEffects = enableSounds;
    } else {
        p.enableSoundEffects.reset();
    }
    return p;
}

namespace UserPreferenceX {

bool isSpacedRepetitionEnabled(const UserPreference& p) {
    return p.flashcardLearningPreferences.isSpacedRepetitionEnabled();
}

bool isTimeToAskForReminders(const UserPreference& p) {
    // Without a recorded earlier request there is nothing to count from, so the answer is false.
    if (!p.lastTimeAskedForReminders) return false;
    // 345600 seconds are four days (4 × 86400). The comparison is strict, so at exactly four days
    // the answer is still false.
    return p.lastTimeAskedForReminders->addSeconds(345600) < clockPod().now();
}

}  // namespace UserPreferenceX

namespace UserPreferenceQuery {
// The text must match the property name in isarSchema, where the member `uid` is registered as
// "userId".
isar::Condition userIdEqualTo(const QString& userId) { return isar::Condition::equalTo("userId", userId); }
}  // namespace UserPreferenceQuery

// ---- stored forms ----

void to_json(Json& j, const FlashcardLearningPreferences& p) {
    j = Json::object();
    j["cardTypeLearningText"] = p.cardTypeLearningText;
    j["cardTypeMatchPairs"] = p.cardTypeMatchPairs;
    j["cardTypeOneOfFourTerm"] = p.cardTypeOneOfFourTerm;
    j["cardTypeOneOfFourTranslation"] = p.cardTypeOneOfFourTranslation;
    j["cardTypeSoundOnly"] = p.cardTypeSoundOnly;
    j["cardTypeTranslationText"] = p.cardTypeTranslationText;
    j["cardTypeTypingMode"] = p.cardTypeTypingMode;
    // The mode and the order are stored as numbers, unlike the card details, which are stored by
    // name and so survive a reordering of their enumeration.
    j["deckFillingMode"] = static_cast<int>(p.deckFillingMode);
    // This value and the next two are derived from the other settings; from_json does not read
    // them back, so editing them in a stored record has no effect.
    j["isAllCardTypesDisabled"] = p.isAllCardTypesDisabled();
    j["isAllSwipeableCardTypesDisabled"] = p.isAllSwipeableCardTypesDisabled();
    j["isSpacedRepetitionEnabled"] = p.isSpacedRepetitionEnabled();
    j["isUnlimitedSession"] = p.isUnlimitedSession;
    j["order"] = static_cast<int>(p.order);
    j["playTranslation"] = p.playTranslation;
    j["sessionWordsLimit"] = p.sessionWordsLimit;
    j["showExample"] = p.showExample;
    j["showPartOfSpeech"] = p.showPartOfSpeech;
    j["showTranscription"] = p.showTranscription;
    j["toggledBackDetails"] = writeDetails(p.toggledBackDetails);
    j["toggledFrontDetails"] = writeDetails(p.toggledFrontDetails);
}

void from_json(const Json& j, FlashcardLearningPreferences& p) {
    // Resetting first gives readField its defaults and keeps values from an earlier use of `p`
    // from leaking into the result. Anything but a JSON object therefore loads as plain defaults.
    p = FlashcardLearningPreferences{};
    if (!j.is_object()) return;
    readField(j, "cardTypeLearningText", p.cardTypeLearningText);
    readField(j, "cardTypeMatchPairs", p.cardTypeMatchPairs);
    readField(j, "cardTypeOneOfFourTerm", p.cardTypeOneOfFourTerm);
    readField(j, "cardTypeOneOfFourTranslation", p.cardTypeOneOfFourTranslation);
    readField(j, "cardTypeSoundOnly", p.cardTypeSoundOnly);
    readField(j, "cardTypeTranslationText", p.cardTypeTranslationText);
    readField(j, "cardTypeTypingMode", p.cardTypeTypingMode);
    // Reading into an int first lets an unusable number such as 2.5 leave 0 in place, which maps
    // to spacedRepetition; `order` below falls back to recommended in the same way.
    int mode = 0;
    readField(j, "deckFillingMode", mode);
    p.deckFillingMode = UserPreferenceEnums::deckFillingModeFromStored(mode);
    readField(j, "isUnlimitedSession", p.isUnlimitedSession);
    int order = 0;
    readField(j, "order", order);
    p.order = UserPreferenceEnums::orderFromStored(order);
    readField(j, "playTranslation", p.playTranslation);
    readField(j, "sessionWordsLimit", p.sessionWordsLimit);
    readField(j, "showExample", p.showExample);
    readField(j, "showPartOfSpeech", p.showPartOfSpeech);
    readField(j, "showTranscription", p.showTranscription);
    p.toggledBackDetails =
        readDetails<LessonCardDetail>(j, "toggledBackDetails", UserPreferenceEnums::lessonCardDetailFromName);
    p.toggledFrontDetails =
        readDetails<LessonCardDetail>(j, "toggledFrontDetails", UserPreferenceEnums::lessonCardDetailFromName);
}

void to_json(Json& j, const WordListPreferences& p) {
    j = Json::object();
    j["compactView"] = p.compactView;
    j["preferredSort"] = WordIsarSortBys::toStored(p.preferredSort);
    j["showTranslations"] = p.showTranslations;
    j["toggledCardDetails"] = writeDetails(p.toggledCardDetails);
}

void from_json(const Json& j, WordListPreferences& p) {
    p = WordListPreferences{};
    if (!j.is_object()) return;
    readField(j, "compactView", p.compactView);
    // The fallback is expressed as a stored number so that missing and present values take the
    // same path through fromStored.
    int sort = WordIsarSortBys::toStored(WordIsarSortBy::createDateDesc);
    readField(j, "preferredSort", sort);
    p.preferredSort = WordIsarSortBys::fromStored(sort);
    readField(j, "showTranslations", p.showTranslations);
    p.toggledCardDetails = readDetails<WordCardDetail>(j, "toggledCardDetails", UserPreferenceEnums::wordCardDetailFromName);
}

const isar::CollectionSchema<UserPreference>& UserPreference::isarSchema() {
    // enableSoundEffects is registered without the extra `true` that the sounds and vibration
    // switches pass, since copyWith has to tell an unset value from a chosen one.
    static const auto schema = isar::CollectionSchema<UserPreference>("UserPreference", &UserPreference::id)
                                   .property("appOpenCount", &UserPreference::appOpenCount)
                                   .property("currentLanguagePairString", &UserPreference::currentLanguagePairString)
                                   .property("currentLearningCourseKey", &UserPreference::currentLearningCourseKey)
                                   .property("enableSoundEffects", &UserPreference::enableSoundEffects)
                                   .property("enableSounds", &UserPreference::enableSounds, true)
                                   .property("enableVibration", &UserPreference::enableVibration, true)
                                   .embedded("flashcardLearningPreferences", &UserPreference::flashcardLearningPreferences)
                                   .property("lastTimeAskedForReminders", &UserPreference::lastTimeAskedForReminders)
                                   .property("userId", &UserPreference::uid)
                                   .embedded("wordListPreferences", &UserPreference::wordListPreferences);
    return schema;
}

}  // namespace tavirol
