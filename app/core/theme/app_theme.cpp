/*
 * Builds the application's one theme and holds the conversions around it: alpha, style merging,
 * the step to QFont, colour lists and token names. AppThemeV1::build makes the colour scheme and
 * text styles first, then derives the button, sheet and input defaults from them. tavirolAppTheme
 * runs build once and keeps the result, and the ThemeX accessors return references into it.
 * Several structs are filled by position, so this code depends on the order of their fields.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_fonts.h"
#include "core/theme/decorations.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

// Replaces the colour's alpha instead of scaling it, so a translucent input loses its old alpha.
// An opacity of 0.10 gives 25.5, stored as 26; 1.7 is clamped and gives 255.
QColor withOpacity(const QColor& c, double opacity) {
    QColor out = c;
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    out.setAlpha(static_cast<int>(std::round(clamped * 255.0)));  // std::round rounds half away from zero
    return out;
}

// A field set in `o` wins and an unset one keeps this style's value, so a merge can replace a
// field but cannot clear it.
TextStyle TextStyle::merge(const TextStyle& o) const {
    TextStyle r = *this;
    // The family and its fallbacks move as a pair, so the old fallbacks do not end up behind a new
    // family. When `o` names no family, its fallbacks are ignored.
    if (!o.family.isEmpty()) {
        r.family = o.family;
        r.fallbacks = o.fallbacks;
    }
    if (o.size) r.size = o.size;
    if (o.weight) r.weight = o.weight;
    if (o.height) r.height = o.height;
    if (o.color) r.color = o.color;
    if (o.widthAxis) r.widthAxis = o.widthAxis;
    return r;
}

// QFont has no line height or text colour, so `height` and `color` are not carried over; code that
// draws with the font has to take them from the style.
QFont TextStyle::toFont(const QStringList& localeFamilies) const {
    QFont f;
    // With the Japanese family the mono style resolves in the order IBM Plex Mono, IBM Plex Sans,
    // Noto Sans, Noto Sans CJK JP, Noto Color Emoji. A style without a family skips the list, the
    // locale and emoji families included.
    if (!family.isEmpty()) f.setFamilies(QStringList{family} + fallbacks + localeFamilies + QStringList{AppFontFamilies::emoji});
    // QFont needs a pixel size above zero: 0.4 rounds to 0 and is raised to 1, while 13.5 becomes
    // 14.
    if (size) f.setPixelSize(std::max(1, static_cast<int>(std::lround(*size))));
    if (weight) f.setWeight(static_cast<QFont::Weight>(*weight));
    if (widthAxis) f.setStretch(static_cast<int>(std::lround(*widthAxis)));
    return f;
}

// The match is exact and case-sensitive. The caller gets a copy, so changing it leaves the theme
// as it was.
std::optional<TextStyle> TextTheme::byName(const QString& n) const {
    const std::pair<const char*, const TextStyle*> table[] = {
        {"displayLarge", &displayLarge}, {"displayMedium", &displayMedium}, {"displaySmall", &displaySmall},
        {"titleLarge", &titleLarge},     {"titleMedium", &titleMedium},     {"titleSmall", &titleSmall},
        {"bodyLarge", &bodyLarge},       {"bodyMedium", &bodyMedium},       {"bodySmall", &bodySmall},
        {"labelLarge", &labelLarge},     {"labelMedium", &labelMedium},     {"labelSmall", &labelSmall},
    };
    for (const auto& [name, style] : table) {
        if (n == QLatin1String(name)) return *style;
    }
    return std::nullopt;
}

// The order must stay that of the field declarations and of fromList, which assigns by position;
// index 11, for example, is chipGreen in all three.
std::array<QColor, UniqueColorsScheme::kCount> UniqueColorsScheme::toList() const {
    return {correctLight,  incorrectLight, incorrectText, successAccent, onSuccessContainer, successContainer,
            successDark,   creamBackground, plainWhite,   incorrectMedium, correctMedium,    chipGreen,
            chipBlue,      chipGold,       rewardBlue,    rewardSky,     rewardMist,         rewardWhite};
}

UniqueColorsScheme UniqueColorsScheme::fromList(const std::array<QColor, kCount>& l) {
    return {l[0], l[1], l[2],  l[3],  l[4],  l[5],  l[6],  l[7],  l[8],
            l[9], l[10], l[11], l[12], l[13], l[14], l[15], l[16], l[17]};
}

// Goes through the array form, so a new colour takes part once kCount, toList and fromList include
// it.
UniqueColorsScheme UniqueColorsScheme::lerp(const UniqueColorsScheme* other, double t) const {
    if (!other) return *this;
    auto a = toList();
    const auto b = other->toList();
    for (int i = 0; i < kCount; ++i) a[i] = lerpColor(a[i], b[i], t);
    return fromList(a);
}

// The top byte is the alpha: 0x14 is 20 of 255, about 8%, 0x1C about 11% and 0x1F about 12%, which
// are the numbers in the shadow names.
QColor color(QuestionableColors token) {
    switch (token) {
    case QuestionableColors::switchOffState:
    case QuestionableColors::sectionDelimiter: return argb(0x1F2F2D2C);
    case QuestionableColors::shadowBlack8: return argb(0x14000000);
    case QuestionableColors::shadowBlack11: return argb(0x1C000000);
    case QuestionableColors::shadowBlack12: return argb(0x1F000000);
    case QuestionableColors::speakerButtonBackground: return argb(0x0A000000);
    case QuestionableColors::buttonDefaultBackground: return argb(0x0A2F2D2C);
    }
    // Reached only by a value outside the enum; the result is an invalid QColor.
    return {};
}

// Read in both directions, so each token and each name may stand here only once. A new token needs
// a row here as well as a case in color(); without the row it is stored as an empty string.
static constexpr std::pair<QuestionableColors, const char*> kQuestionableNames[] = {
    {QuestionableColors::switchOffState, "switchOffState"},
    {QuestionableColors::sectionDelimiter, "sectionDelimiter"},
    {QuestionableColors::shadowBlack8, "shadowBlack8"},
    {QuestionableColors::shadowBlack11, "shadowBlack11"},
    {QuestionableColors::shadowBlack12, "shadowBlack12"},
    {QuestionableColors::speakerButtonBackground, "speakerButtonBackground"},
    {QuestionableColors::buttonDefaultBackground, "buttonDefaultBackground"},
};

QString toStored(QuestionableColors token) {
    for (const auto& [t, n] : kQuestionableNames) {
        if (t == token) return QString::fromLatin1(n);
    }
    return {};
}

std::optional<QuestionableColors> questionableColorsFromStored(const QString& name) {
    for (const auto& [t, n] : kQuestionableNames) {
        if (name == QLatin1String(n)) return t;
    }
    return std::nullopt;
}

static TextTheme buildTextTheme() {
    // The families are the shipped fonts' own names (app_fonts.h); each style falls back in
    // its order: the accent to Roboto Condensed, the sans to Noto Sans, the mono to the sans
    // and then Noto Sans.
    namespace fam = AppFontFamilies;
    // The last value is the width axis, which toFont passes on as a stretch of 75, narrower than
    // the normal 100.
    const TextStyle accent{fam::accent, {fam::accentFallback}, {}, 700, 1.0, {}, 75.0};
    const TextStyle sans{fam::sans, {fam::sansFallback}, {}, 400, {}, {}, {}};
    const TextStyle mono{fam::mono, {fam::sans, fam::sansFallback}, {}, 400, {}, {}, {}};
    // `base` is taken by value, so each call starts from the unchanged family style.
    auto s = [](TextStyle base, double size, int weight, std::optional<double> height) {
        base.size = size;
        base.weight = weight;
        base.height = height;
        return base;
    };
    TextTheme t;
    t.displayLarge = s(accent, 48, 700, 1.0);
    t.displayMedium = s(accent, 32, 700, 1.0);
    t.displaySmall = s(accent, 28, 700, 1.0);
    t.titleLarge = s(sans, 24, 500, 1.0);
    t.titleMedium = s(sans, 20, 500, 1.2);
    t.titleSmall = s(sans, 18, 500, std::nullopt);
    t.bodyLarge = s(sans, 18, 400, 1.2);
    t.bodyMedium = s(sans, 16, 400, 1.25);
    t.bodySmall = s(sans, 12, 400, 1.3);
    // The one text style with a colour of its own: merged over another style, it replaces that
    // style's colour too.
    t.bodySmall.color = argb(0xFF161613);
    t.labelLarge = s(mono, 14, 400, 1.25);
    t.labelMedium = s(mono, 12, 400, 1.0);
    t.labelSmall = s(mono, 8, 400, 1.5);
    return t;
}

// Sets every optional member, so the "Or" accessors return the scheme's own values here. The
// background pair is copied from the surface pair and has to come after it.
static ColorScheme buildColorScheme() {
    ColorScheme c;
    c.surface = argb(0xFFFEFAE6);
    c.onSurface = argb(0xFF161613);
    c.surfaceContainerHighest = argb(0xFFFFFFFF);
    c.primary = argb(0xFF2F54E2);
    c.onPrimary = argb(0xFFFFFFFF);
    c.primaryContainer = argb(0xFFEBEEFD);
    c.onPrimaryContainer = argb(0xFF050C26);
    c.secondary = argb(0xFFE1CD66);
    c.onSecondary = argb(0xFF161613);
    c.secondaryContainer = argb(0xFFF6EDCA);
    c.onSecondaryContainer = argb(0xFF161613);
    c.outline = argb(0xFFDFDDBB);
    c.outlineVariant = argb(0xFFECEBD6);
    c.error = argb(0xFFFE7254);
    c.onError = argb(0xFF401D15);
    c.errorContainer = argb(0xFFFFF1EE);
    c.onErrorContainer = argb(0xFFFE7254);
    c.tertiary = argb(0x0D161613);
    c.onTertiary = argb(0xFF161613);
    c.onSurfaceVariant = argb(0xFFA7A68C);
    // baseline light values kept for the members the theme does not replace
    c.background = c.surface;
    c.onBackground = c.onSurface;
    c.shadow = argb(0xFF000000);
    return c;
}

AppThemeV1 AppThemeV1::build() {
    AppThemeV1 t;
    t.colorScheme = buildColorScheme();
    t.textTheme = buildTextTheme();
    // Filled by position with 18 values of one type, so the compiler cannot notice two swapped
    // entries. The fourth and the twelfth, successAccent and chipGreen, are equal.
    t.uniqueColors = UniqueColorsScheme{
        argb(0xFFC1F8BD), argb(0xFFFFDAD2), argb(0xFFD7160A), argb(0xFF66DE5D), argb(0xFF336F2F), argb(0xFFD6FCD7),
        argb(0xFF4DA746), argb(0xFFFEFAE6), argb(0xFFFFFFFF), argb(0xFFFFC7BB), argb(0xFFC0F1BB), argb(0xFF66DE5D),
        argb(0xFF5976E8), argb(0xFFD8BF42), argb(0xFF2F54E2), argb(0xFF78C8FF), argb(0xFFEAF7FF), argb(0xFFFFFFFF)};
    t.sizes = AppThemeSizes{};
    const ColorScheme& c = t.colorScheme;
    t.pageBackground = c.surface;
    t.dividerColor = argb(0xFFE5E5E5);
    t.shadowColor = color(QuestionableColors::shadowBlack12);

    t.filledButtonTheme.textStyle = t.textTheme.titleMedium;
    t.filledButtonTheme.backgroundColor = color(QuestionableColors::buttonDefaultBackground);
    t.filledButtonTheme.foregroundColor = c.onSurface;
    t.filledButtonTheme.minimumSize = QSizeF(0, 64);
    // Equal minimum and maximum heights fix the button at 64, while its width may grow freely.
    t.filledButtonTheme.maximumSize = QSizeF(kUnbounded, 64);
    t.filledButtonTheme.cornerRadius = 16;

    t.outlinedButtonTheme.textStyle = t.textTheme.titleMedium;
    t.outlinedButtonTheme.foregroundColor = c.onSurface;
    t.outlinedButtonTheme.minimumSize = QSizeF(0, 64);
    t.outlinedButtonTheme.maximumSize = QSizeF(kUnbounded, 64);
    t.outlinedButtonTheme.cornerRadius = 16;

    t.floatingActionButtonBackground = c.onPrimary;
    // The handle is onSurface at alpha 26 of 255, by the rounding in withOpacity.
    t.bottomSheet = BottomSheetDefaults{c.surfaceContainerHighestOrSurface(), argb(0x42000000), 32,
                                        withOpacity(c.onSurface, 0.10)};

    t.inputDecorationTheme.floatingLabelBehavior = FloatingLabelBehavior::automatic;
    t.inputDecorationTheme.isDense = false;
    t.inputDecorationTheme.filled = false;
    t.inputDecorationTheme.alignLabelWithHint = false;
    t.inputDecorationTheme.border =
        InputBorder::outline(BorderSide{c.outlineVariantOrOnBackground(), 1.0}, CornerRadii::all(16));

    t.darkIconsOverlayStyle = SystemBarStyle{true};
    t.lightIconsOverlayStyle = SystemBarStyle{false};
    return t;
}

// The static is initialised on the first call, and C++ makes concurrent first calls wait for it.
// build() must therefore not call this function or ThemeX, since re-entering the initialisation is
// undefined behaviour.
const AppThemeV1& tavirolAppTheme() {
    static const AppThemeV1 theme = AppThemeV1::build();
    return theme;
}

namespace ThemeX {
const ColorScheme& colors() { return tavirolAppTheme().colorScheme; }
const TextTheme& texts() { return tavirolAppTheme().textTheme; }
const UniqueColorsScheme& uniqueColors() { return tavirolAppTheme().uniqueColors; }
const AppThemeSizes& sizes() { return tavirolAppTheme().sizes; }
}  // namespace ThemeX

}  // namespace tavirol
