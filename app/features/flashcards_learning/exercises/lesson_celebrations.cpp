/*
 * Computes the milestone overlay's sizes and curves, turns lesson answers into treat badges and
 * recolours animation JSON. An engine change is reduced to a pair of answers and treats; if the
 * pair differs from the last one, the counter decides whether a badge is due, and the badge stays
 * listed until QML reports it done. Tinting reads a local file, walks the parsed JSON and returns
 * a data address. Sizes and tinted addresses are cached in static tables shared by all callers.
 */
#include "features/flashcards_learning/exercises/lesson_celebrations.h"

#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "shared/components/lesson_engine.h"
#include "shared/helpers/guarded.h"
#include "shared/models/flashcards_session_treats.h"

#include "shared/utils/json.h"

#include <QFile>
#include <QHash>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavirol {

namespace MilestoneOverlayMath {

namespace {
double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }
double easeInOutSine(double t) { return -(std::cos(std::numbers::pi * t) - 1) / 2; }
// The emphasized ease-in-out: a cubic Bezier (0.2, 0, 0, 1) solved for x.
double emphasized(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const auto bez = [](double a, double b, double t) { return 3 * a * (1 - t) * (1 - t) * t + 3 * b * (1 - t) * t * t + t * t * t; };
    double lo = 0, hi = 1, t = x;
    // bez(0.2, 0.0, t) is the curve's x, which rises steadily with t, so 40 halvings of the
    // interval pin down the t that belongs to x. The return line then evaluates the curve's y at
    // that t.
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (bez(0.2, 0.0, t) < x) lo = t;
        else hi = t;
    }
    return bez(0.0, 1.0, t);
}
// Stays 0 until v = 0.7 and reaches 1 at v = 1; opacity and scale share it, so the content grows
// as it fades.
double fadeOut(double v) { return emphasized(std::clamp((v - 0.7) / 0.3, 0.0, 1.0)); }
}  // namespace

// A width of 400 gives 456; 300 would give 342 and is raised to 390, and 600 would give 684 and is
// cut to 620.
double overlaySize(double w) { return std::clamp(w * 1.14, 390.0, 620.0); }
double glowSize(double w) { return 0.9 * overlaySize(w); }

QString subtitleKey(int count) {
    // Each limit belongs to the band above it: 9 gives band 0, 10 gives band 1, and 25 or more
    // gives band 4.
    const int band = count < 10 ? 0 : count < 15 ? 1 : count < 20 ? 2 : count < 25 ? 3 : 4;
    return QStringLiteral("learning_pages.milestone.overlay.subtitle.%1").arg(band);
}

double opacityAt(double raw) {
    const double v = std::clamp(raw, 0.0, 1.0);
    if (v < 0.18) return easeOutCubic(v / 0.18);
    if (v < 0.7) return 1;
    return 1 - fadeOut(v);
}

double scaleAt(double raw) {
    const double v = std::clamp(raw, 0.0, 1.0);
    // Grows from 0.5 to 0.92 at v = 0.2, the value the next stretch starts from.
    if (v < 0.2) return 0.5 + 0.42 * easeOutCubic(v / 0.2);
    if (v < 0.7) {
        const double d = (v - 0.2) / 0.5;
        return 0.92 + 0.2 * easeInOutSine(d) + 0.028 * std::sin(1.35 * std::numbers::pi * d);
    }
    // Ends at 1.12 + 1.38 = 2.5 when v reaches 1.
    return 1.12 + 1.38 * fadeOut(v);
}

}  // namespace MilestoneOverlayMath

std::optional<std::int64_t> TreatsBurstCounter::next(std::int64_t answers, std::int64_t earned) {
    // When the earnings fall, the baseline falls with them. After a badge at 10 earned, a drop to
    // 8 and a rise to 20 make the next badge 12.
    lastEarned_ = std::min(lastEarned_, earned);
    const std::int64_t bucket = answers / every_;
    // With every_ at 5, answers 5 to 9 share bucket 1 and only the first call in it gets further.
    // lastBucket_ never goes down, so falling to 4 answers and returning to 5 brings no second
    // badge.
    if (bucket <= lastBucket_) return std::nullopt;
    // The bucket is used up even if nothing was earned in it; that stretch then passes without a
    // badge.
    lastBucket_ = bucket;
    const std::int64_t delta = earned - lastEarned_;
    lastEarned_ = earned;
    if (delta > 0) return delta;
    return std::nullopt;
}

std::pair<std::int64_t, std::int64_t> lessonTreatsSoFar(const std::vector<RepetitionAction>& actions,
                                                        const TreatsAmounts& amounts, std::int64_t leftToday) {
    const SessionTreatSummary s = SessionTreatSummary::fromActions(actions, SessionCompletionStatus::partial);
    const std::int64_t raw = s.answers * amounts.answer + s.objectiveCorrect * amounts.objectiveCorrect;
    // The outer max keeps the result at zero or above even if leftToday is negative; 12 earned
    // with 9 left gives 9.
    return {s.answers, std::max<std::int64_t>(0, std::min(raw, leftToday))};
}

namespace {
const DevLogger& treatsBurstsLog() {
    static const DevLogger log(QStringLiteral("treats_lesson_bursts"));
    return log;
}
// The treats of the answers so far; none when the amounts cannot be read.
std::pair<std::int64_t, std::int64_t> lessonTreatsNow(const LessonEngine& engine, std::int64_t leftToday) {
    return guarded(treatsBurstsLog(), QStringLiteral("Reading the treat amounts"), [&] {
        return lessonTreatsSoFar(engine.answeredActions(), lessonTreatsSourcePod().amounts(), leftToday);
    }, std::pair<std::int64_t, std::int64_t>{});
}
}  // namespace

TreatsLessonBurstsModel::TreatsLessonBurstsModel(QObject* parent)
    : QObject(parent),
      engine_(lessonEnginePod.get()),
      leftToday_(guarded(treatsBurstsLog(), QStringLiteral("Reading the treats left today"),
                         [] { return lessonTreatsSourcePod().studyTreatsLeftToday(); }, std::int64_t{0})) {
    // Taken before connecting, so the first change that alters neither number is ignored.
    last_ = lessonTreatsNow(*engine_, leftToday_);
    connect(engine_.get(), &LessonEngine::changed, this, &TreatsLessonBurstsModel::onEngineChanged);
}

void TreatsLessonBurstsModel::onEngineChanged() {
    const auto now = lessonTreatsNow(*engine_, leftToday_);
    if (now == last_) return;
    last_ = now;
    const auto amount = counter_.next(now.first, now.second);
    if (!amount) return;
    // The id lets QML end one particular badge while others are still in flight.
    bursts_.emplace_back(nextId_++, *amount);
    lessonEffectsPod().playTreatLandSound();
    lessonEffectsPod().lightHaptic();
    emit changed();
}

QVariantList TreatsLessonBurstsModel::bursts() const {
    QVariantList out;
    for (const auto& [id, amount] : bursts_) {
        QVariantMap b;
        b.insert(QStringLiteral("id"), id);
        b.insert(QStringLiteral("amount"), static_cast<qlonglong>(amount));
        out << b;
    }
    return out;
}

void TreatsLessonBurstsModel::burstDone(int id) {
    const auto it = std::find_if(bursts_.begin(), bursts_.end(), [id](const auto& b) { return b.first == id; });
    if (it == bursts_.end()) return;
    bursts_.erase(it);
    emit changed();
}

namespace LottieTint {

namespace {
void paint(Json& colour, const QColor& tint) {
    // A colour is [r, g, b] or [r, g, b, a]; the alpha stays.
    const auto apply = [&](Json& value) {
        if (!value.is_array() || value.size() < 3) return;
        value[0] = tint.redF();
        value[1] = tint.greenF();
        value[2] = tint.blueF();
    };
    if (!colour.is_object() || !colour.contains("k")) return;
    Json& k = colour["k"];
    // A fixed colour holds its numbers directly in "k"; an animated one holds keyframe objects
    // there, with the colours in their "s" and "e" values.
    if (k.is_array() && !k.empty() && k[0].is_number()) {
        apply(k);
        return;
    }
    if (!k.is_array()) return;
    for (Json& frame : k) {
        if (!frame.is_object()) continue;
        if (frame.contains("s")) apply(frame["s"]);
        if (frame.contains("e")) apply(frame["e"]);
    }
}

void walk(Json& node, const QColor& tint) {
    if (node.is_object()) {
        const auto type = node.find("ty");
        if (type != node.end() && type->is_string() && (*type == "fl" || *type == "st") && node.contains("c"))
            paint(node["c"], tint);
        // Goes on below a painted node too, since shapes can be nested at any depth in groups and
        // layers.
        for (auto& [key, child] : node.items()) walk(child, tint);
    } else if (node.is_array()) {
        for (Json& child : node) walk(child, tint);
    }
}
}  // namespace

QByteArray tinted(const QByteArray& animation, const QColor& tint) {
    // The last argument makes the parser return a discarded value instead of throwing on bad JSON.
    Json doc = Json::parse(animation.constBegin(), animation.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return animation;
    walk(doc, tint);
    const std::string out = doc.dump();
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace LottieTint

namespace {
// A local animation file (a file or a resource); nothing for any other address.
std::optional<QByteArray> readAnimation(const QUrl& source) {
    // QFile opens resources by a path that begins with a colon, so the qrc scheme is swapped for
    // one.
    const QString path = source.isLocalFile()                       ? source.toLocalFile()
                         : source.scheme() == QLatin1String("qrc") ? u':' + source.path()
                                                                   : QString();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}
}  // namespace

QSizeF MilestoneOverlayGeometry::animationSize(const QUrl& source) const {
    static QHash<QString, QSizeF> sizes;
    if (const auto it = sizes.constFind(source.toString()); it != sizes.constEnd()) return *it;
    const auto text = readAnimation(source);
    // A failed read returns before anything is stored, so the next call tries the file again.
    if (!text) return {};
    const Json doc = Json::parse(text->constBegin(), text->constEnd(), nullptr, false);
    QSizeF size;
    // is_object must come first, because value() throws on other kinds of JSON, a failed parse
    // included.
    if (doc.is_object() && doc.value("w", Json()).is_number() && doc.value("h", Json()).is_number())
        size = QSizeF(doc["w"].get<double>(), doc["h"].get<double>());
    sizes.insert(source.toString(), size);
    return size;
}

QUrl MilestoneOverlayGeometry::tintedAnimation(const QUrl& source, const QColor& tint) const {
    static QHash<QString, QUrl> made;
    // The colour is part of the key, so one file can be kept in several tints.
    const QString key = source.toString() + u'|' + tint.name(QColor::HexArgb);
    if (const auto it = made.constFind(key); it != made.constEnd()) return *it;
    const auto text = readAnimation(source);
    if (!text) return {};
    QUrl url(QStringLiteral("data:application/json;base64,") +
             QString::fromLatin1(LottieTint::tinted(*text, tint).toBase64()));
    made.insert(key, url);
    return url;
}

}  // namespace tavirol
