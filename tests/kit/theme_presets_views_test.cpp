// The theme's presets as QML draws them: the staggered entrance, the outlined text field and
// the shadowed box.
#include "core/theme/styles.h"
#include "support/fake_reduced_motion.h"
#include "support/manual_animation_clock.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

#include <QQmlProperty>
#include <QQuickItem>
#include <QTest>

namespace tavirol {
namespace {

class FadeVerticalSlideScreenTest : public test::TempDirTest {};

// The entry's offset from its place, read from the transform the entrance gives it.
double offsetOf(QQuickItem* entry) {
    return entry->mapToItem(entry->parentItem(), QPointF(0, 0)).y() - entry->y();
}

// An entry waits index × delayMultiplier ms unseen, a tenth of its height above its place,
// then fades in and slides down over 300 ms (ease-out-cubic: 1 - (1 - p)^3).
TEST_F(FadeVerticalSlideScreenTest, WaitsItsTurnThenFadesAndSlidesDownIntoPlace) {
    reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(false));
    struct Case {
        int index, multiplier, delay;
    };
    for (const Case& c : {Case{0, 200, 0}, Case{3, 200, 600}, Case{2, 150, 300}}) {
        SCOPED_TRACE(c.delay);
        test::ManualAnimationClock clock;
        test::ScreenHarness h(QSize(200, 200));
        ASSERT_TRUE(h.loadQml(QStringLiteral(R"(
import QtQuick
import Tavirol
Item {
    Rectangle {
        id: entry
        objectName: "entry"
        y: 100; width: 80; height: 50
        opacity: entrance.opacity
        transform: [entrance.translate]
        FadeVerticalSlide { id: entrance; objectName: "entrance"; target: entry; index: %1; delayMultiplier: %2 }
    }
})").arg(c.index).arg(c.multiplier).toUtf8()))
            << h.lastErrors().toStdString();
        QQuickItem* entry = h.find(QStringLiteral("entry"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(h.findObjects(QStringLiteral("entrance")).value(0)->property("delay").toInt(), c.delay);
        struct Moment {
            qint64 ms;
            double opacity, offset;
        };
        const Moment moments[] = {
            {0, 0.0, -5.0},
            {c.delay, 0.0, -5.0},       // its turn comes
            {150, 0.875, -0.625},       // half way
            {150, 1.0, 0.0},            // at rest
        };
        for (const Moment& m : moments) {
            if (m.ms > 0) clock.advanceBy(m.ms);
            EXPECT_NEAR(entry->opacity(), m.opacity, 1e-3) << m.ms;
            EXPECT_NEAR(offsetOf(entry), m.offset, 1e-3) << m.ms;
        }
    }
}

// Bound to a flag, the entry waits unseen until the flag turns true; with reduced motion it is
// at rest from the start.
TEST_F(FadeVerticalSlideScreenTest, StartsWithItsFlagAndNotAtAllWithReducedMotion) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(reduced));
        test::ManualAnimationClock clock;
        test::ScreenHarness h(QSize(200, 200));
        ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Item {
    id: page
    property bool shown: false
    Rectangle {
        id: entry
        objectName: "entry"
        y: 100; width: 80; height: 50
        opacity: entrance.opacity
        transform: [entrance.translate]
        FadeVerticalSlide { id: entrance; target: entry; active: page.shown }
    }
})")) << h.lastErrors().toStdString();
        QQuickItem* entry = h.find(QStringLiteral("entry"));
        ASSERT_NE(entry, nullptr);
        clock.advanceBy(1000);
        EXPECT_EQ(entry->opacity(), reduced ? 1.0 : 0.0) << "before its flag";
        h.root()->setProperty("shown", true);
        clock.advanceBy(150);
        EXPECT_NEAR(entry->opacity(), reduced ? 1.0 : 0.875, 1e-3);
        clock.advanceBy(150);
        EXPECT_EQ(entry->opacity(), 1.0);
        EXPECT_NEAR(offsetOf(entry), 0.0, 1e-3);
    }
}

class AppTextAreaScreenTest : public test::TempDirTest {};

// The outlined field: filled in the highest surface container, a border of 1 in the outline
// variant with corners of 16, 12 and 10 of padding; focused it takes the primary border of 2,
// with an error the error colour. It is between its least and its most lines high and keeps
// at most its cap of characters.
TEST_F(AppTextAreaScreenTest, DrawsTheOutlinedFieldItsPresetsName) {
    test::ScreenHarness h(QSize(390, 400));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: "white"
    Column {
        x: 16; y: 16; spacing: 16
        AppTextArea { objectName: "field"; width: 358; minLines: 2; maxLines: 4; maxLength: 40; hint: "Details" }
        AppTextArea { objectName: "wrong"; width: 358; minLines: 2; maxLines: 4; hasError: true }
    }
})")) << h.lastErrors().toStdString();
    QQuickItem* field = h.find(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    const auto border = [&](const char* name) {
        return h.find(QString::fromLatin1(name))->findChild<QQuickItem*>(QStringLiteral("appTextAreaBorder"));
    };
    QQuickItem* frame = border("field");
    ASSERT_NE(frame, nullptr);
    const auto colour = [](QQuickItem* item, const char* property) {
        return QQmlProperty::read(item, QString::fromLatin1(property)).value<QColor>().rgba();
    };
    EXPECT_EQ(frame->property("radius").toReal(), 16);
    EXPECT_EQ(colour(frame, "color"), ThemeX::colors().surfaceContainerHighestOrSurface().rgba());
    EXPECT_EQ(colour(frame, "border.color"), ThemeX::colors().outlineVariantOrOnBackground().rgba());
    EXPECT_EQ(QQmlProperty::read(frame, QStringLiteral("border.width")).toReal(), 1);
    EXPECT_EQ(field->property("leftPadding").toReal(), 12);
    EXPECT_EQ(field->property("topPadding").toReal(), 10);
    EXPECT_EQ(field->property("placeholderText").toString(), QStringLiteral("Details"));
    EXPECT_EQ(colour(border("wrong"), "border.color"), ThemeX::colors().error.rgba());

    const double twoLines = field->height();
    h.type(QStringLiteral("one"), QStringLiteral("field"));
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(colour(frame, "border.color"), ThemeX::colors().primary.rgba());
    EXPECT_EQ(QQmlProperty::read(frame, QStringLiteral("border.width")).toReal(), 2);
    EXPECT_EQ(field->height(), twoLines) << "one line still takes the least two";
    field->setProperty("text", QStringLiteral("1\n2\n3\n4\n5\n6"));
    h.settle();
    const double lineHeight = (field->height() - twoLines) / 2;
    EXPECT_GT(lineHeight, 10) << "six lines take the most four";
    field->setProperty("text", QStringLiteral("1\n2\n3"));
    h.settle();
    EXPECT_NEAR(field->height(), twoLines + lineHeight, 0.5);
    field->setProperty("text", QString(60, QLatin1Char('x')));
    EXPECT_EQ(field->property("length").toInt(), 40);
    h.savePng(QStringLiteral("app_text_area"));
}

}  // namespace
}  // namespace tavirol
