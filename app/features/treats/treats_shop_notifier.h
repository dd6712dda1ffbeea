#pragma once
// The shop and the dog: TreatsShopState (what the shop screens read) and TreatsShopNotifier
// (loads the shop for the local date, selects, buys, wears, feeds). Every balance the
// backend reports is handed to the treats engine, which owns the balance shown elsewhere.
// Actions return an outcome (or none when they do nothing); the screen turns outcomes into
// sounds, sheets and toasts.
#include "api/treats/treats_api.h"
#include "shared/services/treats_service/treats_service.h"

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tavirol {

struct TreatsShopState {
    std::optional<TreatShop> shop;
    bool isLoading = true;
    std::optional<QString> selectedCode;
    bool isBusy = false;
    bool isFeeding = false;

    // The listed items: with a picture, in a known slot, and owned, priced or unlockable.
    std::vector<TreatShopItem> items() const;
    std::optional<TreatShopItem> selected() const;
    bool isOpen() const;
    std::optional<TreatDogTreats> dogTreats() const;
    // (ladder, threshold) of an unlock condition -> the item it unlocks (later ones win).
    std::map<std::pair<QString, std::int64_t>, TreatShopItem> prizes() const;
    // Outfit layers over the dog, bottom first: back, neck, eyes, head.
    std::vector<QString> layers(bool preview) const;
    // The pictures of the bed, bowl, room and toy slots (each may be absent).
    std::map<QString, QString> around(bool preview) const;
    bool inTravelCorner() const;

private:
    std::map<QString, TreatShopItem> shown(bool preview) const;
};

struct TreatShopBought {
    TreatShopItem item;
    std::int64_t balance = 0;
};
struct TreatDogFed {};
struct TreatShopChanged {};
struct TreatShopFailed {
    TreatShopFailure failure;
};
using TreatShopOutcome = std::variant<TreatShopBought, TreatDogFed, TreatShopChanged, TreatShopFailed>;

class TreatsShopNotifier : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<TreatsApi> api;
        std::function<QString()> today;  // the local date of now
        std::function<QString()> uuid;
        std::function<QCoro::Task<void>(std::int64_t)> balanceSink;
    };
    explicit TreatsShopNotifier(Dependencies dependencies);
    ~TreatsShopNotifier() override;

    const TreatsShopState& state() const { return state_; }

    // Reads the shop. Of loads that overlap, the one started last sets the state, whatever
    // order their answers come back in.
    QCoro::Task<void> load();
    QCoro::Task<void> refresh();
    void select(const QString& code);
    QCoro::Task<std::optional<TreatShopOutcome>> buySelected();
    QCoro::Task<std::optional<TreatShopOutcome>> setSelectedWorn(bool worn);
    QCoro::Task<std::optional<TreatShopOutcome>> giveTreat();
    QCoro::Task<std::optional<TreatShopOutcome>> backToTravelCorner();

signals:
    void changed();

private:
    void setState(TreatsShopState state);
    QCoro::Task<std::optional<TreatShopOutcome>> changeWorn(QString code, bool worn);
    TreatShopOutcome failed(const std::exception_ptr& error);
    static std::vector<TreatShopItem> wornFrom(std::vector<TreatShopItem> items, const TreatOutfit& outfit);

    Dependencies deps_;
    TreatsShopState state_;
    std::uint64_t lastLoad_ = 0;  // the number of the load started last
};

// The one shop notifier, made anew when the treats engine's user changes; it starts
// loading when made.
class TreatsShopProvider : public QObject {
    Q_OBJECT
public:
    TreatsShopProvider();
    std::shared_ptr<TreatsShopNotifier> notifier();

signals:
    void notifierChanged();

private:
    std::shared_ptr<TreatsShopNotifier> notifier_;
    std::optional<QString> userId_;
};

extern const Pod<TreatsShopProvider> treatsShopProvider;

}  // namespace tavirol
