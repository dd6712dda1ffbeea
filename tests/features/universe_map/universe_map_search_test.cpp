// The search row of the word maps: its hint, submitting the text as it was typed and the
// language button.
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

class UniverseMapSearchScreenTest : public test::TempDirTest {};

TEST_F(UniverseMapSearchScreenTest, SubmitsTheTypedTextAndAsksForTheOtherLanguage) {
    test::ScreenHarness h(QSize(390, 120));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 120; color: "#F4F2DE"
    property var searched: []
    property int translations: 0
    UniverseMapSearch { anchors { left: parent.left; right: parent.right; top: parent.top }
        onSearch: (text) => parent.searched = parent.searched.concat([text])
        onTranslate: parent.translations += 1 }
}
)")) << h.lastErrors().toStdString();
    QQuickItem* field = h.find(QStringLiteral("universeMapSearchField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("placeholderText").toString(), QStringLiteral("Find a word on the map"));
    // The row keeps its side room.
    const QPointF fieldLeft = field->mapToScene(QPointF(0, 0));
    EXPECT_EQ(fieldLeft.x(), 24);
    QQuickItem* button = h.find(QStringLiteral("universeMapTranslateButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->mapToScene(QPointF(button->width(), 0)).x(), 390 - 18);
    h.savePng(QStringLiteral("universe_map_search_bar"));

    // The text goes out as typed: blanks and capitals are the map's to handle.
    h.type(QStringLiteral(" Haus"), QStringLiteral("universeMapSearchField"));
    QTest::keyClick(&h.view(), Qt::Key_Return);
    h.settle();
    EXPECT_EQ(h.root()->property("searched").toStringList(), QStringList{QStringLiteral(" Haus")});

    ASSERT_TRUE(h.click(QStringLiteral("universeMapTranslateButton")));
    EXPECT_EQ(h.root()->property("translations").toInt(), 1);
}

}  // namespace
}  // namespace tavirol
