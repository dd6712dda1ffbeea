/*
 * Implements layering, interpolation and geometry for the style records. Layering runs in two
 * directions: for button styles the earlier style wins, while for input and box decorations the
 * later one does. Each mergeAll() folds its list from left to right, starting from a default
 * record, so an empty list gives that default. Interpolation works on colours, sides, radii and
 * borders through one shared linear formula. The remaining functions compute list entry effects
 * and the slider track from their arguments alone.
 */
#include "core/theme/decorations.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

namespace {
// Copies only into an empty optional. A value that is set, even false or a transparent colour,
// counts as present and stays.
template <class T>
void fillGap(std::optional<T>& mine, const std::optional<T>& theirs) {
    if (!mine && theirs) mine = theirs;
}
// The opposite rule to fillGap: a set value on the other side replaces this one, and an unset one
// leaves it alone.
template <class T>
void takeLater(std::optional<T>& mine, const std::optional<T>& theirs) {
    if (theirs) mine = theirs;
}
double lerpD(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    // Rounds to the nearest integer and clamps, so a t outside 0 to 1 cannot leave the channel
    // range. From 0 to 255, t = 0.5 gives 127.5 and so 128, while t = 1.2 gives 306 and so 255.
    auto mix = [t](int x, int y) { return std::clamp(static_cast<int>(std::lround(lerpD(x, y, t))), 0, 255); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

BorderSide BorderSide::lerp(const BorderSide& a, const BorderSide& b, double t) {
    // The width is held at zero or above: from 1 to 0 at t = 1.5 the formula gives -0.5, which
    // becomes 0.
    return {lerpColor(a.color, b.color, t), std::max(0.0, lerpD(a.width, b.width, t))};
}

// Overrides must come before the base style: backgroundColor(red) merged with filledPrimary stays
// red and takes the other colours from filledPrimary. Properties move as a whole, so a set
// textStyle is not completed field by field. A member added to ButtonStyle needs a line here, or
// the other style's value is lost.
ButtonStyle ButtonStyle::merge(const ButtonStyle& o) const {
    ButtonStyle r = *this;
    fillGap(r.textStyle, o.textStyle);
    fillGap(r.backgroundColor, o.backgroundColor);
    fillGap(r.foregroundColor, o.foregroundColor);
    fillGap(r.iconColor, o.iconColor);
    fillGap(r.overlayColor, o.overlayColor);
    fillGap(r.disabledBackgroundColor, o.disabledBackgroundColor);
    fillGap(r.disabledForegroundColor, o.disabledForegroundColor);
    fillGap(r.side, o.side);
    fillGap(r.padding, o.padding);
    fillGap(r.minimumSize, o.minimumSize);
    fillGap(r.maximumSize, o.maximumSize);
    fillGap(r.cornerRadius, o.cornerRadius);
    fillGap(r.splash, o.splash);
    fillGap(r.visualDensity, o.visualDensity);
    return r;
}

ButtonStyle ButtonStyleListX::mergeAll(const std::vector<ButtonStyle>& styles) {
    ButtonStyle r;
    for (const auto& s : styles) r = r.merge(s);
    return r;
}

// The values follow the member order of CornerRadii, clockwise from the top left. Nothing is
// clamped, so a t outside 0 to 1 can give a negative radius.
CornerRadii CornerRadii::lerp(const CornerRadii& a, const CornerRadii& b, double t) {
    return {lerpD(a.topLeft, b.topLeft, t), lerpD(a.topRight, b.topRight, t), lerpD(a.bottomRight, b.bottomRight, t),
            lerpD(a.bottomLeft, b.bottomLeft, t)};
}

EdgeInsets InputBorder::dimensions() const {
    switch (kind) {
    case InputBorderKind::none: return {};
    case InputBorderKind::outline: return EdgeInsets::all(side.width);
    case InputBorderKind::underline:
    // Only the bottom edge takes space, which is what keeps outlineMixed laid out like an
    // underline although it is drawn all round.
    case InputBorderKind::outlineMixed: return EdgeInsets{0, 0, 0, side.width};
    }
    return {};
}

// Insets by half the side width so that a stroke centred on the result stays within the field. A
// 100 by 40 field with width 2 gives a rectangle at (1, 1) of 98 by 38. The kind is not looked at.
QRectF InputBorder::paintRect(const QRectF& field) const {
    const double h = side.width / 2.0;
    return field.adjusted(h, h, -h, -h);
}

// Kind and radii are kept; without a new side the result is a plain copy.
InputBorder InputBorder::copyWith(std::optional<BorderSide> newSide) const {
    InputBorder r = *this;
    if (newSide) r.side = *newSide;
    return r;
}

InputBorder InputBorder::scale(double t) const {
    InputBorder r = *this;
    r.side = side.scale(t);
    return r;
}

// Either pointer may be null. A missing end makes the other border's side grow or shrink: with
// only a, t = 0.25 leaves 75 % of its width, and with only b it gives 25 %. Callers must handle an
// empty result, which means that the kinds differ or both ends are missing.
std::optional<InputBorder> InputBorder::lerp(const InputBorder* a, const InputBorder* b, double t) {
    if (a && b) {
        if (a->kind != b->kind) return std::nullopt;
        return InputBorder{a->kind, BorderSide::lerp(a->side, b->side, t), CornerRadii::lerp(a->radii, b->radii, t)};
    }
    if (a) return a->scale(1.0 - t);
    if (b) return b->scale(t);
    return std::nullopt;
}

InputDecoration InputDecoration::merge(const InputDecoration& o) const {
    InputDecoration r;  // only the listed properties are carried
    // Tests whether the later optional holds a value, not what the value is, so a set false or an
    // empty text still wins.
    auto pick = [](auto& out, const auto& earlier, const auto& later) { out = later ? later : earlier; };
    pick(r.icon, icon, o.icon);
    pick(r.labelText, labelText, o.labelText);
    pick(r.labelStyle, labelStyle, o.labelStyle);
    pick(r.floatingLabelStyle, floatingLabelStyle, o.floatingLabelStyle);
    pick(r.helperText, helperText, o.helperText);
    pick(r.helperStyle, helperStyle, o.helperStyle);
    pick(r.helperMaxLines, helperMaxLines, o.helperMaxLines);
    pick(r.hintText, hintText, o.hintText);
    pick(r.hintStyle, hintStyle, o.hintStyle);
    pick(r.hintMaxLines, hintMaxLines, o.hintMaxLines);
    pick(r.errorText, errorText, o.errorText);
    pick(r.errorStyle, errorStyle, o.errorStyle);
    pick(r.errorMaxLines, errorMaxLines, o.errorMaxLines);
    pick(r.floatingLabelBehavior, floatingLabelBehavior, o.floatingLabelBehavior);
    pick(r.isDense, isDense, o.isDense);
    pick(r.contentPadding, contentPadding, o.contentPadding);
    pick(r.prefixIcon, prefixIcon, o.prefixIcon);
    pick(r.prefix, prefix, o.prefix);
    pick(r.prefixText, prefixText, o.prefixText);
    pick(r.prefixStyle, prefixStyle, o.prefixStyle);
    pick(r.suffixIcon, suffixIcon, o.suffixIcon);
    pick(r.suffix, suffix, o.suffix);
    pick(r.suffixText, suffixText, o.suffixText);
    pick(r.suffixStyle, suffixStyle, o.suffixStyle);
    pick(r.counter, counter, o.counter);
    pick(r.counterText, counterText, o.counterText);
    pick(r.counterStyle, counterStyle, o.counterStyle);
    pick(r.filled, filled, o.filled);
    pick(r.fillColor, fillColor, o.fillColor);
    pick(r.focusColor, focusColor, o.focusColor);
    pick(r.hoverColor, hoverColor, o.hoverColor);
    pick(r.errorBorder, errorBorder, o.errorBorder);
    pick(r.focusedBorder, focusedBorder, o.focusedBorder);
    pick(r.focusedErrorBorder, focusedErrorBorder, o.focusedErrorBorder);
    pick(r.disabledBorder, disabledBorder, o.disabledBorder);
    pick(r.enabledBorder, enabledBorder, o.enabledBorder);
    pick(r.border, border, o.border);
    pick(r.semanticCounterText, semanticCounterText, o.semanticCounterText);
    pick(r.alignLabelWithHint, alignLabelWithHint, o.alignLabelWithHint);
    // These plain flags have no unset state, so the later decoration decides even when it left
    // them at their defaults: a disabled decoration merged with a default one comes out enabled.
    // maintainHintHeight is taken from neither side.
    r.isCollapsed = o.isCollapsed;
    r.enabled = o.enabled;
    r.maintainHintHeight = true;
    return r;
}

InputDecoration InputDecorationListX::mergeAll(const std::vector<InputDecoration>& decorations) {
    InputDecoration r;
    for (const auto& d : decorations) r = r.merge(d);
    return r;
}

BoxDecoration BoxDecoration::merge(const BoxDecoration& o) const {
    BoxDecoration r = *this;
    takeLater(r.color, o.color);
    takeLater(r.border, o.border);
    takeLater(r.borderRadius, o.borderRadius);
    // The shadow list is replaced as a whole; shadows from both sides are not combined.
    takeLater(r.boxShadow, o.boxShadow);
    takeLater(r.gradient, o.gradient);
    // A plain member without an unset state, so a circle merged with a decoration that names no
    // shape becomes a rectangle. In mergeAll() the last entry decides.
    r.shape = o.shape;
    return r;
}

BoxDecoration DecorationsX::mergeAll(const std::vector<BoxDecoration>& decorations) {
    BoxDecoration r;
    for (const auto& d : decorations) r = r.merge(d);
    return r;
}

// Both effects share one delay and so start together; index 3 with the multiplier 200 waits 600
// ms. The item fades from 0 to full opacity while it moves from a tenth of its own height off to
// its final place.
std::vector<AnimationEffect> AppAnimationsV1::fadeVerticalSlide(int index, int delayMultiplier) {
    const int delay = index * delayMultiplier;
    return {
        AnimationEffect{AnimationEffect::Kind::fade, delay, QPointF(0, 0), QPointF(1, 0)},
        AnimationEffect{AnimationEffect::Kind::slide, delay, QPointF(0, -0.1), QPointF(0, 0)},
    };
}

// Leaves one overlay radius free at each end and centres the track vertically. A 200 by 48 slider
// with radius 12 and no track height gives left 12, top 23, width 176 and height 2.
QRectF UniformRoundedTrackShape::getPreferredRect(const QSizeF& slider, const SliderThemeValues& theme,
                                                  QPointF offset, bool /*isEnabled*/) {
    const double trackHeight = theme.trackHeight.value_or(2.0);
    const double overlayWidth = 2.0 * theme.overlayRadius.value_or(0.0);
    const double top = offset.y() + (slider.height() - trackHeight) / 2.0;
    const double left = offset.x() + overlayWidth / 2.0;
    // An overlay wider than the slider gives an empty track instead of a negative width.
    const double width = std::max(0.0, slider.width() - overlayWidth);
    return QRectF(left, top, width, trackHeight);
}

// Half the height turns the ends into semicircles.
double UniformRoundedTrackShape::cornerRadius(const QRectF& track) { return track.height() / 2.0; }

QColor UniformRoundedTrackShape::fillColor(const SliderThemeValues& theme) {
    return theme.inactiveTrackColor.value_or(argb(0xFF9E9E9E));
}

}  // namespace tavirol
