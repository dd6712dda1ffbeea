/*
 * Holds CompactOptional and CompactVector to the behaviour of std::optional and std::vector. The
 * reading tests build the compact type from a standard one and ask both the same questions, so the
 * standard type supplies the expected answers. The editing tests run one object through
 * assignments, moves and removals and check it after the steps. Static assertions keep each tested
 * instantiation as small as one pointer.
 */
#include "shared/utils/compact_optional.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <vector>

namespace tavirol {
namespace {

// Each case is one std::optional and the CompactOptional made from it: every question the
// records ask must get the std::optional's answer.
TEST(CompactOptionalTest, AnswersAsTheOptionalItStandsFor) {
    // A present but empty text sits next to the absent one because the two must not be confused:
    // has_value() is true for the first and false for the second.
    const std::optional<QString> cases[] = {std::nullopt, QString(), QStringLiteral("Grüße")};
    for (const auto& plain : cases) {
        SCOPED_TRACE(plain ? ("present: " + plain->toStdString()) : std::string("absent"));
        const CompactOptional<QString> compact = plain;
        EXPECT_EQ(compact.has_value(), plain.has_value());
        EXPECT_EQ(static_cast<bool>(compact), plain.has_value());
        EXPECT_EQ(compact.value_or("fallback"), plain.value_or("fallback"));
        if (plain) {
            EXPECT_EQ(*compact, *plain);
            EXPECT_EQ(compact->size(), plain->size());
            EXPECT_EQ(compact.value(), *plain);
        } else {
            EXPECT_THROW((void)compact.value(), std::bad_optional_access);
        }
        // Conversion back, and comparison with the optional, nullopt, a text and itself.
        EXPECT_EQ(std::optional<QString>(compact), plain);
        // Both operand orders are tried, as either side may be the standard optional.
        EXPECT_TRUE(compact == plain);
        EXPECT_TRUE(plain == compact);
        EXPECT_EQ(compact == std::nullopt, !plain.has_value());
        // True only for the present empty text; an absent value does not equal an empty one.
        EXPECT_EQ(compact == QString(), plain == QString());
        EXPECT_EQ(compact == "Grüße", plain == QStringLiteral("Grüße"));
        // Pairs each case with every case, itself included, so equality is seen to be both true
        // and false.
        for (const auto& other : cases) {
            EXPECT_EQ(compact == CompactOptional<QString>(other), plain == other);
            EXPECT_EQ(compact != CompactOptional<QString>(other), plain != other);
            EXPECT_EQ(compact != other, plain != other);
        }
    }
}

TEST(CompactOptionalTest, CopiesAreDeepAndAMoveTakesTheValue) {
    CompactOptional<QString> a = QStringLiteral("one");
    CompactOptional<QString> copy = a;
    *copy += QStringLiteral("+");
    EXPECT_EQ(*a, "one");
    EXPECT_EQ(*copy, "one+");
    copy = a;  // assigning onto a present value
    EXPECT_EQ(copy, a);
    // The address is noted before the move. Finding it again in moved and then in target shows
    // that the value's storage changes hands and no new text is built.
    const QString* held = &*a;
    CompactOptional<QString> moved = std::move(a);
    EXPECT_EQ(&*moved, held);  // the same value, not a copy
    EXPECT_EQ(*moved, "one");
    CompactOptional<QString> target;
    target = std::move(moved);
    EXPECT_EQ(&*target, held);
    // Assigning an absent optional must clear the value that target still holds.
    const CompactOptional<QString> absent;
    target = absent;
    EXPECT_FALSE(target);
}

TEST(CompactOptionalTest, AssignsAndClearsAsTheOptional) {
    CompactOptional<QString> v;
    v = QStringLiteral("a");
    EXPECT_EQ(v, "a");
    // An empty std::optional has to clear the value, just as the bare nullopt does further down.
    v = std::optional<QString>(std::nullopt);
    EXPECT_FALSE(v);
    v = std::optional<QString>(QStringLiteral("b"));
    EXPECT_EQ(v, "b");
    v = std::nullopt;
    EXPECT_FALSE(v);
    // The arguments go to the QString constructor for a count and a character, giving "zzz", and
    // emplace() returns the new value.
    EXPECT_EQ(v.emplace(3, QLatin1Char('z')), "zzz");
    v.reset();
    EXPECT_FALSE(v.has_value());

    CompactOptional<std::int64_t> n = std::int64_t{7};
    EXPECT_EQ(n, 7);
    EXPECT_EQ(n.value_or(0), 7);
    n = std::nullopt;
    EXPECT_EQ(n.value_or(-1), -1);
    // Checked at compile time: a separate presence flag beside the pointer would break the build.
    static_assert(sizeof(CompactOptional<QString>) == sizeof(void*));
}

TEST(CompactVectorTest, ReadsAsTheVectorAndHoldsNoStorageWhenEmpty) {
    const std::vector<std::vector<QString>> cases = {{}, {"a"}, {"a", "b", "c"}};
    for (const auto& plain : cases) {
        SCOPED_TRACE(plain.size());
        const CompactVector<QString> compact = plain;
        // Binds through the conversion to a vector, which has to work for the empty case too.
        const std::vector<QString>& view = compact;
        EXPECT_EQ(view, plain);
        EXPECT_EQ(compact.empty(), plain.empty());
        EXPECT_EQ(compact.size(), plain.size());
        EXPECT_EQ(std::vector<QString>(compact.begin(), compact.end()), plain);
        for (const auto& other : cases) EXPECT_EQ(compact == CompactVector<QString>(other), plain == other);
        // A copy is deep.
        CompactVector<QString> copy = compact;
        // Growing the copy must leave the original's size alone, even when that original is empty.
        copy.push_back("+");
        EXPECT_EQ(compact.size(), plain.size());
        EXPECT_EQ(copy.back(), "+");
    }
    static_assert(sizeof(CompactVector<QString>) == sizeof(void*));
}

TEST(CompactVectorTest, EditsAsTheVector) {
    CompactVector<QString> v;
    for (QString& s : v) s.clear();  // an empty list iterates over nothing
    // Inserting at begin() of an empty list must work. "a" then goes in front of "b", and "c" is
    // appended.
    v.insert(v.begin(), "b");
    v.insert(v.begin(), "a");
    v.emplace_back(QStringLiteral("c"));
    EXPECT_EQ(v, (std::vector<QString>{"a", "b", "c"}));
    v[1] = "B";
    v.erase(v.begin());
    EXPECT_EQ(v.vector(), (std::vector<QString>{"B", "c"}));
    // Removing the full range must leave a list that can be assigned again, as the next lines do.
    v.erase(v.begin(), v.end());
    EXPECT_TRUE(v.empty());
    v = std::vector<QString>{"x"};
    CompactVector<QString> moved = std::move(v);
    EXPECT_EQ(moved.front(), "x");
    // A list cleared after use must equal one that never held anything.
    moved.clear();
    EXPECT_EQ(moved, std::vector<QString>{});
}

}  // namespace
}  // namespace tavirol
