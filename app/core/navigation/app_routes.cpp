/*
 * Builds the table of routes that the navigation resolves locations against. Each entry pairs a
 * builder, which turns a RouterState into a QML component with initial properties, with an
 * optional redirect rule that can send the user elsewhere. Entries given no rule fall under the
 * default sign-in rule, while the rules made here either wrap that rule with a further check or
 * replace it. Builders and rules run long after buildAppRoutes has returned, so their lambdas keep
 * copies of what they need. The one outside object held is the AppNavigation behind the add-word
 * tab's tap, which must outlive the returned lists.
 */
#include "core/navigation/app_routes.h"

#include "core/navigation/app_navigation.h"
#include "core/navigation/query_params.h"
#include "services/logger/logger_service.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace tavirol {

namespace {

// The prefix ends in a slash, so paths are given without a leading one:
// "features/home/HomeScreen.qml" becomes "qrc:/Tavirol/features/home/HomeScreen.qml". The path is
// read as Latin-1, so characters outside that set can't be used in it.
QUrl qml(const char* path) { return QUrl(QStringLiteral("qrc:/Tavirol/") + QLatin1String(path)); }

// A screen that is not built yet: a plain page naming its route and what it received.
PageScreen placeholder(const RouterState& s, const QStringList& parameters = {}) {
    // The name is optional in the state, so a location resolved without one gives an empty
    // routeName rather than a dereference of an empty optional.
    const QString name = s.name ? RouteNames::name(*s.name) : QString();
    // The property map doubles as a starting point for real screens: explore and termPicker call
    // this, swap the url and add their own property, so their components receive these three
    // values as well.
    return PageScreen{placeholderPageUrl(),
                      {{QStringLiteral("routeName"), name},
                       {QStringLiteral("location"), s.uri.toString()},
                       {QStringLiteral("parameters"), parameters}}};
}

// The quotes keep an empty value apart from a missing one: an empty string is shown as a pair of
// quotes, a missing value as the bare word none.
QString shown(const std::optional<QString>& v) { return v ? QStringLiteral("\"") + *v + QStringLiteral("\"") : QStringLiteral("none"); }
QString shown(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("none"); }
QString shown(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// Tells a missing key from a key with an empty value: the first gives none, the second an empty
// string. Callers that don't care about the difference collapse it with value_or(QString()).
std::optional<QString> queryValue(const RouterState& s, const QString& key) {
    const auto it = s.query.constFind(key);
    // The iterator must be checked before it is read, since dereferencing the end iterator is
    // undefined.
    if (it == s.query.cend()) return std::nullopt;
    return *it;
}

[[maybe_unused]] QString extraText(const QVariant& extra) {
    if (!extra.isValid()) return QStringLiteral("none");
    return QString::fromLatin1(extra.typeName());
}

// Has the signature of a builder so that routes which only redirect, or only react to a tab tap,
// can still fill that field. Reaching it means the route's redirect let a location through, and
// the exception makes that visible instead of showing an empty page.
[[noreturn]] PageScreen noPage(const RouterState&) { throw std::logic_error("not implemented: this route never shows a page"); }

AppRoute simple(RouteName name) { return AppRoute{name, [](const RouterState& s) { return placeholder(s); }, {}, {}, {}, {}, {}}; }

// Leaving out the redirect stores none, which keeps the default sign-in rule in force; passing one
// replaces that rule entirely, so a rule that still wants the sign-in check has to call
// defaultRedirect itself.
AppRoute withBuilder(RouteName name, std::function<PageScreen(const RouterState&)> builder,
                     std::optional<RedirectRule> redirect = std::nullopt) {
    // The values are matched to the fields of AppRoute by position, so reordering or inserting
    // fields there means changing this line too. Tab icon, tap action, sub-routes and overlay
    // start empty and are set by the caller on the finished route.
    return AppRoute{name, std::move(builder), std::move(redirect), {}, {}, {}, {}};
}

// The default sign-in rule followed by a check that the route got the value it needs;
// without it the route goes home instead of failing.
RedirectRule requiring(RouteName route, std::function<bool(const RouterState&)> hasValue) {
    // The route and the check are captured by value because the rule outlives this call.
    return [route, hasValue](const std::optional<SignedInUser>& user, const RouterState& s) -> std::optional<QString> {
        // The sign-in rule comes first, so when it names a location that one wins and the missing
        // value is neither tested nor logged.
        if (auto r = defaultRedirect(route, user)) return r;
        if (!hasValue(s)) {
            DevLogger(QStringLiteral("navigation"))
                .warning(QStringLiteral("Route ") + RouteNames::name(route) +
                         QStringLiteral(" opened without its required value; going home"));
            // Home is reached with its plain path, so nothing of the incomplete location is
            // carried along.
            return RouteNames::path(RouteName::home);
        }
        return std::nullopt;
    };
}

// Stands in for the default rule on the lesson and lesson result routes: without a user they go to
// welcome, and with one they open whatever the location holds.
RedirectRule welcomeWithoutUser() {
    return [](const std::optional<SignedInUser>& user, const RouterState&) -> std::optional<QString> {
        if (!user) return RouteNames::path(RouteName::welcome);
        return std::nullopt;
    };
}

}  // namespace

QUrl placeholderPageUrl() { return qml("features/placeholder/PlaceholderPage.qml"); }

// The order of the push_back calls into tabRoutes is the order of the tabs, so moving one of these
// blocks moves its tab.
AppRoutes buildAppRoutes(AppNavigation& nav) {
    AppRoutes r;
    AppNavigation* navigation = &nav;

    // --- tab routes, in tab-bar order -----------------------------------------------
    AppRoute home = withBuilder(RouteName::home, [](const RouterState& s) {
        // A location without the parameter counts as false, so the screen always gets a real bool
        // and never an undefined property.
        const bool showGift = QueryParams::fromUri(s.uri).getBool(QueryParam::showGift).value_or(false);
        return PageScreen{qml("features/home/HomeScreen.qml"), {{QStringLiteral("showGift"), showGift}}};
    });
    home.tabIcon = qml("shared/widgets/AppNavigationTabImage.qml");
    home.overlay = qml("features/easter_eggs/EasterEggsWrapper.qml");
    // The calendar is nested under home rather than listed with the global routes, so its path is
    // resolved relative to home's. It has no rule of its own and doesn't inherit home's overlay
    // field.
    home.routes.push_back(withBuilder(RouteName::streakCalendar, [](const RouterState&) {
        return PageScreen{qml("features/streak_calendar/StreakCalendarScreen.qml"), {}};
    }));
    // The route is moved into the list, so its icon, overlay and sub-routes have to be set before
    // this line; changes to the local variable afterwards would not reach the table.
    r.tabRoutes.push_back(std::move(home));

    AppRoute audio = withBuilder(RouteName::audio, [](const RouterState&) {
        return PageScreen{qml("features/audio/RecordingsScreen.qml"), {}};
    });
    audio.tabIcon = qml("shared/widgets/AppNavigationPlaybackTab.qml");
    r.tabRoutes.push_back(std::move(audio));

    AppRoute addTerm = withBuilder(RouteName::termAdditionTabLink, noPage,
                                   RedirectRule([](const std::optional<SignedInUser>&, const RouterState&) {
                                       // Answers with the tab's own path whoever is signed in, so
                                       // neither the user nor the rest of the location plays a
                                       // part. The tab link is an entry in the tab bar, not a
                                       // page, which is why its builder is noPage.
                                       return std::optional<QString>(RouteNames::path(RouteName::termAdditionTabLink));
                                   }));
    addTerm.tabIcon = qml("shared/widgets/AppNavigationAddWordTab.qml");
    // The tap pushes the term addition page on top of the current one instead of selecting this
    // tab. The lambda copies the pointer, not the local variable, so it stays usable after this
    // function returns as long as the navigation itself exists.
    addTerm.onTabTap = [navigation] { navigation->push(RouteNames::path(RouteName::termAddition)); };
    r.tabRoutes.push_back(std::move(addTerm));

    AppRoute explore = withBuilder(RouteName::explore, [](const RouterState& s) {
        // An empty optional compares unequal to any string, so a missing tab falls through to the
        // catalog just like an unknown one. The match is exact: tab=publicDecks opens the public
        // decks, while tab=PublicDecks opens the catalog.
        const QString tab = queryValue(s, QStringLiteral("tab")) == QStringLiteral("publicDecks")
                                ? QStringLiteral("publicDecks")
                                : QStringLiteral("catalog");
        PageScreen page = placeholder(s, {QStringLiteral("tab: ") + tab});
        // Only the component changes here; routeName, location and parameters from placeholder
        // stay in the map, and initialTab is added beside them.
        page.url = qml("features/explore/ExploreScreen.qml");
        page.properties.insert(QStringLiteral("initialTab"), tab);
        return page;
    });
    explore.tabIcon = qml("shared/widgets/AppNavigationExploreTab.qml");
    r.tabRoutes.push_back(std::move(explore));

    AppRoute profile = withBuilder(RouteName::profile, [](const RouterState&) {
        return PageScreen{qml("features/profile/ProfileScreen.qml"), {}};
    });
    profile.tabIcon = qml("shared/widgets/AppNavigationAvatarTab.qml");
    r.tabRoutes.push_back(std::move(profile));

    // --- routes that only redirect -----------------------------------------------------
    r.redirectRoutes.push_back(withBuilder(
        RouteName::authCheck, noPage,
        RedirectRule([](const std::optional<SignedInUser>& user, const RouterState&) -> std::optional<QString> {
            // The single decision of this route: a user leads to home, no user leads to welcome.
            // The target is kept in a variable so that the logged path and the returned path are
            // the same.
            const QString target = RouteNames::path(user ? RouteName::home : RouteName::welcome);
            DevLogger::root().info(QStringLiteral("➡️ Auth check (user: ") + (user ? user->uid : QStringLiteral("null")) +
                                   QStringLiteral(") redirecting to: ") + target);
            return target;
        })));
    r.redirectRoutes.push_back(withBuilder(RouteName::redirectFromSplashScreen, noPage,
                                           RedirectRule([](const std::optional<SignedInUser>&, const RouterState&) {
                                               // Goes to the auth check regardless of the user,
                                               // which leaves the choice between home and welcome
                                               // to that route. Leaving the splash screen therefore
                                               // takes two redirects, for example splash to
                                               // authCheck to home.
                                               return std::optional<QString>(RouteNames::path(RouteName::authCheck));
                                           })));
    r.redirectRoutes.push_back(withBuilder(
        RouteName::redirectAfterOnboarding, noPage,
        RedirectRule([](const std::optional<SignedInUser>& user, const RouterState&) -> std::optional<QString> {
            // Makes the same choice as authCheck, but directly and without its log line.
            return RouteNames::path(user ? RouteName::home : RouteName::welcome);
        })));

    // --- every other route, shown on the root navigator --------------------------------
    auto& g = r.globalRoutes;
    // Uses the same component address as initialScreenUrl, so the page the navigation starts on
    // and the page of this route can't drift apart.
    g.push_back(withBuilder(RouteName::initial, [](const RouterState&) {
        return PageScreen{initialScreenUrl(), {}};
    }));
    g.push_back(withBuilder(RouteName::wordList, [](const RouterState& s) {
        // A missing or non-numeric id is none: the screen keeps all words.
        const qint64 id = parseIntLenient(queryValue(s, QStringLiteral("wordListId"))).value_or(-1);
        // The id is passed as a double, the number type of QML's JavaScript, which holds whole
        // numbers exactly up to 2^53. With wordListId=12 the screen gets 12, and without the
        // parameter it gets -1.
        return PageScreen{qml("features/word_list/WordListScreen.qml"), {{QStringLiteral("wordListId"), double(id)}}};
    }));
    g.push_back(withBuilder(RouteName::uiLanguageSelection, [](const RouterState&) {
        return PageScreen{qml("features/ui_language/UILanguageSelectionScreen.qml"), {}};
    }));
    g.push_back(withBuilder(RouteName::newLanguagePairOrigin, [](const RouterState&) {
        return PageScreen{qml("features/languages/LanguagesOriginScreen.qml"), {}};
    }));
    g.push_back(withBuilder(RouteName::newLanguagePairTranslation, [](const RouterState& s) {
        // The origin comes from the path, not from the query. QMap::value gives an empty string if
        // the parameter is absent, so the property is set either way.
        return PageScreen{qml("features/languages/LanguagesTranslationScreen.qml"),
                          {{QStringLiteral("origin"), s.pathParameters.value(QStringLiteral("origin"))}}};
    }));
    // The welcome and account screens.
    for (const auto& [n, file] : std::initializer_list<std::pair<RouteName, const char*>>{
             {RouteName::welcome, "features/welcome/WelcomeScreen.qml"},
             {RouteName::signInIntroScreen, "features/auth/SignInIntroScreen.qml"},
             {RouteName::signIn, "features/auth/LogInScreen.qml"},
             {RouteName::signUpIntroScreen, "features/auth/SignUpIntroScreen.qml"},
             {RouteName::signUp, "features/auth/SignUpScreen.qml"},
             {RouteName::linkAccount, "features/auth/LinkAccountScreen.qml"},
             {RouteName::linkAccountEmail, "features/auth/LinkAccountEmailScreen.qml"},
             {RouteName::resetPassword, "features/auth/ResetPasswordScreen.qml"},
             {RouteName::newPassword, "features/auth/NewPasswordScreen.qml"}}) {
        // The address is built once per entry, outside the lambda. The list that n and file refer
        // to is gone after the loop, so the builder keeps its own copy of the finished QUrl
        // instead of a reference into it.
        const QUrl url = qml(file);
        g.push_back(withBuilder(n, [url](const RouterState&) { return PageScreen{url, {}}; }));
    }
    // Has a rule of its own, so the default sign-in rule is not consulted here; the settings page
    // that follows has none and stays under the default.
    g.push_back(withBuilder(RouteName::flashcardsLearning,
                            [](const RouterState&) { return PageScreen{qml("features/flashcards_learning/FlashcardsLearningScreen.qml"), {}}; },
                            welcomeWithoutUser()));
    g.push_back(withBuilder(RouteName::flashcardsLearningSettings, [](const RouterState&) {
        return PageScreen{qml("features/flashcards_learning_settings/FlashcardsLearningSettingsScreen.qml"), {}};
    }));
    // The result flow is the same whether the lesson ran to its end or was left early.
    g.push_back(withBuilder(RouteName::flashcardsLearningResult,
                            [](const RouterState&) {
                                return PageScreen{qml("features/flashcards_learning_result/FlashcardsLearningResultsScreen.qml"), {}};
                            },
                            welcomeWithoutUser()));
    // The onboarding's language, question, motivation and preparing pages.
    for (const auto& [n, file] : std::initializer_list<std::pair<RouteName, const char*>>{
             {RouteName::onboardingLearningLanguage, "features/onboarding/pages/OnboardingLearningLanguageScreen.qml"},
             {RouteName::onboardingLearningLanguageMotivation,
              "features/onboarding/pages/OnboardingLearningLanguageMotivationScreen.qml"},
             {RouteName::onboardingTranslationLanguage, "features/onboarding/pages/OnboardingTranslationLanguageScreen.qml"},
             {RouteName::onboardingProficiencyQuestion, "features/onboarding/pages/OnboardingProficiencyQuestionScreen.qml"},
             {RouteName::onboardingGoalsQuestion, "features/onboarding/pages/OnboardingGoalsQuestionScreen.qml"},
             {RouteName::onboardingGoalsMotivation, "features/onboarding/pages/OnboardingGoalsMotivationScreen.qml"},
             {RouteName::onboardingInterestsQuestion, "features/onboarding/pages/OnboardingInterestsQuestionScreen.qml"},
             {RouteName::onboardingInterestsMotivation, "features/onboarding/pages/OnboardingInterestsMotivationScreen.qml"},
             {RouteName::onboardingAgeQuestion, "features/onboarding/pages/OnboardingAgeQuestionScreen.qml"},
             {RouteName::onboardingPreparingPlacementTest,
              "features/onboarding/pages/OnboardingPreparingPlacementTestScreen.qml"},
             {RouteName::onboardingPlacementTest, "features/onboarding/pages/OnboardingPlacementTestScreen.qml"},
             {RouteName::onboardingLearningTime, "features/onboarding/pages/OnboardingLearningTimeScreen.qml"}}) {
        const QUrl url = qml(file);
        // With no rule passed, each of these pages falls under the default sign-in rule for its
        // own route name, so which of them open without a user is decided in defaultRedirect, not
        // in this table.
        g.push_back(withBuilder(n, [url](const RouterState&) { return PageScreen{url, {}}; }));
    }
    // The onboarding's last pages: the introductions, the first pick, reminders, the widget,
    // the rating, the sign-up success and the restore page.
    for (const auto& [n, file] : std::initializer_list<std::pair<RouteName, const char*>>{
             {RouteName::onboardingUniverseMapIntro, "features/onboarding/pages/OnboardingUniverseMapIntroScreen.qml"},
             {RouteName::onboardingStreakInfo, "features/onboarding/pages/OnboardingStreakInfoScreen.qml"},
             {RouteName::onboardingMascotIntro, "features/onboarding/pages/OnboardingMascotIntroScreen.qml"},
             {RouteName::onboardingMascotMotivation, "features/onboarding/pages/OnboardingMascotMotivationScreen.qml"},
             {RouteName::onboardingPickTerms, "features/onboarding/pages/OnboardingPickTermsScreen.qml"},
             {RouteName::onboardingPickTermsMotivation,
              "features/onboarding/pages/OnboardingPickTermsMotivationScreen.qml"},
             {RouteName::onboardingNotificationsSchedule,
              "features/onboarding/pages/OnboardingNotificationsScheduleScreen.qml"},
             {RouteName::onboardingHomeWidget, "features/onboarding/pages/OnboardingHomeWidgetScreen.qml"},
             {RouteName::onboardingAppStoreReviewRequest,
              "features/onboarding/pages/OnboardingAppStoreReviewRequestScreen.qml"},
             {RouteName::onboardingSignUpSuccess, "features/onboarding/pages/OnboardingSignUpSuccessScreen.qml"},
             {RouteName::onboardingRestoreSession, "features/onboarding/pages/OnboardingRestoreSessionScreen.qml"}}) {
        const QUrl url = qml(file);
        // The overlay line below relies on this push having just happened: g.back() is the route
        // of the current entry only until the next one is added.
        g.push_back(withBuilder(n, [url](const RouterState&) { return PageScreen{url, {}}; }));
        // the map's introduction shows the mascot's peeks like home
        if (n == RouteName::onboardingUniverseMapIntro) g.back().overlay = qml("features/easter_eggs/EasterEggsWrapper.qml");
    }
    g.push_back(withBuilder(RouteName::newSharedDeck, [](const RouterState& s) {
        // The navigation's extra object is handed on unopened. This route has no check for it, so
        // the screen can be opened with an invalid variant and has to cope with that.
        return PageScreen{qml("features/shared_list/NewDeckScreen.qml"), {{QStringLiteral("routeExtra"), s.extra}}};
    }));
    g.push_back(withBuilder(RouteName::sharedDeck, [](const RouterState& s) {
        // A missing or unreadable listId becomes -1 and the page still opens; unlike the term
        // pages below, this route doesn't turn such a location away.
        const qint64 id = parseIntLenient(queryValue(s, QStringLiteral("listId"))).value_or(-1);
        return PageScreen{qml("features/shared_list/MyDeckScreen.qml"), {{QStringLiteral("listId"), double(id)}}};
    }));
    // An invalid variant means that no extra was given, and the null test also rejects one that
    // holds a null pointer. Ordinary values pass even if they are zero: QVariant() fails,
    // QVariant(0) succeeds. Only presence is tested, not the type.
    auto hasExtra = [](const RouterState& s) { return s.extra.isValid() && !s.extra.isNull(); };
    g.push_back(withBuilder(RouteName::pickDeckWords,
                            [](const RouterState& s) {
                                return PageScreen{qml("features/shared_list/PickDeckWordsScreen.qml"),
                                                  {{QStringLiteral("routeExtra"), s.extra}}};
                            },
                            requiring(RouteName::pickDeckWords, hasExtra)));
    // The name given to requiring must match the route's own, since it selects the sign-in rule
    // and appears in the warning; a copied entry needs both changed.
    g.push_back(withBuilder(RouteName::sharedDeckReady,
                            [](const RouterState& s) {
                                return PageScreen{qml("features/shared_list/DeckReadyScreen.qml"),
                                                  {{QStringLiteral("routeExtra"), s.extra}}};
                            },
                            requiring(RouteName::sharedDeckReady, hasExtra)));
    g.push_back(withBuilder(RouteName::newPublicDeck, [](const RouterState& s) {
        return PageScreen{qml("features/public_deck_create/CreatePublicDeckScreen.qml"),
                          {{QStringLiteral("deckId"), queryValue(s, QStringLiteral("deckId")).value_or(QString())},
                           {QStringLiteral("routeExtra"), s.extra}}};
    }));
    g.push_back(withBuilder(RouteName::createRecording,
                            [](const RouterState& s) {
                                return PageScreen{qml("features/audio/CreateRecordingScreen.qml"),
                                                  {{QStringLiteral("routeExtra"), s.extra}}};
                            },
                            requiring(RouteName::createRecording, hasExtra)));
    // Carries no requirement, so it can be opened without an extra, whereas createRecording sends
    // such a location home.
    g.push_back(withBuilder(RouteName::createRecordingLoader, [](const RouterState&) {
        return PageScreen{qml("features/audio/CreateRecordingLoaderScreen.qml"), {}};
    }));
    // The listening player and its settings.
    g.push_back(withBuilder(RouteName::audioPlayer, [](const RouterState&) {
        return PageScreen{qml("features/audio_player/AudioPlayerScreen.qml"), {}};
    }));
    g.push_back(withBuilder(RouteName::audioListSettings, [](const RouterState&) {
        return PageScreen{qml("features/audio_player/AudioListSettingsScreen.qml"), {}};
    }));
    g.push_back(withBuilder(RouteName::shareResults, [](const RouterState&) {
        return PageScreen{qml("features/share_results/ShareResultsScreen.qml"), {}};
    }));
    g.push_back(withBuilder(RouteName::termAddition, [](const RouterState& s) {
        // Both inputs are optional: start falls back to an empty string and the extra is passed as
        // it came, so the page also opens from the tab tap, which supplies neither.
        return PageScreen{qml("features/term_addition/TermAdditionScreen.qml"),
                          {{QStringLiteral("start"), queryValue(s, QStringLiteral("start")).value_or(QString())},
                           {QStringLiteral("routeExtra"), s.extra}}};
    }));
    g.push_back(withBuilder(RouteName::termAdditionManual, [](const RouterState&) {
        return PageScreen{qml("features/term_addition/TermAdditionManualScreen.qml"), {}};
    }));
    // The success page keeps the sign-in rule; a missing or unreadable term id goes home.
    g.push_back(withBuilder(
        RouteName::termAdditionSuccess,
        [](const RouterState& s) {
            // The id keeps its integer type here instead of becoming a double. The 0 covers an id
            // that can't be read, a case the rule below already sends home.
            return PageScreen{qml("features/term_addition/TermAdditionSuccessScreen.qml"),
                              {{QStringLiteral("termId"),
                                QVariant::fromValue(parseIntLenient(queryValue(s, QStringLiteral("termId"))).value_or(0))}}};
        },
        RedirectRule([](const std::optional<SignedInUser>& user, const RouterState& s) -> std::optional<QString> {
            // The id is tested before the sign-in rule, the reverse of requiring: a location
            // without a readable termId goes home even if no user is signed in, and no warning is
            // logged. With termId=42 the decision passes to defaultRedirect.
            if (!parseIntLenient(queryValue(s, QStringLiteral("termId")))) return RouteNames::path(RouteName::home);
            return defaultRedirect(RouteName::termAdditionSuccess, user);
        })));
    g.push_back(withBuilder(RouteName::termPicker, [](const RouterState& s) {
        const auto collectionId = QueryParams::fromUri(s.uri).get(QueryParam::collectionId);
        // The text form is for the parameters list and reads none when the id is missing. The
        // collectionId property set below carries the bare value without quotes, or an empty
        // string.
        PageScreen page = placeholder(s, {QStringLiteral("collectionId: ") + shown(collectionId)});
        page.url = qml("features/dictionary_pick_terms/DictionaryPickTermsScreen.qml");
        page.properties.insert(QStringLiteral("collectionId"), collectionId.value_or(QString()));
        return page;
    }));
    g.push_back(withBuilder(
        RouteName::termUpdate,
        [](const RouterState& s) {
            return PageScreen{qml("features/term_update/TermUpdateScreen.qml"),
                              {{QStringLiteral("termId"),
                                QVariant::fromValue(parseIntLenient(queryValue(s, QStringLiteral("termId"))).value_or(0))}}};
        },
        requiring(RouteName::termUpdate,
                  [](const RouterState& s) { return parseIntLenient(queryValue(s, QStringLiteral("termId"))).has_value(); })));
    g.push_back(withBuilder(RouteName::selectVoiceScreen, [](const RouterState&) {
        return PageScreen{qml("features/select_voice/SelectVoiceScreen.qml"), {}};
    }));
    // The settings pages.
    for (const auto& [n, file] : std::initializer_list<std::pair<RouteName, const char*>>{
             {RouteName::settingsLessons, "features/user_preferences/UserPreferencesLessonsScreen.qml"},
             {RouteName::settingsCardTypes, "features/user_preferences/UserPreferencesCardTypesScreen.qml"},
             {RouteName::settingsCardDisplay, "features/user_preferences/UserPreferencesCardDisplayScreen.qml"},
             {RouteName::settingsSound, "features/user_preferences/UserPreferencesSoundScreen.qml"},
             {RouteName::settingsAudioPlayer, "features/user_preferences/UserPreferencesAudioPlayerScreen.qml"},
             {RouteName::settingsAccount, "features/user_preferences/UserPreferencesAccountScreen.qml"},
             {RouteName::settingsMyWords, "features/user_preferences/UserPreferencesMyWordsScreen.qml"},
             {RouteName::settingsReminders, "features/user_preferences/NotificationSettingsScreen.qml"},
             {RouteName::notificationsScheduleScreen, "features/user_preferences/UserPreferencesSetNotificationsTimeScreen.qml"},
             {RouteName::settingsHomeWidget, "features/user_preferences/HomeWidgetSettingsScreen.qml"}}) {
        // Same pattern as the account and onboarding loops: a further settings page needs one more
        // entry in the list, unless it takes values from its location, in which case it needs a
        // builder of its own.
        const QUrl url = qml(file);
        g.push_back(withBuilder(n, [url](const RouterState&) { return PageScreen{url, {}}; }));
    }
    g.push_back(withBuilder(RouteName::treats, [](const RouterState&) {
        return PageScreen{qml("features/treats/TreatsScreen.qml"), {}};
    }));
    g.push_back(withBuilder(RouteName::settingsHomeWidgetGuide, [](const RouterState&) {
        return PageScreen{qml("features/home_widget/HomeWidgetGuideScreen.qml"), {}};
    }));
    g.push_back(withBuilder(RouteName::globalLoadingPrimary, [](const RouterState&) {
        // This route and the next share one component and differ only in onPrimary, so a change to
        // the loading screen affects both.
        return PageScreen{qml("shared/components/GlobalLoadingScreen.qml"), {{QStringLiteral("onPrimary"), true}}};
    }));
    g.push_back(withBuilder(RouteName::globalLoading, [](const RouterState&) {
        return PageScreen{qml("shared/components/GlobalLoadingScreen.qml"), {{QStringLiteral("onPrimary"), false}}};
    }));
    return r;
}

QUrl initialScreenUrl() { return qml("features/initial/InitialScreen.qml"); }

}  // namespace tavirol
