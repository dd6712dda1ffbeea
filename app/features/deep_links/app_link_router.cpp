/*
 * Routes the data of an opened link by its "~feature" entry to a sign-in, a public deck, a log
 * line or an error sheet. Web sign-in links may first ask before replacing an account, and then
 * pass through a loading route that leads on to home or welcome. Public deck links try to become a
 * shared list code for the bound receiver; without a code they load the old deck in a modal, which
 * then gives way to the deck view.
 */
#include "features/deep_links/app_link_router.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/asset_paths.h"
#include "api/shared_lists/shared_lists_models.h"
#include "features/deep_links/link_sheets.h"
#include "api/shared_lists/shared_lists_api.h"
#include "features/public_deck/public_deck_link.h"
#include "features/public_deck/public_deck_providers.h"
#include "features/public_deck/public_deck_view_model.h"
#include "services/firebase/remote_config.h"
#include "shared/services/profile_service.h"
#include "platform/toast_presenter.h"
#include "services/firebase/auth_service.h"
#include "shared/components/confirmation_modal.h"

#include <QRegularExpression>

namespace tavirol {

const Pod<SharedListReceiver> sharedListReceiverPod;

namespace {

QString featureOf(const Json& data) {
    const Json* f = json::member(data, "~feature");
    return f && f->is_string() ? QString::fromStdString(f->get<std::string>()) : QString();
}

// The data as the log shows it: the sign-in token replaced.
QString loggable(Json data) {
    // Changes only this function's own copy; the handler still needs the real token for the
    // sign-in.
    if (data.is_object() && data.contains("token")) data["token"] = "•••";
    return QString::fromStdString(data.dump());
}

PageScreen errorScreen(const QString& title, const QString& description) {
    return PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/features/deep_links/ErrorContent.qml")),
                      {{QStringLiteral("title"), title}, {QStringLiteral("description"), description}}};
}

}  // namespace

std::optional<QString> sharedListCodeFrom(const Json& data) {
    const Json* code = json::member(data, "code");
    if (!code || !code->is_string()) return std::nullopt;
    return shareCodeOf(QString::fromStdString(code->get<std::string>()));
}

// Takes the uid from the middle of three dot-separated parts, the base64url-encoded JSON payload
// of a JWT. A payload of {"uid":"a1"} gives "a1", while "x.y" has two parts and gives none. The
// signature is not verified, so the value is fit for comparing accounts, not for proving who
// someone is.
std::optional<QString> customTokenUid(const QString& token) {
    const auto parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    const Json j = Json::parse(payload.constData(), payload.constData() + payload.size(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    const Json* uid = json::member(j, "uid");
    if (!uid || !uid->is_string()) return std::nullopt;
    return QString::fromStdString(uid->get<std::string>());
}

// The order matters: isCreated() is asked first so that this check doesn't itself reach for a
// navigation that doesn't exist yet.
bool AppLinkRouter::hasScreen() const { return appNavigationPod.isCreated() && appNavigationPod().isStarted(); }

std::optional<QString> AppLinkRouter::sharedListCodeFrom(const Json& data) const { return tavirol::sharedListCodeFrom(data); }

void AppLinkRouter::receiveSharedList(const QString& code) {
    if (!sharedListReceiverPod.isBound()) {
        log_.warning(QStringLiteral("shared list links are not handled in this build"));
        return;
    }
    sharedListReceiverPod().receive(code);
}

QCoro::Task<void> AppLinkRouter::handleClickedLink(Json data) {
    const QString feature = featureOf(data);
    if (feature == QLatin1String("shared_list")) {
        // A valid code went to the inbox before a screen was needed.
        auto t = showBrokenLink(std::move(data));
        co_await t;
    } else if (feature == QLatin1String("public_deck")) {
        auto t = openPublicDeck(std::move(data));
        co_await t;
    } else if (feature == QLatin1String("web2app")) {
        auto t = handleWebToAppLink(std::move(data));
        co_await t;
    } else if (feature == QLatin1String("promotional_link")) {
        log_.info(QStringLiteral("promotional link: ") + loggable(data));
    } else if (feature == QLatin1String("silent_link")) {
        log_.info(QStringLiteral("silent link: ") + loggable(data));
    } else if (feature == QLatin1String("share")) {
        log_.info(QStringLiteral("share link: ") + loggable(data));
    } else {
        auto t = showBrokenLink(std::move(data));
        co_await t;
    }
}

QCoro::Task<void> AppLinkRouter::showBrokenLink(Json data) {
    log_.info(QStringLiteral("unknown branch link: ") + loggable(data));
    auto t = appNavigationPod().openDynamicHeightModal(
        errorScreen(QStringLiteral("deep_links.brokenLink.title"), QStringLiteral("deep_links.brokenLink.description")),
        ModalRouteName::error);
    co_await t;
}

QCoro::Task<void> AppLinkRouter::handleWebToAppLink(Json data) {
    auto& navigation = appNavigationPod();
    auto& auth = authServicePod();
    const Json* tokenValue = json::member(data, "token");
    const std::optional<QString> token =
        tokenValue && tokenValue->is_string() ? std::optional<QString>(QString::fromStdString(tokenValue->get<std::string>())) : std::nullopt;
    // A signed-in account (not an anonymous user) of another uid is only replaced when the
    // person agrees.
    if (token && auth.isAuthorizedUser()) {
        const auto tokenUid = customTokenUid(*token);
        // A token whose uid can't be read counts as another account. Signed in as "a1", a token
        // for "a1" goes straight on, while one for "b2" or an unreadable one asks first.
        if (!tokenUid || tokenUid != auth.uid()) {
            bool confirmed = false;
            ConfirmationModal::Options options;
            options.prompt = QStringLiteral("deep_links.replaceAccount.title");
            options.promptDescription = QStringLiteral("deep_links.replaceAccount.description");
            options.cancelLabel = QStringLiteral("common.actions.cancel");
            // Capturing confirmed by reference holds because this coroutine, whose frame owns it,
            // is suspended until the modal's task ends. Closing the modal without confirming
            // leaves it false and keeps the account.
            auto ask = ConfirmationModal::openModal(QStringLiteral("deep_links.replaceAccount.confirm"),
                                                    [&confirmed] { confirmed = true; }, ModalRouteName::error, options, navigation);
            co_await ask;
            if (!confirmed) {
                log_.info(QStringLiteral("web2app link declined: the signed-in account stays"));
                co_return;
            }
        }
    }
    // From here a path has to navigate away again, or the app would stay on the loading route; a
    // missing token and a failed sign-in both go to welcome.
    navigation.goNamed(QStringLiteral("globalLoadingPrimary"));
    log_.info(QStringLiteral("handling web2app link: ") + loggable(data));
    if (!token) {
        log_.error(QStringLiteral("web2app unable to complete. token is null"));
        toastPresenterPod().showErrorToast(QStringLiteral("link is incorrect, unable to complete"));
        navigation.goNamed(QStringLiteral("welcome"));
        co_return;
    }
    auto signIn = auth.signInWithCustomToken(*token);
    const auto result = co_await signIn;
    if (result) {
        // The route may have changed during the sign-in; home is opened only if the loading route
        // is still showing, so that such a move isn't overridden.
        if (navigation.currentRouteNameText() == QLatin1String("globalLoadingPrimary")) navigation.goNamed(QStringLiteral("home"));
        co_return;
    }
    toastPresenterPod().showErrorToast(result.error());
    navigation.goNamed(QStringLiteral("welcome"));
}

// Tries the shared list first and falls back to the old deck view. The code lookup needs both a
// decoded id and the remote switch; with either lacking, or no code found, the link goes on to
// openOldPublicDeck() if there is a screen.
QCoro::Task<void> AppLinkRouter::openPublicDeck(Json data) {
    log_.info(QStringLiteral("public deck link: ") + loggable(data));
    const Json* idValue = json::member(data, "id");
    const QString linkId = idValue && idValue->is_string() ? QString::fromStdString(idValue->get<std::string>()) : QString();
    // An id that is no usable deck id sends nothing and shows the not-found sheet.
    const std::optional<PublicDeckLinkTarget> target = decodePublicDeckLinkId(linkId);
    if (target && remoteConfigPod().areSharedListLinksEnabled()) {
        auto asking = sharedListsApiPod().codeForOldDeck(target->deckId);
        const std::optional<QString> code = co_await std::move(asking);
        if (code) {
            // Handing over a code needs no screen, which is why hasScreen() is checked only after
            // this.
            receiveSharedList(*code);
            co_return;
        }
    }
    if (!hasScreen()) co_return;
    auto opening = openOldPublicDeck(target);
    co_await std::move(opening);
}

namespace {

void goToPublicDecks() {
    auto& navigation = appNavigationPod();
    if (navigation.canPop()) navigation.pop();
    navigation.goNamed(QStringLiteral("explore"), {{QStringLiteral("tab"), QStringLiteral("publicDecks")}});
}

// Runs on its own copies: the sheet (and the request it holds) may close while it waits.
QCoro::Task<void> loadOldPublicDeckForLink(std::optional<PublicDeckLinkTarget> target) {
            // An undecodable id and a deck that isn't found end in the same exception, left to the
            // loading state that runs this function and holds the not-found texts.
            if (!target) throw AppError("Invalid deck id");
            auto loading = awaitFamilyValue(getPublicDeckProvider, target->deckId);
            const std::optional<PublicDeckAllInfoModel> deck = co_await std::move(loading);
            if (!deck) throw AppError("Invalid deck id");
            const LanguagePair pair = LanguagePair::fromLanguageCodes(deck->learningLanguageCode, deck->translationLanguageCode);
            const bool fullAccount = authServicePod().isAuthorizedUser();
            auto& profile = profileServicePod();
            // Three cases: the deck's pair is already current; the person has it but another is
            // current, so it is made current; or they lack it, and the mismatch stays.
            bool pairMatches = PublicDeckPairKey::of(pair) == PublicDeckPairKey::current();
            if (!pairMatches && profile.languagePairExists(pair)) {
                // Not waited for: the sheet follows the current pair as it changes.
                [](LanguagePair p) -> QCoro::Task<void> {
                    // Nobody awaits this coroutine, so it logs its own failure; the pair is a
                    // parameter because a capture wouldn't outlive the lambda.
                    try {
                        auto switching = profileServicePod().setCurrentLanguagePair(p);
                        co_await std::move(switching);
                    } catch (const std::exception& e) {
                        DevLogger(QStringLiteral("branch_io")).error(QStringLiteral("Failed to switch to the deck's pair"), LogError(e));
                    }
                }(pair);
                // Counts as matching before the switch has finished, so the view opens without a
                // mismatch note.
                pairMatches = true;
            }
            const QString source =
                deck->ownerProviderUserId && *deck->ownerProviderUserId == target->sharerId ? QStringLiteral("owner_link") : QStringLiteral("link");
            visitPublicDeckProvider({deck->id, source});
            PublicDeckViewNotes notes;
            notes.noUserAccount = !fullAccount;
            // Without a full account only noUserAccount is set, even if the pairs differ as well.
            if (fullAccount && !pairMatches) notes.mismatchPair = pair;
            // Changes route first, so that the deck view opens over the public decks tab.
            goToPublicDecks();
            openPublicDeckView(*deck, !(fullAccount && pairMatches), notes, true);
}

}  // namespace

QCoro::Task<void> AppLinkRouter::openOldPublicDeck(std::optional<PublicDeckLinkTarget> target) {
    // Created without a parent and handed to the modal as a raw pointer, so it has to live until
    // the modal's task has ended.
    auto* state = new LoadingModalState(
        [target] { return loadOldPublicDeckForLink(target); },
        LoadingErrorParams{QStringLiteral("public_deck.share.notFound.title"), QStringLiteral("public_deck.share.notFound.description"),
                           QStringLiteral("public_deck.share.notFound.button"),
                           QUrl::fromLocalFile(assetFile(webp(AssetImagePath::notFoundLarge))), [] { goToPublicDecks(); }});
    PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/deep_links/LoadingModal.qml")),
                      {{QStringLiteral("state"), QVariant::fromValue(static_cast<QObject*>(state))}}};
    DynamicModalOptions options;
    options.useRootNavigator = false;
    auto t = appNavigationPod().openDynamicHeightModal(std::move(screen), ModalRouteName::loading, options);
    co_await t;
    // deleteLater() puts the deletion off to the event loop, so handlers still unwinding can
    // finish with the object.
    state->deleteLater();
}

}  // namespace tavirol
