#pragma once
// The names of every route, with each route's path, page transition and sign-in need,
// and the names of modal sheets and dialogs. A route is addressed by its name text
// ("home") or its path ("/home").
#include <QString>
#include <optional>
#include <vector>

namespace tavirol {

// How a route's page enters and leaves.
enum class AppPageTransition { instant, fade, fadeInInstantOut, fastFade, slideUp, onboardingSlide };

QString toStored(AppPageTransition t);

enum class RouteName {
    initial,
    authCheck,
    redirectFromSplashScreen,
    redirectAfterOnboarding,
    home,
    wordList,
    streakCalendar,
    treats,
    uiLanguageSelection,
    newLanguagePairOrigin,
    newLanguagePairTranslation,
    audio,
    createRecording,
    createRecordingLoader,
    audioPlayer,
    audioListSettings,
    profile,
    flashcardsLearning,
    flashcardsLearningSettings,
    flashcardsLearningResult,
    explore,
    welcome,
    onboardingLearningLanguage,
    onboardingLearningLanguageMotivation,
    onboardingTranslationLanguage,
    onboardingProficiencyQuestion,
    onboardingGoalsQuestion,
    onboardingGoalsMotivation,
    onboardingInterestsQuestion,
    onboardingInterestsMotivation,
    onboardingAgeQuestion,
    onboardingPreparingPlacementTest,
    onboardingPlacementTest,
    onboardingStreakInfo,
    onboardingSignUpSuccess,
    onboardingLearningTime,
    onboardingNotificationsSchedule,
    onboardingHomeWidget,
    onboardingUniverseMapIntro,
    onboardingMascotIntro,
    onboardingMascotMotivation,
    onboardingAppStoreReviewRequest,
    onboardingPickTerms,
    onboardingPickTermsMotivation,
    onboardingRestoreSession,
    signUpIntroScreen,
    signInIntroScreen,
    signUp,
    signIn,
    linkAccount,
    linkAccountEmail,
    resetPassword,
    newPassword,
    newPublicDeck,
    newSharedDeck,
    sharedDeck,
    sharedDeckReady,
    pickDeckWords,
    shareResults,
    selectVoiceScreen,
    termAdditionTabLink,
    termAddition,
    termAdditionManual,
    termAdditionSuccess,
    termPicker,
    termUpdate,
    settingsLessons,
    settingsCardTypes,
    settingsCardDisplay,
    settingsSound,
    settingsAudioPlayer,
    settingsReminders,
    settingsHomeWidget,
    settingsHomeWidgetGuide,
    settingsMyWords,
    settingsAccount,
    notificationsScheduleScreen,
    globalLoadingPrimary,
    globalLoading,
};

namespace RouteNames {
// Every value in declaration order.
const std::vector<RouteName>& all();
// The name text: the value's identifier ("home").
QString name(RouteName r);
// The location pattern; absolute except for the sub-route "streak-calendar".
QString path(RouteName r);
// The page transition; none for the platform's standard page.
std::optional<AppPageTransition> transition(RouteName r);
// Whether the route needs a session (an anonymous user counts).
bool requireAuth(RouteName r);
// The value whose name text equals the text exactly.
std::optional<RouteName> fromStringName(const QString& text);
}  // namespace RouteNames

// Names of modal sheets and dialogs, as their routes carry them.
enum class ModalRouteName {
    addDeckWords,
    appStoreReviewRequest,
    changeUsername,
    confirmBringBackLearnedWords,
    confirmDeckDeletion,
    confirmExitFlashcardsLearning,
    confirmTermDeletion,
    confirmWordListDeletion,
    confirmWordListSelectionDeletion,
    confirmWordsReset,
    createSharedDeck,
    debugModal,
    deckDetails,
    deckVisibility,
    deckWordsSort,
    error,
    exploreScreenCollection,
    learningGoalSelection,
    loading,
    pickDeckList,
    publicDeckChooseGroup,
    publicDeckCreateSuccess,
    publicDeckDelete,
    publicDeckPickFromGroup,
    publicDeckUpdateSuccess,
    publicDeckView,
    publicDeckWordsSource,
    recordingCreate,
    reportDeck,
    sharedListPreview,
    spacedRepetitionInfo,
    statsDays,
    streakFreezeInfo,
    termActionsMenu,
    termAdditionPhotoListTarget,
    termAdditionPhotoSource,
    termManageLists,
    termView,
    termsListSortBySelection,
    treatsBought,
    treatsGift,
    treatsLessonBreakdown,
    uiLanguageOffer,
    userFeedbackForm,
    wordListCreateForm,
    wordListFilters,
    wordListSelectionActions,
    wordListSelectionManageGroups,
    wordListSettings,
    wordListsSelection,
    wordMapRegion,
    wordPicture,
    wordReport,
    wordsImport,
    // The language-pair modal, its removal confirmation and the confirmation of a pair the user has.
    confirmLanguagePairDelete,
    languagePairSelection,
    languagePairsSetCurrentPair,
    // The account page's deletion and the profile tab's log-out confirmations.
    confirmAccountDeletion,
    confirmLogout,
    // The recordings tab's removal confirmation.
    deleteAudioList,
    // The desktop's own share sheet (shared/widgets/window_share_sheet.h).
    shareSheet,
};

namespace ModalRouteNames {
const std::vector<ModalRouteName>& all();
QString name(ModalRouteName m);
std::optional<ModalRouteName> fromStringName(const QString& text);
}  // namespace ModalRouteNames

}  // namespace tavirol
