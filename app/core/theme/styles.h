#pragma once
// The presets screens combine: button styles, the text-field decoration and the box
// decoration, all built on the theme's tokens.
#include "core/theme/app_theme.h"

namespace tavirol {

namespace AppButtonStyleV1 {
ButtonStyle filledPrimary(const AppThemeV1& theme = tavirolAppTheme());
ButtonStyle filledTertiary(const AppThemeV1& theme = tavirolAppTheme());
ButtonStyle filledTransparent(const AppThemeV1& theme = tavirolAppTheme());
ButtonStyle filledOnPrimary(const AppThemeV1& theme = tavirolAppTheme());
ButtonStyle filledError(const AppThemeV1& theme = tavirolAppTheme());
ButtonStyle outlinedPrimary(const AppThemeV1& theme = tavirolAppTheme());
ButtonStyle outlinedColor(const QColor& color);
// The disabled text is on-tertiary at full opacity (an opacity above 1 is not valid).
ButtonStyle disabledTertiary(const AppThemeV1& theme = tavirolAppTheme());
ButtonStyle small(const AppThemeV1& theme = tavirolAppTheme());
ButtonStyle backgroundColor(const QColor& color);
ButtonStyle foregroundColor(const QColor& color);
ButtonStyle minimumSize(double height);
ButtonStyle maximumSize(double height);

// A preset by its name; parametric presets take their argument after a colon
// ("backgroundColor:#ff0000", "minimumSize:48", "maximumSize:64"). None for an unknown name or argument.
std::optional<ButtonStyle> byName(const QString& preset, const AppThemeV1& theme = tavirolAppTheme());
}  // namespace AppButtonStyleV1

namespace AppInputDecorationV1 {
InputDecoration outlinedFloatInside(const AppThemeV1& theme = tavirolAppTheme());
// A preset by its name; none for an unknown name.
std::optional<InputDecoration> byName(const QString& preset, const AppThemeV1& theme = tavirolAppTheme());
}  // namespace AppInputDecorationV1

namespace AppBoxDecorationV1 {
BoxDecoration shadowZ2();
// A preset by its name; none for an unknown name.
std::optional<BoxDecoration> byName(const QString& preset);
}  // namespace AppBoxDecorationV1

}  // namespace tavirol
