/*
 * Connects QML components to the feature reveal providers and draws the tooltip's pointer. Both
 * watch classes work alike: a setter resolves names to enum values, replaces the subscriptions,
 * announces the new input and calls update(). That method reads the providers again and emits only
 * when the resulting flag differs. The subscriptions call the same update() later, so the flag has
 * a single place where it changes.
 */
#include "features/feature_reveal/feature_reveal_watch.h"

#include "services/firebase/cloud_support.h"
#include "shared/services/feature_reveal_service.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tavirol {

namespace {
// Maps the names written in QML to elements. An element missing here cannot be watched, because
// its name resolves to nothing. The table is built on first use.
const std::vector<std::pair<const char*, HighlightedWidget>>& widgetNames() {
    static const std::vector<std::pair<const char*, HighlightedWidget>> names{
        {"exploreNavigationTabButton", HighlightedWidget::exploreNavigationTabButton},
        {"addWordTabButton", HighlightedWidget::addWordTabButton},
        {"homeMenuTileWords", HighlightedWidget::homeMenuTileWords},
        {"audioNavigationTabButton", HighlightedWidget::audioNavigationTabButton},
        {"createStoryWidget", HighlightedWidget::createStoryWidget},
        {"createAudioListWidget", HighlightedWidget::createAudioListWidget},
        {"exploreScreenPublicDeckTab", HighlightedWidget::exploreScreenPublicDeckTab},
    };
    return names;
}
}  // namespace

HighlightWatch::HighlightWatch(QObject* parent) : QObject(parent) {}

std::optional<HighlightedWidget> HighlightWatch::widgetOf(const QString& name) {
    for (const auto& [text, widget] : widgetNames())
        if (name == QLatin1String(text)) return widget;
    return std::nullopt;
}

void HighlightWatch::setWidgets(const QStringList& names) {
    // The comparison includes the order, so the same names rearranged count as a change and
    // subscribe again.
    if (names == names_) return;
    // The names are kept exactly as given, unknown ones included, so the property reads back what
    // was set; widgets_ holds only those recognised.
    names_ = names;
    widgets_.clear();
    subscriptions_.clear();
    for (const auto& name : names) {
        const auto widget = widgetOf(name);
        if (!widget) continue;
        widgets_.push_back(*widget);
        // The QPointer turns null once the watch is destroyed, so a late notification does
        // nothing.
        subscriptions_.push_back(isWidgetHighlightedProvider.listen(*widget, [self = QPointer(this)] {
            if (self) self->update();
        }));
    }
    emit widgetsChanged();
    update();
}

void HighlightWatch::update() {
    bool any = false;
    // Reading stops at the first highlighted element: with the second of three highlighted, the
    // third is not read. It is still followed, since the subscriptions are made in setWidgets. An
    // empty list gives false.
    for (auto widget : widgets_) any = any || isWidgetHighlightedProvider(widget).valueOr(false);
    if (any == highlighted_) return;
    highlighted_ = any;
    emit highlightedChanged();
}

FeatureTooltipWatch::FeatureTooltipWatch(QObject* parent) : QObject(parent) {}

std::optional<FeatureRevealCode> FeatureTooltipWatch::codeOf(const QString& name) {
    for (auto code : FeatureRevealCodes::all())
        if (FeatureRevealCodes::name(code) == name) return code;
    return std::nullopt;
}

void FeatureTooltipWatch::setCode(const QString& code) {
    if (code == code_) return;
    code_ = code;
    feature_ = codeOf(code);
    // Dropped before the test, so an unknown or empty code does not go on following the previous
    // feature. The update() below then sets current to false.
    subscription_.reset();
    if (feature_) {
        subscription_ = isCurrentFeatureProvider.listen(*feature_, [self = QPointer(this)] {
            if (self) self->update();
        });
    }
    emit codeChanged();
    update();
}

void FeatureTooltipWatch::update() {
    const bool now = feature_ && isCurrentFeatureProvider(*feature_).valueOr(false);
    if (now == current_) return;
    current_ = now;
    emit currentChanged();
}

void FeatureTooltipWatch::reveal() {
    if (!feature_) return;
    auto service = featureRevealServicePod.get();
    // The current flag is not touched here; it changes when the subscription reports the
    // provider's new value.
    auto task = service->revealFeature(*feature_);
    cloud_support::startDetached(std::move(task), DevLogger(QStringLiteral("feature_reveal")),
                                 QStringLiteral("Revealing the feature failed"));
}

Triangle::Triangle(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // Only the default size; paint() fills whatever width and height the item is given.
    setImplicitWidth(10);
    setImplicitHeight(10);
    setAntialiasing(true);
}

void Triangle::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    emit colorChanged();
    // Here update() is Qt Quick's request for a repaint, not a re-reading of providers as in the
    // watches above.
    update();
}

void Triangle::setPointsUp(bool up) {
    if (up == pointsUp_) return;
    pointsUp_ = up;
    emit pointsUpChanged();
    update();
}

// At 10 by 10 the corners are (5,0), (10,10) and (0,10) pointing up, and (0,0), (10,0) and (5,10)
// pointing down, as y grows downwards.
void Triangle::paint(QPainter* painter) {
    const qreal w = width(), h = height();
    QPainterPath path;
    if (pointsUp_) {
        path.moveTo(w / 2, 0);
        path.lineTo(w, h);
        path.lineTo(0, h);
    } else {
        path.moveTo(0, 0);
        path.lineTo(w, 0);
        path.lineTo(w / 2, h);
    }
    path.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, color_);
}

}  // namespace tavirol
