/*
 * Turns the theme's tokens and named presets into flat values that QML can bind to. The static
 * from functions copy token groups into value types with their fallbacks filled in, and the
 * resolve functions collapse a merged style into concrete colours, sizes and fonts, so no optional
 * reaches QML. ThemeQml holds the copied groups and, on request, looks presets up by name, merges
 * them and resolves the result. Apart from the text styles and the font locale, which are replaced
 * when the interface locale changes, its stored state is set once in the constructor.
 */
#include "core/theme/theme_qml.h"

#include "core/theme/app_fonts.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"

#include <QPointer>
#include <QQmlEngine>
#include <cmath>

namespace tavirol {

// Flattens the scheme: the OrSurface, OrSecondary and similar accessors settle the optional roles
// here, so QML needs no fallback logic. A new colour needs a member, a Q_PROPERTY and a line here;
// without the line QML reads an invalid colour.
ThemeColors ThemeColors::from(const ColorScheme& c) {
    ThemeColors v;
    v.surface = c.surface;
    v.onSurface = c.onSurface;
    v.surfaceContainerHighest = c.surfaceContainerHighestOrSurface();
    v.primary = c.primary;
    v.onPrimary = c.onPrimary;
    v.primaryContainer = c.primaryContainer;
    v.onPrimaryContainer = c.onPrimaryContainer;
    v.secondary = c.secondary;
    v.onSecondary = c.onSecondary;
    v.secondaryContainer = c.secondaryContainer;
    v.onSecondaryContainer = c.onSecondaryContainer;
    v.outline = c.outline;
    v.outlineVariant = c.outlineVariantOrOnBackground();
    v.error = c.error;
    v.onError = c.onError;
    v.errorContainer = c.errorContainerOrError();
    v.onErrorContainer = c.onErrorContainerOrOnError();
    v.tertiary = c.tertiaryOrSecondary();
    v.onTertiary = c.onTertiaryOrOnSecondary();
    v.onSurfaceVariant = c.onSurfaceVariant;
    v.background = c.background;
    v.onBackground = c.onBackground;
    return v;
}

ThemeTextStyle ThemeTextStyle::from(const TextStyle& s, const QStringList& localeFamilies) {
    ThemeTextStyle v;
    v.font = s.toFont(localeFamilies);
    // The axis is rounded before the test, so 99.6 counts as the normal 100 and gives 0, while
    // 87.5 rounds to 88 and gives 1. An unset axis also gives 0.
    v.renderType = s.widthAxis && std::lround(*s.widthAxis) != 100 ? 1 : 0;
    v.lineHeight = s.height.value_or(1.0);
    // An unset colour is passed on as an invalid QColor, so QML has to check hasColor before using
    // it.
    v.hasColor = s.color.has_value();
    v.color = s.color.value_or(QColor());
    return v;
}

// The same locale families go to every style, so a locale change means building the whole set
// again, as takeFontLocale does.
ThemeTexts ThemeTexts::from(const TextTheme& t, const QStringList& localeFamilies) {
    ThemeTexts v;
    v.displayLarge = ThemeTextStyle::from(t.displayLarge, localeFamilies);
    v.displayMedium = ThemeTextStyle::from(t.displayMedium, localeFamilies);
    v.displaySmall = ThemeTextStyle::from(t.displaySmall, localeFamilies);
    v.titleLarge = ThemeTextStyle::from(t.titleLarge, localeFamilies);
    v.titleMedium = ThemeTextStyle::from(t.titleMedium, localeFamilies);
    v.titleSmall = ThemeTextStyle::from(t.titleSmall, localeFamilies);
    v.bodyLarge = ThemeTextStyle::from(t.bodyLarge, localeFamilies);
    v.bodyMedium = ThemeTextStyle::from(t.bodyMedium, localeFamilies);
    v.bodySmall = ThemeTextStyle::from(t.bodySmall, localeFamilies);
    v.labelLarge = ThemeTextStyle::from(t.labelLarge, localeFamilies);
    v.labelMedium = ThemeTextStyle::from(t.labelMedium, localeFamilies);
    v.labelSmall = ThemeTextStyle::from(t.labelSmall, localeFamilies);
    return v;
}

// A plain copy with no fallbacks, member by member, so a colour left out here would stay invalid
// in QML.
ThemeUniqueColors ThemeUniqueColors::from(const UniqueColorsScheme& u) {
    ThemeUniqueColors v;
    v.correctLight = u.correctLight;
    v.incorrectLight = u.incorrectLight;
    v.incorrectText = u.incorrectText;
    v.successAccent = u.successAccent;
    v.onSuccessContainer = u.onSuccessContainer;
    v.successContainer = u.successContainer;
    v.successDark = u.successDark;
    v.creamBackground = u.creamBackground;
    v.plainWhite = u.plainWhite;
    v.incorrectMedium = u.incorrectMedium;
    v.correctMedium = u.correctMedium;
    v.chipGreen = u.chipGreen;
    v.chipBlue = u.chipBlue;
    v.chipGold = u.chipGold;
    v.rewardBlue = u.rewardBlue;
    v.rewardSky = u.rewardSky;
    v.rewardMist = u.rewardMist;
    v.rewardWhite = u.rewardWhite;
    return v;
}

// Settles each property in three steps: the merged presets, then the theme's style for the kind,
// then the defaults written here. A text button has no theme style merged in, so it goes from the
// presets straight to these defaults.
ButtonStyleValue ButtonStyleValue::resolve(const ButtonStyle& style, Kind kind, const AppThemeV1& theme,
                                           const QStringList& localeFamilies) {
    const ColorScheme& c = theme.colorScheme;
    ButtonStyle themed = style;
    // In a button merge the side that already has a value keeps it, so the theme only fills gaps
    // and must be the argument, not the receiver. TextStyle::merge works the other way round.
    if (kind == Kind::filled) themed = themed.merge(theme.filledButtonTheme);
    if (kind == Kind::outlined) themed = themed.merge(theme.outlinedButtonTheme);

    ButtonStyleValue v;
    const QColor defaultBackground = kind == Kind::filled ? c.primary : argb(0x00000000);
    const QColor defaultForeground = kind == Kind::filled ? c.onPrimary : c.primary;
    v.background = themed.backgroundColor.value_or(defaultBackground);
    v.foreground = themed.foregroundColor.value_or(defaultForeground);
    // The overlay is derived from the resolved foreground, so it follows a preset's text colour
    // and must come after the foreground is settled.
    v.overlay = themed.overlayColor.value_or(withOpacity(v.foreground, 0.08));
    v.disabledBackground = themed.disabledBackgroundColor.value_or(
        kind == Kind::filled ? withOpacity(c.onSurface, 0.12) : argb(0x00000000));
    v.disabledForeground = themed.disabledForegroundColor.value_or(withOpacity(c.onSurface, 0.38));
    // A side set by a preset or the theme is drawn for any kind of button; without one, only the
    // outlined kind gets a border, 1 wide in the outline colour.
    if (themed.side) {
        v.borderColor = themed.side->color;
        v.borderWidth = themed.side->width;
    } else if (kind == Kind::outlined) {
        v.borderColor = c.outline;
        v.borderWidth = 1;
    } else {
        v.borderColor = argb(0x00000000);
        v.borderWidth = 0;
    }
    // A preset's text style replaces labelLarge as a whole. Only its font and line height are
    // used; the text colour comes from foreground.
    const TextStyle text = themed.textStyle.value_or(theme.textTheme.labelLarge);
    v.font = text.toFont(localeFamilies);
    v.lineHeight = text.height.value_or(1.0);
    // Only left and top are read below, and they stand for both sides of their axis.
    const EdgeInsets pad = themed.padding.value_or(EdgeInsets::symmetric(kind == Kind::text ? 12 : 24, 0));
    v.paddingHorizontal = pad.left;
    v.paddingVertical = pad.top;
    const QSizeF minSize = themed.minimumSize.value_or(QSizeF(64, 40));
    v.minimumHeight = minSize.height();
    // An infinite minimum width is the request to fill the available width; a finite one is not
    // passed on to QML.
    v.fullWidth = std::isinf(minSize.width());
    const QSizeF maxSize = themed.maximumSize.value_or(QSizeF(kUnbounded, kUnbounded));
    // An unbounded height becomes the large finite number 1e9, which is also the member's default.
    v.maximumHeight = std::isinf(maxSize.height()) ? 1e9 : maxSize.height();
    // Without a set radius the ends are fully round at the minimum height: 40 gives 20, and a
    // minimum height of 48 gives 24.
    v.radius = themed.cornerRadius.value_or(v.minimumHeight / 2.0);
    v.splash = themed.splash.value_or(true);
    return v;
}

// Resolves the resting border first, because the focused and error borders are copied from it when
// the presets leave them unset.
InputDecorationValue InputDecorationValue::resolve(const InputDecoration& d, const AppThemeV1& theme) {
    const ColorScheme& c = theme.colorScheme;
    const InputDecoration& fallback = theme.inputDecorationTheme;
    InputDecorationValue v;
    v.filled = d.filled.value_or(fallback.filled.value_or(false));
    // A fill colour has no effect unless filled is true; otherwise the field stays transparent.
    v.fillColor = v.filled ? d.fillColor.value_or(fallback.fillColor.value_or(c.surfaceContainerHighestOrSurface()))
                           : argb(0x00000000);
    // The first border found wins: the preset's enabled border, its general border, the theme's
    // border, then an outline 1 wide with corners of 4.
    const InputBorder border = d.enabledBorder.value_or(
        d.border.value_or(fallback.border.value_or(InputBorder::outline(BorderSide{c.outline, 1.0}, CornerRadii::all(4)))));
    v.borderColor = border.kind == InputBorderKind::none ? argb(0x00000000) : border.side.color;
    v.borderWidth = border.kind == InputBorderKind::none ? 0 : border.side.width;
    v.radius = border.radii.topLeft;
    v.labelInside = !border.isOutline();
    const InputBorder focused = d.focusedBorder.value_or(border.copyWith(BorderSide{c.primary, 2.0}));
    v.focusedBorderColor = focused.side.color;
    v.focusedBorderWidth = focused.side.width;
    // The error border keeps the resting width and changes only the colour, and the focused error
    // border is copied from it. A resting border 1 wide thus gives an error border 1 wide and a
    // focused error border 2 wide.
    const InputBorder error = d.errorBorder.value_or(border.copyWith(BorderSide{c.error, border.side.width}));
    v.errorBorderColor = error.side.color;
    const InputBorder focusedError = d.focusedErrorBorder.value_or(error.copyWith(BorderSide{c.error, 2.0}));
    v.focusedErrorBorderColor = focusedError.side.color;
    const EdgeInsets pad = d.contentPadding.value_or(EdgeInsets::symmetric(12, 16));
    v.paddingHorizontal = pad.left;
    v.paddingVertical = pad.top;
    // A given style replaces the base style whole, without merging. The colour passed in is used
    // only when the chosen style has none of its own.
    const auto styled = [&](const std::optional<TextStyle>& s, const TextStyle& base, const QColor& colour,
                            QFont& font, QColor& out) {
        const TextStyle style = s.value_or(base);
        font = style.toFont();
        out = style.color.value_or(colour);
    };
    styled(d.labelStyle, theme.textTheme.bodyLarge, c.onSurfaceVariant, v.labelFont, v.labelColor);
    styled(d.floatingLabelStyle, theme.textTheme.bodySmall, c.primary, v.floatingLabelFont, v.floatingLabelColor);
    styled(d.hintStyle, theme.textTheme.bodyLarge, c.onSurfaceVariant, v.hintFont, v.hintColor);
    return v;
}

BoxDecorationValue BoxDecorationValue::resolve(const BoxDecoration& d) {
    BoxDecorationValue v;
    v.color = d.color.value_or(argb(0x00000000));
    // A circle is expressed as a radius far beyond half the side of a real box, so that capping it
    // at half the side gives a round shape.
    v.radius = d.shape == BoxShape::circle ? 1e6 : d.borderRadius.value_or(0);
    if (d.border) {
        v.borderColor = d.border->color;
        v.borderWidth = d.border->width;
    }
    // The emptiness check must precede front(), which is undefined on an empty list. Only the
    // first shadow is carried over.
    if (d.boxShadow && !d.boxShadow->empty()) {
        const BoxShadow& s = d.boxShadow->front();
        v.hasShadow = true;
        v.shadowColor = s.color;
        v.shadowOffsetX = s.offset.x();
        v.shadowOffsetY = s.offset.y();
        v.shadowBlur = s.blurRadius;
        v.shadowSpread = s.spreadRadius;
    }
    return v;
}

ThemeQml::ThemeQml(QObject* parent) : QObject(parent) {
    const AppThemeV1& t = tavirolAppTheme();
    colors_ = ThemeColors::from(t.colorScheme);
    auto& i18n = i18nServicePod();
    // Builds the text styles for the current locale before connecting, so they are filled by the
    // time QML first reads them.
    takeFontLocale(i18n.currentLocale().tag());
    // Using this as the context object ends the connection when the theme is destroyed, and the
    // QPointer covers the service being gone. The handler reads the locale from the service again.
    connect(&i18n, &I18nService::localeChanged, this, [this, service = QPointer<I18nService>(&i18n)] {
        if (service) takeFontLocale(service->currentLocale().tag());
    });
    unique_ = ThemeUniqueColors::from(t.uniqueColors);
    // Filled by position, so the order must match the members of ThemeSizes, where bottom comes
    // before top.
    sizes_ = ThemeSizes{t.sizes.screenPaddingHorizontal, t.sizes.screenPaddingHorizontalWide, t.sizes.screenPaddingBottom,
                        t.sizes.screenPaddingTop};
    // Also filled by position: all members are QColor, so swapped entries would still compile.
    questionable_ = ThemeQuestionableColors{
        color(QuestionableColors::switchOffState),  color(QuestionableColors::sectionDelimiter),
        color(QuestionableColors::shadowBlack8),    color(QuestionableColors::shadowBlack11),
        color(QuestionableColors::shadowBlack12),   color(QuestionableColors::speakerButtonBackground),
        color(QuestionableColors::buttonDefaultBackground)};
}

// Rebuilds the text styles for a locale tag and does nothing when the tag is unchanged. The
// emptiness test lets a first call with an empty tag through; it would otherwise match the initial
// empty fontLocale_ and leave the styles unbuilt.
void ThemeQml::takeFontLocale(const QString& tag) {
    if (tag == fontLocale_ && !fontLocale_.isEmpty()) return;
    fontLocale_ = tag;
    texts_ = ThemeTexts::from(tavirolAppTheme().textTheme, AppFontFamilies::forInterfaceLocale(tag));
    // Emitted last, because bindings on texts and fontLocale read both members again as soon as
    // the signal arrives.
    emit fontLocaleChanged();
}

// Called by the QML engine to make the singleton. The object has no parent, so JavaScript
// ownership leaves its deletion to the engine.
ThemeQml* ThemeQml::create(QQmlEngine*, QJSEngine*) {
    auto* theme = new ThemeQml;
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::JavaScriptOwnership);
    return theme;
}

// These getters read the shared theme directly instead of a stored copy. Their properties are
// CONSTANT, so QML would not notice a later change of the tokens.
QColor ThemeQml::pageBackground() const { return tavirolAppTheme().pageBackground; }
QColor ThemeQml::dividerColor() const { return tavirolAppTheme().dividerColor; }
QColor ThemeQml::shadowColor() const { return tavirolAppTheme().shadowColor; }
QColor ThemeQml::sheetBarrierColor() const { return tavirolAppTheme().bottomSheet.modalBarrierColor; }
QColor ThemeQml::sheetDragHandleColor() const { return tavirolAppTheme().bottomSheet.dragHandleColor; }
double ThemeQml::sheetTopRadius() const { return tavirolAppTheme().bottomSheet.topCornerRadius; }
bool ThemeQml::statusBarDarkIcons() const { return tavirolAppTheme().darkIconsOverlayStyle.darkIcons; }

namespace {

// The presets of those names, in order; an unknown name is logged and skipped.
template <class ByName>
auto namedPresets(const QStringList& names, ByName byName, const QString& what) {
    // Static inside a template, so each lookup type has its own logger, created on first use.
    static const DevLogger log(QStringLiteral("theme"));
    // The element type comes from what byName returns: a lookup giving optional ButtonStyle yields
    // a vector of ButtonStyle. Order and duplicates are kept, as the merge that follows depends on
    // order.
    std::vector<typename decltype(byName(QString()))::value_type> out;
    for (const QString& name : names) {
        if (auto preset = byName(name)) {
            out.push_back(*preset);
        } else {
            log.warning(QStringLiteral("Unknown ") + what + QStringLiteral(" preset: ") + name);
        }
    }
    return out;
}

}  // namespace

ButtonStyleValue ThemeQml::buttonStyle(const QStringList& presets, const QString& kind, const QString& fontLocale) const {
    const std::vector<ButtonStyle> styles = namedPresets(
        presets, [](const QString& n) { return AppButtonStyleV1::byName(n); }, QStringLiteral("button style"));
    // Any kind other than the exact strings "outlined" and "text", including a different letter
    // case, is treated as filled without a warning.
    ButtonStyleValue::Kind k = ButtonStyleValue::Kind::filled;
    if (kind == QLatin1String("outlined")) k = ButtonStyleValue::Kind::outlined;
    else if (kind == QLatin1String("text")) k = ButtonStyleValue::Kind::text;
    return ButtonStyleValue::resolve(ButtonStyleListX::mergeAll(styles), k, tavirolAppTheme(),
                                     AppFontFamilies::forInterfaceLocale(fontLocale.isEmpty() ? fontLocale_ : fontLocale));
}

// Relies on the order of the effects in the animation: the first carries the opacity in x, the
// last the slide in y.
double ThemeQml::entryFromOpacity() const { return AppAnimationsV1::fadeVerticalSlide().front().begin.x(); }
double ThemeQml::entrySlideFrom() const { return AppAnimationsV1::fadeVerticalSlide().back().begin.y(); }

InputDecorationValue ThemeQml::inputDecoration(const QStringList& presets) const {
    return InputDecorationValue::resolve(
        InputDecorationListX::mergeAll(namedPresets(
            presets, [](const QString& n) { return AppInputDecorationV1::byName(n); }, QStringLiteral("input decoration"))));
}

BoxDecorationValue ThemeQml::boxDecoration(const QStringList& presets) const {
    return BoxDecorationValue::resolve(
        DecorationsX::mergeAll(namedPresets(
            presets, [](const QString& n) { return AppBoxDecorationV1::byName(n); }, QStringLiteral("box decoration"))));
}

// The namespace is needed: unqualified, the name would find this member and call itself without
// end.
QColor ThemeQml::withOpacity(const QColor& c, double opacity) const { return tavirol::withOpacity(c, opacity); }

QFont ThemeQml::withPixelSize(const QFont& font, int pixelSize, bool normalWidth) const {
    QFont sized = font;
    // Qt ignores a pixel size of zero or less and would keep the old size, so such values are
    // raised to 1.
    sized.setPixelSize(std::max(1, pixelSize));
    if (normalWidth) sized.setStretch(QFont::Unstretched);
    return sized;
}

int ThemeQml::entryDelay(int index, int delayMultiplier) const {
    // The delay is taken from the first effect, the fade.
    return AppAnimationsV1::fadeVerticalSlide(index, delayMultiplier).front().delayMs;
}

}  // namespace tavirol
