/*
 * Decides whether the debug menu is offered, and builds and runs its tools. DebugMenuGate
 * recomputes the answer whenever its sources report a change and hands the settings menu an opener
 * or an empty function. DebugActionsModel lists the labels for the sheet and runs an action by its
 * index in the same list. Entries made with "tool" are coroutines that go through startTool, while
 * "plain" ones run directly under guarded. Several tools turn their failures into an error toast;
 * an exception that leaves a tool ends in the log.
 */
#include "features/profile/debug/debug_menu.h"

#include "api/http/http_client.h"
#include "api/treats/treats_api.h"
#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "features/app/app_state.h"
#include "features/profile/debug/debug_database_copy.h"
#include "features/profile/debug/debug_deck_seed_service.h"
#include "features/request_review/request_review.h"
#include "features/term_view/term_audio.h"
#include "features/treats/treats_shop_notifier.h"
#include "features/ui_language/ui_language_policy.h"
#include "features/user_preferences/settings_menu_model.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/clipboard.h"
#include "services/file_system/file_system_service.h"
#include "services/firebase/cloud_functions_service.h"
#include "services/firebase/messaging_service.h"
#include "services/isar/isar_service.h"
#include "services/logger/log_file.h"
#include "services/tester/tester_device.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/reminders/reminders_service.h"
#include "shared/services/term_information/term_information_service.h"
#include "shared/services/review_service.h"
#include "shared/services/treats_service/treats_service.h"
#include "shared/services/words_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#ifndef TAVIROL_DEBUG_WHITELIST
// A build that defines this first keeps its own value. It has to be a string literal, because
// QStringLiteral takes it below.
#define TAVIROL_DEBUG_WHITELIST ""
#endif

namespace tavirol {

namespace {

DevLogger& debugMenuLog() {
    static DevLogger log(QStringLiteral("debug_menu"));
    return log;
}

QString debugFailureText(const std::exception& e) {
    // An AppError shows its detail, or its key when the detail is empty; other exceptions show
    // what().
    if (const auto* app = dynamic_cast<const AppError*>(&e)) return app->detail().isEmpty() ? app->key() : app->detail();
    return QString::fromUtf8(e.what());
}

void infoToast(const QString& text) { toastServicePod().showInfoToast(text); }
void successToast(const QString& text) { toastServicePod().showSuccessToast(text); }
void errorToast(const QString& text) { toastServicePod().showErrorToast(text); }

// Runs a tool on its own; a failure it does not handle itself is logged.
void startTool(const QString& label, std::function<QCoro::Task<void>()> tool) {
    guarded(debugMenuLog(), label, [&] {
        // This coroutine lambda captures nothing and takes label and tool as parameters, so both
        // live in its frame. That matters for tools that are lambdas with captures: their
        // coroutines read the captures from the closure, which must survive until they finish.
        // Turning the parameters into captures would leave them dangling after the first
        // suspension.
        [[maybe_unused]] auto running = [](QString label, std::function<QCoro::Task<void>()> tool) -> QCoro::Task<void> {
            try {
                auto task = tool();
                co_await std::move(task);
            } catch (const std::exception& e) {
                debugMenuLog().error(QStringLiteral("Debug action failed: ") + label, e);
            }
        }(label, std::move(tool));
    });
}

QCoro::Task<void> seedDebugDeck(int target) {
    QElapsedTimer timer;
    timer.start();
    const QString size = QString::number(target);
    infoToast(QStringLiteral("Seeding debug deck to ") + size + QStringLiteral(" words"));
    std::optional<QString> failure;
    DebugDeckSeedResult result;
    try {
        // The course is read inside the try, so a failure here reaches the user as a toast as
        // well.
        const LearningCourse course = profileServicePod().currentLearningCourse();
        auto filling = DebugDeckSeedService::fillCurrentCourseDeck(course, target, wordsServicePod());
        result = co_await std::move(filling);
    } catch (const std::exception& e) {
        failure = debugFailureText(e);
    }
    if (failure) {
        errorToast(QStringLiteral("Failed to seed debug deck: ") + *failure);
    } else {
        // Whole seconds, rounded down: 2900 ms is shown as 2s.
        successToast(DebugDeckSeedService::resultText(result, false, timer.elapsed() / 1000));
    }
}

QCoro::Task<void> seedChineseDebugDeck() {
    QElapsedTimer timer;
    timer.start();
    infoToast(QStringLiteral("Seeding Chinese debug terms"));
    std::optional<QString> failure;
    DebugDeckSeedResult result;
    try {
        // The Chinese course becomes the current one before the deck is filled, and the deck is
        // filled for the course this call returns. The switch is not undone afterwards, not even
        // when seeding fails.
        auto switching = profileServicePod().setCurrentLearningCourse(debugChineseDeckLearningCourse());
        const LearningCourse course = co_await std::move(switching);
        auto filling = DebugDeckSeedService::fillChineseDebugDeck(course, wordsServicePod());
        result = co_await std::move(filling);
    } catch (const std::exception& e) {
        failure = debugFailureText(e);
    }
    if (failure) {
        errorToast(QStringLiteral("Failed to seed Chinese debug deck: ") + *failure);
    } else {
        successToast(DebugDeckSeedService::resultText(result, true, timer.elapsed() / 1000));
    }
}

QCoro::Task<void> addTestTreats(std::int64_t amount) {
    std::optional<QString> failure;
    std::int64_t balance = 0;
    try {
        // Each run makes a new request id, so two taps are two separate requests.
        const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto granting = treatsApiPod().addTestTreats(amount, requestId);
        balance = co_await std::move(granting);
    } catch (const HttpException& e) {
        failure = e.message();
    }
    if (failure) {
        errorToast(QStringLiteral("Failed to add treats: ") + *failure);
        co_return;
    }
    // The server answers with the resulting balance, not the difference, so it is applied as it
    // stands and amount is not added to it.
    auto applying = treatsServiceProvider().applyServerBalance(balance);
    co_await std::move(applying);
    // The shop is refreshed only when it has a notifier, and after the balance has been applied.
    if (auto shop = treatsShopProvider().notifier()) {
        auto refreshing = shop->refresh();
        co_await std::move(refreshing);
    }
    successToast(QStringLiteral("Added ") + QString::number(amount) + QStringLiteral(" treats. Balance: ") +
                 QString::number(balance));
}

QCoro::Task<void> shareDatabaseCopy() {
    auto reading = isarServicePod().getDatabaseFile();
    const QString live = co_await std::move(reading);
    auto folderReading = fileSystemServicePod().getAppTemporaryDirectory();
    const QString folder = co_await std::move(folderReading);
    // The copy keeps the live file's name in the temporary folder, so sharing again replaces the
    // earlier copy.
    const QString copy = folder + QStringLiteral("/") + QFileInfo(live).fileName();
    // Runs to its end without suspending, so the copy is complete before it is shared. A failure
    // throws, which skips the sharing and is logged by startTool.
    copyDatabaseForSharing(live, copy);
    auto sharing = fileSystemServicePod().shareFile(copy);
    co_await std::move(sharing);
}

QCoro::Task<void> deleteDictionariesFolder() {
    std::optional<QString> failure;
    try {
        const QString folder = fileSystemServicePod().appSupportDirectory() + QStringLiteral("/dictionaries");
        // A missing folder is not a failure: nothing is deleted and no toast appears.
        if (QDir(folder).exists()) {
            auto deleting = fileSystemServicePod().deleteDirectory(folder);
            co_await std::move(deleting);
            successToast(QStringLiteral("Directory deleted: ") + folder);
        }
    } catch (const std::exception& e) {
        failure = debugFailureText(e);
    }
    if (failure) errorToast(QStringLiteral("Failed to delete dictionaries folder: ") + *failure);
}

}  // namespace

// --- the gate -----------------------------------------------------------------------------

QStringList parseWhiteList(const QString& setting) {
    QStringList out;
    for (const QString& part : setting.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty()) out << entry;
    }
    return out;
}

const QStringList& whiteList() {
    // Parsed once, on first use, and kept until the program ends.
    static const QStringList list = parseWhiteList(QStringLiteral(TAVIROL_DEBUG_WHITELIST));
    return list;
}

bool debugMenuAllowed(const DebugMenuInputs& in) {
    // Either flag is enough by itself, and the e-mail is then not looked at. Without them the
    // account needs a non-empty e-mail that matches a list entry exactly, including upper and
    // lower case.
    if (in.profileFlag || in.testStore) return true;
    return in.email && !in.email->isEmpty() && in.whiteList.contains(*in.email, Qt::CaseSensitive);
}

const Pod<DebugMenuSources> debugMenuSourcesPod([] { return std::make_shared<LiveDebugMenuSources>(); });

// Passes on changes of the profile and of the signed-in user as one signal. The two connections
// are guarded separately, so a failure in one does not keep the other from being made. The test
// store has no signal here; it is read again whenever one of the others changes.
LiveDebugMenuSources::LiveDebugMenuSources() {
    guarded(debugMenuLog(), QStringLiteral("Following the profile"),
            [&] { connect(&profileServicePod(), &ProfileService::changed, this, &DebugMenuSources::changed); });
    guarded(debugMenuLog(), QStringLiteral("Following the signed-in user"),
            [&] { connect(&currentUserPod(), &CurrentUser::changed, this, &DebugMenuSources::changed); });
}

bool LiveDebugMenuSources::profileFlag() const { return profileServicePod().showDebugFeatures(); }

bool LiveDebugMenuSources::testStore() { return appStatePod().isTestingPlatform(); }

std::optional<QString> LiveDebugMenuSources::accountEmail() const {
    const auto user = LiveAccountOperations().currentUser();
    // Nobody signed in gives no e-mail, which debugMenuAllowed treats as not listed.
    if (!user) return std::nullopt;
    return user->email;
}

// Starts the marking without waiting for its end.
void LiveDebugMenuSources::markTester() { [[maybe_unused]] auto marking = testerDevicePod().mark(); }

DebugMenuGate::DebugMenuGate(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Following the debug menu's inputs"),
            [&] { connect(&debugMenuSourcesPod(), &DebugMenuSources::changed, this, &DebugMenuGate::update); });
    // The first answer is worked out here, since the connection above reports only later changes.
    update();
}

QObject* DebugMenuGate::menu() const { return menu_.data(); }

void DebugMenuGate::setMenu(QObject* menu) {
    // An object of another type casts to null and so counts as no menu. The comparison comes after
    // the cast, so setting the same model again sends no signal.
    auto* model = qobject_cast<SettingsMenuModel*>(menu);
    if (menu_ == model) return;
    menu_ = model;
    applyToMenu();
    emit menuChanged();
}

std::optional<std::function<void()>> DebugMenuGate::useShowDebugModal() const {
    // No value means that the menu must not be offered; callers have to test for it before they
    // take the function.
    if (!allowed_) return std::nullopt;
    return std::function<void()>([] { openDebugModal(); });
}

void DebugMenuGate::update() {
    // When reading an input fails the answer falls back to false, which withdraws the menu rather
    // than leaving the last answer in place.
    const bool now = guarded(log_, QStringLiteral("Reading the debug menu's inputs"), [] {
        auto& sources = debugMenuSourcesPod();
        return debugMenuAllowed({.profileFlag = sources.profileFlag(),
                                 .testStore = sources.testStore(),
                                 .email = sources.accountEmail(),
                                 .whiteList = whiteList()});
    }, false);
    // Runs when the answer goes from no to yes, so it has to come before allowed_ is overwritten
    // below. Repeated updates with the same answer do not mark again.
    if (now && !allowed_) guarded(log_, QStringLiteral("Marking the tester phone"), [] { debugMenuSourcesPod().markTester(); });
    if (now == allowed_) return;
    allowed_ = now;
    // The menu gets its new action before the signal goes out, so listeners find both in step.
    applyToMenu();
    emit allowedChanged();
}

void DebugMenuGate::applyToMenu() {
    if (!menu_) return;
    auto opener = useShowDebugModal();
    // An empty function takes the action away from the menu.
    menu_->setDebugAction(opener ? *opener : std::function<void()>());
}

// --- the sheet ----------------------------------------------------------------------------

void openDebugModal() {
    auto opening = appNavigationPod().openFlexibleBottomSheet(
        PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/features/profile/debug/DebugMenuSheet.qml")), {}},
        ModalRouteName::debugModal);
    Q_UNUSED(opening);
}

std::vector<std::pair<QString, QString>> debugUiLanguages() {
    std::vector<std::pair<QString, QString>> out;
    for (const auto& language : UiLanguages::all()) out.emplace_back(language.locale.tag(), language.name);
    return out;
}

std::vector<DebugAction> debugActions(std::function<void()> closeSheet, std::function<bool()> stillShown) {
    std::vector<DebugAction> a;
    // Both helpers hold the list by reference and are used only inside this function. What they
    // store holds copies of the label and the body, so the actions stay valid after the return.
    auto tool = [&a](QString label, std::function<QCoro::Task<void>()> body) {
        a.push_back({label, [label, body] { startTool(label, body); }});
    };
    auto plain = [&a](QString label, std::function<void()> body) {
        a.push_back({label, [label, body] { guarded(debugMenuLog(), label, body); }});
    };

    tool(QStringLiteral("UI language: reset phone-language auto-switch"), []() -> QCoro::Task<void> {
        auto resetting = uiLanguagePolicyPod().resetOneTimeChoices();
        co_await std::move(resetting);
        infoToast(QStringLiteral("Language auto-switch reset"));
    });
    // One entry per interface language. The lambda copies the language, because its coroutine
    // still reads the name after the wait.
    for (const auto& language : UiLanguages::all()) {
        tool(QStringLiteral("UI language: ") + language.name, [language]() -> QCoro::Task<void> {
            auto selecting = uiLanguagePolicyPod().select(ViewContext(QCoreApplication::instance()), language,
                                                          UiLanguageSource::debug);
            co_await std::move(selecting);
            infoToast(QStringLiteral("UI language: ") + language.name);
        });
    }
    plain(QStringLiteral("Slower replay: show the tip again"), [] {
        slowReplayTipPod().reset();
        infoToast(QStringLiteral("Tap a speaker to see the tip"));
    });
    plain(QStringLiteral("Clear logs file"), [] { logFilePod().clearLogsFile(); });
    tool(QStringLiteral("Download logs"), []() -> QCoro::Task<void> {
        const QString path = logFilePod().getFile();
        auto sharing = fileSystemServicePod().shareFile(path);
        co_await std::move(sharing);
    });
    tool(QStringLiteral("Download database"), [] { return shareDatabaseCopy(); });
    tool(QStringLiteral("Force Reload Dictionaries"), []() -> QCoro::Task<void> {
        auto reloading = collectionProvider().forceReloadDictionaries();
        co_await std::move(reloading);
    });
    plain(QStringLiteral("Check Dictionary Health"), [] {
        auto& c = collectionProvider();
        // The word list may be null, which is shown as 0 words.
        const auto words = c.words();
        infoToast(QStringLiteral("Dictionary healthy: ") + (c.isDictionaryHealthy() ? QStringLiteral("true") : QStringLiteral("false")) +
                  QStringLiteral("\nWords: ") + QString::number(words ? words->ordered.size() : 0) + QStringLiteral(", Categories: ") +
                  QString::number(c.categories().size()) + QStringLiteral(", Collections: ") +
                  QString::number(c.collections().size()));
    });
    // These are target sizes, not amounts to add: choosing 11474 with 5737 words in the deck
    // creates another 5737.
    for (int size : {5737, 11474, 28685}) {
        tool(QStringLiteral("Seed debug deck to ") + QString::number(size) + QStringLiteral(" words"),
             [size] { return seedDebugDeck(size); });
    }
    tool(QStringLiteral("Seed Chinese debug terms"), [] { return seedChineseDebugDeck(); });
    tool(QStringLiteral("Clear feature reveals progress"), []() -> QCoro::Task<void> {
        auto deleting = featureRevealServicePod().deleteAllRevealsForUser();
        co_await std::move(deleting);
    });
    tool(QStringLiteral("Delete all term informations (for current course)"), []() -> QCoro::Task<void> {
        auto deleting = termInformationServicePod().deleteCurrentCourseTerms();
        co_await std::move(deleting);
        infoToast(QStringLiteral("Restart the app"));
    });
    tool(QStringLiteral("Request review"), []() -> QCoro::Task<void> {
        auto asking = reviewServicePod().requestReview();
        co_await std::move(asking);
    });
    plain(QStringLiteral("Open review modal sheet"), [closeSheet, stillShown] {
        // Both callbacks may be empty: without closeSheet nothing is closed, and without
        // stillShown the page counts as shown.
        if (closeSheet) closeSheet();
        // Waits for the event loop, so that the closing started above can be handled before the
        // review sheet opens. The timer belongs to the application and not to the model, so it
        // still fires when the model goes away with the sheet. stillShown is asked at that later
        // moment, because the user may have left the page by then.
        QTimer::singleShot(0, QCoreApplication::instance(), [stillShown] {
            if (!stillShown || stillShown()) guarded(debugMenuLog(), QStringLiteral("Opening the review sheet"), [] { RequestReviewActions::openModalSheet(); });
        });
    });
    plain(QStringLiteral("Open onboarding rating screen"), [closeSheet, stillShown] {
        if (closeSheet) closeSheet();
        // Deferred and checked again in the same way as the review sheet above, here before a
        // route is pushed.
        QTimer::singleShot(0, QCoreApplication::instance(), [stillShown] {
            if (!stillShown || stillShown()) {
                guarded(debugMenuLog(), QStringLiteral("Opening the rating screen"),
                        [] { appNavigationPod().pushNamed(QStringLiteral("onboardingAppStoreReviewRequest")); });
            }
        });
    });
    tool(QStringLiteral("Open store listing"), [] { return ReviewService::openRequestReviewDialog(); });
    tool(QStringLiteral("Request notification permission"), []() -> QCoro::Task<void> {
        // The shared pointer sits in the coroutine frame and so keeps the service alive until the
        // request has been answered.
        auto messaging = std::make_shared<MessagingService>();
        auto asking = messaging->requestNotificationPermission();
        co_await std::move(asking);
    });
    tool(QStringLiteral("Reminders: one of each in 10 s"), []() -> QCoro::Task<void> {
        auto scheduling = remindersServiceProvider().showSamples();
        co_await std::move(scheduling);
        infoToast(QStringLiteral("Sample reminders in 10 s: lock the phone to see them"));
    });
    tool(QStringLiteral("Reminders: list planned (copies it)"), []() -> QCoro::Task<void> {
        // Planning again comes first, so the text that is copied and shown describes the new plan.
        auto planning = remindersServiceProvider().replan();
        co_await std::move(planning);
        const QString plan = remindersServiceProvider().describePlan();
        clipboardPod().setText(plan);
        infoToast(plan);
    });
    tool(QStringLiteral("check email exists"), []() -> QCoro::Task<void> {
        const auto user = LiveAccountOperations().currentUser();
        // Without a signed-in user or an e-mail the question is asked with an empty string. An
        // answer without a value is shown as "null", apart from true and false.
        const QString email = user && user->email ? *user->email : QString();
        auto asking = cloudFunctionsServicePod().checkUserExists(email);
        const std::optional<bool> exists = co_await std::move(asking);
        infoToast(QStringLiteral("User exists: ") +
                  (exists ? (*exists ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null")));
    });
    // Unlike the deck sizes these are amounts to add, so a second tap adds them again.
    for (std::int64_t amount : {1000, 5000}) {
        tool(QStringLiteral("Treats: add ") + QString::number(amount), [amount] { return addTestTreats(amount); });
    }
    plain(QStringLiteral("Test info toast single line"), [] { infoToast(QStringLiteral("This is a toast")); });
    plain(QStringLiteral("Test info toast multi line"), [] {
        infoToast(QStringLiteral("This is a toast. And this is a long one. What to do with it? Wow it's too much text"));
    });
    plain(QStringLiteral("Test error toast"), [] { errorToast(QStringLiteral("This is an error toast")); });
    plain(QStringLiteral("Test success toast"), [] { successToast(QStringLiteral("This is a success toast")); });
    tool(QStringLiteral("Delete dictionaries folder"), [] { return deleteDictionariesFolder(); });
    return a;
}

DebugActionsModel::DebugActionsModel(QObject* parent) : QObject(parent) {
    // The closing callback is copied into actions that can outlive this model, so it goes through
    // a QPointer, which turns null when the model is destroyed.
    QPointer<DebugActionsModel> self(this);
    actions_ = guarded(log_, QStringLiteral("Listing the debug actions"), [&] {
        return debugActions(
            [self] {
                // The key is read when the action runs, not when the list is built, so it may be
                // set after construction. Zero means there is no sheet to close.
                if (self && self->sheetKey_ != 0) appNavigationPod().closeSheet(self->sheetKey_);
            },
            [] { return appNavigationPod().currentRouteNameText() == QLatin1String("profile"); });
    }, std::vector<DebugAction>{});
}

QStringList DebugActionsModel::labels() const {
    // The order matches actions_, since run() takes a position in this list.
    QStringList out;
    for (const auto& a : actions_) out << a.label;
    return out;
}

void DebugActionsModel::run(int index) {
    // An index outside the list is ignored, which covers an empty list after a failed build too.
    if (index < 0 || index >= static_cast<int>(actions_.size())) return;
    // The action is copied out first, so the running call does not depend on the list staying in
    // place.
    const auto action = actions_[static_cast<std::size_t>(index)].action;
    guarded(log_, QStringLiteral("Running a debug action"), [&] { action(); });
}

}  // namespace tavirol
