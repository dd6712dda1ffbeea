#pragma once
// The treats hosts of the tab screens: the counter pill's model (the shown balance and its
// rises), and the gift host of the home screen, which presents the ready gift (a sheet, or
// a toast for a bonus) or the ready level-ups (a toast) when nothing else is on.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/components/treats/treats_math.h"
#include "shared/components/treats/treats_views_engine.h"
#include "shared/helpers/debounce_timer.h"

#include <QObject>
#include <QVariantList>
#include <cmath>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class TreatsCounterModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int balance READ balance NOTIFY changed)
    Q_PROPERTY(int unseen READ unseen NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
public:
    explicit TreatsCounterModel(QObject* parent = nullptr);
    bool shown() const;
    int balance() const { return static_cast<int>(last_); }
    int unseen() const;
    QString accessibleLabel() const;
    // The counter's short form of a figure.
    Q_INVOKABLE QString format(double value) const { return formatTreats(static_cast<std::int64_t>(std::llround(value))); }
    // Makes the shop start loading, so that the treats screen opens with it.
    Q_INVOKABLE void touchShop();
    Q_INVOKABLE void open();

signals:
    void changed();
    // The shown balance went up (the pill pulses).
    void rose();

private:
    std::shared_ptr<TreatsViewsEngine> engine_;
    std::int64_t last_ = 0;
    DevLogger log_{QStringLiteral("treats")};
};

// The process-wide flags of gift presentations.
struct TreatsGiftFlags {
    bool sheetOpen = false;
    bool presenting = false;
    // The wait after a reward toast; kept here so that it ends even when the host has gone.
    std::unique_ptr<DebounceTimer> toastWait;
};
extern const Pod<TreatsGiftFlags> treatsGiftFlagsPod;

class TreatsGiftHostModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
public:
    static constexpr int kSettleMs = 400;
    static constexpr int kToastWaitMs = 2500;

    explicit TreatsGiftHostModel(QObject* parent = nullptr);
    ~TreatsGiftHostModel() override;
    bool onScreen() const { return onScreen_; }
    void setOnScreen(bool visible);

    // Opens the sheet of a gift and completes when it is closed; completes at once when a
    // gift sheet is already open.
    static QCoro::Task<void> showSheet(TreatsGift gift);
    // The sheet's properties for a gift.
    static QVariantMap sheetProperties(const TreatsGift& gift);

signals:
    void onScreenChanged();

private:
    void reconsider();
    void present();
    void presentLevelUps();
    QCoro::Task<void> presentSheet(TreatsGift gift);

    std::shared_ptr<TreatsViewsEngine> engine_;
    std::unique_ptr<DebounceTimer> settle_;
    bool onScreen_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("treats")};
};

}  // namespace tavirol
