/*
 * Keeps the queue of mascot peeks and works out where each one enters the screen. A tap appends an
 * entry under a fresh key to both active_ and the row model, and the end of its animation removes
 * it from both by that key, so the two must change together. Placement is separate from the queue:
 * placePeek draws a side and a fraction, and placeMascotPeek turns them into coordinates.
 */
#include "features/easter_eggs/easter_eggs_view_model.h"

#include "services/logger/logger_service.h"
#include "shared/helpers/guarded.h"
#include "shared/stores/feedback_switches.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <numbers>

namespace tavirol {

namespace {
const DevLogger& easterEggsLog() {
    static const DevLogger log(QStringLiteral("easter_eggs"));
    return log;
}
}  // namespace

MascotPeek placeMascotPeek(MascotSide side, double r, double w, double h) {
    constexpr double pi = std::numbers::pi;
    switch (side) {
        case MascotSide::left: return {side, -200, 0, pi / 2, 0, r * (h - 150) - 100};
        case MascotSide::right: return {side, 200, 0, 3 * pi / 2, w - 150, r * (h - 150) - 100};
        case MascotSide::top: return {side, 0, -200, pi, r * (w - 150), 0};
    }
    return {};
}

void LoggingMascotSoundPlayer::playMascotSound() {
    if (!soundEffectsOnPod().get()) return;
    static const DevLogger log(QStringLiteral("sound"));
    log.debug(QStringLiteral("mascot sound: sounds/mascot_sound.mp3"));
}

const Pod<EasterEggRandom> easterEggRandomPod([] { return std::make_shared<SystemEasterEggRandom>(); });
const Pod<MascotSoundPlayer> mascotSoundPlayerPod([] { return std::make_shared<LoggingMascotSoundPlayer>(); });

QVariant EasterEggsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::UserRole) return {};
    return keys_[static_cast<size_t>(index.row())];
}

void EasterEggsModel::append(int key) {
    const int row = rowCount();
    // The new row goes to the end, and the begin and end calls must enclose the change so that
    // attached views keep their existing delegates.
    beginInsertRows({}, row, row);
    keys_.push_back(key);
    endInsertRows();
}

void EasterEggsModel::removeKey(int key) {
    const auto it = std::find(keys_.begin(), keys_.end(), key);
    // An unknown key returns before any row signal is sent.
    if (it == keys_.end()) return;
    const int row = int(it - keys_.begin());
    beginRemoveRows({}, row, row);
    keys_.erase(it);
    endRemoveRows();
}

EasterEggsViewModel::EasterEggsViewModel(int firstKey, QObject* parent) : QObject(parent), nextKey_(firstKey) {}

EasterEggsViewModel* EasterEggsViewModel::create(QQmlEngine*, QJSEngine*) {
    EasterEggsViewModel* vm = easterEggsViewModelPod.get().get();
    // The pod's instance is shared with C++ code, so the QML engine must not take ownership and
    // delete it.
    QJSEngine::setObjectOwnership(vm, QJSEngine::CppOwnership);
    return vm;
}

QVariantList EasterEggsViewModel::activeKeys() const {
    QVariantList out;
    for (const auto& e : active_) out << e.key;
    return out;
}

void EasterEggsViewModel::addEggToQueue() {
    active_.push_back({nextKey_++, EasterEgg::mascotTap});
    model_.append(active_.back().key);
    emit activeChanged();
    // The mascot still peeks when its sound cannot play.
    guarded(easterEggsLog(), QStringLiteral("Playing the mascot sound"), [] { mascotSoundPlayerPod().playMascotSound(); });
}

void EasterEggsViewModel::onEggAnimationComplete(int key) {
    const auto before = active_.size();
    std::erase_if(active_, [key](const EasterEggEntry& e) { return e.key == key; });
    // An unchanged size means the key was not active, for example when an animation reports its
    // end twice; nothing is signalled then.
    if (active_.size() == before) return;
    model_.removeKey(key);
    emit activeChanged();
}

QVariantMap EasterEggsViewModel::placePeek(double width, double height) const {
    auto& random = easterEggRandomPod();
    // Clamping keeps the cast and the index into names in range for any random source: a draw of 5
    // becomes 2, the top.
    const auto side = static_cast<MascotSide>(std::clamp(random.nextSide(), 0, 2));
    const MascotPeek p = placeMascotPeek(side, random.nextFraction(), width, height);
    static const char* const names[] = {"left", "right", "top"};
    // The rotation is converted from radians to degrees here: left gives 90, right 270 and top
    // 180.
    return {{QStringLiteral("side"), QString::fromLatin1(names[static_cast<int>(side)])},
            {QStringLiteral("startDx"), p.startDx},
            {QStringLiteral("startDy"), p.startDy},
            {QStringLiteral("rotation"), p.rotation * 180.0 / std::numbers::pi},
            {QStringLiteral("x"), p.x},
            {QStringLiteral("y"), p.y}};
}

const Pod<EasterEggsViewModel> easterEggsViewModelPod([] { return std::make_shared<EasterEggsViewModel>(1); });

}  // namespace tavirol
