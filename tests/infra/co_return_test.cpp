// What a coroutine hands back with `co_return`: the forms this code base uses leave what the
// coroutine does not own as it was (QCoro's return_value moves from a plain non-const lvalue).
#include <QCoroTask>
#include <gtest/gtest.h>
#include <map>
#include <utility>

namespace tavirol {
namespace {

template <typename T>
T coReturned(QCoro::Task<T> task) {
    EXPECT_TRUE(task.isReady());  // nothing here suspends
    T value{};
    [](QCoro::Task<T> t, T* out) -> QCoro::Task<void> { *out = co_await std::move(t); }(std::move(task), &value);
    return value;
}

struct CoReturnSources {
    std::map<int, QString> byId{{1, QStringLiteral("house")}};
    QStringList seen{QStringLiteral("dog"), QStringLiteral("cat")};

    QCoro::Task<QString> elementOf(int id) {
        if (const auto it = byId.find(id); it != byId.end()) co_return std::as_const(it->second);
        co_return QString();
    }
    QCoro::Task<QStringList> member() { co_return std::as_const(seen); }
    static QCoro::Task<QString> throughReference(QString& text) { co_return std::as_const(text); }
    static QCoro::Task<QString> throughCopy(QString& text) {
        QString copy = text;
        co_return copy;
    }
};

TEST(CoReturnTest, ReturnedElementsMembersAndReferencesStayInPlace) {
    CoReturnSources names;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(coReturned(names.elementOf(1)), QStringLiteral("house"));
        EXPECT_EQ(names.byId.at(1), QStringLiteral("house"));
        EXPECT_EQ(coReturned(names.member()), (QStringList{QStringLiteral("dog"), QStringLiteral("cat")}));
        EXPECT_EQ(names.seen.size(), 2);
    }
    QString text = QStringLiteral("table");
    EXPECT_EQ(coReturned(CoReturnSources::throughReference(text)), QStringLiteral("table"));
    EXPECT_EQ(coReturned(CoReturnSources::throughCopy(text)), QStringLiteral("table"));
    EXPECT_EQ(text, QStringLiteral("table"));
}

// The coroutine's own variables are moved out, not copied: returning a large local stays cheap.
struct CoReturnCounted {
    int* copies;
    CoReturnCounted(int* c = nullptr) : copies(c) {}
    CoReturnCounted(const CoReturnCounted& o) : copies(o.copies) { if (copies) ++*copies; }
    CoReturnCounted(CoReturnCounted&&) noexcept = default;
    CoReturnCounted& operator=(const CoReturnCounted& o) { copies = o.copies; if (copies) ++*copies; return *this; }
    CoReturnCounted& operator=(CoReturnCounted&&) noexcept = default;
};

TEST(CoReturnTest, ALocalIsMovedOut) {
    int copies = 0;
    auto make = [](int* c) -> QCoro::Task<CoReturnCounted> {
        CoReturnCounted local(c);
        co_return local;
    };
    CoReturnCounted got = coReturned(make(&copies));
    EXPECT_EQ(got.copies, &copies);
    EXPECT_EQ(copies, 0);
}

}  // namespace
}  // namespace tavirol
