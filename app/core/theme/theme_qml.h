#pragma once
// The theme as QML reads it: the singleton `Theme` with value types for the colours, the
// text styles, the extra colours and the sizes, and the button, text-field and box presets
// merged in C++.
//
//   color: Theme.colors.primary
//   font: Theme.texts.titleMedium.font
//   readonly property var style: Theme.buttonStyle(["small", "filledTertiary"])
//   readonly property inputDecorationValue field: Theme.inputDecoration(["outlinedFloatInside"])
//   readonly property boxDecorationValue box: Theme.boxDecoration(["shadowZ2"])
#include "core/theme/styles.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavirol {

class ThemeColors {
    Q_GADGET
    QML_VALUE_TYPE(themeColors)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
public:
    // Members with a fallback carry the fallback already.
    QColor surface, onSurface, surfaceContainerHighest, primary, onPrimary, primaryContainer, onPrimaryContainer,
        secondary, onSecondary, secondaryContainer, onSecondaryContainer, outline, outlineVariant, error, onError,
        errorContainer, onErrorContainer, tertiary, onTertiary, onSurfaceVariant, background, onBackground;
    static ThemeColors from(const ColorScheme& c);
};

class ThemeTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(themeTextStyle)
    Q_PROPERTY(QFont font MEMBER font CONSTANT)
    Q_PROPERTY(double lineHeight MEMBER lineHeight CONSTANT)
    Q_PROPERTY(bool hasColor MEMBER hasColor CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    // The Text.renderType that draws the style correctly: Text.NativeRendering (1) for a
    // narrowed style, Text.QtRendering (0) otherwise. A GPU scene graph keeps one
    // distance-field glyph cache per face and weight, whatever the stretch, so once a text
    // has drawn the face at its normal width, narrowed letters would come out wide at
    // narrowed advances and overlap ("Learn" reads "Leam"); native glyphs are made per font,
    // stretch included. A Text that takes the style's font takes this too.
    Q_PROPERTY(int renderType MEMBER renderType CONSTANT)
public:
    QFont font;
    int renderType = 0;
    double lineHeight = 1.0;  // proportional line height; 1.0 when the style leaves it unset
    bool hasColor = false;
    QColor color;
    static ThemeTextStyle from(const TextStyle& s, const QStringList& localeFamilies = {});
};

class ThemeTexts {
    Q_GADGET
    QML_VALUE_TYPE(themeTexts)
    Q_PROPERTY(tavirol::ThemeTextStyle displayLarge MEMBER displayLarge CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle displayMedium MEMBER displayMedium CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle displaySmall MEMBER displaySmall CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle titleSmall MEMBER titleSmall CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle labelLarge MEMBER labelLarge CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle labelMedium MEMBER labelMedium CONSTANT)
    Q_PROPERTY(tavirol::ThemeTextStyle labelSmall MEMBER labelSmall CONSTANT)
public:
    ThemeTextStyle displayLarge, displayMedium, displaySmall, titleLarge, titleMedium, titleSmall, bodyLarge,
        bodyMedium, bodySmall, labelLarge, labelMedium, labelSmall;
    static ThemeTexts from(const TextTheme& t, const QStringList& localeFamilies = {});
};

class ThemeUniqueColors {
    Q_GADGET
    QML_VALUE_TYPE(themeUniqueColors)
    Q_PROPERTY(QColor correctLight MEMBER correctLight CONSTANT)
    Q_PROPERTY(QColor incorrectLight MEMBER incorrectLight CONSTANT)
    Q_PROPERTY(QColor incorrectText MEMBER incorrectText CONSTANT)
    Q_PROPERTY(QColor successAccent MEMBER successAccent CONSTANT)
    Q_PROPERTY(QColor onSuccessContainer MEMBER onSuccessContainer CONSTANT)
    Q_PROPERTY(QColor successContainer MEMBER successContainer CONSTANT)
    Q_PROPERTY(QColor successDark MEMBER successDark CONSTANT)
    Q_PROPERTY(QColor creamBackground MEMBER creamBackground CONSTANT)
    Q_PROPERTY(QColor plainWhite MEMBER plainWhite CONSTANT)
    Q_PROPERTY(QColor incorrectMedium MEMBER incorrectMedium CONSTANT)
    Q_PROPERTY(QColor correctMedium MEMBER correctMedium CONSTANT)
    Q_PROPERTY(QColor chipGreen MEMBER chipGreen CONSTANT)
    Q_PROPERTY(QColor chipBlue MEMBER chipBlue CONSTANT)
    Q_PROPERTY(QColor chipGold MEMBER chipGold CONSTANT)
    Q_PROPERTY(QColor rewardBlue MEMBER rewardBlue CONSTANT)
    Q_PROPERTY(QColor rewardSky MEMBER rewardSky CONSTANT)
    Q_PROPERTY(QColor rewardMist MEMBER rewardMist CONSTANT)
    Q_PROPERTY(QColor rewardWhite MEMBER rewardWhite CONSTANT)
public:
    QColor correctLight, incorrectLight, incorrectText, successAccent, onSuccessContainer, successContainer,
        successDark, creamBackground, plainWhite, incorrectMedium, correctMedium, chipGreen, chipBlue, chipGold,
        rewardBlue, rewardSky, rewardMist, rewardWhite;
    static ThemeUniqueColors from(const UniqueColorsScheme& u);
};

class ThemeSizes {
    Q_GADGET
    QML_VALUE_TYPE(themeSizes)
    Q_PROPERTY(double screenPaddingHorizontal MEMBER screenPaddingHorizontal CONSTANT)
    Q_PROPERTY(double screenPaddingHorizontalWide MEMBER screenPaddingHorizontalWide CONSTANT)
    Q_PROPERTY(double screenPaddingBottom MEMBER screenPaddingBottom CONSTANT)
    Q_PROPERTY(double screenPaddingTop MEMBER screenPaddingTop CONSTANT)
public:
    double screenPaddingHorizontal = 0, screenPaddingHorizontalWide = 0, screenPaddingBottom = 0, screenPaddingTop = 0;
};

class ThemeQuestionableColors {
    Q_GADGET
    QML_VALUE_TYPE(themeQuestionableColors)
    Q_PROPERTY(QColor switchOffState MEMBER switchOffState CONSTANT)
    Q_PROPERTY(QColor sectionDelimiter MEMBER sectionDelimiter CONSTANT)
    Q_PROPERTY(QColor shadowBlack8 MEMBER shadowBlack8 CONSTANT)
    Q_PROPERTY(QColor shadowBlack11 MEMBER shadowBlack11 CONSTANT)
    Q_PROPERTY(QColor shadowBlack12 MEMBER shadowBlack12 CONSTANT)
    Q_PROPERTY(QColor speakerButtonBackground MEMBER speakerButtonBackground CONSTANT)
    Q_PROPERTY(QColor buttonDefaultBackground MEMBER buttonDefaultBackground CONSTANT)
public:
    QColor switchOffState, sectionDelimiter, shadowBlack8, shadowBlack11, shadowBlack12, speakerButtonBackground,
        buttonDefaultBackground;
};

// A button style resolved for drawing: the merged presets over the theme's defaults for
// the button kind, with the platform's own defaults for whatever is still unset.
class ButtonStyleValue {
    Q_GADGET
    QML_VALUE_TYPE(buttonStyleValue)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(QColor overlay MEMBER overlay CONSTANT)
    Q_PROPERTY(QColor disabledBackground MEMBER disabledBackground CONSTANT)
    Q_PROPERTY(QColor disabledForeground MEMBER disabledForeground CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(double borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(QFont font MEMBER font CONSTANT)
    Q_PROPERTY(double lineHeight MEMBER lineHeight CONSTANT)
    Q_PROPERTY(double paddingHorizontal MEMBER paddingHorizontal CONSTANT)
    Q_PROPERTY(double paddingVertical MEMBER paddingVertical CONSTANT)
    Q_PROPERTY(double minimumHeight MEMBER minimumHeight CONSTANT)
    Q_PROPERTY(double maximumHeight MEMBER maximumHeight CONSTANT)
    Q_PROPERTY(bool fullWidth MEMBER fullWidth CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(bool splash MEMBER splash CONSTANT)
public:
    QColor background, foreground, overlay, disabledBackground, disabledForeground, borderColor;
    double borderWidth = 0;
    QFont font;
    double lineHeight = 1.0;
    double paddingHorizontal = 24, paddingVertical = 0;
    double minimumHeight = 40, maximumHeight = 1e9;
    bool fullWidth = false;  // the minimum width is unbounded
    double radius = 20;
    bool splash = true;

    enum class Kind { filled, outlined, text };
    static ButtonStyleValue resolve(const ButtonStyle& style, Kind kind, const AppThemeV1& theme = tavirolAppTheme(),
                                    const QStringList& localeFamilies = {});
};

// A text-field decoration resolved for drawing: the merged presets over the theme's field
// defaults. The focused borders the presets leave unset copy the border with the theme's
// focused side (primary, or error for the focused error border, 2 wide), as the field would.
class InputDecorationValue {
    Q_GADGET
    QML_VALUE_TYPE(inputDecorationValue)
    Q_PROPERTY(bool filled MEMBER filled CONSTANT)
    Q_PROPERTY(QColor fillColor MEMBER fillColor CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(double borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(QColor focusedBorderColor MEMBER focusedBorderColor CONSTANT)
    Q_PROPERTY(double focusedBorderWidth MEMBER focusedBorderWidth CONSTANT)
    Q_PROPERTY(QColor errorBorderColor MEMBER errorBorderColor CONSTANT)
    Q_PROPERTY(QColor focusedErrorBorderColor MEMBER focusedErrorBorderColor CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    // The floating label stays inside the field (the border is laid out like an underline).
    Q_PROPERTY(bool labelInside MEMBER labelInside CONSTANT)
    Q_PROPERTY(double paddingHorizontal MEMBER paddingHorizontal CONSTANT)
    Q_PROPERTY(double paddingVertical MEMBER paddingVertical CONSTANT)
    Q_PROPERTY(QFont labelFont MEMBER labelFont CONSTANT)
    Q_PROPERTY(QColor labelColor MEMBER labelColor CONSTANT)
    Q_PROPERTY(QFont floatingLabelFont MEMBER floatingLabelFont CONSTANT)
    Q_PROPERTY(QColor floatingLabelColor MEMBER floatingLabelColor CONSTANT)
    Q_PROPERTY(QFont hintFont MEMBER hintFont CONSTANT)
    Q_PROPERTY(QColor hintColor MEMBER hintColor CONSTANT)
public:
    bool filled = false;
    QColor fillColor, borderColor, focusedBorderColor, errorBorderColor, focusedErrorBorderColor;
    double borderWidth = 1, focusedBorderWidth = 2, radius = 4;
    bool labelInside = false;
    double paddingHorizontal = 12, paddingVertical = 16;
    QFont labelFont, floatingLabelFont, hintFont;
    QColor labelColor, floatingLabelColor, hintColor;

    static InputDecorationValue resolve(const InputDecoration& decoration, const AppThemeV1& theme = tavirolAppTheme());
};

// A box decoration resolved for drawing: its colour (transparent when unset), corner radius,
// border and first shadow.
class BoxDecorationValue {
    Q_GADGET
    QML_VALUE_TYPE(boxDecorationValue)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(double borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(bool hasShadow MEMBER hasShadow CONSTANT)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor CONSTANT)
    Q_PROPERTY(double shadowOffsetX MEMBER shadowOffsetX CONSTANT)
    Q_PROPERTY(double shadowOffsetY MEMBER shadowOffsetY CONSTANT)
    Q_PROPERTY(double shadowBlur MEMBER shadowBlur CONSTANT)
    Q_PROPERTY(double shadowSpread MEMBER shadowSpread CONSTANT)
public:
    QColor color = argb(0x00000000), borderColor = argb(0x00000000), shadowColor = argb(0x00000000);
    double radius = 0, borderWidth = 0;
    bool hasShadow = false;
    double shadowOffsetX = 0, shadowOffsetY = 0, shadowBlur = 0, shadowSpread = 0;

    static BoxDecorationValue resolve(const BoxDecoration& decoration);
};

class ThemeQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(tavirol::ThemeColors colors READ colors CONSTANT)
    // The text styles' fonts take the families of the interface locale's script after their
    // own (AppFontFamilies::forInterfaceLocale) and follow a change of the interface locale.
    Q_PROPERTY(tavirol::ThemeTexts texts READ texts NOTIFY fontLocaleChanged)
    // The interface locale the fonts are for: a binding that passes it to buttonStyle
    // follows a change.
    Q_PROPERTY(QString fontLocale READ fontLocale NOTIFY fontLocaleChanged)
    Q_PROPERTY(tavirol::ThemeUniqueColors uniqueColors READ uniqueColors CONSTANT)
    Q_PROPERTY(tavirol::ThemeSizes sizes READ sizes CONSTANT)
    Q_PROPERTY(tavirol::ThemeQuestionableColors questionable READ questionable CONSTANT)
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    Q_PROPERTY(QColor dividerColor READ dividerColor CONSTANT)
    Q_PROPERTY(QColor shadowColor READ shadowColor CONSTANT)
    Q_PROPERTY(QColor sheetBarrierColor READ sheetBarrierColor CONSTANT)
    Q_PROPERTY(QColor sheetDragHandleColor READ sheetDragHandleColor CONSTANT)
    Q_PROPERTY(double sheetTopRadius READ sheetTopRadius CONSTANT)
    Q_PROPERTY(bool statusBarDarkIcons READ statusBarDarkIcons CONSTANT)
    // Where the staggered entrance starts: the opacity, and the vertical offset as a fraction
    // of the entry's own height (negative: above its place).
    Q_PROPERTY(double entryFromOpacity READ entryFromOpacity CONSTANT)
    Q_PROPERTY(double entrySlideFrom READ entrySlideFrom CONSTANT)
public:
    explicit ThemeQml(QObject* parent = nullptr);
    static ThemeQml* create(QQmlEngine*, QJSEngine*);

    ThemeColors colors() const { return colors_; }
    ThemeTexts texts() const { return texts_; }
    QString fontLocale() const { return fontLocale_; }
    ThemeUniqueColors uniqueColors() const { return unique_; }
    ThemeSizes sizes() const { return sizes_; }
    ThemeQuestionableColors questionable() const { return questionable_; }
    QColor pageBackground() const;
    QColor dividerColor() const;
    QColor shadowColor() const;
    QColor sheetBarrierColor() const;
    QColor sheetDragHandleColor() const;
    double sheetTopRadius() const;
    bool statusBarDarkIcons() const;
    double entryFromOpacity() const;
    double entrySlideFrom() const;

    // Merges the named presets (the first that sets a property wins) and resolves them
    // for a button of the kind "filled", "outlined" or "text", its font for `fontLocale`
    // (the current one when empty). Unknown presets are logged and skipped.
    Q_INVOKABLE tavirol::ButtonStyleValue buttonStyle(const QStringList& presets,
                                                      const QString& kind = QStringLiteral("filled"),
                                                      const QString& fontLocale = QString()) const;
    // Merges the named text-field presets ("outlinedFloatInside"; the later one wins) and
    // resolves them over the theme's field defaults. Unknown presets are logged and skipped.
    Q_INVOKABLE tavirol::InputDecorationValue inputDecoration(const QStringList& presets) const;
    // Merges the named box presets ("shadowZ2"; the later one wins) and resolves them.
    Q_INVOKABLE tavirol::BoxDecorationValue boxDecoration(const QStringList& presets) const;
    Q_INVOKABLE QColor withOpacity(const QColor& c, double opacity) const;
    // The font at another pixel size, its families (and so its fallbacks) kept, at its normal
    // width when asked (without the style's narrowing):
    //   font: Theme.withPixelSize(Theme.texts.displaySmall.font, 32, true)
    Q_INVOKABLE QFont withPixelSize(const QFont& font, int pixelSize, bool normalWidth = false) const;
    // The delay of the staggered entry animation of the entry at the index.
    Q_INVOKABLE int entryDelay(int index, int delayMultiplier = 200) const;

signals:
    void fontLocaleChanged();

private:
    void takeFontLocale(const QString& tag);

    QString fontLocale_;
    ThemeColors colors_;
    ThemeTexts texts_;
    ThemeUniqueColors unique_;
    ThemeSizes sizes_;
    ThemeQuestionableColors questionable_;
};

}  // namespace tavirol
