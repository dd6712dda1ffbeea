#pragma once
// The assets that ship with the host, by name: pictures, vector icons, animations and sound
// effects. A member's path is derived from its name (camelToSneakCase) so that no screen
// spells a path by hand; a few members have fixed exceptions. Paths are asset keys
// ("assets/icons/cross_24.svg"); assetFile() turns one into the file under the host's
// assets folder. QML reads them through the singleton `Assets`.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

// "audioPlayerX075X24" -> "audio_player_x075_x24": an underscore where a lower-case letter
// meets an upper-case letter or a digit and where a digit meets an upper-case letter, then
// everything in lower case.
QString camelToSneakCase(const QString& name);

#define TAVIROL_ASSET_IMAGES(X)                                                                                  \
    X(appFullLogo) X(appLauncherIcon) X(appLauncherIconSquare) X(audio32) X(audioActive32) X(audioCreateList)   \
    X(audioCreateStory) X(audioListImage) X(audioStoryImage) X(bigStackOfMagazines) X(bigStackOfMagazinesMini) \
    X(bookOpen32) X(bookOpenActive32) X(cards32) X(cardsActive32) X(fireworks) X(guideTap)                      \
    X(magnifyingGlass) X(mascotBackpack) X(mascotDetective) X(mascotFeedback) X(mascotFetchCard) X(mascotFinish) \
    X(mascotFreeze) X(mascotGoalBasics) X(mascotGoalChat) X(mascotGoalColleagues) X(mascotGoalCulture)          \
    X(mascotGoalFluent) X(mascotGoalFriends) X(mascotGoalMovies) X(mascotGoalTest) X(mascotHello) X(mascotLedge) \
    X(mascotMedal) X(mascotPeek) X(mascotReminderWaiting) X(mascotRequestNotifications) X(mascotSleepy) X(mascotSummit) X(mascotTap)     \
    X(mascotTreatsRoom) X(mascotWatering) X(mascotWave) X(neuralConnections) X(notFoundLarge)                   \
    X(onboardingNotifications) X(plantBush) X(plantSprout) X(plantTree) X(plusCircle32) X(plusCircleActive32)   \
    X(publicDeckCover) X(publicDeckViewCover) X(settingsBoard) X(streakFreeze) X(treatsDogBlink)                \
    X(treatsDogBody) X(treatsDogCatch) X(treatsDogMunch) X(treatsDogTail) X(treatsRoomTravel) X(trophies)       \
    X(welcomeCardsNormal)

#define TAVIROL_ASSET_ICONS(X)                                                                                   \
    X(addPhoto24) X(arrowRight16) X(audioPlayerLeft32) X(audioPlayerLeft40) X(audioPlayerPause40) X(audioPlayerReplay32)      \
    X(audioPlayerReplayStop32) X(audioPlayerRight32) X(audioPlayerRight40) X(audioPlayerUp16)                   \
    X(audioPlayerX075X24) X(audioPlayerX125X24) X(audioPlayerX15X24) X(audioPlayerX175X24) X(audioPlayerX1X24) \
    X(audioPlayerX2X24) X(back32) X(camera24) X(check16) X(chevronRight16) X(cross24) X(cross32) X(cup24) X(down32)         \
    X(download12) X(dragHandler16) X(edit16) X(expand24) X(flag24) X(globe16) X(iconApple) X(iconGoogle) X(info24)        \
    X(info32) X(link16) X(manage24) X(menu24) X(next32) X(openedBookBlue32) X(pauseRound40) X(pen24)           \
    X(people24) X(photoLibrary24) X(playRound40) X(plus16) X(plus24) X(refresh24) X(return32) X(settings24) X(settings32)        \
    X(share16) X(share24) X(sort16) X(successStar90) X(translate24) X(trash24) X(treatStar24) X(treatStarPlain) X(undo24) X(verified24) \
    X(visibilityOff24) X(visibilityOn16) X(visibilityOn24) X(warning12)

#define TAVIROL_ASSET_LOTTIES(X)                                                                                 \
    X(audioPlayer) X(audioPlayerButton) X(audioPlayerPrimary) X(correctTileMatch) X(emptyContent)               \
    X(loading) X(loadingCircular) X(rewardingLightningCircle) X(treatBurst) X(treatFountain)

#define TAVIROL_ASSET_SOUNDS(X)                                                                                  \
    X(negative) X(positive) X(success) X(mascotSound) X(pairMatched) X(combo) X(streak) X(streakFreeze)         \
    X(treatLand1) X(treatLand2) X(treatLand3) X(reward) X(purchase) X(dogMunch) X(wordAdded) X(select) X(next)

#define TAVIROL_ASSET_MEMBER(name) name,
enum class AssetImagePath { TAVIROL_ASSET_IMAGES(TAVIROL_ASSET_MEMBER) };
enum class AssetIconPath { TAVIROL_ASSET_ICONS(TAVIROL_ASSET_MEMBER) };
enum class AssetLottiePath { TAVIROL_ASSET_LOTTIES(TAVIROL_ASSET_MEMBER) };
enum class AssetsSoundPath { TAVIROL_ASSET_SOUNDS(TAVIROL_ASSET_MEMBER) };
#undef TAVIROL_ASSET_MEMBER

// Every member, in declaration order.
const std::vector<AssetImagePath>& allAssetImages();
const std::vector<AssetIconPath>& allAssetIcons();
const std::vector<AssetLottiePath>& allAssetLotties();
const std::vector<AssetsSoundPath>& allAssetSounds();

QString memberName(AssetImagePath m);
QString memberName(AssetIconPath m);
QString memberName(AssetLottiePath m);
QString memberName(AssetsSoundPath m);

// "assets/images/<snake>.webp" (appLauncherIconSquare: app_launcher_icon_ios.webp).
QString webp(AssetImagePath m);
// "assets/icons/<snake>.svg" (iconApple, iconGoogle: .png).
QString path(AssetIconPath m);
// "assets/lottie/<snake>.json".
QString path(AssetLottiePath m);
// "sounds/<snake>.mp3", relative to the sound player's asset folder.
QString path(AssetsSoundPath m);

// A folder of pictures named by code; `assets` is the flags folder.
struct AssetPath {
    QString folder;
    // "assets/<folder>/<code in lower case>.webp"; an empty code or "null" in any letter
    // case gives "assets/<folder>/unknown.webp".
    QString flagPng(const QString& countryCode) const;
    static const AssetPath assets;
};

// The file of an asset key ("assets/..."), under the host's assets folder.
QString assetFile(const QString& assetKey);

// QML: `source: Assets.icon("cross24")`, `Assets.image("mascotTap")`, `Assets.lottie("loading")`,
// `Assets.flag("DE")`. An unknown member name gives an empty URL (and a log line).
class AssetsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Assets)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QUrl icon(const QString& member) const;
    Q_INVOKABLE QUrl image(const QString& member) const;
    Q_INVOKABLE QUrl lottie(const QString& member) const;
    Q_INVOKABLE QUrl flag(const QString& countryCode) const;
    // Notes in the log that a picture could not be shown.
    Q_INVOKABLE void logMissing(const QUrl& source) const;
};

}  // namespace tavirol
