// Incoming shared-list codes: which link data carry a code, the one pending code of the
// inbox, and the host that opens one preview after the frame for the last code.
#include "features/shared_list/shared_list_link.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

TEST(SharedListInboxTest, OnlyValidCodesComeFromLinkData) {
    const struct {
        Json data;
        std::optional<QString> code;
    } cases[] = {
        {{{"code", "  DECK2345 "}}, QStringLiteral("deck2345")},
        {{{"code", "deck2345"}}, QStringLiteral("deck2345")},
        {{{"code", "deck234"}}, std::nullopt},
        {{{"code", "deck23456"}}, std::nullopt},
        {{{"code", "deck2340"}}, std::nullopt},
        {{{"code", "deck2341"}}, std::nullopt},
        {{{"code", "deci2345"}}, std::nullopt},
        {{{"code", "decl2345"}}, std::nullopt},
        {{{"code", "deco2345"}}, std::nullopt},
        {{{"code", "   "}}, std::nullopt},
        {{{"code", 12345678}}, std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SharedListLinkData::codeFrom(c.data), c.code) << c.data.dump();
}

TEST(SharedListInboxTest, TwoCodesBeforeAFrameOpenOneSheetForTheSecond) {
    QStringList opened;
    SharedListLinkHostModel::setOpenerForTests([&](const QString& code) { opened << code; });
    auto& inbox = sharedListInboxPod();
    int changes = 0;
    QObject::connect(&inbox, &SharedListInbox::pendingChanged, [&] { ++changes; });
    // A code that arrives before the shell waits.
    inbox.receive(QStringLiteral("deck2345"));
    inbox.receive(QStringLiteral("deck2345"));
    EXPECT_EQ(changes, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    {
        SharedListLinkHostModel host;
        inbox.receive(QStringLiteral("abcd2345"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, QStringList{QStringLiteral("abcd2345")});
        EXPECT_EQ(inbox.pending(), std::nullopt);
    }
    // With the host gone, a code stays until a host shows again.
    inbox.receive(QStringLiteral("zzzz2345"));
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 1);
    {
        SharedListLinkHostModel host;
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, 5000));
        EXPECT_EQ(opened.last(), QStringLiteral("zzzz2345"));
    }
    SharedListLinkHostModel::setOpenerForTests({});
}

}  // namespace
}  // namespace tavirol::test
