// Reading legacy deck link ids: what a link may name as the deck to load, and what it may not.
#include "features/public_deck/public_deck_link.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Takes raw bytes rather than a QString, so a case can also encode bytes that are not valid UTF-8.
QString linkIdOf(const QByteArray& plain) { return QString::fromLatin1(plain.toBase64()); }

TEST(PublicDeckLinkIdTest, DecodesDeckAndOwner) {
    struct Case {
        const char* name;
        QString linkId;
        std::optional<QString> deck;
        QString owner;
    };
    // The longest deck id that is accepted. The same text with one more letter is the 65-character
    // case that must be refused.
    const QString longest(64, QLatin1Char('a'));
    // A case without a deck expects no target at all, and its owner is then not looked at. The
    // blank-for-plus case needs a text whose Base64 holds a plus: "d1::u>>" encodes to
    // "ZDE6OnU+Pg==", which reaches the decoder as "ZDE6OnU Pg==" and must still give owner "u>>".
    const std::vector<Case> cases{
        {"deck and owner", linkIdOf("deck_1-A::user-7"), QStringLiteral("deck_1-A"), QStringLiteral("user-7")},
        {"written by the share action", publicDeckLinkId(QStringLiteral("d42"), std::nullopt), QStringLiteral("d42"),
         QStringLiteral("unknown")},
        {"first and last of many parts", linkIdOf("d1::middle::owner"), QStringLiteral("d1"), QStringLiteral("owner")},
        {"no separator: the whole text for both", linkIdOf("solo"), QStringLiteral("solo"), QStringLiteral("solo")},
        {"empty owner", linkIdOf("d1::"), QStringLiteral("d1"), QString()},
        {"64 characters", linkIdOf(longest.toLatin1() + "::u"), longest, QStringLiteral("u")},
        {"blank for plus, as a form gives it", linkIdOf("d1::u>>").replace('+', ' '), QStringLiteral("d1"),
         QStringLiteral("u>>")},
        // Not a deck id that may go into a path.
        {"slash", linkIdOf("a/b::u"), std::nullopt, {}},
        {"dot dot", linkIdOf("..::u"), std::nullopt, {}},
        {"percent", linkIdOf("a%2Fb::u"), std::nullopt, {}},
        {"query", linkIdOf("a?x=1::u"), std::nullopt, {}},
        {"blank inside", linkIdOf("a b::u"), std::nullopt, {}},
        {"non-ASCII letter", linkIdOf("d\xc3\xa9::u"), std::nullopt, {}},
        {"65 characters", linkIdOf(longest.toLatin1() + "b::u"), std::nullopt, {}},
        {"empty deck", linkIdOf("::u"), std::nullopt, {}},
        // Not decodable.
        {"not Base64", QStringLiteral("%%%"), std::nullopt, {}},
        {"empty", QString(), std::nullopt, {}},
        {"not UTF-8", linkIdOf("d1::\xff\xfe"), std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto target = decodePublicDeckLinkId(c.linkId);
        // This has to stop the test on a mismatch, because the lines below dereference both
        // optionals.
        ASSERT_EQ(target.has_value(), c.deck.has_value()) << c.name;
        // A refused link is fully checked by now; there is no deck or owner to compare.
        if (!target) continue;
        EXPECT_EQ(target->deckId, *c.deck) << c.name;
        EXPECT_EQ(target->sharerId, c.owner) << c.name;
    }
}

}  // namespace
}  // namespace tavirol
