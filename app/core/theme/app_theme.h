#pragma once
// The application's single light theme: the colour scheme, the extra colours, the text
// styles, the sizes and the component defaults. Built once on first use and never changed.
// C++ code reads it through ThemeX; QML reads it through the Theme singleton (theme_qml.h).
#include "core/theme/decorations.h"

#include <array>

namespace tavirol {

// The colour scheme. Members the theme may leave unset are optional; the accessors with
// an "Or" suffix give the fallback the components use.
struct ColorScheme {
    QColor surface;
    QColor onSurface;
    std::optional<QColor> surfaceContainerHighest;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor outline;
    std::optional<QColor> outlineVariant;
    QColor error;
    QColor onError;
    std::optional<QColor> errorContainer;
    std::optional<QColor> onErrorContainer;
    std::optional<QColor> tertiary;
    std::optional<QColor> onTertiary;
    QColor onSurfaceVariant;
    // baseline members the theme does not replace
    QColor background;
    QColor onBackground;
    QColor shadow;

    QColor surfaceContainerHighestOrSurface() const { return surfaceContainerHighest.value_or(surface); }
    QColor outlineVariantOrOnBackground() const { return outlineVariant.value_or(onBackground); }
    QColor errorContainerOrError() const { return errorContainer.value_or(error); }
    QColor onErrorContainerOrOnError() const { return onErrorContainer.value_or(onError); }
    QColor tertiaryOrSecondary() const { return tertiary.value_or(secondary); }
    QColor onTertiaryOrOnSecondary() const { return onTertiary.value_or(onSecondary); }
    bool operator==(const ColorScheme&) const = default;
};

struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
    // The style of the given name ("titleMedium"), or none.
    std::optional<TextStyle> byName(const QString& name) const;
    bool operator==(const TextTheme&) const = default;
};

// The 18 extra colours, in their field order.
struct UniqueColorsScheme {
    QColor correctLight, incorrectLight, incorrectText, successAccent, onSuccessContainer, successContainer,
        successDark, creamBackground, plainWhite, incorrectMedium, correctMedium, chipGreen, chipBlue, chipGold,
        rewardBlue, rewardSky, rewardMist, rewardWhite;

    static constexpr int kCount = 18;
    std::array<QColor, kCount> toList() const;
    static UniqueColorsScheme fromList(const std::array<QColor, kCount>& l);
    // Interpolates every colour linearly towards the other's; itself without another.
    UniqueColorsScheme lerp(const UniqueColorsScheme* other, double t) const;
    bool operator==(const UniqueColorsScheme&) const = default;
};

struct AppThemeSizes {
    double screenPaddingHorizontal = 32;
    double screenPaddingHorizontalWide = 44;
    double screenPaddingBottom = 48;
    double screenPaddingTop = 24;
    // Sizes do not interpolate: the other when given, else itself.
    AppThemeSizes lerp(const AppThemeSizes* other, double t) const { return other ? *other : *this; }
    bool operator==(const AppThemeSizes&) const = default;
};

// Colour tokens outside the scheme.
enum class QuestionableColors {
    switchOffState,
    sectionDelimiter,
    shadowBlack8,
    shadowBlack11,
    shadowBlack12,
    speakerButtonBackground,
    buttonDefaultBackground,
};
QColor color(QuestionableColors token);
QString toStored(QuestionableColors token);
std::optional<QuestionableColors> questionableColorsFromStored(const QString& name);

// System bar style: dark icons for light backgrounds, or light icons.
struct SystemBarStyle {
    bool darkIcons = true;
    QColor statusBarColor = argb(0x00000000);
    QColor navigationBarColor = argb(0x00000000);
    QColor navigationBarDividerColor = argb(0x00000000);
    bool operator==(const SystemBarStyle&) const = default;
};

struct BottomSheetDefaults {
    QColor surfaceTint;
    QColor modalBarrierColor;
    double topCornerRadius = 32;
    QColor dragHandleColor;
};

struct AppThemeV1;
const AppThemeV1& tavirolAppTheme();

// The one theme of the application.
struct AppThemeV1 {
    ColorScheme colorScheme;
    TextTheme textTheme;
    UniqueColorsScheme uniqueColors;
    AppThemeSizes sizes;
    QColor pageBackground;
    QColor dividerColor;
    QColor shadowColor;
    ButtonStyle filledButtonTheme;
    ButtonStyle outlinedButtonTheme;
    QColor floatingActionButtonBackground;
    BottomSheetDefaults bottomSheet;
    InputDecoration inputDecorationTheme;
    SystemBarStyle darkIconsOverlayStyle;
    SystemBarStyle lightIconsOverlayStyle;

    static AppThemeV1 build();
};

// Accessors of the theme, as screens read it.
namespace ThemeX {
const ColorScheme& colors();
const TextTheme& texts();
const UniqueColorsScheme& uniqueColors();
const AppThemeSizes& sizes();
}  // namespace ThemeX

}  // namespace tavirol
