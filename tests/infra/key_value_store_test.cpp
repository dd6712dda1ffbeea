/*
 * Checks that the INI-backed store keeps typed values on disk, lists keys by prefix and places its
 * default file in the support folder. The first two tests write through one instance, destroy it
 * and read the same file through a second.
 */
#include "platform/key_value_store.h"
#include "support/temp_dir_fixture.h"

#include <QFile>

namespace tavirol {
namespace {

using KeyValueStoreTest = test::TempDirTest;

TEST_F(KeyValueStoreTest, IniStoreKeepsTypedValuesAcrossInstances) {
    const QString file = path(QStringLiteral("prefs/preferences.ini"));
    {
        IniKeyValueStore s(file);
        EXPECT_EQ(s.getBool(QStringLiteral("flag")), std::nullopt);
        s.setBool(QStringLiteral("flag"), true);
        s.setInt(QStringLiteral("count"), -42);
        s.setDouble(QStringLiteral("ratio"), 0.1);
        s.setString(QStringLiteral("a/b key"), QStringLiteral("x=y; [z]"));
    }
    IniKeyValueStore s(file);
    EXPECT_EQ(s.getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(s.getInt(QStringLiteral("count")), -42);
    EXPECT_EQ(s.getDouble(QStringLiteral("ratio")), 0.1);
    EXPECT_EQ(s.getString(QStringLiteral("a/b key")), QStringLiteral("x=y; [z]"));
    // The key exists but its text is not a number: that throws, whereas a key that is absent gives
    // nullopt.
    EXPECT_THROW(s.getInt(QStringLiteral("a/b key")), KeyValueStoreError);
    s.remove(QStringLiteral("flag"));
    EXPECT_FALSE(s.contains(QStringLiteral("flag")));
}

TEST_F(KeyValueStoreTest, KeysStartingWithAPrefixSurviveReopening) {
    const QString file = path(QStringLiteral("prefs/preferences.ini"));
    {
        IniKeyValueStore s(file);
        s.setInt(QStringLiteral("day:user-1"), 1);
        s.setInt(QStringLiteral("day:user/2"), 2);
        s.setInt(QStringLiteral("day"), 3);
        s.setInt(QStringLiteral("other:user-1"), 4);
    }
    IniKeyValueStore s(file);
    QStringList keys = s.keysStartingWith(QStringLiteral("day:"));
    keys.sort();
    // The slash in "day:user/2" comes back as an underscore, and the bare "day" lacks the colon
    // and is left out. The listed spelling must still work as a key, which the loop below checks.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("day:user-1"), QStringLiteral("day:user_2")}));
    for (const auto& k : keys) EXPECT_TRUE(s.getInt(k).has_value());
}

TEST_F(KeyValueStoreTest, DefaultStoreLivesInTheSupportFolder) {
    IniKeyValueStore s;
    EXPECT_TRUE(s.filePath().startsWith(tempPath()));
    s.setBool(QStringLiteral("x"), false);
    // The store is still alive here, so the file must appear without waiting for its destructor.
    EXPECT_TRUE(QFile::exists(s.filePath()));
}

}  // namespace
}  // namespace tavirol
