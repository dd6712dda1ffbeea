// The rows of CenteredFlow: a new row when the next item does not fit, each row centred,
// items centred in the height of their row, and the height the rows take.
#include "shared/components/centered_flow.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

TEST(CenteredRowsTest, RowsWrapAndEachIsCentred) {
    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        double width;
        QList<QPointF> points;
        double height;
    };
    const Case cases[] = {
        {"one row", {{100, 36}, {80, 36}}, 300, {{55, 0}, {165, 0}}, 36},
        {"the third wraps and stands alone in the middle",
         {{100, 36}, {100, 36}, {100, 36}},
         250,
         {{20, 0}, {130, 0}, {75, 46}},
         82},
        {"a short item sits in the middle of its row's height", {{100, 40}, {50, 20}}, 200, {{20, 0}, {130, 10}}, 40},
        {"wider than the width: a row of its own", {{400, 36}, {50, 36}}, 300, {{-50, 0}, {125, 46}}, 82},
        {"nothing", {}, 300, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CenteredRows::place(c.sizes, c.width, 10), c.points);
        EXPECT_EQ(CenteredRows::height(c.sizes, c.width, 10), c.height);
    }
}

}  // namespace
}  // namespace tavirol
