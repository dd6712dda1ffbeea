/*
 * Exposes the memory bar and the answer history to QML. For the bar, restart() takes a snapshot of
 * value, time and drain, and update() derives the shown fill, bucket and text from that snapshot
 * and the clock; the timer, the setters and a language change all end in update(). A change to an
 * input of the memory calculation therefore needs restart(), while one that affects only the text
 * can do with update(). The history model keeps just the stored string and builds its lists on
 * each read.
 */
#include "features/term_view/term_memory_bar.h"

#include "base/time/clock.h"
#include "services/i18n/i18n_service.h"

#include <QLocale>

namespace tavirol {

namespace {

Instant now() { return clockPod().now(); }

QString translated(const QString& key, const QStringList& args = {}) {
    try {
        return i18nServicePod().translate(key, args);
    } catch (const std::exception&) {
        // When translating throws, the key itself is shown, so a bar or chip still gets a text.
        return key;
    }
}

}  // namespace

TermTileProgressModel::TermTileProgressModel(QObject* parent) : QObject(parent) {
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &TermTileProgressModel::update);
    // nextReviewText_ is stored already translated, so a new language has to build it again.
    followInterfaceLanguage(this, [this] { update(); });
    restart();
}

void TermTileProgressModel::setInputs(const TermMemoryInputs& in) {
    in_ = in;
    // Restarting before the signal lets its handlers read a bar that matches the new inputs.
    // Setting all inputs here costs one restart, where the single setters need one each.
    restart();
    emit inputsChanged();
}

void TermTileProgressModel::setLastReview(const QDateTime& v) {
    in_.lastReview = Instant::fromDateTime(v);
    restart();
    emit inputsChanged();
}

void TermTileProgressModel::setNextReview(const QDateTime& v) {
    in_.nextReview = Instant::fromDateTime(v);
    restart();
    emit inputsChanged();
}

void TermTileProgressModel::setMemoryStability(double v) {
    // Zero counts as a stability. NaN fails the comparison and, like a negative value, selects the
    // standard curve.
    in_.memoryStability = v >= 0 ? std::optional<double>(v) : std::nullopt;
    restart();
    emit inputsChanged();
}

void TermTileProgressModel::setIsNew(bool v) {
    in_.isNew = v;
    restart();
    emit inputsChanged();
}

void TermTileProgressModel::setLearned(bool v) {
    in_.learned = v;
    restart();
    emit inputsChanged();
}

void TermTileProgressModel::setShowNextReview(bool v) {
    showNextReview_ = v;
    // Only the text depends on this flag, so the running drain keeps its start.
    update();
    emit inputsChanged();
}

void TermTileProgressModel::setAnimate(bool v) {
    animate_ = v;
    restart();
    emit inputsChanged();
}

void TermTileProgressModel::setActive(bool v) {
    if (v == active_) return;
    active_ = v;
    // Catches up at once with the time spent off screen. The drain's start stays as it was, so the
    // fill is where it would be had the tick run on.
    update();
    updateTimer();
    emit inputsChanged();
}

void TermTileProgressModel::setTickMs(int ms) {
    // A QTimer with interval 0 fires on each pass of the event loop, so 1 ms is the least allowed.
    tick_.setInterval(std::max(1, ms));
    emit inputsChanged();
}

void TermTileProgressModel::restart() {
    // One reading of the clock serves all three fields, so start value and drain describe the same
    // moment. They must be set before update(), which reads them.
    const Instant t = now();
    startValue_ = TermMemory::retention(in_, t);
    startedAt_ = t;
    drainMs_ = TermMemory::drainMillis(in_, t);
    update();
    updateTimer();
}

void TermTileProgressModel::updateTimer() {
    // An empty or a learned bar has nothing to drain, so no tick is spent on it.
    const bool run = animate_ && active_ && startValue_ && *startValue_ > 0 && !in_.learned;
    // Calling start() on a running timer would begin its interval anew, so it is left alone.
    if (run && !tick_.isActive()) tick_.start();
    if (!run) tick_.stop();
}

std::optional<double> TermTileProgressModel::value() const { return current_; }

double TermTileProgressModel::fill() const {
    if (in_.learned) return 1.0;
    return current_.value_or(0.0);
}

void TermTileProgressModel::update() {
    const Instant t = now();
    if (!startValue_) {
        current_.reset();
    } else if (animate_) {
        // The time is measured from startedAt_, not summed over ticks, so late or missed ticks add
        // no error. From 0.9 with a drain of 4 days, the fill after 1 day is 0.675.
        current_ = TermMemory::fillAt(*startValue_, drainMs_, t.millis() - startedAt_.millis());
    } else {
        // Without animation the value stays as restart() found it; the next-review text still
        // follows the clock.
        current_ = startValue_;
    }
    bucket_ = TermMemory::bucketOf(current_, in_.learned);
    nextReviewText_.clear();
    if (const auto line = TermMemory::nextReviewLine(in_, showNextReview_, t)) {
        if (line->relative.key.isEmpty()) {
            nextReviewText_ = translated(line->key);
        } else {
            const QString relative = translated(line->relative.key, line->relative.argument
                                                               ? QStringList{QString::number(*line->relative.argument)}
                                                               : QStringList{});
            // The review time is shown in the user's time zone, while the getters hand it out in
            // UTC.
            const QDateTime local = in_.nextReview.toLocal();
            const QLocale locale;
            const QString at = locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
                               locale.toString(local.time(), QLocale::ShortFormat);
            nextReviewText_ = translated(line->key, {relative, at});
        }
    }
    // An empty bar can't fill again before the next restart(), which also decides anew about the
    // timer.
    if (!current_ || *current_ <= 0) tick_.stop();
    emit barChanged();
}

// ---- TermRepetitionsModel ------------------------------------------------------------------

TermRepetitionsModel::TermRepetitionsModel(QObject* parent) : QObject(parent) {
    // The chips are translated when read, so the signal alone makes the view fetch them in the new
    // language.
    followInterfaceLanguage(this, [this] { emit changed(); });
}

void TermRepetitionsModel::setHistory(const QString& v) {
    if (v == history_) return;
    history_ = v;
    emit changed();
}

void TermRepetitionsModel::setAnswers(const std::vector<TermRepetition>& answers) {
    QString h;
    for (auto a : answers) h.append(QChar(TermRepetitions::toChar(a)));
    // Going through setHistory() means that an unchanged list of answers sends no signal.
    setHistory(h);
}

QVariantList TermRepetitionsModel::dots() const {
    QVariantList out;
    for (const auto& d : TermHistory::dots(TermRepetitions::fromString(history_)))
        out.append(QVariantMap{{QStringLiteral("fill"), d.fill}, {QStringLiteral("check"), d.check}});
    return out;
}

QVariantList TermRepetitionsModel::chips() const {
    QVariantList out;
    for (const auto& c : TermHistory::chips(TermRepetitions::fromString(history_)))
        out.append(QVariantMap{{QStringLiteral("text"), translated(c.key, {QString::number(c.count)})},
                               {QStringLiteral("textColor"), c.textColor},
                               {QStringLiteral("fillColor"), c.fillColor}});
    return out;
}

}  // namespace tavirol
