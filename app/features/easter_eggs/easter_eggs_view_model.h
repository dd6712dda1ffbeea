#pragma once
// The hidden reward of the word map: each tap on its centre adds a mascot peek (with the
// mascot sound); each peek slides in from a random edge, out again, and is removed. Several
// peeks can be on screen at once. EasterEggsWrapper.qml shows `activeKeys`.
#include "base/di/pod.h"

#include <QAbstractListModel>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <random>

class QQmlEngine;
class QJSEngine;

namespace tavirol {

enum class EasterEgg { mascotTap };
enum class MascotSide { left, right, top };

struct EasterEggEntry {
    int key = 0;  // unique for the life of the process
    EasterEgg egg = EasterEgg::mascotTap;
    bool operator==(const EasterEggEntry&) const = default;
};

// Where a peek enters: its side, the offset it slides from, its rotation (radians) and its
// place (left, top) for a screen of w × h and a mascot 150 wide.
struct MascotPeek {
    MascotSide side = MascotSide::left;
    double startDx = 0, startDy = 0;
    double rotation = 0;
    double x = 0, y = 0;
};
MascotPeek placeMascotPeek(MascotSide side, double r, double w, double h);

// The random draws of a peek: a side among three and a fraction in [0, 1).
class EasterEggRandom {
public:
    virtual ~EasterEggRandom() = default;
    virtual int nextSide() = 0;        // 0 left, 1 right, 2 top
    virtual double nextFraction() = 0;
};

class SystemEasterEggRandom final : public EasterEggRandom {
public:
    int nextSide() override { return std::uniform_int_distribution<int>(0, 2)(engine_); }
    double nextFraction() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

private:
    std::mt19937 engine_{std::random_device{}()};
};

// The mascot's sound (the sound player plays it only while sound effects are on).
class MascotSoundPlayer {
public:
    virtual ~MascotSoundPlayer() = default;
    virtual void playMascotSound() = 0;
};

// Until the sound player lands: honours the sound-effects switch and notes the sound in the log.
class LoggingMascotSoundPlayer final : public MascotSoundPlayer {
public:
    void playMascotSound() override;
};

extern const Pod<EasterEggRandom> easterEggRandomPod;
extern const Pod<MascotSoundPlayer> mascotSoundPlayerPod;

// The active eggs as rows (role "key"), so that a new egg adds a row and leaves the peeks
// already on screen alone.
class EasterEggsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(keys_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "key"}}; }
    void append(int key);
    void removeKey(int key);

private:
    std::vector<int> keys_;
};

class EasterEggsViewModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EasterEggs)
    QML_SINGLETON
    Q_PROPERTY(QVariantList activeKeys READ activeKeys NOTIFY activeChanged)
    Q_PROPERTY(QAbstractListModel* eggs READ eggs CONSTANT)
public:
    // Not default-constructible, so that QML takes the process instance through create().
    explicit EasterEggsViewModel(int firstKey, QObject* parent = nullptr);
    static EasterEggsViewModel* create(QQmlEngine*, QJSEngine*);

    const std::vector<EasterEggEntry>& active() const { return active_; }
    QVariantList activeKeys() const;
    QAbstractListModel* eggs() { return &model_; }

    Q_INVOKABLE void addEggToQueue();
    Q_INVOKABLE void onEggAnimationComplete(int key);
    // A peek's place for a screen of the size: {side, startDx, startDy, rotation (degrees), x, y}.
    Q_INVOKABLE QVariantMap placePeek(double width, double height) const;

signals:
    void activeChanged();

private:
    std::vector<EasterEggEntry> active_;
    EasterEggsModel model_;
    int nextKey_;
};

extern const Pod<EasterEggsViewModel> easterEggsViewModelPod;

}  // namespace tavirol
