// The streak-freeze pages and sheet: hours left and whether paying is possible, the pay
// and buy actions with their refusal toasts and busy flags, the saved page's week.
#include "features/streak_freeze/streak_freeze_host.h"
#include "features/streak_freeze/streak_freeze_view_models.h"

#include "fake_streak_freeze.h"
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "platform/key_value_store.h"
#include "shared/extensions/date_time_x.h"
#include "support/fake_key_value_store.h"
#include "support/failing_clock.h"
#include "support/fake_share_sheet.h"
#include "support/log_text.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Drives the page and sheet models directly from C++, without QML, against fakes for the clock,
// store, freeze actions, calendar and toasts. A test sets the fake status, builds a model, gives
// it its inputs and calls an action; the outcome is then read from the model, the fakes' counters
// and toasts, and the names on the real navigation stack. The status has to be in place before the
// model is asked, and a repair page has to be pushed before its model can close or replace it. The
// failure tables further down reuse this setup with a status or clock that throws.
class StreakFreezeViewModelsTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The overrides come before signing in and starting the navigation, so whatever those two
        // steps read already comes from the fakes.
        clockPod.overrideWith(clock);
        keyValueStorePod.overrideWith(store);
        streakFreezeActionsPod.overrideWith(actions);
        streakCalendarSourcePod.overrideWith(source);
        toastPresenterPod.overrideWith(toasts);
        StreakFreezeStatus s;
        s.enabled = true;
        s.held = 1;
        s.maxHeld = 2;
        // Enough for a freeze at 200 and for a repair at 1500, so a refusal in a test comes from
        // what that test changes.
        s.balance = 2000;
        s.price = 200;
        s.repairPrice = 1500;
        s.repairLessons = 3;
        actions->currentStatus = s;
        today = DateTimeX::calendarDayNumber(clock->now());
        signIn(QStringLiteral("u-1"));
        // Without transition time a push, replace or close shows in the stack at once, and the
        // tests read the top page right after the call without running the event loop.
        appNavigationPod().setTransitionScale(0);
        appNavigationPod().ensureStarted();
    }
    static void pumpUntil(const std::function<bool()>& done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The repair page pushed on the root navigator, with its model given its inputs.
    void openRepairPage(StreakRepairPageModel& page, std::int64_t secondsLeft = 5 * 3600) {
        // The screen is empty because the tests look at the stack's names and properties, not at a
        // loaded page. The returned key is what ties the model to this entry of the stack.
        const int key = appNavigationPod().pushPage(StreakFreezePageNames::repair, PageScreen{}, TransitionStyle{});
        // setProperty takes the name as a string: a misspelt one would become a dynamic property
        // without an error, and the model would be left without its key.
        page.setProperty("pageKey", key);
        page.setGapDays(dayList({today - 1}));
        // Counted from the manual clock, so a negative secondsLeft gives a deadline that has
        // already passed.
        page.setDeadline(clock->now().addSeconds(secondsLeft).toLocal());
    }
    // last() needs a non-empty list, so this may be called only once the navigation has started.
    QString topPage() const { return appNavigationPod().rootStackNames().last(); }

    // Built in local time, so the calendar day is the 16th in whatever time zone the test runs.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(
        Instant::fromDateTime(QDateTime(QDate(2027, 9, 16), QTime(10, 0), Qt::LocalTime)));
    std::shared_ptr<FakeKeyValueStore> store = std::make_shared<FakeKeyValueStore>();
    std::shared_ptr<FakeStreakFreezeActions> actions = std::make_shared<FakeStreakFreezeActions>();
    std::shared_ptr<FakeStreakCalendarSource> source = std::make_shared<FakeStreakCalendarSource>();
    std::shared_ptr<FakeToastPresenter> toasts = std::make_shared<FakeToastPresenter>();
    std::int64_t today = 0;
};

// Seconds are first cut to whole minutes, then the minutes are rounded up to hours, and the result
// is held between 1 and 99. So 3660 seconds are 61 minutes and give 2, while 3659 seconds are
// still 60 minutes and give 1. A deadline in the past gives 1 as well, so the number alone can't
// tell that the time is over.
TEST_F(StreakFreezeViewModelsTest, HoursLeftRoundWholeMinutesUpWithinOneAndNinetyNine) {
    struct Case {
        std::int64_t seconds;
        int hours;
    };
    for (const Case c : {Case{-600, 1}, Case{0, 1}, Case{59, 1}, Case{30 * 60, 1}, Case{60 * 60, 1},
                         Case{61 * 60, 2}, Case{61 * 60 - 1, 1}, Case{99 * 3600, 99}, Case{200 * 3600, 99}}) {
        EXPECT_EQ(StreakRepairPageModel::hoursLeftOf(c.seconds), c.hours) << c.seconds;
    }
}

TEST_F(StreakFreezeViewModelsTest, PayingNeedsAPriceTheBalanceAndTimeBeforeTheDeadline) {
    struct Case {
        const char* name;
        std::int64_t price, balance, secondsLeft;
        bool canPay;
    };
    // The first two rows mark the border: a balance equal to the price is enough, one treat less
    // is not. The last row is one second late with treats to spare, so the deadline alone decides
    // it.
    const Case cases[] = {
        {"enough treats", 1500, 1500, 3600, true},
        {"balance below the price", 1500, 1499, 3600, false},
        {"free repair is no payment", 0, 1500, 3600, false},
        {"the deadline passed before the page was built", 1500, 2000, -1, false},
    };
    for (const auto& c : cases) {
        actions->currentStatus->repairPrice = c.price;
        actions->currentStatus->balance = c.balance;
        StreakRepairPageModel page;
        openRepairPage(page, c.secondsLeft);
        EXPECT_EQ(page.canPay(), c.canPay) << c.name;
    }
    actions->currentStatus->repairPrice = 1500;
    StreakRepairPageModel page;
    EXPECT_EQ(page.priceText(), "1,500") << "the locale's grouping";
    // No signal is sent after the reset, yet the same page answers with a price of 0: the getters
    // read the status at each call and keep no copy of the price.
    actions->currentStatus.reset();
    EXPECT_EQ(page.price(), 0);
    EXPECT_FALSE(page.canPay());
}

// The default five hours and the balance of 2000 make paying possible. The fake answers without
// waiting, so pay() has finished, busy flag included, when it returns.
TEST_F(StreakFreezeViewModelsTest, PayingReplacesThePageWithTheRepairedSavedPage) {
    StreakRepairPageModel page;
    openRepairPage(page);
    page.pay();
    EXPECT_EQ(actions->repairsByTreats, 1);
    EXPECT_EQ(topPage(), StreakFreezePageNames::saved);
    // The same saved page also serves days covered by freezes; this property tells it that the
    // streak was repaired instead.
    EXPECT_EQ(appNavigationPod().rootStack().back().screen.properties.value("repaired").toBool(), true);
    EXPECT_FALSE(page.busy());
    EXPECT_TRUE(toasts->translatedErrors.isEmpty());
}

TEST_F(StreakFreezeViewModelsTest, RefusalsAndFailuresToastAndClearBusy) {
    struct Case {
        const char* name;
        std::function<void()> failure;
        QString toast;
        bool pageCloses;
    };
    // A closed repair window takes the page away, since paying there can't succeed any more. With
    // too few treats or a network failure the page stays, so the user can try again. An error that
    // is not a StreakFreezeError gets the offline toast.
    const Case pays[] = {
        {"repair window closed", [] { throw StreakFreezeError(StreakFreezeFailure::repairClosed, 0, 0); },
         "treats_screen.shop.error.offline", true},
        {"not enough treats", [] { throw StreakFreezeError(StreakFreezeFailure::notEnoughTreats, 0, 0); },
         "treats_screen.shop.error.not_enough", false},
        {"network failure", [] { throw AppError(QStringLiteral("connection refused")); },
         "treats_screen.shop.error.offline", false},
    };
    for (const auto& c : pays) {
        // The toast fake is shared by the rows; cleared here, the list must hold exactly the one
        // toast of this row.
        toasts->translatedErrors.clear();
        // The failure throws, so the empty return only satisfies the return type. The captured row
        // belongs to the array, which outlives the loop.
        actions->onRepair = [&c](const std::vector<std::int64_t>&) -> std::vector<std::int64_t> {
            c.failure();
            return {};
        };
        StreakRepairPageModel page;
        openRepairPage(page);
        page.pay();
        EXPECT_EQ(toasts->translatedErrors, QStringList{c.toast}) << c.name;
        EXPECT_EQ(topPage() == StreakFreezePageNames::repair, !c.pageCloses) << c.name;
        EXPECT_FALSE(page.busy()) << c.name;
        // Takes away the page a failed payment left open. Otherwise a later row whose page closes
        // would uncover this one, and the top page would still be a repair page.
        if (!c.pageCloses) appNavigationPod().pop();
    }

    // No page is pushed for the sheet, so pageCloses is not read in this table.
    const Case buys[] = {
        {"not enough treats", [] { throw StreakFreezeError(StreakFreezeFailure::notEnoughTreats, 0, 0); },
         "treats_screen.shop.error.not_enough", false},
        {"freeze limit", [] { throw StreakFreezeError(StreakFreezeFailure::limit, 0, 0); }, "streak_freeze.info.full",
         false},
        {"network failure", [] { throw AppError(QStringLiteral("timed out")); }, "treats_screen.shop.error.offline",
         false},
    };
    for (const auto& c : buys) {
        toasts->translatedErrors.clear();
        actions->onBuy = c.failure;
        StreakFreezeInfoModel sheet;
        // With one of two freezes held and 2000 treats the sheet sees no reason to refuse, so the
        // call reaches the fake and the refusal comes from there.
        ASSERT_TRUE(sheet.buyEnabled()) << c.name;
        sheet.buy();
        EXPECT_EQ(toasts->translatedErrors, QStringList{c.toast}) << c.name;
        EXPECT_FALSE(sheet.busy()) << c.name;
        EXPECT_TRUE(sheet.buyEnabled()) << c.name << ": enabled again";
    }
}

TEST_F(StreakFreezeViewModelsTest, StartingAnewIsRememberedForTheGapAndClosesThePage) {
    StreakRepairPageModel page;
    openRepairPage(page);
    page.startNew();
    // The choice is stored under a key made from the missed day, so it belongs to this gap and a
    // later gap gets a key of its own.
    EXPECT_EQ(store->values.value(StreakFreezeChecker::repairKey(today - 1)).toString(), "new");
    EXPECT_NE(topPage(), StreakFreezePageNames::repair);
}

TEST_F(StreakFreezeViewModelsTest, TheInfoSheetWithoutAStatusShowsNoneOfTwoAndCannotBuy) {
    struct Case {
        const char* name;
        std::optional<std::pair<std::int64_t, std::int64_t>> heldAndBalance;
        int held, maxHeld;
        bool full, canBuy;
    };
    // Without a status the sheet assumes 0 of 2, which is not full, and still refuses to buy. At a
    // price of 200, a balance of 200 is enough and 199 is not. In the last row 5000 treats don't
    // help, because both places are taken.
    const Case cases[] = {
        {"no status", std::nullopt, 0, 2, false, false},
        {"room and treats", std::pair<std::int64_t, std::int64_t>{1, 200}, 1, 2, false, true},
        {"too few treats", std::pair<std::int64_t, std::int64_t>{1, 199}, 1, 2, false, false},
        {"full", std::pair<std::int64_t, std::int64_t>{2, 5000}, 2, 2, true, false},
    };
    const auto base = actions->currentStatus;
    for (const auto& c : cases) {
        // Starts from the full status again: the row without a status empties the optional, and
        // the next row writes through it.
        actions->currentStatus = base;
        if (c.heldAndBalance) {
            actions->currentStatus->held = c.heldAndBalance->first;
            actions->currentStatus->balance = c.heldAndBalance->second;
        } else {
            actions->currentStatus.reset();
        }
        StreakFreezeInfoModel sheet;
        EXPECT_EQ(sheet.held(), c.held) << c.name;
        EXPECT_EQ(sheet.maxHeld(), c.maxHeld) << c.name;
        EXPECT_EQ(sheet.full(), c.full) << c.name;
        EXPECT_EQ(sheet.canBuy(), c.canBuy) << c.name;
        // The two agree because no purchase is running; the busy flag doesn't come into play here.
        EXPECT_EQ(sheet.buyEnabled(), c.canBuy) << c.name;
    }
}

TEST_F(StreakFreezeViewModelsTest, TheSavedWeekShowsStudiedFrozenTodayAndMissedAndFrostsOnlyTheSavedDays) {
    // today - 3 is both studied and frozen, to show which of the two wins.
    source->studied = DaySet{today - 6, today - 3};
    actions->currentState.frozenDays = {today - 3, today - 2, today - 1};
    StreakFreezeSavedPageModel page;
    // The saved days are given out of order, and today - 5 is neither studied nor frozen.
    page.setSavedDays(dayList({today - 1, today - 5}));
    const QVariantList week = page.week();
    ASSERT_EQ(week.size(), 7);
    // The cells run from today - 6 at index 0 to today at index 6. Index 3 is studied and frozen
    // and shows as studied. Index 1 was passed as saved but has no frozen day behind it, so it
    // stays missed.
    const char* kinds[] = {"studied", "missed", "missed", "studied", "frozen", "frozen", "today"};
    // Frosting needs a day that shows as frozen and is also in the saved set. Index 4 is frozen
    // but not saved, index 1 is saved but not frozen; index 5 is both.
    const bool frosting[] = {false, false, false, false, false, true, false};
    for (int i = 0; i < 7; ++i) {
        const QVariantMap cell = week[i].toMap();
        EXPECT_EQ(cell.value("kind").toString(), kinds[i]) << i;
        EXPECT_EQ(cell.value("frosting").toBool(), frosting[i]) << i;
    }
    EXPECT_EQ(week[6].toMap().value("day").toInt(), 16);
    // Counts the days passed in, so today - 5 is included although its cell doesn't frost.
    EXPECT_EQ(page.savedCount(), 2);
    page.setSavedDays({});
    EXPECT_EQ(page.savedCount(), 1) << "an empty set counts as one";
    EXPECT_EQ(page.freezesLeft(), 1);
}

// What fails in a row of the pages' failure tables.
enum class FreezeFailure { status, clock };

// The pages and the sheet with a status or a clock that cannot be read: each call returns
// its fallback (no price, nothing to pay or buy, the system's week) and logs the key.
class StreakFreezePagesFailureTest : public StreakFreezeViewModelsTest {
protected:
    template <class Model>
    struct Case {
        const char* name;
        FreezeFailure failure;
        // Answers come back as a QVariant, so numbers, texts and flags fit into one table and are
        // compared with the fallback in one way.
        std::function<QVariant(Model&)> call;
        QVariant fallback;
    };
    template <class Model>
    void check(std::initializer_list<Case<Model>> cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The key comes from the row's name, so "week with its frozen days" becomes
            // freeze.errors.week_with_its_frozen_days. Names must differ within a table, or the
            // log entry of an earlier row could pass for that of a later one.
            const QString key = QStringLiteral("freeze.errors.") + QString::fromLatin1(c.name).replace(u' ', u'_');
            // Both sources are mended first, so the failure of the row before doesn't leak into
            // this one.
            actions->failWith.reset();
            clockPod.overrideWith(clock);
            if (c.failure == FreezeFailure::status) actions->failWith = key;
            if (c.failure == FreezeFailure::clock) clockPod.overrideWith(std::make_shared<FailingClock>(key));
            // Built after the failure is in place, so a read in the constructor would meet it too.
            Model model;
            QVariant value;
            ASSERT_NO_THROW(value = c.call(model));
            EXPECT_EQ(value, c.fallback);
            // The brackets make the match exact: the entry for priceText can't count as the one
            // for price.
            EXPECT_TRUE(logText().contains(u'[' + key + u']'));
        }
    }
};

// Separate classes give each model its own suite, which lets two of them have a test of the same
// name.
class StreakRepairPageModelTest : public StreakFreezePagesFailureTest {};
class StreakFreezeSavedPageModelTest : public StreakFreezePagesFailureTest {};
class StreakFreezeInfoModelTest : public StreakFreezePagesFailureTest {};

TEST_F(StreakRepairPageModelTest, AnUnreadableStatusOrClockIsLoggedNotThrown) {
    using M = StreakRepairPageModel;
    check<M>({
        {"setDeadline", FreezeFailure::clock,
         [](M& m) {
             // Uses the system time because the clock of this row throws, and the expected 5 fits
             // a model that falls back on the system time too. The few milliseconds that pass
             // don't matter: 17,999 seconds are 299 whole minutes, which still round up to 5
             // hours.
             m.setDeadline(QDateTime::currentDateTime().addSecs(5 * 3600));
             return QVariant(m.hoursLeft());
         },
         5},
        {"price", FreezeFailure::status, [](M& m) { return QVariant(m.price()); }, 0},
        {"priceText", FreezeFailure::status, [](M& m) { return QVariant(m.priceText()); }, QStringLiteral("0")},
        {"canPay", FreezeFailure::status, [](M& m) { return QVariant(m.canPay()); }, false},
        {"pay", FreezeFailure::status,
         [this](M& m) {
             m.setDeadline(QDateTime::currentDateTime().addSecs(3600));
             m.pay();
             // One flag covers both demands: the model is no longer busy, and no repair reached
             // the fake.
             return QVariant(m.busy() || actions->repairsByTreats > 0);
         },
         false},
    });
}

TEST_F(StreakFreezeSavedPageModelTest, AnUnreadableStatusOrClockIsLoggedNotThrown) {
    using M = StreakFreezeSavedPageModel;
    // A week keeps its seven cells when the frozen days can't be read and when the clock can't be
    // read; the rows check its size, not the kinds of its days.
    check<M>({
        {"freezesLeft", FreezeFailure::status, [](M& m) { return QVariant(m.freezesLeft()); }, 0},
        {"week with its frozen days", FreezeFailure::status, [](M& m) { return QVariant(int(m.week().size())); }, 7},
        {"week", FreezeFailure::clock, [](M& m) { return QVariant(int(m.week().size())); }, 7},
    });
}

TEST_F(StreakFreezeInfoModelTest, AnUnreadableStatusIsLoggedNotThrown) {
    using M = StreakFreezeInfoModel;
    // The fallbacks are the values of a sheet without a status: 0 held of 2, not full, nothing to
    // buy.
    check<M>({
        {"held", FreezeFailure::status, [](M& m) { return QVariant(m.held()); }, 0},
        {"maxHeld", FreezeFailure::status, [](M& m) { return QVariant(m.maxHeld()); }, 2},
        {"price", FreezeFailure::status, [](M& m) { return QVariant(m.price()); }, 0},
        {"full", FreezeFailure::status, [](M& m) { return QVariant(m.full()); }, false},
        {"buyEnabled", FreezeFailure::status, [](M& m) { return QVariant(m.buyEnabled()); }, false},
        {"buy", FreezeFailure::status,
         [this](M& m) {
             m.buy();
             // False only if the busy flag is clear again and the fake counted no purchase.
             return QVariant(m.busy() || actions->buys > 0);
         },
         false},
    });
}

}  // namespace
}  // namespace tavirol::test
