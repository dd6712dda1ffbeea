/*
 * Connects the treats engine to the screen through two models: one feeds the counter, the other
 * decides when a waiting gift or level-up may appear. The gift model reconsiders after each engine
 * change, flight change or change of its own visibility, waits for things to settle, then presents
 * a toast or a sheet. The engine is told that a gift is opened only after it was presented. Flags
 * shared by the whole process keep two hosts from presenting at once.
 */
#include "shared/components/treats/treats_hosts.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/asset_paths.h"
#include "platform/reduced_motion.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/components/treats/treats_fly_overlay.h"
#include "shared/helpers/guarded.h"

#include <QColor>

namespace tavirol {

namespace {

void hostDetached(QCoro::Task<void> task) { [[maybe_unused]] QCoro::Task<void> t = std::move(task); }


}  // namespace

// ---------------------------------------------------------------- the counter

TreatsCounterModel::TreatsCounterModel(QObject* parent) : QObject(parent) {
    // The accessible label is translated when read, so a language change has to signal the view to
    // read it again.
    followInterfaceLanguage(this, [this] { emit changed(); });
    guarded(log_, QStringLiteral("TreatsCounterModel"), [&] {
        engine_ = treatsViewsEnginePod.get();
        // Taken before connecting, so the first change is compared with the real balance and not
        // mistaken for a rise.
        last_ = engine_->shownBalance();
        connect(engine_.get(), &TreatsViewsEngine::changed, this, [this] {
            const std::int64_t now = engine_->shownBalance();
            const bool up = now > last_;
            // Stored before the signal, because accessibleLabel reads it. With 10 stored, a
            // balance of 13 sends changed and then rose; a drop from 13 to 5 sends only changed.
            last_ = now;
            emit changed();
            if (up) emit rose();
        });
    });
}

// If the engine could not be had in the constructor, the counter counts as not shown and the
// unseen amount as 0.
bool TreatsCounterModel::shown() const { return engine_ && engine_->isShown(); }
int TreatsCounterModel::unseen() const { return engine_ ? static_cast<int>(engine_->unseenAmount()) : 0; }

QString TreatsCounterModel::accessibleLabel() const {
    return i18nServicePod().translatePlural(QStringLiteral("shared.treats.balance_label"), static_cast<double>(last_),
                                            {QString::number(last_)});
}

void TreatsCounterModel::touchShop() {
    guarded(log_, QStringLiteral("Opening the treats shop"), [&] {
        if (engine_) engine_->shop();
    });
}

void TreatsCounterModel::open() {
    guarded(log_, QStringLiteral("Opening the treats screen"), [&] { appNavigationPod().pushNamed(QStringLiteral("treats")); });
}

// ---------------------------------------------------------------- gifts

const Pod<TreatsGiftFlags> treatsGiftFlagsPod([] { return std::make_shared<TreatsGiftFlags>(); });

TreatsGiftHostModel::TreatsGiftHostModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("TreatsGiftHostModel"), [&] {
        engine_ = treatsViewsEnginePod.get();
        settle_ = debounceTimersPod().create();
        connect(engine_.get(), &TreatsViewsEngine::changed, this, [this] { reconsider(); });
        // A gift waits for flying stars to land, so the end of a flight has to trigger a new look.
        connect(treatsFlyOverlayPod.get().get(), &TreatsFlyOverlay::flyingChanged, this, [this] { reconsider(); });
    });
}

TreatsGiftHostModel::~TreatsGiftHostModel() { *alive_ = false; }

void TreatsGiftHostModel::setOnScreen(bool visible) {
    if (visible == onScreen_) return;
    onScreen_ = visible;
    emit onScreenChanged();
    // Leaving the screen passes through here too, and that cancels a wait already running.
    reconsider();
}

void TreatsGiftHostModel::reconsider() {
    guarded(log_, QStringLiteral("Considering a treats gift"), [&] {
        if (!settle_ || !engine_) return;
        // Cancelling first makes this a debounce: each change drops the old wait, and a new one
        // starts only if all the conditions hold now.
        settle_->cancel();
        const bool ready = engine_->readyGift().has_value() || !engine_->readyLevelUps().empty();
        // Unseen treats come first: they have to reach the counter before another gift is offered.
        if (onScreen_ && ready && engine_->unseenAmount() < 1 && !treatsFlyOverlayPod().isFlying())
            settle_->start(kSettleMs, [this] {
                // Visibility is asked once more when the wait ends; present() repeats the other
                // checks itself.
                if (onScreen_) present();
            });
    });
}

void TreatsGiftHostModel::present() {
    guarded(log_, QStringLiteral("Presenting treats"), [&] {
        auto& flags = *treatsGiftFlagsPod.get();
        // The state may have moved during the wait, and another host may have begun presenting,
        // which the shared flags show.
        if (engine_->unseenAmount() >= 1 || treatsFlyOverlayPod().isFlying() || flags.sheetOpen || flags.presenting) return;
        const auto gift = engine_->readyGift();
        // Gifts go before level-ups: those are presented only when no gift is ready.
        if (!gift) {
            presentLevelUps();
            return;
        }
        // A bonus gets a toast instead of a sheet and is opened after a fixed wait, since a toast
        // has no closing to wait for.
        if (gift->kind() == TreatsGiftKind::bonus) {
            flags.presenting = true;
            try {
                toastServicePod().showRewardToast(TreatsGiftSheetMath::bonusToastText(*gift),
                                                  AssetsQml().icon(QStringLiteral("treatStarPlain")));
            } catch (...) {
                // Without this reset, a failed toast would leave the flag on and block later
                // presentations in every host.
                flags.presenting = false;
                throw;
            }
            // The timer lives in the shared flags, not in this host, so the gift is still opened
            // if the host goes away during the wait.
            flags.toastWait = debounceTimersPod().create();
            std::weak_ptr<TreatsViewsEngine> weak = engine_;
            const TreatsGift shown = *gift;
            flags.toastWait->start(kToastWaitMs, [weak, shown] {
                auto& f = *treatsGiftFlagsPod.get();
                // The flag is cleared only after the engine has taken the gift, so the gift cannot
                // be presented a second time in between.
                if (auto e = weak.lock()) e->openGift(shown);
                f.presenting = false;
            });
            return;
        }
        engine_->playRewardSound();
        hostDetached(presentSheet(*gift));
    });
}

// The gift is taken by value because the coroutine outlives the caller's copy. After the wait only
// locals are used, so the host may be gone by then.
QCoro::Task<void> TreatsGiftHostModel::presentSheet(TreatsGift gift) {
    std::weak_ptr<TreatsViewsEngine> weak = engine_;
    try {
        auto showing = showSheet(gift);
        co_await std::move(showing);
    } catch (const std::exception& e) {
        // The failure stops here and the gift is opened all the same; rethrown, it would be lost
        // in the detached task.
        DevLogger(QStringLiteral("treats")).error(QStringLiteral("The gift sheet failed: ") + e.what());
    }
    // Opened however the sheet was closed.
    if (auto e = weak.lock()) e->openGift(gift);
}

void TreatsGiftHostModel::presentLevelUps() {
    // This copy is used for both the text and the later call to the engine, so a level-up that
    // arrives during the wait is not marked as presented without having been in the toast.
    const auto awards = engine_->readyLevelUps();
    if (awards.empty()) return;
    auto& flags = *treatsGiftFlagsPod.get();
    flags.presenting = true;
    try {
        // The text is built before the sound, so a failure in building it plays nothing.
        const QString text = TreatsGiftSheetMath::levelUpsToastText(awards);
        engine_->playRewardSound();
        toastServicePod().showRewardToast(text, AssetsQml().icon(QStringLiteral("treatStarPlain")));
    } catch (...) {
        flags.presenting = false;
        throw;
    }
    flags.toastWait = debounceTimersPod().create();
    std::weak_ptr<TreatsViewsEngine> weak = engine_;
    flags.toastWait->start(kToastWaitMs, [weak, awards] {
        auto& f = *treatsGiftFlagsPod.get();
        if (auto e = weak.lock()) e->presentLevelUps(awards);
        f.presenting = false;
    });
}

// Builds everything the sheet shows as plain values at opening time; a later change of language or
// of the gift does not reach an open sheet.
QVariantMap TreatsGiftHostModel::sheetProperties(const TreatsGift& gift) {
    const auto& texts = i18nServicePod();
    const auto kind = gift.kind();
    // Only past progress has its own eyebrow; the other kinds share the welcome one, while the
    // title tells all three apart.
    const QString eyebrow = kind == TreatsGiftKind::pastProgress ? QStringLiteral("shared.treats.gift.past_progress_eyebrow")
                                                                 : QStringLiteral("shared.treats.gift.welcome_eyebrow");
    const QString title = kind == TreatsGiftKind::welcome        ? QStringLiteral("shared.treats.gift.welcome_title")
                          : kind == TreatsGiftKind::pastProgress ? QStringLiteral("shared.treats.gift.past_progress_title")
                                                                 : QStringLiteral("shared.treats.gift.bonus_title");
    QVariantList figures;
    if (gift.pastProgress) {
        // One count serves twice: grouped for the number and as the plural choice for the label,
        // so 1 and 2 can get different wording.
        const auto figure = [&](std::int64_t n, const char* key) {
            return QVariantMap{{QStringLiteral("number"), formatTreatsGrouped(n)},
                               {QStringLiteral("label"), texts.translatePlural(QLatin1String(key), static_cast<double>(n))}};
        };
        figures << figure(gift.pastProgress->masteredWords, "shared.treats.gift.mastered_words")
                << figure(gift.pastProgress->currentStreakDays, "shared.treats.gift.streak_days")
                << figure(gift.pastProgress->completedSessions, "shared.treats.gift.lessons");
    }
    QVariantList lines;
    // Figures and lines stay empty lists when they do not apply, so the sheet receives the same
    // set of properties for each kind.
    if (TreatsGiftSheetMath::showsLines(gift)) {
        for (const auto& part : gift.parts)
            lines << QVariantMap{{QStringLiteral("label"), TreatsGiftSheetMath::labelOf(part.type)},
                                 {QStringLiteral("amount"), static_cast<int>(part.amount)}};
    }
    const bool animate = !reducedMotionPod().reduced();
    return {{QStringLiteral("eyebrow"), texts.translate(eyebrow).toUpper()},
            {QStringLiteral("title"), texts.translate(title)},
            {QStringLiteral("figures"), figures},
            {QStringLiteral("lines"), lines},
            {QStringLiteral("total"), static_cast<int>(gift.total())},
            {QStringLiteral("collectLabel"), texts.translatePlural(QStringLiteral("shared.treats.gift.collect"),
                                                                   static_cast<double>(gift.total()),
                                                                   {QString::number(gift.total())})},
            {QStringLiteral("countUpDelay"), TreatsGiftSheetMath::countUpDelayMs(TreatsGiftSheetMath::rows(gift))},
            {QStringLiteral("animate"), animate}};
}

QCoro::Task<void> TreatsGiftHostModel::showSheet(TreatsGift gift) {
    // Holding the flags here keeps them alive across the wait, so they can be reset without the
    // host.
    auto flags = treatsGiftFlagsPod.get();
    if (flags->sheetOpen) co_return;
    // Stays on until the modal's task ends, which makes present() in any host hold back while the
    // sheet is up.
    flags->sheetOpen = true;
    try {
        DynamicModalOptions options;
        options.bottomSheetColor = QColor(QStringLiteral("#FFFFFF"));
        options.padding = 24;
        options.bottomPadding = 24;
        PageScreen sheet{QUrl(QStringLiteral("qrc:/Tavirol/shared/components/treats/TreatsGiftSheet.qml")),
                         sheetProperties(gift)};
        auto opening = appNavigationPod().openDynamicHeightModal(std::move(sheet), ModalRouteName::treatsGift, options);
        co_await std::move(opening);
    } catch (...) {
        // Reset on failure as well, or no further gift could be shown; the exception then goes on
        // to presentSheet, which logs it.
        flags->sheetOpen = false;
        throw;
    }
    flags->sheetOpen = false;
}

}  // namespace tavirol
