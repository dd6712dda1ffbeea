#pragma once
// Style records that screens layer: button styles, input decorations and box decorations.
// Each record sets only what it names; the merges say which side wins.
#include "core/theme/text_style.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <limits>
#include <vector>

namespace tavirol {

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The colour a fraction t of the way from a to b, channel by channel (alpha too).
QColor lerpColor(const QColor& a, const QColor& b, double t);

struct BorderSide {
    QColor color = argb(0xFF000000);
    double width = 1.0;
    BorderSide scale(double t) const { return {color, width * t}; }
    static BorderSide lerp(const BorderSide& a, const BorderSide& b, double t);
    bool operator==(const BorderSide&) const = default;
};

struct EdgeInsets {
    double left = 0, top = 0, right = 0, bottom = 0;
    static EdgeInsets symmetric(double horizontal, double vertical) {
        return {horizontal, vertical, horizontal, vertical};
    }
    static EdgeInsets all(double v) { return {v, v, v, v}; }
    bool operator==(const EdgeInsets&) const = default;
};

enum class VisualDensity { standard, compact, comfortable };

// A button style: every member optional, so styles can be layered.
struct ButtonStyle {
    std::optional<TextStyle> textStyle;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> foregroundColor;
    std::optional<QColor> iconColor;
    std::optional<QColor> overlayColor;  // press and hover highlight
    std::optional<QColor> disabledBackgroundColor;
    std::optional<QColor> disabledForegroundColor;
    std::optional<BorderSide> side;
    std::optional<EdgeInsets> padding;
    std::optional<QSizeF> minimumSize;
    std::optional<QSizeF> maximumSize;
    std::optional<double> cornerRadius;  // rounded-rectangle shape
    std::optional<bool> splash;          // false: no splash effect
    std::optional<VisualDensity> visualDensity;

    // This style keeps what it sets and takes from the other only what it lacks.
    ButtonStyle merge(const ButtonStyle& other) const;
    bool operator==(const ButtonStyle&) const = default;
};

namespace ButtonStyleListX {
// The first style in the list that sets a property wins.
ButtonStyle mergeAll(const std::vector<ButtonStyle>& styles);
}  // namespace ButtonStyleListX

// Corner radii of a rounded rectangle.
struct CornerRadii {
    double topLeft = 4, topRight = 4, bottomRight = 4, bottomLeft = 4;
    static CornerRadii all(double r) { return {r, r, r, r}; }
    static CornerRadii lerp(const CornerRadii& a, const CornerRadii& b, double t);
    bool operator==(const CornerRadii&) const = default;
};

enum class InputBorderKind { none, underline, outline, outlineMixed };
enum class FloatingLabelBehavior { never, automatic, always };

// The border of a text field. `outlineMixed` is drawn as an outline and laid out as an
// underline, so the floating label stays inside the field.
struct InputBorder {
    InputBorderKind kind = InputBorderKind::none;
    BorderSide side;
    CornerRadii radii;

    static InputBorder outline(BorderSide side, CornerRadii radii) { return {InputBorderKind::outline, side, radii}; }
    static InputBorder outlineMixed(BorderSide side, CornerRadii radii = {}) {
        return {InputBorderKind::outlineMixed, side, radii};
    }

    bool isOutline() const { return kind == InputBorderKind::outline; }
    // Space the border takes from the field, per edge.
    EdgeInsets dimensions() const;
    // The rounded rectangle that is stroked for the given field rectangle.
    QRectF paintRect(const QRectF& field) const;
    InputBorder copyWith(std::optional<BorderSide> newSide) const;
    // Scaling keeps the corner radii and scales the side.
    InputBorder scale(double t) const;
    // Interpolation between two borders of the kind; none when the kinds differ.
    static std::optional<InputBorder> lerp(const InputBorder* a, const InputBorder* b, double t);
    bool operator==(const InputBorder&) const = default;
};

// A text field decoration. Views (icons, prefix, counter) are named by a text here.
struct InputDecoration {
    std::optional<QString> icon;
    std::optional<QString> labelText;
    std::optional<TextStyle> labelStyle;
    std::optional<TextStyle> floatingLabelStyle;
    std::optional<QString> helperText;
    std::optional<TextStyle> helperStyle;
    std::optional<int> helperMaxLines;
    std::optional<QString> hintText;
    std::optional<TextStyle> hintStyle;
    std::optional<int> hintMaxLines;
    std::optional<QString> errorText;
    std::optional<TextStyle> errorStyle;
    std::optional<int> errorMaxLines;
    std::optional<FloatingLabelBehavior> floatingLabelBehavior;
    std::optional<bool> isDense;
    std::optional<EdgeInsets> contentPadding;
    std::optional<QString> prefixIcon;
    std::optional<QString> prefix;
    std::optional<QString> prefixText;
    std::optional<TextStyle> prefixStyle;
    std::optional<QString> suffixIcon;
    std::optional<QString> suffix;
    std::optional<QString> suffixText;
    std::optional<TextStyle> suffixStyle;
    std::optional<QString> counter;
    std::optional<QString> counterText;
    std::optional<TextStyle> counterStyle;
    std::optional<bool> filled;
    std::optional<QColor> fillColor;
    std::optional<QColor> focusColor;
    std::optional<QColor> hoverColor;
    std::optional<InputBorder> errorBorder;
    std::optional<InputBorder> focusedBorder;
    std::optional<InputBorder> focusedErrorBorder;
    std::optional<InputBorder> disabledBorder;
    std::optional<InputBorder> enabledBorder;
    std::optional<InputBorder> border;
    std::optional<QString> semanticCounterText;
    std::optional<bool> alignLabelWithHint;
    bool isCollapsed = false;
    bool enabled = true;
    bool maintainHintHeight = true;

    // The other decoration wins where it sets a property.
    InputDecoration merge(const InputDecoration& other) const;
    bool operator==(const InputDecoration&) const = default;
};

namespace InputDecorationListX {
InputDecoration mergeAll(const std::vector<InputDecoration>& decorations);
}  // namespace InputDecorationListX

struct BoxShadow {
    QColor color = argb(0xFF000000);
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;
    bool operator==(const BoxShadow&) const = default;
};

struct LinearGradient {
    std::vector<QColor> colors;
    QPointF begin{-1, 0};
    QPointF end{1, 0};
    bool operator==(const LinearGradient&) const = default;
};

enum class BoxShape { rectangle, circle };

struct BoxDecoration {
    std::optional<QColor> color;
    std::optional<BorderSide> border;
    std::optional<double> borderRadius;
    std::optional<std::vector<BoxShadow>> boxShadow;
    std::optional<LinearGradient> gradient;
    BoxShape shape = BoxShape::rectangle;

    // The other decoration wins where it sets a property; the shape is always the other's.
    BoxDecoration merge(const BoxDecoration& other) const;
    bool operator==(const BoxDecoration&) const = default;
};

namespace DecorationsX {
BoxDecoration mergeAll(const std::vector<BoxDecoration>& decorations);
}  // namespace DecorationsX

// One entry effect of a list item.
struct AnimationEffect {
    enum class Kind { fade, slide };
    Kind kind = Kind::fade;
    int delayMs = 0;
    QPointF begin;  // fade: x is the opacity; slide: offset as a fraction of the own size
    QPointF end;
    bool operator==(const AnimationEffect&) const = default;
};

namespace AppAnimationsV1 {
std::vector<AnimationEffect> fadeVerticalSlide(int index = 0, int delayMultiplier = 200);
}  // namespace AppAnimationsV1

// What the slider track shape reads of the slider's theme.
struct SliderThemeValues {
    std::optional<double> trackHeight;     // 2 when unset
    std::optional<double> overlayRadius;   // half the overlay's width
    std::optional<QColor> inactiveTrackColor;  // grey 0xFF9E9E9E when unset
};

namespace UniformRoundedTrackShape {
QRectF getPreferredRect(const QSizeF& slider, const SliderThemeValues& theme, QPointF offset = {},
                        bool isEnabled = false);
double cornerRadius(const QRectF& track);
QColor fillColor(const SliderThemeValues& theme);
}  // namespace UniformRoundedTrackShape

}  // namespace tavirol
