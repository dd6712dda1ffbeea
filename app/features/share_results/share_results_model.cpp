/*
 * Backs the share results screen: it loads the statistics, decides which progress cards are
 * offered, and shares the selected one. The constructor takes the time and language and starts
 * load, which fills data_ or sets failed_. The caption, card file and properties are derived from
 * data_ and selected_ on demand, so they stay in step, and changed() is the single signal for
 * every update. Both coroutines hold a QPointer to the model, because it can be destroyed while
 * they wait.
 */
#include "features/share_results/share_results_model.h"

#include "base/time/clock.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/profile_service.h"

#include <QPointer>
#include <algorithm>

namespace tavirol {

namespace {
const DevLogger& shareResultsLog() {
    static const DevLogger log(QStringLiteral("share_results"));
    return log;
}
QString idOf(ShareProgressCard c) {
    switch (c) {
    case ShareProgressCard::myStreak: return ShareCardSpots::id(ShareCardSpot::myStreak);
    case ShareProgressCard::thisWeek: return ShareCardSpots::id(ShareCardSpot::thisWeek);
    case ShareProgressCard::myWords: break;
    }
    return ShareCardSpots::id(ShareCardSpot::myWords);
}
}  // namespace

ShareResultsModel::ShareResultsModel(QObject* parent) : QObject(parent) {
    // Whole milliseconds: the division drops the remaining microseconds.
    nowMs_ = double(clockPod().now().micros / 1000);
    guarded(shareResultsLog(), QStringLiteral("Opening the share results"), [this] {
        language_ = statsShareDataPod().language();
        // The task is dropped at the end of the lambda, but a QCoro coroutine runs on without it,
        // so the constructor does not wait for the data.
        auto loading = load();
    });
}

QCoro::Task<void> ShareResultsModel::load() {
    QPointer<ShareResultsModel> self(this);
    std::optional<StatsShareData> data;
    try {
        auto loading = statsShareDataPod().load();
        data = co_await std::move(loading);
    } catch (const std::exception& e) {
        shareResultsLog().error(QStringLiteral("Failed to compute the share data"), LogError(e));
    }
    // After the wait the model may be gone; no member may be touched before this check.
    if (!self) co_return;
    if (data) data_ = std::move(data);
    else failed_ = true;
    emit changed();
}

void ShareResultsModel::setData(StatsShareData data, ShareCardLanguage language, double nowMs) {
    data_ = std::move(data);
    language_ = std::move(language);
    nowMs_ = nowMs;
    failed_ = false;
    emit changed();
}

std::vector<ShareProgressCard> ShareResultsModel::offered() const {
    // The words card is offered even without data, so the list is never empty and selected() can
    // use front(). The other two need a streak or a week total above 0.
    std::vector<ShareProgressCard> out{ShareProgressCard::myWords};
    if (data_ && data_->streak > 0) out.push_back(ShareProgressCard::myStreak);
    if (data_ && data_->week.total() > 0) out.push_back(ShareProgressCard::thisWeek);
    return out;
}

QStringList ShareResultsModel::cards() const {
    QStringList out;
    for (auto c : offered()) out << idOf(c);
    return out;
}

QString ShareResultsModel::selected() const {
    const auto list = offered();
    // A card no longer offered falls back to the first.
    return idOf(std::find(list.begin(), list.end(), selected_) != list.end() ? selected_ : list.front());
}

void ShareResultsModel::select(const QString& id) {
    // An id that is unknown or not offered, or that is already selected, changes nothing and emits
    // nothing.
    for (auto c : offered())
        if (idOf(c) == id && c != selected_) {
            selected_ = c;
            emit changed();
        }
}

ShareResultsModel::Caption ShareResultsModel::caption() const {
    const QString id = selected();
    // Before the data arrives the defaults stand in, so the words caption gets a count of 0.
    const StatsShareData data = data_.value_or(StatsShareData{});
    if (id == idOf(ShareProgressCard::thisWeek))
        return {ShareCardSpot::thisWeek, QStringLiteral("share_card.caption.week"), data.week.total()};
    if (id == idOf(ShareProgressCard::myStreak))
        return {ShareCardSpot::myStreak, QStringLiteral("share_card.caption.streak"), data.streak};
    return {ShareCardSpot::myWords, QStringLiteral("share_card.caption.my_words"), data.practisedCount};
}

QString ShareResultsModel::cardFile() const {
    const QString id = selected();
    if (id == idOf(ShareProgressCard::thisWeek)) return QStringLiteral("features/share_card/WeekShareCard.qml");
    if (id == idOf(ShareProgressCard::myStreak)) return QStringLiteral("features/share_card/StreakShareCard.qml");
    return QStringLiteral("features/share_card/WordsShareCard.qml");
}

QVariantMap ShareResultsModel::cardProperties() const {
    if (!data_) return {};
    return {{QStringLiteral("stats"), data_->toVariant()},
            {QStringLiteral("now"), nowMs_},
            {QStringLiteral("language"), language_.toVariant()}};
}

ShareCardView ShareResultsModel::cardView() const {
    QVariantMap properties = cardProperties();
    // ShareCardView carries the language in a field of its own, so the copy meant for the
    // on-screen card is taken out of the properties.
    properties.remove(QStringLiteral("language"));
    return ShareCardView{cardFile(), properties, language_, {}};
}

void ShareResultsModel::share(QQuickItem* context) {
    guarded(shareResultsLog(), QStringLiteral("Sharing the progress card"), [this, context] {
        // A second tap during a running share is ignored, and without data there is no card to
        // share.
        if (sharing_ || !data_) return;
        auto running = runShare(context);
    });
}

QCoro::Task<void> ShareResultsModel::runShare(QPointer<QQuickItem> context) {
    QPointer<ShareResultsModel> self(this);
    // Set before the first wait: the coroutine runs up to there inside share(), so the next call
    // already finds the flag.
    sharing_ = true;
    emit changed();
    const Caption c = caption();
    // The count goes in twice, as a number that selects the plural form and as the text put into
    // the sentence.
    const QString text = i18nServicePod().translatePlural(c.key, double(c.count), {QString::number(c.count)});
    try {
        auto sharing = shareCard(context, text, cardView(), c.spot);
        co_await std::move(sharing);
    } catch (const std::exception& e) {
        shareResultsLog().error(QStringLiteral("Failed to share the progress card"), LogError(e));
    }
    if (!self) co_return;
    // Reached after a logged exception too, so a failed share does not block the next one.
    sharing_ = false;
    emit changed();
}

}  // namespace tavirol
