/*
 * Holds the fixed tables behind the route and modal names and answers lookups in both directions.
 * Going from a value to its data, the enum's integer is used directly as the index into kRoutes or
 * kModalNames, so each table has to list its rows in the order of its enum in the header. Going
 * from a text to a value, fromStringName scans the table from the start. Adding, removing or
 * moving an enumerator therefore means making the same change at the same position in the table,
 * or the lookups after that point return a neighbour's data.
 */
#include "core/navigation/route_name.h"

namespace tavirol {

// Gives each transition the text of its own enumerator, so fadeInInstantOut becomes
// "fadeInInstantOut". The texts are written out by hand, so renaming an enumerator does not change
// its text. A route without a transition has nothing to pass here; callers of
// RouteNames::transition have to deal with the empty optional first.
QString toStored(AppPageTransition t) {
    // There is no default case, which lets a compiler warn when a new enumerator has no text. A
    // value outside the enum falls through to the null string below.
    switch (t) {
    case AppPageTransition::instant: return QStringLiteral("instant");
    case AppPageTransition::fade: return QStringLiteral("fade");
    case AppPageTransition::fadeInInstantOut: return QStringLiteral("fadeInInstantOut");
    case AppPageTransition::fastFade: return QStringLiteral("fastFade");
    case AppPageTransition::slideUp: return QStringLiteral("slideUp");
    case AppPageTransition::onboardingSlide: return QStringLiteral("onboardingSlide");
    }
    return {};
}

namespace {

// One row of the route table. A row is reached in two ways: info takes it by position, while all
// and fromStringName walk the rows and return the value field. The two agree only while the row at
// index n holds the enumerator with integer n; for example, home is the fifth enumerator, has the
// integer 4, and sits in the fifth row.
struct RouteInfo {
    RouteName value;
    // Matched exactly by fromStringName. AppNavigationObserver reports a screen view only for a
    // name found this way, so a page whose name differs from this text is logged but not reported.
    const char* name;
    // Written out for each route because it does not follow from the name: audioPlayer has
    // "/recording/player" and onboardingLearningTime has "/onboarding/notifications". Take the
    // path from here rather than building it from the name.
    const char* path;
    // Empty is a valid setting with its own meaning, distinct from instant, which is stored as a
    // value.
    std::optional<AppPageTransition> transition;
    // Set per route and not inherited along the path: "/flashcards/learning" and its "results"
    // need no session, but "/flashcards/learning/settings" does. A new route below an existing
    // path needs its own choice.
    bool requireAuth;
};

// clang-format off
const RouteInfo kRoutes[] = {
    {RouteName::initial, "initial", "/", AppPageTransition::instant, false},
    {RouteName::authCheck, "authCheck", "/auth-check", AppPageTransition::instant, false},
    {RouteName::redirectFromSplashScreen, "redirectFromSplashScreen", "/redirect-from-splash-screen", std::nullopt, true},
    {RouteName::redirectAfterOnboarding, "redirectAfterOnboarding", "/redirect-after-onboarding", std::nullopt, true},
    {RouteName::home, "home", "/home", AppPageTransition::instant, true},
    {RouteName::wordList, "wordList", "/word-list", std::nullopt, true},
    {RouteName::streakCalendar, "streakCalendar", "streak-calendar", std::nullopt, true},
    {RouteName::treats, "treats", "/treats", std::nullopt, true},
    {RouteName::uiLanguageSelection, "uiLanguageSelection", "/ui-language-selection", std::nullopt, false},
    {RouteName::newLanguagePairOrigin, "newLanguagePairOrigin", "/languages/new/origin", std::nullopt, true},
    {RouteName::newLanguagePairTranslation, "newLanguagePairTranslation", "/languages/new/translation/:origin", std::nullopt, true},
    {RouteName::audio, "audio", "/audio", AppPageTransition::instant, true},
    {RouteName::createRecording, "createRecording", "/create-recording", AppPageTransition::slideUp, true},
    {RouteName::createRecordingLoader, "createRecordingLoader", "/create-recording-loader", AppPageTransition::fastFade, true},
    {RouteName::audioPlayer, "audioPlayer", "/recording/player", AppPageTransition::slideUp, true},
    {RouteName::audioListSettings, "audioListSettings", "/recording/settings", std::nullopt, true},
    {RouteName::profile, "profile", "/profile", AppPageTransition::instant, true},
    {RouteName::flashcardsLearning, "flashcardsLearning", "/flashcards/learning", AppPageTransition::fadeInInstantOut, false},
    {RouteName::flashcardsLearningSettings, "flashcardsLearningSettings", "/flashcards/learning/settings", AppPageTransition::fade, true},
    {RouteName::flashcardsLearningResult, "flashcardsLearningResult", "/flashcards/learning/results", AppPageTransition::fade, false},
    {RouteName::explore, "explore", "/explore", AppPageTransition::instant, true},
    {RouteName::welcome, "welcome", "/welcome", AppPageTransition::instant, false},
    {RouteName::onboardingLearningLanguage, "onboardingLearningLanguage", "/onboarding/learning-language", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingLearningLanguageMotivation, "onboardingLearningLanguageMotivation", "/onboarding/learning-language-motivation", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingTranslationLanguage, "onboardingTranslationLanguage", "/onboarding/translation-language", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingProficiencyQuestion, "onboardingProficiencyQuestion", "/onboarding/proficiency", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingGoalsQuestion, "onboardingGoalsQuestion", "/onboarding/goals-question", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingGoalsMotivation, "onboardingGoalsMotivation", "/onboarding/motivation-goals", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingInterestsQuestion, "onboardingInterestsQuestion", "/onboarding/interests-question", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingInterestsMotivation, "onboardingInterestsMotivation", "/onboarding/interests-motivation", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingAgeQuestion, "onboardingAgeQuestion", "/onboarding/age-question", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingPreparingPlacementTest, "onboardingPreparingPlacementTest", "/onboarding/preparing-placement-test", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingPlacementTest, "onboardingPlacementTest", "/onboarding/placement-test", AppPageTransition::fade, false},
    {RouteName::onboardingStreakInfo, "onboardingStreakInfo", "/onboarding/streak-info", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingSignUpSuccess, "onboardingSignUpSuccess", "/onboarding/sign-up-success", AppPageTransition::fade, false},
    {RouteName::onboardingLearningTime, "onboardingLearningTime", "/onboarding/notifications", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingNotificationsSchedule, "onboardingNotificationsSchedule", "/onboarding/notifications-schedule", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingHomeWidget, "onboardingHomeWidget", "/onboarding/home-widget", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingUniverseMapIntro, "onboardingUniverseMapIntro", "/onboarding/universe-map-intro", AppPageTransition::fade, false},
    {RouteName::onboardingMascotIntro, "onboardingMascotIntro", "/onboarding/mascot-intro", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingMascotMotivation, "onboardingMascotMotivation", "/onboarding/mascot-motivation", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingAppStoreReviewRequest, "onboardingAppStoreReviewRequest", "/onboarding/app-store-review-request", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingPickTerms, "onboardingPickTerms", "/onboarding/pick-terms", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingPickTermsMotivation, "onboardingPickTermsMotivation", "/onboarding/pick-terms-motivation", AppPageTransition::onboardingSlide, false},
    {RouteName::onboardingRestoreSession, "onboardingRestoreSession", "/onboarding/restore-session", AppPageTransition::onboardingSlide, false},
    {RouteName::signUpIntroScreen, "signUpIntroScreen", "/sign-up", std::nullopt, false},
    {RouteName::signInIntroScreen, "signInIntroScreen", "/sign-in", std::nullopt, false},
    {RouteName::signUp, "signUp", "/sign-up/email", std::nullopt, false},
    {RouteName::signIn, "signIn", "/sign-in/email", std::nullopt, false},
    {RouteName::linkAccount, "linkAccount", "/link-account", std::nullopt, true},
    {RouteName::linkAccountEmail, "linkAccountEmail", "/link-account/email", std::nullopt, true},
    {RouteName::resetPassword, "resetPassword", "/reset-password", std::nullopt, false},
    {RouteName::newPassword, "newPassword", "/new-password", std::nullopt, false},
    {RouteName::newPublicDeck, "newPublicDeck", "/new-public-deck", std::nullopt, true},
    {RouteName::newSharedDeck, "newSharedDeck", "/new-shared-deck", std::nullopt, true},
    {RouteName::sharedDeck, "sharedDeck", "/shared-deck", std::nullopt, true},
    {RouteName::sharedDeckReady, "sharedDeckReady", "/shared-deck-ready", std::nullopt, true},
    {RouteName::pickDeckWords, "pickDeckWords", "/pick-deck-words", std::nullopt, true},
    {RouteName::shareResults, "shareResults", "/share-results", std::nullopt, true},
    {RouteName::selectVoiceScreen, "selectVoiceScreen", "/select-voice", std::nullopt, true},
    {RouteName::termAdditionTabLink, "termAdditionTabLink", "/term/addition/tab-link", std::nullopt, true},
    {RouteName::termAddition, "termAddition", "/term/addition", AppPageTransition::slideUp, true},
    {RouteName::termAdditionManual, "termAdditionManual", "/term/addition/manual", AppPageTransition::fastFade, true},
    {RouteName::termAdditionSuccess, "termAdditionSuccess", "/term/addition/success", AppPageTransition::instant, true},
    {RouteName::termPicker, "termPicker", "/term/picker", std::nullopt, true},
    {RouteName::termUpdate, "termUpdate", "/term/update", std::nullopt, true},
    {RouteName::settingsLessons, "settingsLessons", "/user-preferences/lessons", std::nullopt, true},
    {RouteName::settingsCardTypes, "settingsCardTypes", "/user-preferences/card-types", std::nullopt, true},
    {RouteName::settingsCardDisplay, "settingsCardDisplay", "/user-preferences/card-display", std::nullopt, true},
    {RouteName::settingsSound, "settingsSound", "/user-preferences/sound", std::nullopt, true},
    {RouteName::settingsAudioPlayer, "settingsAudioPlayer", "/user-preferences/audio-player", std::nullopt, true},
    {RouteName::settingsReminders, "settingsReminders", "/user-preferences/reminders", std::nullopt, true},
    {RouteName::settingsHomeWidget, "settingsHomeWidget", "/user-preferences/home-widget", std::nullopt, true},
    {RouteName::settingsHomeWidgetGuide, "settingsHomeWidgetGuide", "/user-preferences/home-widget/guide", std::nullopt, true},
    {RouteName::settingsMyWords, "settingsMyWords", "/user-preferences/my-words", std::nullopt, true},
    {RouteName::settingsAccount, "settingsAccount", "/user-preferences/account", std::nullopt, true},
    {RouteName::notificationsScheduleScreen, "notificationsScheduleScreen", "/notifications-schedule", std::nullopt, true},
    {RouteName::globalLoadingPrimary, "globalLoadingPrimary", "/global-loading/primary", AppPageTransition::instant, false},
    {RouteName::globalLoading, "globalLoading", "/global-loading", AppPageTransition::instant, false},
};

// The modal names, placed by the integer of their ModalRouteName. Unlike kRoutes, the rows carry
// no enum value, so position is the only link between a text and its enumerator, in both
// directions. The text need not equal the identifier: languagePairsSetCurrentPair is
// "language_pairs/set_current_pair" and deleteAudioList is "audio_lists/delete_audio_list". None
// of these texts is also a route name, so RouteNames::fromStringName finds none of them and the
// navigation observer reports no screen view for a modal.
const char* const kModalNames[] = {
    "addDeckWords",
    "appStoreReviewRequest",
    "changeUsername",
    "confirmBringBackLearnedWords",
    "confirmDeckDeletion",
    "confirmExitFlashcardsLearning",
    "confirmTermDeletion",
    "confirmWordListDeletion",
    "confirmWordListSelectionDeletion",
    "confirmWordsReset",
    "createSharedDeck",
    "debugModal",
    "deckDetails",
    "deckVisibility",
    "deckWordsSort",
    "error",
    "exploreScreenCollection",
    "learningGoalSelection",
    "loading",
    "pickDeckList",
    "publicDeckChooseGroup",
    "publicDeckCreateSuccess",
    "publicDeckDelete",
    "publicDeckPickFromGroup",
    "publicDeckUpdateSuccess",
    "publicDeckView",
    "publicDeckWordsSource",
    "recordingCreate",
    "reportDeck",
    "sharedListPreview",
    "spacedRepetitionInfo",
    "statsDays",
    "streakFreezeInfo",
    "termActionsMenu",
    "termAdditionPhotoListTarget",
    "termAdditionPhotoSource",
    "termManageLists",
    "termView",
    "termsListSortBySelection",
    "treatsBought",
    "treatsGift",
    "treatsLessonBreakdown",
    "uiLanguageOffer",
    "userFeedbackForm",
    "wordListCreateForm",
    "wordListFilters",
    "wordListSelectionActions",
    "wordListSelectionManageGroups",
    "wordListSettings",
    "wordListsSelection",
    "wordMapRegion",
    "wordPicture",
    "wordReport",
    "wordsImport",
    "confirmLanguagePairDelete",
    "languagePairSelection",
    "language_pairs/set_current_pair",
    "confirmAccountDeletion",
    "confirmLogout",
    "audio_lists/delete_audio_list",
    "shareSheet",
};
// clang-format on

const RouteInfo& info(RouteName r) { return kRoutes[static_cast<int>(r)]; }

}  // namespace

namespace RouteNames {

// The list is built from the table on the first call and then kept until the program ends, so the
// returned reference stays valid and later calls copy nothing. The order is that of the table
// rows, which is the declaration order only while the two match.
const std::vector<RouteName>& all() {
    static const std::vector<RouteName> values = [] {
        std::vector<RouteName> v;
        for (const auto& i : kRoutes) v.push_back(i.value);
        return v;
    }();
    return values;
}

// Like the three lookups after it, this indexes the table through info, which does no range check;
// the argument has to be a declared enumerator, not an integer cast from elsewhere.
QString name(RouteName r) { return QString::fromLatin1(info(r).name); }
// Returns the pattern as stored, not always a location that can be opened:
// newLanguagePairTranslation still contains the placeholder ":origin", and streakCalendar has no
// leading slash because it continues a parent's path.
QString path(RouteName r) { return QString::fromLatin1(info(r).path); }
std::optional<AppPageTransition> transition(RouteName r) { return info(r).transition; }
bool requireAuth(RouteName r) { return info(r).requireAuth; }

// Scans the rows and stops at the first match, so names have to be unique for each route to be
// found. The comparison is case-sensitive and looks at names only: "home" gives a value, while
// "Home", the path "/home" and an empty text give none.
std::optional<RouteName> fromStringName(const QString& text) {
    for (const auto& i : kRoutes) {
        if (text == QLatin1String(i.name)) return i.value;
    }
    return std::nullopt;
}

}  // namespace RouteNames

namespace ModalRouteNames {

// Built once like the route list, but each value comes from casting the row's index. The list is
// thus as long as the table: a new enumerator without a name would be missing here, and a name
// without an enumerator would yield a value that has none.
const std::vector<ModalRouteName>& all() {
    static const std::vector<ModalRouteName> values = [] {
        std::vector<ModalRouteName> v;
        for (int i = 0; i < static_cast<int>(std::size(kModalNames)); ++i) v.push_back(static_cast<ModalRouteName>(i));
        return v;
    }();
    return values;
}

// Has the same precondition as the route lookups: the integer has to lie within the table. Use
// this text, not the identifier, when comparing with a name that a page carries, since the two
// differ for some modals.
QString name(ModalRouteName m) { return QString::fromLatin1(kModalNames[static_cast<int>(m)]); }

// The reverse of name: the index of the matching text is cast back to the enum, so
// "language_pairs/set_current_pair" gives languagePairsSetCurrentPair, while the identifier's own
// spelling gives none. Matching is exact, and with a repeated text only the first row could be
// found.
std::optional<ModalRouteName> fromStringName(const QString& text) {
    for (int i = 0; i < static_cast<int>(std::size(kModalNames)); ++i) {
        if (text == QLatin1String(kModalNames[i])) return static_cast<ModalRouteName>(i);
    }
    return std::nullopt;
}

}  // namespace ModalRouteNames

}  // namespace tavirol
