/*
 * Builds the named style presets from the theme's colours and text styles. Each factory sets only
 * the properties it is about and leaves the rest empty, so presets can be layered with the merges
 * of the style records. The byName() functions map a preset text to its factory and return nothing
 * for a text they do not know. Button presets can also carry an argument after a colon, either a
 * height or a colour.
 */
#include "core/theme/styles.h"

namespace tavirol {

namespace {
// What the platform's style factories derive from a foreground colour: the press and
// hover highlight at 8 %.
QColor overlayOf(const QColor& foreground) { return withOpacity(foreground, 0.08); }
// Takes the style by value, so the theme's own text style is not changed.
TextStyle withColor(TextStyle s, const QColor& c) {
    s.color = c;
    return s;
}
}  // namespace

namespace AppButtonStyleV1 {

ButtonStyle filledPrimary(const AppThemeV1& t) {
    const auto& c = t.colorScheme;
    ButtonStyle s;
    s.backgroundColor = c.primary;
    s.foregroundColor = c.onPrimary;
    s.iconColor = c.onPrimary;
    s.overlayColor = overlayOf(c.onPrimary);
    // The disabled colours are the enabled pair at 80 % opacity.
    s.disabledBackgroundColor = withOpacity(c.primary, 0.8);
    s.disabledForegroundColor = withOpacity(c.onPrimary, 0.8);
    return s;
}

// Icon and disabled colours stay unset, so a style further along in a merge can supply them.
ButtonStyle filledTertiary(const AppThemeV1& t) {
    const auto& c = t.colorScheme;
    ButtonStyle s;
    s.backgroundColor = c.tertiaryOrSecondary();
    s.foregroundColor = c.onTertiaryOrOnSecondary();
    s.overlayColor = withOpacity(c.onTertiaryOrOnSecondary(), 0.08);
    return s;
}

ButtonStyle filledTransparent(const AppThemeV1& t) {
    const auto& c = t.colorScheme;
    ButtonStyle s;
    // Transparent is still a set value: in a button merge it keeps a background from a later style
    // from showing up.
    s.backgroundColor = argb(0x00000000);
    s.foregroundColor = c.onSurface;
    s.overlayColor = withOpacity(c.onSurface, 0.08);
    return s;
}

// The primary pair with its roles swapped. No overlay is set, so the highlight comes from another
// layer if one has it.
ButtonStyle filledOnPrimary(const AppThemeV1& t) {
    ButtonStyle s;
    s.backgroundColor = t.colorScheme.onPrimary;
    s.foregroundColor = t.colorScheme.primary;
    return s;
}

ButtonStyle filledError(const AppThemeV1& t) {
    ButtonStyle s;
    s.backgroundColor = t.colorScheme.errorContainerOrError();
    s.foregroundColor = t.colorScheme.onErrorContainerOrOnError();
    return s;
}

ButtonStyle outlinedPrimary(const AppThemeV1& t) {
    const auto& c = t.colorScheme;
    ButtonStyle s;
    s.side = BorderSide{c.primary, 1.0};
    s.foregroundColor = c.onSurface;
    s.iconColor = c.onSurface;
    s.overlayColor = overlayOf(c.onSurface);
    // An explicit false, so it also holds against a later style that sets splash to true.
    // outlinedColor() leaves splash open.
    s.splash = false;
    return s;
}

ButtonStyle outlinedColor(const QColor& color) {
    ButtonStyle s;
    s.side = BorderSide{color, 1.0};
    s.foregroundColor = color;
    s.iconColor = color;
    s.overlayColor = overlayOf(color);
    return s;
}

// Sets a single property, so it is meant for layering. It must come before a style such as
// filledPrimary, whose 80 % disabled text colour would otherwise win.
ButtonStyle disabledTertiary(const AppThemeV1& t) {
    ButtonStyle s;
    s.disabledForegroundColor = withOpacity(t.colorScheme.onTertiaryOrOnSecondary(), 1.0);
    return s;
}

ButtonStyle small(const AppThemeV1& t) {
    ButtonStyle s;
    s.textStyle = t.textTheme.bodyMedium;
    s.padding = EdgeInsets::symmetric(16, 10);
    // Width 0 sets no lower limit; only the height of 40 is enforced.
    s.minimumSize = QSizeF(0, 40);
    s.cornerRadius = 24;
    s.visualDensity = VisualDensity::compact;
    return s;
}

ButtonStyle backgroundColor(const QColor& color) {
    ButtonStyle s;
    s.backgroundColor = color;
    return s;
}

ButtonStyle foregroundColor(const QColor& color) {
    ButtonStyle s;
    s.foregroundColor = color;
    s.iconColor = color;
    return s;
}

ButtonStyle minimumSize(double height) {
    ButtonStyle s;
    // The infinite width asks for all the width there is, so layout code must limit it to the
    // available space before using it as a length.
    s.minimumSize = QSizeF(kUnbounded, height);
    return s;
}

ButtonStyle maximumSize(double height) {
    ButtonStyle s;
    // Here the infinite width means no upper limit; only the height is capped.
    s.maximumSize = QSizeF(kUnbounded, height);
    return s;
}

// Splits at the first colon: "minimumSize:48" gives the name minimumSize and the argument 48.
// Presets without an argument are matched only when there is no colon, so "small:" is refused, and
// so is "minimumSize" alone.
std::optional<ButtonStyle> byName(const QString& preset, const AppThemeV1& t) {
    const qsizetype colon = preset.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? preset : preset.left(colon);
    const QString arg = colon < 0 ? QString() : preset.mid(colon + 1);
    if (colon < 0) {
        if (name == QLatin1String("filledPrimary")) return filledPrimary(t);
        if (name == QLatin1String("filledTertiary")) return filledTertiary(t);
        if (name == QLatin1String("filledTransparent")) return filledTransparent(t);
        if (name == QLatin1String("filledOnPrimary")) return filledOnPrimary(t);
        if (name == QLatin1String("filledError")) return filledError(t);
        if (name == QLatin1String("outlinedPrimary")) return outlinedPrimary(t);
        if (name == QLatin1String("disabledTertiary")) return disabledTertiary(t);
        if (name == QLatin1String("small")) return small(t);
        return std::nullopt;
    }
    if (name == QLatin1String("minimumSize") || name == QLatin1String("maximumSize")) {
        bool ok = false;
        const double h = arg.toDouble(&ok);
        // Zero is accepted; a negative number or text that is not a number is refused.
        if (!ok || h < 0) return std::nullopt;
        return name == QLatin1String("minimumSize") ? minimumSize(h) : maximumSize(h);
    }
    // Every other name with a colon needs a valid colour, such as "outlinedColor:#FF0000". The
    // colour is checked before the name, and an empty argument is not a valid colour.
    const QColor c(arg);
    if (!c.isValid()) return std::nullopt;
    if (name == QLatin1String("outlinedColor")) return outlinedColor(c);
    if (name == QLatin1String("backgroundColor")) return backgroundColor(c);
    if (name == QLatin1String("foregroundColor")) return foregroundColor(c);
    return std::nullopt;
}

}  // namespace AppButtonStyleV1

InputDecoration AppInputDecorationV1::outlinedFloatInside(const AppThemeV1& t) {
    const auto& c = t.colorScheme;
    InputDecoration d;
    // This label colour is fixed and does not follow the theme, unlike the floating label's.
    d.labelStyle = withColor(t.textTheme.bodyMedium, argb(0xFF706F5E));
    d.floatingLabelStyle = withColor(t.textTheme.bodySmall, c.onSurface);
    d.contentPadding = EdgeInsets::symmetric(12, 10);
    d.filled = true;
    d.fillColor = c.surfaceContainerHighestOrSurface();
    // With outlineMixed the border takes layout space only at the bottom, so the floating label
    // stays inside.
    const InputBorder normal = InputBorder::outlineMixed(BorderSide{c.outlineVariantOrOnBackground(), 1.0}, CornerRadii::all(16));
    d.border = normal;
    d.enabledBorder = normal;
    // Only the colour differs from the normal border. Kind, radius 16 and width 1 stay the same,
    // so the field does not shift when an error appears.
    d.errorBorder = normal.copyWith(BorderSide{c.error, 1.0});
    d.maintainHintHeight = true;
    d.enabled = true;
    return d;
}

std::optional<InputDecoration> AppInputDecorationV1::byName(const QString& preset, const AppThemeV1& theme) {
    if (preset == QLatin1String("outlinedFloatInside")) return outlinedFloatInside(theme);
    return std::nullopt;
}

// One shadow, moved 4 down with blur 8 and no spread. The shape keeps its default, a rectangle, so
// when layered with a circle this decoration must come first.
BoxDecoration AppBoxDecorationV1::shadowZ2() {
    BoxDecoration d;
    d.boxShadow = std::vector<BoxShadow>{BoxShadow{color(QuestionableColors::shadowBlack12), QPointF(0, 4), 8, 0}};
    return d;
}

// Needs no theme, because the shadow colour does not come from one.
std::optional<BoxDecoration> AppBoxDecorationV1::byName(const QString& preset) {
    if (preset == QLatin1String("shadowZ2")) return shadowZ2();
    return std::nullopt;
}

}  // namespace tavirol
