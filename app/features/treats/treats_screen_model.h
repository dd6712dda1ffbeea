#pragma once
// The treats screen's model: the dog's room above three tabs (dress-up shop, achievements,
// how treats are earned). It decides which tabs are offered and which one is shown (the
// first tab is fixed once the shop answered or 1200 ms passed), the shop's shelf and action
// bar, the ladders, and turns the shop's outcomes into sounds, haptics, the bought sheet
// and toasts.
#include "shared/components/treats/treats_math.h"
#include "shared/components/treats/treats_views_engine.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/debounce_timer.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

enum class TreatsTab { dressUp, achievements, earn };
QString toString(TreatsTab tab);  // "_TreatsTab.dressUp"

class TreatsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY changed)
    Q_PROPERTY(int currentTabIndex READ currentTabIndex NOTIFY changed)
    Q_PROPERTY(QString currentTab READ currentTabName NOTIFY changed)
    Q_PROPERTY(bool dressUpActive READ dressUpActive NOTIFY changed)
    Q_PROPERTY(bool progressLoading READ progressLoading NOTIFY changed)
    // The room.
    Q_PROPERTY(QStringList layers READ layers NOTIFY changed)
    Q_PROPERTY(QStringList precacheAddresses READ precacheAddresses NOTIFY changed)
    Q_PROPERTY(QVariantMap around READ around NOTIFY changed)
    Q_PROPERTY(bool hasDogTreats READ hasDogTreats NOTIFY changed)
    Q_PROPERTY(int fedToday READ fedToday NOTIFY changed)
    Q_PROPERTY(int dailyLimit READ dailyLimit NOTIFY changed)
    Q_PROPERTY(int treatPrice READ treatPrice NOTIFY changed)
    // The balance chip.
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString balanceLabel READ balanceLabel NOTIFY changed)
    // The dress-up tab.
    Q_PROPERTY(QVariantList filters READ filters NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QString actionCase READ actionCase NOTIFY changed)
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(QString actionPrice READ actionPrice NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The achievements and earn tabs.
    Q_PROPERTY(QVariantList ladders READ ladders NOTIFY changed)
    Q_PROPERTY(QVariantMap earn READ earn NOTIFY changed)
public:
    static constexpr int kWaitMs = 1200;

    explicit TreatsScreenModel(QObject* parent = nullptr);
    ~TreatsScreenModel() override;

    bool loading() const;
    QStringList tabLabels() const;
    int currentTabIndex() const;
    QString currentTabName() const;
    std::vector<TreatsTab> offeredTabs() const;
    std::optional<TreatsTab> currentTab() const;
    bool dressUpActive() const;
    bool progressLoading() const { return !progressCounted_; }
    QStringList layers() const;
    // The pictures of the shop's outfits, which the dress-up tab decodes ahead at the dog's height.
    QStringList precacheAddresses() const;
    QVariantMap around() const;
    bool hasDogTreats() const;
    int fedToday() const;
    int dailyLimit() const;
    int treatPrice() const;
    QString balanceText() const;
    QString balanceLabel() const;
    QVariantList filters() const;
    QVariantList tiles() const;
    QString actionCase() const;
    bool actionEnabled() const;
    QString actionLabel() const;
    QString actionPrice() const;
    bool busy() const;
    QVariantList ladders() const;
    QVariantMap earn() const;

    // The item that sits on top of the screen (for the bought sheet and toasts).
    Q_INVOKABLE void setContext(QQuickItem* item) { context_ = item; }
    Q_INVOKABLE void chooseTab(int index);
    Q_INVOKABLE void chooseFilter(const QString& filter);
    Q_INVOKABLE void select(const QString& code);
    Q_INVOKABLE void buy();
    Q_INVOKABLE void wear(bool on);
    Q_INVOKABLE void backToTravelCorner();
    // True only when feeding starts (the room then plays the moment).
    Q_INVOKABLE bool giveTreat();
    // The moment reached the dog's mouth.
    Q_INVOKABLE void treatEaten();

    // The translation key of a shop failure.
    static QString failureKey(TreatShopFailure failure);

signals:
    void changed();
    void boughtSheetOpened();

private:
    const TreatsShopState* shopState() const;
    void reconnectShop();
    void showFailure(TreatShopFailure failure);
    void handle(const std::optional<TreatShopOutcome>& outcome);
    QCoro::Task<void> runBuy();
    QCoro::Task<void> runShopAction(std::function<QCoro::Task<std::optional<TreatShopOutcome>>()> action);
    QCoro::Task<void> countProgress();
    void update();
    std::optional<QString> currentFilter() const;
    std::vector<TreatsLadderView> ladderViews() const;

    std::shared_ptr<TreatsViewsEngine> engine_;
    std::shared_ptr<TreatsShopNotifier> shop_;
    QMetaObject::Connection shopConnection_;
    std::unique_ptr<DebounceTimer> waitTimer_;
    bool waited_ = false;
    std::optional<TreatsTab> chosen_;
    std::optional<TreatsTab> initial_;
    std::optional<QString> chosenFilter_;
    std::optional<TreatsProgress> progress_;
    bool progressCounted_ = false;
    QPointer<QQuickItem> context_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("treats")};
};

}  // namespace tavirol
