/*
 * Checks how the store reads the word payload and the offset, steps the offset, and turns names
 * from the payload into files of the group's container. Tests of decoding and paths use a fake
 * group whose values are set directly. Those about what reaches the disk use a folder group over a
 * temporary defaults.json, and look at the file's content, its permissions and two writers at
 * once. A payload that can't be decoded reads as none, and an unreadable offset as 0.
 */
#include "fake_app_group.h"
#include "widget_fixtures.h"

#include "platform/app_group.h"
#include "store/word_store.h"

#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace tavirol::widget {
namespace {

using test::FakeAppGroup;
using test::TempGroup;

// Leaves prefix, transcription, picture and sound empty, so a decoded word equals this one only if
// it has none of them. The text is read as UTF-8.
Word word(const char* text, const char* translation) {
    return Word{QString::fromUtf8(text), QString::fromUtf8(translation), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

// An expected nullopt means no payload at all, which differs from Payload{}, a valid payload whose
// word list is empty.
struct PayloadCase {
    const char* name;
    const char* json;  // nullptr: no value stored
    std::optional<WordStore::Payload> expected;
};

TEST(WordStoreTest, DecodesThePayloadOrNothing) {
    Word full{QStringLiteral("Hund"), QStringLiteral("dog"), QStringLiteral("der"), QStringLiteral("hʊnt"),
              QStringLiteral("/g/home_widget_pictures/p_1.png"), QStringLiteral("s_1.mp3")};
    // Decoding is all or nothing: in the case with two words, the second lacks a translation and
    // the good first one is dropped too. Unknown keys are ignored, and null counts as missing for
    // optional fields. A wrong type does not: an interval of "300" or 300.5 rejects the payload
    // instead of falling back to a default.
    const std::vector<PayloadCase> cases = {
        {"no value", nullptr, std::nullopt},
        {"empty word list", R"({"words":[]})", WordStore::Payload{}},
        {"id ignored, optionals none", R"({"words":[{"id":4,"text":"a","translation":"b"}]})",
         WordStore::Payload{{word("a", "b")}, std::nullopt}},
        {"every field", R"({"settings":{"intervalSeconds":900},"words":[{"id":1,"text":"Hund","translation":"dog","prefix":"der","transcription":"hʊnt","picture":"/g/home_widget_pictures/p_1.png","sound":"s_1.mp3","extra":{"x":1}}],"more":true})",
         WordStore::Payload{{full}, WordStore::Payload::Settings{900}}},
        {"null and missing prefix", R"({"words":[{"text":"a","translation":"b","prefix":null},{"text":"c","translation":"d"}]})",
         WordStore::Payload{{word("a", "b"), word("c", "d")}, std::nullopt}},
        {"null settings", R"({"settings":null,"words":[]})", WordStore::Payload{}},
        {"null interval", R"({"settings":{"intervalSeconds":null},"words":[]})",
         WordStore::Payload{{}, WordStore::Payload::Settings{std::nullopt}}},
        {"second word without translation", R"({"words":[{"text":"a","translation":"b"},{"text":"c"}]})", std::nullopt},
        {"a number where a text belongs", R"({"words":[{"text":"a","translation":"b","sound":5}]})", std::nullopt},
        {"a word that is not an object", R"({"words":["a"]})", std::nullopt},
        {"no word list", R"({"settings":{"intervalSeconds":300}})", std::nullopt},
        {"words not a list", R"({"words":{}})", std::nullopt},
        {"settings not an object", R"({"settings":300,"words":[]})", std::nullopt},
        {"interval as text", R"({"settings":{"intervalSeconds":"300"},"words":[]})", std::nullopt},
        {"interval not whole", R"({"settings":{"intervalSeconds":300.5},"words":[]})", std::nullopt},
        {"top level a list", R"([{"text":"a","translation":"b"}])", std::nullopt},
        {"not JSON", R"({"words":[)", std::nullopt},
    };
    for (const auto& c : cases) {
        FakeAppGroup group;
        if (c.json) group.set(WordStore::kPayloadKey, QString::fromUtf8(c.json));
        EXPECT_EQ(WordStore(group).payload(), c.expected) << c.name;
    }
}

TEST(WordStoreTest, ThePayloadStoredAsAnythingButTextOrInUnopenableDefaultsIsNone) {
    FakeAppGroup group;
    // The content is a fitting payload, but stored as a JSON object. The store takes only a string
    // that holds JSON.
    group.set(WordStore::kPayloadKey, QJsonObject{{QStringLiteral("words"), QJsonArray()}});
    EXPECT_EQ(WordStore(group).payload(), std::nullopt);
    group.set(WordStore::kPayloadKey, QStringLiteral(R"({"words":[]})"));
    // Valid text was stored just before, so the closed defaults alone explain the missing payload.
    // The step made meanwhile must leave no trace, which is checked after opening them again.
    group.setOpenable(false);
    EXPECT_EQ(WordStore(group).payload(), std::nullopt);
    EXPECT_EQ(WordStore(group).offset(), 0);
    WordStore(group).step(1);
    group.setOpenable(true);
    EXPECT_TRUE(group.value(WordStore::kOffsetKey).isUndefined());
}

TEST(WordStoreTest, StepsMoveTheOffsetAndNegativeOffsetsAreValid) {
    FakeAppGroup group;
    WordStore store(group);
    EXPECT_EQ(store.offset(), 0);
    store.step(-1);
    EXPECT_EQ(store.offset(), -1);
    store.step(1);
    store.step(-1);
    EXPECT_EQ(store.offset(), -1);
    // An offset that is not a whole number reads as missing.
    group.set(WordStore::kOffsetKey, QStringLiteral("7"));
    EXPECT_EQ(store.offset(), 0);
    // The unreadable "7" counts as 0, so the step stores 1 and not 8, and replaces the text with a
    // number.
    store.step(1);
    EXPECT_EQ(store.offset(), 1);
}

TEST(WordStoreTest, OffsetsAtTheLimitsOfSixtyFourBitsSurviveTheFileAndWrap) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    TempGroup temp;
    FolderAppGroup group(temp.path());
    WordStore store(group);
    // Doubles hold whole numbers exactly only up to 2^53. -9007199254740993 is -(2^53 + 1) and
    // would come back as -9007199254740992 if the offset passed through a double on its way to or
    // from the file.
    for (const qint64 value : {kMax, kMin, kMax - 1, qint64(-9007199254740993)}) {
        temp.writeDefaults({{WordStore::kOffsetKey, QJsonValue(value)}});
        EXPECT_EQ(store.offset(), value);
    }
    temp.writeDefaults({{WordStore::kOffsetKey, QJsonValue(kMax)}});
    // One past the maximum is expected to wrap to the minimum, and back again. Plain signed
    // addition can't be relied on for this, since its overflow is undefined in C++.
    store.step(1);
    EXPECT_EQ(store.offset(), kMin);
    store.step(-1);
    EXPECT_EQ(store.offset(), kMax);
}

TEST(WordStoreTest, AStepKeepsTheOtherKeysAndWritesAPrivateFile) {
    TempGroup temp;
    const QString payload = QString::fromUtf8(test::feedPayload(temp.path()));
    // A step changes one key but the file holds them all, so whatever isn't carried over would be
    // lost, the words included.
    temp.writeDefaults({{WordStore::kPayloadKey, payload}, {QStringLiteral("other"), 3}});
    FolderAppGroup group(temp.path());
    WordStore store(group);
    store.step(-1);
    const QJsonObject after = temp.readDefaults();
    EXPECT_EQ(after.value(WordStore::kOffsetKey).toInteger(), -1);
    EXPECT_EQ(after.value(WordStore::kPayloadKey).toString(), payload);
    EXPECT_EQ(after.value(QStringLiteral("other")).toInt(), 3);
    // Qt reports owner and current user separately. The mask drops the owner bits and keeps user,
    // group and others, so equality means that group and others have no access at all.
    EXPECT_EQ(QFileInfo(temp.file(QStringLiteral("defaults.json"))).permissions() & 0x0FFF,
              QFileDevice::ReadUser | QFileDevice::WriteUser);
    ASSERT_TRUE(store.payload());
    EXPECT_EQ(store.payload()->words.size(), 3);
}

TEST(WordStoreTest, ABrokenDefaultsFileIsNoPayloadAndAStepNeverRewritesIt) {
    TempGroup temp;
    // The JSON breaks off after a comma, so nothing in it can be read, though the payload text is
    // still there. A rewrite holding just the new offset would destroy that text, hence the
    // byte-for-byte comparison below.
    const QByteArray broken("{\"home_widget_json\": \"{\\\"words\\\":[]}\", ");
    temp.writeFile(QStringLiteral("defaults.json"), broken);
    FolderAppGroup group(temp.path());
    WordStore store(group);
    EXPECT_EQ(store.payload(), std::nullopt);
    EXPECT_EQ(store.offset(), 0);
    store.step(1);
    EXPECT_EQ(temp.readFile(QStringLiteral("defaults.json")), broken);
}

TEST(WordStoreTest, StepsOfSeveralWritersNeverInterleave) {
    TempGroup temp;
    temp.writeDefaults({{WordStore::kPayloadKey, QStringLiteral(R"({"words":[]})")}});
    constexpr int kSteps = 100;
    // Each thread has its own group and store, so only the file connects them, as with separate
    // processes. If both read 5 and both wrote 6, one step would be lost; a total of 200 shows
    // that reading and writing happen as one unit. The lambda refers to temp, so both threads must
    // be joined before temp goes away.
    auto stepper = [&temp] {
        FolderAppGroup group(temp.path());
        WordStore store(group);
        for (int i = 0; i < kSteps; ++i) store.step(1);
    };
    std::thread first(stepper);
    std::thread second(stepper);
    first.join();
    second.join();
    FolderAppGroup group(temp.path());
    EXPECT_EQ(WordStore(group).offset(), 2 * kSteps);
}

struct FileCase {
    const char* name;
    std::optional<QString> given;
    bool found;
};

TEST(WordStoreTest, ContainerFilesKeepOnlyTheLastComponentAndRefuseWhatNamesNoFile) {
    FakeAppGroup group(QStringLiteral("/group"));
    WordStore store(group);
    const QString expected = QStringLiteral("/group/home_widget_sounds/s_1.mp3");
    // Whatever folders a name brings along are thrown away, so "../../elsewhere/s_1.mp3" still
    // ends up in the sound folder. A path ending in a slash has an empty last component and is
    // refused like an empty name.
    const std::vector<FileCase> cases = {
        {"bare name", QStringLiteral("s_1.mp3"), true},
        {"full path of the host", QStringLiteral("/var/app/group/home_widget_sounds/s_1.mp3"), true},
        {"other folders", QStringLiteral("../../elsewhere/s_1.mp3"), true},
        {"no name", std::nullopt, false},
        {"empty", QString(), false},
        {"dot", QStringLiteral("."), false},
        {"dot dot", QStringLiteral(".."), false},
        {"path ending in dot dot", QStringLiteral("/a/b/.."), false},
        {"path ending in a slash", QStringLiteral("/a/b/"), false},
    };
    for (const auto& c : cases) {
        const auto file = store.containerFile(c.given, WordStore::kSoundFolder);
        if (c.found) {
            EXPECT_EQ(file, expected) << c.name;
        } else {
            EXPECT_EQ(file, std::nullopt) << c.name;
        }
    }
    // Without a container even a good name gives no file.
    FakeAppGroup noContainer;
    EXPECT_EQ(WordStore(noContainer).containerFile(QStringLiteral("s_1.mp3"), WordStore::kSoundFolder), std::nullopt);
}

TEST(WordStoreTest, OnlyARegularSoundFileOffersItsName) {
    TempGroup temp;
    temp.addWordFiles();
    QDir(temp.path()).mkpath(QStringLiteral("home_widget_sounds/s_folder.mp3"));
    temp.writeFile(QStringLiteral("elsewhere.mp3"), "x");
    // The link points to a real file outside the sound folder. A check that followed links would
    // accept it, so the expected nullopt shows that the link itself is looked at.
    ASSERT_TRUE(QFile::link(temp.file(QStringLiteral("elsewhere.mp3")), temp.file(QStringLiteral("home_widget_sounds/s_link.mp3"))));
    FolderAppGroup group(temp.path());
    WordStore store(group);
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {QStringLiteral("/somewhere/home_widget_sounds/s_0a1b2c3d.mp3"), QStringLiteral("s_0a1b2c3d.mp3")},
        {QStringLiteral("s_0a1b2c3d.mp3"), QStringLiteral("s_0a1b2c3d.mp3")},
        {QStringLiteral("s_deleted.mp3"), std::nullopt},
        {QStringLiteral("s_folder.mp3"), std::nullopt},
        {QStringLiteral("s_link.mp3"), std::nullopt},
        {QStringLiteral("."), std::nullopt},
        {QStringLiteral(".."), std::nullopt},
    };
    // On success the result is the bare file name, also when the word carried a full path from
    // elsewhere.
    for (const auto& [sound, expected] : cases) {
        Word w = word("a", "b");
        w.sound = sound;
        EXPECT_EQ(store.existingSoundName(w), expected) << sound.toStdString();
    }
    Word pictured = word("a", "b");
    pictured.picture = QStringLiteral("/x/p_0a1b2c3d.png");
    // Pictures come back as a full path inside this container, whatever folder the word named,
    // while sounds give only a name.
    EXPECT_EQ(store.existingPictureFile(pictured), temp.file(QStringLiteral("home_widget_pictures/p_0a1b2c3d.png")));
    pictured.picture = QStringLiteral("..");
    EXPECT_EQ(store.existingPictureFile(pictured), std::nullopt);
    // A deleted file is seen at the next call.
    ASSERT_TRUE(QFile::remove(temp.file(QStringLiteral("home_widget_sounds/s_0a1b2c3d.mp3"))));
    // The same store found this sound in the loop above, so an answer kept from then would show up
    // here.
    Word deleted = word("a", "b");
    deleted.sound = QStringLiteral("s_0a1b2c3d.mp3");
    EXPECT_EQ(store.existingSoundName(deleted), std::nullopt);
}

}  // namespace
}  // namespace tavirol::widget
