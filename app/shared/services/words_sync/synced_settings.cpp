/*
 * Translates the user's settings between the records of the services that own them and the JSON
 * values that SettingsSync compares, stores and sends. syncedSettings() builds the table: each
 * entry pairs a reader with a writer, and both look up their owner when they are called, so no
 * setting's value is kept here. A reader converts the owner's present state with a function such
 * as learning(). A writer reads that state again, lays the received parts over it with the
 * matching function such as learningFrom(), and saves the result. The two directions must use the
 * same keys, because a part the writer does not recognise is skipped without an error.
 */
#include "shared/services/words_sync/synced_settings.h"

#include "base/session/current_user.h"
#include "shared/models/word_isar_sort_by.h"
#include "shared/repositories/feature_reveal_repository.h"
#include "shared/services/audio_list_settings_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/user_preference_service.h"

#include <algorithm>

namespace tavirol {

namespace {
// The signed-in user's listening settings through their service.
class ServiceListeningSettings final : public SyncedListeningSettings {
public:
    QCoro::Task<std::optional<AudioListSettings>> settings(QString userId) override {
        // getSettings() takes no user, so the signed-in id is compared first; otherwise one user's
        // settings could be handed out under another's id.
        if (currentUserPod().uid() != userId) co_return std::nullopt;
        auto service = audioListSettingsPod.get();
        QCoro::Task<std::optional<AudioListSettings>> reading = service->getSettings();
        co_return co_await std::move(reading);
    }
    // Has no user parameter: the "listening" writer puts the id into the record before it calls
    // this. The number saveSettings() returns is awaited but dropped.
    QCoro::Task<void> save(AudioListSettings settings) override {
        auto service = audioListSettingsPod.get();
        QCoro::Task<std::int64_t> saving = service->saveSettings(std::move(settings));
        co_await std::move(saving);
    }
};
}  // namespace

// Comes with a factory, while the two pods below have none. Their readers and writers therefore
// ask isBound() first: with no owner bound, the reader gives none and the writer does nothing.
const Pod<SyncedListeningSettings> syncedListeningSettingsPod(
    [] { return std::make_shared<ServiceListeningSettings>(); });
const Pod<SyncedReminderSettings> syncedReminderSettingsPod;
const Pod<SyncedUiLanguage> syncedUiLanguagePod;

namespace {

// UTF-8, the encoding in which Json holds its strings and from which QString::fromStdString reads
// them back.
std::string text(const QString& s) { return s.toStdString(); }

// A present value (built in place: Json converts itself to an optional too).
SyncedSettingValue valueOf(Json value) { return SyncedSettingValue(std::in_place, std::move(value)); }

// None for a missing key and for a value of another type alike, with no conversion: {"words": 1}
// gives none, not true. Callers take none as "leave the field as it is".
std::optional<bool> boolAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

// As boolAt(): a null or a number under the key counts as no text. An empty text is still a text.
std::optional<QString> textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Compares exactly, case included. A name that fits no listed value gives none, so a value this
// app does not know is passed over instead of being mapped to a wrong one.
template <class Enum, class Name>
std::optional<Enum> byName(const QString& name, const std::vector<Enum>& values, Name nameOf) {
    for (const auto v : values)
        if (nameOf(v) == name) return v;
    return std::nullopt;
}

// The details that namedList() accepts for both card sides. One left out here would still be
// written by learning() but dropped when read back, so a new detail has to be added to this list
// too.
const std::vector<LessonCardDetail>& lessonDetails() {
    static const std::vector<LessonCardDetail> all = {
        LessonCardDetail::picture,           LessonCardDetail::partOfSpeech,      LessonCardDetail::pronunciation,
        LessonCardDetail::otherTranslations, LessonCardDetail::definition,        LessonCardDetail::example,
        LessonCardDetail::exampleTranslation, LessonCardDetail::synonymsAntonyms, LessonCardDetail::collocations,
        LessonCardDetail::memoryBar,         LessonCardDetail::learningStats,     LessonCardDetail::soundsLike};
    return all;
}

// The same role for the word list's "card_details": wordListFrom() drops what is not listed here.
const std::vector<WordCardDetail>& wordDetails() {
    static const std::vector<WordCardDetail> all = {
        WordCardDetail::picture,    WordCardDetail::word,    WordCardDetail::partOfSpeech,
        WordCardDetail::pronunciation, WordCardDetail::definition, WordCardDetail::example,
        WordCardDetail::memoryBar,  WordCardDetail::learningStats, WordCardDetail::soundsLike};
    return all;
}

// None only when the key is missing or holds no array; the caller then keeps its list. An empty
// array gives an empty list, which clears the caller's. Order and repeats are kept, while unknown
// names and items that are not texts are skipped: an array of one known name, the number 5 and one
// unknown name gives a list of one.
template <class Enum>
std::optional<std::vector<Enum>> namedList(const Json& object, const char* key, const std::vector<Enum>& values) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return std::nullopt;
    std::vector<Enum> out;
    for (const auto& item : *it) {
        if (!item.is_string()) continue;
        const QString name = QString::fromStdString(item.get<std::string>());
        if (auto v = byName(name, values, [](Enum e) { return UserPreferenceEnums::name(e); })) out.push_back(*v);
    }
    return out;
}

// The user's preferences once loaded, when they are the given user's.
QCoro::Task<std::optional<UserPreference>> preferencesOf(QString userId) {
    auto service = userPreferencesPod.get();
    QCoro::Task<void> loading = service->ready();
    co_await std::move(loading);
    // Checked after the wait, since the signed-in user may have changed during it. Nothing is
    // awaited between this check and the copy below, so both see the same state.
    if (service->state().uid != userId) co_return std::nullopt;
    co_return service->state();
}

// Takes a whole record, not just the changed group. The writers build it from what preferencesOf()
// returned with no wait in between; a co_await added there could let this call overwrite a change
// made meanwhile.
QCoro::Task<void> updatePreferences(UserPreference record) {
    auto service = userPreferencesPod.get();
    QCoro::Task<void> saving = service->updateCurrentUserPreferences(std::move(record));
    co_await std::move(saving);
}

}  // namespace

namespace SyncedSettingsJson {

// The keys are the format shared with the other devices and must match those in learningFrom().
// The function also supplies the setting's default, from a default-constructed record.
Json learning(const FlashcardLearningPreferences& p) {
    Json j = Json::object();
    j["play_translation"] = p.playTranslation;
    j["learning_text"] = p.cardTypeLearningText;
    j["translation_text"] = p.cardTypeTranslationText;
    j["sound_only"] = p.cardTypeSoundOnly;
    j["match_pairs"] = p.cardTypeMatchPairs;
    j["one_of_four_translation"] = p.cardTypeOneOfFourTranslation;
    j["one_of_four_term"] = p.cardTypeOneOfFourTerm;
    j["typing"] = p.cardTypeTypingMode;
    j["transcription"] = p.showTranscription;
    j["part_of_speech"] = p.showPartOfSpeech;
    j["example"] = p.showExample;
    // Enum values travel as names, so reordering an enum does not change the meaning of stored
    // values, but renaming a value does. The order of the details is kept in the array.
    Json front = Json::array();
    for (const auto d : p.toggledFrontDetails) front.push_back(text(UserPreferenceEnums::name(d)));
    Json back = Json::array();
    for (const auto d : p.toggledBackDetails) back.push_back(text(UserPreferenceEnums::name(d)));
    j["card_front"] = front;
    j["card_back"] = back;
    j["order"] = text(UserPreferenceEnums::name(p.order));
    j["deck"] = text(UserPreferenceEnums::name(p.deckFillingMode));
    j["unlimited"] = p.isUnlimitedSession;
    j["words_per_lesson"] = p.sessionWordsLimit;
    return j;
}

// Starts from a copy of the current preferences and replaces only the parts that are present and
// well formed; a value that is no object changes nothing. For the lesson size, 5 becomes 15 and
// 500 becomes 100, while 0, -3 and 20.5 are ignored and the current size stays.
FlashcardLearningPreferences learningFrom(const Json& value, const FlashcardLearningPreferences& current) {
    if (!value.is_object()) return current;
    FlashcardLearningPreferences p = current;
    const auto setBool = [&](const char* key, bool& field) {
        if (const auto b = boolAt(value, key)) field = *b;
    };
    setBool("play_translation", p.playTranslation);
    setBool("learning_text", p.cardTypeLearningText);
    setBool("translation_text", p.cardTypeTranslationText);
    setBool("sound_only", p.cardTypeSoundOnly);
    setBool("match_pairs", p.cardTypeMatchPairs);
    setBool("one_of_four_translation", p.cardTypeOneOfFourTranslation);
    setBool("one_of_four_term", p.cardTypeOneOfFourTerm);
    setBool("typing", p.cardTypeTypingMode);
    setBool("transcription", p.showTranscription);
    setBool("part_of_speech", p.showPartOfSpeech);
    setBool("example", p.showExample);
    setBool("unlimited", p.isUnlimitedSession);
    // A present but empty array passes this test and turns all front details off; only a missing
    // key or a wrong type keeps the current list.
    if (auto front = namedList(value, "card_front", lessonDetails())) p.toggledFrontDetails = std::move(*front);
    if (auto back = namedList(value, "card_back", lessonDetails())) p.toggledBackDetails = std::move(*back);
    // An unknown name matches neither candidate, so the current order stays. A new order must be
    // added to this list before it can be taken from another device.
    if (const auto order = textAt(value, "order")) {
        for (const auto o : {FlashcardLearningOrder::recommended, FlashcardLearningOrder::random})
            if (UserPreferenceEnums::name(o) == *order) p.order = o;
    }
    if (const auto deck = textAt(value, "deck")) {
        for (const auto d : {FlashcardLearningDeckFillingMode::spacedRepetition, FlashcardLearningDeckFillingMode::all})
            if (UserPreferenceEnums::name(d) == *deck) p.deckFillingMode = d;
    }
    // The lesson size the app itself allows (15 to 100).
    if (const auto it = value.find("words_per_lesson");
        it != value.end() && it->is_number_integer() && it->get<std::int64_t>() >= 1)
        p.sessionWordsLimit = std::clamp(it->get<std::int64_t>(), kMinWordsPerLesson, kMaxWordsPerLesson);
    return p;
}

// "effects" carries the result of effectiveSoundEffects(), not the plain field, while the "sounds"
// writer stores the received switch in enableSoundEffects.
Json sounds(const UserPreference& p) {
    Json j = Json::object();
    j["words"] = p.enableSounds;
    j["effects"] = p.effectiveSoundEffects();
    j["vibration"] = p.enableVibration;
    return j;
}

Json wordList(const WordListPreferences& p) {
    Json j = Json::object();
    j["translations"] = p.showTranslations;
    j["compact"] = p.compactView;
    j["sort"] = text(WordIsarSortBys::name(p.preferredSort));
    Json details = Json::array();
    for (const auto d : p.toggledCardDetails) details.push_back(text(UserPreferenceEnums::name(d)));
    j["card_details"] = details;
    return j;
}

// Lays the received parts over the current preferences as learningFrom() does: a "sort" that
// fromName() does not know leaves the sort order alone, and the other parts are still taken.
WordListPreferences wordListFrom(const Json& value, const WordListPreferences& current) {
    if (!value.is_object()) return current;
    WordListPreferences p = current;
    if (const auto b = boolAt(value, "translations")) p.showTranslations = *b;
    if (const auto b = boolAt(value, "compact")) p.compactView = *b;
    if (const auto sort = textAt(value, "sort"))
        if (const auto s = WordIsarSortBys::fromName(*sort)) p.preferredSort = *s;
    if (auto details = namedList(value, "card_details", wordDetails())) p.toggledCardDetails = std::move(*details);
    return p;
}

// Nothing stored becomes JSON null, which is also the default value of the "listening" setting.
// With a record, the object has all six keys, and a field that is not set appears as null instead
// of being left out.
Json listening(const std::optional<AudioListSettings>& s) {
    if (!s) return nullptr;
    Json j = Json::object();
    // Generic because the optional fields differ in type. "config" is handled apart below, as its
    // QString must go through text().
    const auto put = [&](const char* key, const auto& field) {
        if (field) j[key] = *field;
        else j[key] = nullptr;
    };
    put("term", s->playTerm);
    put("translation", s->playTranslation);
    put("example", s->playExample);
    put("repeats", s->repetitionCount);
    put("pause", s->pauseDuration);
    if (s->settingsConfig) j["config"] = text(*s->settingsConfig);
    else j["config"] = nullptr;
    return j;
}

// With nothing stored it starts from an empty record, whose user id the caller has to fill in. A
// null part has none of the expected types, so it leaves the stored field as it is and does not
// clear it.
AudioListSettings listeningFrom(const Json& value, const std::optional<AudioListSettings>& stored) {
    AudioListSettings s = stored.value_or(AudioListSettings{});
    if (!value.is_object()) return s;
    if (const auto b = boolAt(value, "term")) s.playTerm = *b;
    if (const auto b = boolAt(value, "translation")) s.playTranslation = *b;
    if (const auto b = boolAt(value, "example")) s.playExample = *b;
    // Whole numbers only: 2.5 is ignored, not rounded. The pause below takes whole numbers and
    // fractions alike.
    if (const auto it = value.find("repeats"); it != value.end() && it->is_number_integer())
        s.repetitionCount = ListeningSettingsLimits::clampRepetitionCount(it->get<std::int64_t>());
    if (const auto it = value.find("pause"); it != value.end() && it->is_number()) {
        const double pause = it->get<double>();
        // An infinite or NaN pause is dropped before the clamp, because NaN compares false with
        // both limits and could pass through a clamp unchanged.
        if (std::isfinite(pause)) s.pauseDuration = ListeningSettingsLimits::clampPauseDuration(pause);
    }
    if (const auto config = textAt(value, "config")) s.settingsConfig = *config;
    return s;
}

// Goes through kReminderKeys, not through the map, so the object has the same keys however few
// switches are stored, and a stored switch outside that list is left out.
Json reminders(const std::map<QString, bool>& switches) {
    Json j = Json::object();
    for (const auto& key : kReminderKeys) {
        const auto it = switches.find(key);
        // A switch that is not stored counts as on, except smartScheduling, which counts as off.
        // The "reminders" writer repeats this rule and has to stay in step with it. An empty map
        // therefore gives the default value of the setting.
        j[text(key)] = it != switches.end() ? it->second : key != QLatin1String("smartScheduling");
    }
    return j;
}

}  // namespace SyncedSettingsJson

// The names identify the stored rows, so renaming one makes it a different setting. Building the
// table calls no owner, so it can be done before the pods are bound. The keyed flag is not given
// in the entries but set by name in the loop at the end; a new setting that should merge key by
// key must be added there too.
std::vector<SyncedSettingDefinition> syncedSettings() {
    using namespace SyncedSettingsJson;
    std::vector<SyncedSettingDefinition> out;

    out.push_back({QStringLiteral("learning"),
                   [](QString userId) -> QCoro::Task<SyncedSettingValue> {
                       QCoro::Task<std::optional<UserPreference>> reading = preferencesOf(userId);
                       const auto p = co_await std::move(reading);
                       // None, not the defaults: default values would look like a local change and
                       // could be sent over the user's real ones.
                       if (!p) co_return std::nullopt;
                       co_return valueOf(learning(p->flashcardLearningPreferences));
                   },
                   [](QString userId, Json value) -> QCoro::Task<void> {
                       // Reads the preferences afresh, so that parts missing from the received
                       // value keep what they are now. If they belong to another user by then, the
                       // task ends normally with nothing written.
                       QCoro::Task<std::optional<UserPreference>> reading = preferencesOf(userId);
                       const auto p = co_await std::move(reading);
                       if (!p) co_return;
                       const auto updated = p->copyWith(
                           {.flashcardLearningPreferences = learningFrom(value, p->flashcardLearningPreferences)});
                       QCoro::Task<void> saving = updatePreferences(updated);
                       co_await std::move(saving);
                   },
                   learning(FlashcardLearningPreferences{})});

    out.push_back({QStringLiteral("sounds"),
                   [](QString userId) -> QCoro::Task<SyncedSettingValue> {
                       QCoro::Task<std::optional<UserPreference>> reading = preferencesOf(userId);
                       const auto p = co_await std::move(reading);
                       if (!p) co_return std::nullopt;
                       co_return valueOf(sounds(*p));
                   },
                   [](QString userId, Json value) -> QCoro::Task<void> {
                       if (!value.is_object()) co_return;
                       QCoro::Task<std::optional<UserPreference>> reading = preferencesOf(userId);
                       const auto p = co_await std::move(reading);
                       if (!p) co_return;
                       // A switch that is missing or not a boolean is passed as none, the same as
                       // a field left out of the call. Designated initialisers must follow the
                       // order in which the struct declares its fields, whatever the order of the
                       // JSON keys.
                       const auto updated = p->copyWith({.enableSoundEffects = boolAt(value, "effects"),
                                                         .enableSounds = boolAt(value, "words"),
                                                         .enableVibration = boolAt(value, "vibration")});
                       QCoro::Task<void> saving = updatePreferences(updated);
                       co_await std::move(saving);
                   },
                   Json{{"words", true}, {"effects", true}, {"vibration", true}}});

    out.push_back({QStringLiteral("word_list"),
                   [](QString userId) -> QCoro::Task<SyncedSettingValue> {
                       QCoro::Task<std::optional<UserPreference>> reading = preferencesOf(userId);
                       const auto p = co_await std::move(reading);
                       if (!p) co_return std::nullopt;
                       co_return valueOf(wordList(p->wordListPreferences));
                   },
                   [](QString userId, Json value) -> QCoro::Task<void> {
                       QCoro::Task<std::optional<UserPreference>> reading = preferencesOf(userId);
                       const auto p = co_await std::move(reading);
                       if (!p) co_return;
                       // Names only the word list group, so the learning and sound preferences go
                       // into the saved record as they were read.
                       const auto updated =
                           p->copyWith({.wordListPreferences = wordListFrom(value, p->wordListPreferences)});
                       QCoro::Task<void> saving = updatePreferences(updated);
                       co_await std::move(saving);
                   },
                   wordList(WordListPreferences{})});

    out.push_back({QStringLiteral("listening"),
                   [](QString userId) -> QCoro::Task<SyncedSettingValue> {
                       if (!syncedListeningSettingsPod.isBound()) co_return std::nullopt;
                       auto owner = syncedListeningSettingsPod.get();
                       QCoro::Task<std::optional<AudioListSettings>> reading = owner->settings(userId);
                       const auto s = co_await std::move(reading);
                       // When the owner returns no settings, the result is a present JSON null,
                       // not an absent value.
                       co_return valueOf(listening(s));
                   },
                   [](QString userId, Json value) -> QCoro::Task<void> {
                       // A received null is no object, so it ends here and does not delete stored
                       // settings.
                       if (!value.is_object() || !syncedListeningSettingsPod.isBound()) co_return;
                       auto owner = syncedListeningSettingsPod.get();
                       QCoro::Task<std::optional<AudioListSettings>> reading = owner->settings(userId);
                       const auto stored = co_await std::move(reading);
                       AudioListSettings s = listeningFrom(value, stored);
                       // Must come before save(), which learns the user only from the record; one
                       // that listeningFrom() started empty has no id yet.
                       s.userId = userId;
                       QCoro::Task<void> saving = owner->save(std::move(s));
                       co_await std::move(saving);
                   },
                   nullptr});

    // The user id is unused in both functions, since the owner's switches() and set() take none.
    out.push_back({QStringLiteral("reminders"),
                   [](QString) -> QCoro::Task<SyncedSettingValue> {
                       if (!syncedReminderSettingsPod.isBound()) co_return std::nullopt;
                       auto owner = syncedReminderSettingsPod.get();
                       QCoro::Task<std::map<QString, bool>> reading = owner->switches();
                       const auto switches = co_await std::move(reading);
                       co_return valueOf(reminders(switches));
                   },
                   [](QString, Json value) -> QCoro::Task<void> {
                       if (!value.is_object() || !syncedReminderSettingsPod.isBound()) co_return;
                       auto owner = syncedReminderSettingsPod.get();
                       QCoro::Task<std::map<QString, bool>> reading = owner->switches();
                       const auto current = co_await std::move(reading);
                       for (const auto& key : kReminderKeys) {
                           const std::string k = text(key);
                           const auto wanted = boolAt(value, k.c_str());
                           const auto it = current.find(key);
                           // The value now in force, by the same default rule as in reminders().
                           // With nothing stored for smartScheduling, a received false equals it
                           // and is skipped, while a received true is set.
                           const bool now = it != current.end() ? it->second : key != QLatin1String("smartScheduling");
                           if (!wanted || *wanted == now) continue;
                           // Switches are set one after another, each awaited before the next. If
                           // one fails, those before it stay changed and the rest are not tried.
                           QCoro::Task<void> setting = owner->set(key, *wanted);
                           co_await std::move(setting);
                       }
                   },
                   reminders({})});

    out.push_back({QStringLiteral("ui_language"),
                   [](QString) -> QCoro::Task<SyncedSettingValue> {
                       if (!syncedUiLanguagePod.isBound()) co_return std::nullopt;
                       co_return syncedUiLanguagePod().read();
                   },
                   [](QString, Json value) -> QCoro::Task<void> {
                       // The default is null, which is not a text, so receiving it leaves the
                       // chosen language alone.
                       if (!value.is_string() || !syncedUiLanguagePod.isBound()) co_return;
                       const QString tag = QString::fromStdString(value.get<std::string>());
                       auto owner = syncedUiLanguagePod.get();
                       QCoro::Task<void> selecting = owner->select(tag);
                       co_await std::move(selecting);
                   },
                   nullptr});

    out.push_back({QStringLiteral("course"),
                   [](QString userId) -> QCoro::Task<SyncedSettingValue> {
                       // The preferences are loaded only to make sure that they are ready and
                       // belong to this user; currentCourse() takes no user, and nothing else from
                       // p is used.
                       QCoro::Task<std::optional<UserPreference>> reading = preferencesOf(userId);
                       const auto p = co_await std::move(reading);
                       if (!p) co_return std::nullopt;
                       const auto course = profileServicePod().currentCourse();
                       // No course yet gives none, not null, so the absence is not recorded as a
                       // choice.
                       if (!course) co_return std::nullopt;
                       co_return valueOf(Json{{"learning", text(course->learningLanguageCode)},
                                              {"translation", text(course->translationLanguageCode)}});
                   },
                   [](QString userId, Json value) -> QCoro::Task<void> {
                       if (!value.is_object()) co_return;
                       const auto learningCode = textAt(value, "learning");
                       const auto translationCode = textAt(value, "translation");
                       // Both codes or nothing: {"learning": "de"} alone would otherwise be paired
                       // with the present translation language, a course that nobody chose.
                       if (!learningCode || !translationCode) co_return;
                       auto profile = profileServicePod.get();
                       const auto current = profile->currentCourse();
                       // Already the current course: leaves without calling the profile service,
                       // so receiving an equal value does not set the course again.
                       if (current && current->learningLanguageCode == *learningCode &&
                           current->translationLanguageCode == *translationCode)
                           co_return;
                       QCoro::Task<LearningCourse> setting = profile->setCurrentLearningCourse(
                           LearningCourse::fromCodes(*learningCode, *translationCode, userId));
                       co_await std::move(setting);
                   },
                   nullptr});

    // The one setting marked mergeable (the last argument). Reader and writer treat the array as a
    // set: order and repeats carry no meaning.
    out.push_back({QStringLiteral("tips_seen"),
                   [](QString userId) -> QCoro::Task<SyncedSettingValue> {
                       FeatureRevealRepository reveals;
                       QCoro::Task<std::vector<FeatureReveal>> reading = reveals.getRevealedFeatures(userId);
                       const auto revealed = co_await std::move(reading);
                       std::vector<QString> codes;
                       for (const auto& r : revealed) codes.push_back(r.codeString);
                       // Gives the same set the same array, whatever order the repository returns,
                       // since arrays in another order compare as different. The sort must come
                       // first because std::unique removes only neighbouring repeats: b, a, b
                       // becomes a, b.
                       std::sort(codes.begin(), codes.end());
                       codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
                       Json out = Json::array();
                       for (const auto& c : codes) out.push_back(text(c));
                       co_return valueOf(std::move(out));
                   },
                   [](QString userId, Json value) -> QCoro::Task<void> {
                       // Only adds: a tip seen here but absent from the received array stays seen,
                       // which fits the union by which this setting merges.
                       if (!value.is_array()) co_return;
                       FeatureRevealRepository reveals;
                       QCoro::Task<std::vector<FeatureReveal>> reading = reveals.getRevealedFeatures(userId);
                       const auto revealed = co_await std::move(reading);
                       std::set<QString> have;
                       for (const auto& r : revealed) have.insert(r.codeString);
                       std::set<QString> wanted;
                       for (const auto& item : value)
                           if (item.is_string()) wanted.insert(QString::fromStdString(item.get<std::string>()));
                       // Walks the codes this app knows, not the received ones, because
                       // revealFeature() needs the enum value. A received text that fits no code
                       // is passed over, and a tip already revealed is not stored a second time.
                       for (const auto code : FeatureRevealCodes::all()) {
                           const QString stored = FeatureRevealCodes::toStored(code);
                           if (!wanted.contains(stored) || have.contains(stored)) continue;
                           QCoro::Task<void> revealing = reveals.revealFeature(code, userId);
                           co_await std::move(revealing);
                       }
                   },
                   Json::array(),
                   true});
    // Objects of independent switches and choices merge key by key; a course is one choice.
    for (auto& d : out)
        d.keyed = d.name == QLatin1String("learning") || d.name == QLatin1String("sounds") ||
                  d.name == QLatin1String("word_list") || d.name == QLatin1String("listening") ||
                  d.name == QLatin1String("reminders");
    return out;
}

}  // namespace tavirol
