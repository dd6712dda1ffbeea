// The theme's tokens and the merges of styles and decorations.
#include "core/theme/styles.h"
#include "core/theme/theme_qml.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Pins the theme's tokens to literal values and checks the rules by which styles and decorations
// are combined. The two merges run in opposite directions: for button styles the first entry that
// sets a property wins, for decorations the last one does. The later tests follow the same values
// on to what is drawn, first through the resolved button style and then through the object that
// QML asks for presets by name. The tests share no state of their own and need no window.
TEST(ThemeTest, TokensOfTheLightTheme) {
    const auto& c = ThemeX::colors();
    EXPECT_EQ(c.tertiary->rgba(), 0x0D161613u);
    EXPECT_EQ(c.onTertiary->rgba(), 0xFF161613u);
    EXPECT_EQ(c.primary.rgba(), 0xFF2F54E2u);
    EXPECT_EQ(color(QuestionableColors::switchOffState), color(QuestionableColors::sectionDelimiter));
    EXPECT_EQ(color(QuestionableColors::buttonDefaultBackground).rgba(), 0x0A2F2D2Cu);
    EXPECT_EQ(ThemeX::texts().labelSmall.size, 8.0);
    EXPECT_EQ(ThemeX::texts().labelSmall.height, 1.5);
    EXPECT_FALSE(ThemeX::texts().titleSmall.height.has_value());
    EXPECT_EQ(ThemeX::uniqueColors().toList()[12].rgba(), 0xFF5976E8u);  // chipBlue is 13th
    EXPECT_EQ(ThemeX::sizes().screenPaddingHorizontalWide, 44);
    EXPECT_EQ(tavirolAppTheme().bottomSheet.dragHandleColor.rgba(), 0x1A161613u);
    EXPECT_EQ(withOpacity(argb(0xFF2F54E2), 0.8).rgba(), 0xCC2F54E2u);
}

TEST(ThemeTest, ExtensionsInterpolate) {
    UniqueColorsScheme other = ThemeX::uniqueColors();
    other.correctLight = argb(0xFF000000);
    const auto half = ThemeX::uniqueColors().lerp(&other, 0.5);
    // The other end is black, so halfway each colour channel is half of the theme's own, while
    // alpha stays at 0xFF.
    EXPECT_EQ(half.correctLight.rgba(), 0xFF617C5Fu);
    // Without another scheme to move towards, the theme's own values come back unchanged.
    EXPECT_EQ(ThemeX::uniqueColors().lerp(nullptr, 0.5), ThemeX::uniqueColors());
    AppThemeSizes wide{1, 2, 3, 4};
    // Sizes are not blended: already at 0.1 the result equals the other set, where colours would
    // have moved only a tenth of the way.
    EXPECT_EQ(ThemeX::sizes().lerp(&wide, 0.1), wide);
}

TEST(ButtonStyleTest, FirstStyleThatSetsAPropertyWins) {
    // The two presets complement each other: the size and radius come with small, the colours with
    // filledTertiary.
    const auto smallTertiary = ButtonStyleListX::mergeAll({AppButtonStyleV1::small(), AppButtonStyleV1::filledTertiary()});
    EXPECT_EQ(smallTertiary.minimumSize, QSizeF(0, 40));
    EXPECT_EQ(smallTertiary.cornerRadius, 24);
    EXPECT_EQ(smallTertiary.backgroundColor->rgba(), 0x0D161613u);
    EXPECT_EQ(smallTertiary.foregroundColor->rgba(), 0xFF161613u);
    EXPECT_EQ(smallTertiary.overlayColor->rgba(), 0x14161613u);

    const auto primaryThenRed =
        ButtonStyleListX::mergeAll({AppButtonStyleV1::filledPrimary(), AppButtonStyleV1::backgroundColor(Qt::red)});
    // Red comes second and is ignored, because filledPrimary already sets a background. An
    // override has to stand before the preset it changes.
    EXPECT_EQ(primaryThenRed.backgroundColor->rgba(), 0xFF2F54E2u);

    EXPECT_EQ(AppButtonStyleV1::filledError().foregroundColor->rgba(), 0xFFFE7254u);
    EXPECT_EQ(AppButtonStyleV1::filledError().backgroundColor->rgba(), 0xFFFFF1EEu);
    // an opacity above 1 is not valid: the disabled text is fully opaque ink
    EXPECT_EQ(AppButtonStyleV1::disabledTertiary().disabledForegroundColor->rgba(), 0xFF161613u);
    // An unknown name and a known name with an unreadable value both give an empty result, so a
    // caller must check before using the style. Values follow the name after a colon, as in
    // minimumSize:48.
    EXPECT_FALSE(AppButtonStyleV1::byName(QStringLiteral("noSuchPreset")).has_value());
    EXPECT_FALSE(AppButtonStyleV1::byName(QStringLiteral("backgroundColor:notacolour")).has_value());
    EXPECT_EQ(AppButtonStyleV1::byName(QStringLiteral("minimumSize:48"))->minimumSize->height(), 48);
    // the result screen's buttons ask for a fixed height with both bounds
    ASSERT_TRUE(AppButtonStyleV1::byName(QStringLiteral("maximumSize:64")).has_value());
    // Each preset sets one bound, so the merge keeps both, and equal bounds of 64 leave the height
    // no room to vary.
    const auto fixed = ButtonStyleValue::resolve(
        ButtonStyleListX::mergeAll({*AppButtonStyleV1::byName(QStringLiteral("minimumSize:64")),
                                    *AppButtonStyleV1::byName(QStringLiteral("maximumSize:64"))}),
        ButtonStyleValue::Kind::filled);
    EXPECT_EQ(fixed.minimumHeight, 64);
    EXPECT_EQ(fixed.maximumHeight, 64);
    EXPECT_FALSE(AppButtonStyleV1::byName(QStringLiteral("maximumSize:tall")).has_value());

    // resolved for drawing: presets over the theme's filled-button defaults
    const auto drawn = ButtonStyleValue::resolve(smallTertiary, ButtonStyleValue::Kind::filled);
    // The 40 is the height of the merged minimum size checked at the start of this test, now
    // reduced to a plain number for drawing.
    EXPECT_EQ(drawn.minimumHeight, 40);
    EXPECT_EQ(drawn.maximumHeight, 64);
    EXPECT_EQ(drawn.radius, 24);
    EXPECT_EQ(drawn.font.pixelSize(), 16);
}

TEST(DecorationTest, LaterDecorationWins) {
    InputDecoration a;
    a.hintText = QStringLiteral("first");
    a.fillColor = QColor(Qt::red);
    a.enabled = false;
    InputDecoration b;
    b.hintText = QStringLiteral("second");
    const auto merged = InputDecorationListX::mergeAll({a, b});
    EXPECT_EQ(merged.hintText, QStringLiteral("second"));
    // The second decoration sets no fill colour, so the first one's red stays.
    EXPECT_EQ(merged.fillColor, QColor(Qt::red));
    // Unlike the colour, enabled has no unset state that falls through: the second decoration's
    // default of true replaces the false set on the first.
    EXPECT_TRUE(merged.enabled);
    EXPECT_TRUE(merged.maintainHintHeight);

    const auto field = AppInputDecorationV1::outlinedFloatInside();
    ASSERT_TRUE(field.border.has_value());
    EXPECT_EQ(field.border->dimensions(), (EdgeInsets{0, 0, 0, 1}));
    EXPECT_FALSE(field.border->isOutline());
    EXPECT_EQ(field.errorBorder->side.color.rgba(), 0xFFFE7254u);
    EXPECT_EQ(field.errorBorder->radii, CornerRadii::all(16));
    EXPECT_FALSE(field.focusedBorder.has_value());
    // The stroke is 1 wide and runs centred on its path, so the rectangle moves in by half of
    // that, 0.5 on each side: 100 by 40 becomes 99 by 39 and the line stays inside the field.
    EXPECT_EQ(field.border->paintRect(QRectF(0, 0, 100, 40)), QRectF(0.5, 0.5, 99, 39));
    // Scaling leaves the corner radii as they are.
    EXPECT_EQ(field.border->scale(2).radii, CornerRadii::all(16));
    // The field's border does not count as an outline and the theme's own does; between the two
    // kinds there is no halfway border, so the result is empty.
    EXPECT_FALSE(InputBorder::lerp(&*field.border, &*tavirolAppTheme().inputDecorationTheme.border, 0.5).has_value());

    BoxDecoration coloured;
    coloured.color = QColor(Qt::blue);
    // Each decoration sets a different property, so both survive the merge: the shadow from the
    // preset and the blue from the second.
    const auto box = DecorationsX::mergeAll({AppBoxDecorationV1::shadowZ2(), coloured});
    EXPECT_EQ(box.color, QColor(Qt::blue));
    ASSERT_TRUE(box.boxShadow.has_value());
    EXPECT_EQ(box.boxShadow->front(), (BoxShadow{argb(0x1F000000), QPointF(0, 4), 8, 0}));
}

TEST(DecorationTest, EntryAnimationAndSliderTrack) {
    // The delay grows by 200 ms per position by default, so position 3 waits 600 and position 0
    // starts at once. With a step of 150, position 2 waits 300. Both effects carry the same delay
    // and so start together.
    const auto effects = AppAnimationsV1::fadeVerticalSlide(3);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].delayMs, 600);
    EXPECT_EQ(effects[1].delayMs, 600);
    EXPECT_EQ(effects[1].begin, QPointF(0, -0.1));
    EXPECT_EQ(AppAnimationsV1::fadeVerticalSlide(0)[0].delayMs, 0);
    EXPECT_EQ(AppAnimationsV1::fadeVerticalSlide(2, 150)[0].delayMs, 300);

    // The padding of 24 is taken off both ends, 300 - 48 = 252, and the track of height 8 is
    // centred in 48, so its top is at (48 - 8) / 2 = 20. The corner radius is half the height, 4.
    const QRectF track = UniformRoundedTrackShape::getPreferredRect(QSizeF(300, 48), SliderThemeValues{8.0, 24.0, {}});
    EXPECT_EQ(track.width(), 252);
    EXPECT_EQ(track.left(), 24);
    EXPECT_EQ(track.top(), 20);
    EXPECT_EQ(UniformRoundedTrackShape::cornerRadius(track), 4);
    // With no colours given, the fill falls back to a fixed grey.
    EXPECT_EQ(UniformRoundedTrackShape::fillColor({}).rgba(), 0xFF9E9E9Eu);
}

// What QML draws from the presets it names: the merged decoration over the theme's defaults.
TEST(DecorationTest, PresetsResolvedForQml) {
    const ThemeQml theme;
    const auto& c = ThemeX::colors();
    const InputDecorationValue field = theme.inputDecoration({QStringLiteral("outlinedFloatInside")});
    EXPECT_TRUE(field.filled);
    // Compared with the theme's tokens and not with literals, so a changed token does not break
    // this test as long as the preset still uses it.
    EXPECT_EQ(field.fillColor.rgba(), c.surfaceContainerHighestOrSurface().rgba());
    EXPECT_EQ(field.borderColor.rgba(), c.outlineVariantOrOnBackground().rgba());
    EXPECT_EQ(field.borderWidth, 1);
    EXPECT_EQ(field.radius, 16);
    EXPECT_TRUE(field.labelInside) << "laid out like an underline";
    EXPECT_EQ(field.errorBorderColor.rgba(), c.error.rgba());
    // the focused borders are the border's copies with the focused sides
    EXPECT_EQ(field.focusedBorderColor.rgba(), c.primary.rgba());
    // Focus doubles the line from 1 to 2, so the state shows in the width as well as in the
    // colour.
    EXPECT_EQ(field.focusedBorderWidth, 2);
    EXPECT_EQ(field.focusedErrorBorderColor.rgba(), c.error.rgba());
    EXPECT_EQ(field.paddingHorizontal, 12);
    EXPECT_EQ(field.paddingVertical, 10);
    EXPECT_EQ(field.labelColor.rgba(), 0xFF706F5Eu);
    EXPECT_EQ(field.floatingLabelColor.rgba(), c.onSurface.rgba());

    // No preset (or an unknown one, logged): the theme's own outlined field, unfilled.
    const InputDecorationValue plain = theme.inputDecoration({QStringLiteral("noSuchField")});
    // An unknown name does not fail; it leaves the theme's defaults, whose outlined border also
    // puts the label outside.
    EXPECT_FALSE(plain.filled);
    EXPECT_EQ(plain.fillColor.alpha(), 0);
    EXPECT_FALSE(plain.labelInside);

    const BoxDecorationValue box = theme.boxDecoration({QStringLiteral("shadowZ2")});
    EXPECT_TRUE(box.hasShadow);
    EXPECT_EQ(box.shadowColor.rgba(), 0x1F000000u);
    EXPECT_EQ(box.shadowOffsetX, 0);
    EXPECT_EQ(box.shadowOffsetY, 4);
    EXPECT_EQ(box.shadowBlur, 8);
    EXPECT_EQ(box.shadowSpread, 0);
    // An unset colour reaches QML as a fully transparent one, so no separate flag is needed for
    // it, unlike the shadow.
    EXPECT_EQ(box.color.alpha(), 0) << "the preset sets no colour";
    EXPECT_FALSE(theme.boxDecoration({}).hasShadow);

    // where the staggered entrance starts
    EXPECT_EQ(theme.entryFromOpacity(), 0);
    EXPECT_EQ(theme.entrySlideFrom(), -0.1);
    // The same arithmetic as in fadeVerticalSlide, reached from QML: 3 times 200, and below it 2
    // times 150.
    EXPECT_EQ(theme.entryDelay(3), 600);
    EXPECT_EQ(theme.entryDelay(2, 150), 300);
}

}  // namespace
}  // namespace tavirol
