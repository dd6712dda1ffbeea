// The listening records: the compact JSON writer, the render spec fingerprint against values
// computed apart from this code, and the stored forms of settings, render specs and artifacts.
#include "main/isar_collections.h"
#include "services/isar/isar.h"
#include "shared/models/audio_list_settings.h"
#include "shared/models/audio_render_artifact.h"
#include "shared/models/audio_render_spec.h"
#include "shared/utils/compact_json.h"
#include "support/temp_dir_fixture.h"
#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::s;

TEST(CompactJsonTest, StringsEscapeOnlyQuotesBackslashesControlsAndLoneSurrogates) {
    // These are the first high and the first low surrogate. Side by side in this order they encode
    // U+10000; alone, neither is a character, so neither has a valid UTF-8 form and the writer
    // must escape it.
    const QChar high(0xD800);
    const QChar low(0xDC00);
    struct Case {
        QString text;
        QString json;
    };
    // Order decides the surrogate cases: low then high is two lone halves and both are escaped,
    // while high then low is a valid pair and passes unchanged. Slash, é, <, >, & and 0x7f also
    // pass as they are, although other JSON writers may escape some of them. Any change here
    // alters the text that fingerprints are computed from.
    const Case cases[] = {
        {s("a\"b"), s(R"("a\"b")")},
        {s("a\\b"), s(R"("a\\b")")},
        {s("\b\t\n\f\r"), s(R"("\b\t\n\f\r")")},
        {s("\x01\x1f"), s(R"("\u0001\u001f")")},
        {s("/é<>&\x7f"), s("\"/é<>&\x7f\"")},
        {QString(high) + s("x"), s(R"("\ud800x")")},
        {s("x") + QString(low), s(R"("x\udc00")")},
        {QString(low) + QString(high), s(R"("\udc00\ud800")")},
        {QString(high) + QString(low), s("\"") + QString(high) + QString(low) + s("\"")},
    };
    for (const auto& c : cases) EXPECT_EQ(compact_json::quoted(c.text), c.json) << c.json.toStdString();
}

TEST(CompactJsonTest, RealsTakeTheShortestFormWithAPointForWholeNumbers) {
    // Whole numbers keep ".0", so 2.0 never reads as the integer 2. The last value is the next
    // double above 3.0, and it needs all 17 digits to be told apart from 3.0.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"}, {1.0, "1.0"}, {1.5, "1.5"}, {2.0, "2.0"}, {0.1, "0.1"}, {3.0000000000000004, "3.0000000000000004"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(compact_json::real(value), s(text)) << text;
    // Members come out in the order they were added, and an empty optional is written as null
    // instead of being left out. addRaw inserts finished JSON without quoting it, which is how the
    // array nests: its "1" and "null" appear as a number and a null, not as strings.
    const auto object = compact_json::Object()
                            .add(s("a"), std::optional<QString>())
                            .add(s("b"), std::int64_t{-3})
                            .add(s("c"), true)
                            .addRaw(s("d"), compact_json::Array().addRaw(s("1")).addRaw(s("null")).text())
                            .text();
    EXPECT_EQ(object, s(R"({"a":null,"b":-3,"c":true,"d":[1,null]})"));
}

// The common starting point of the spec tests. Neither schemaVersion nor contentVersion is set
// here, so the "contentVersion":1 in the expected texts comes from the type's default. Changing
// any value below invalidates the fixed hashes.
AudioRenderSpec baseSpec() {
    AudioRenderSpec spec;
    spec.recordingId = 12;
    spec.recordingType = AudioRenderSpecRecordingType::list;
    spec.languagePair = s("en-US_es-ES");
    spec.sourceVoiceId = s("voice_en_US_A");
    spec.sourceVoiceLanguageCode = s("en-US");
    spec.translationVoiceId = s("voice_es_ES_B");
    spec.translationVoiceLanguageCode = s("es-ES");
    spec.playTerm = true;
    spec.playTranslation = true;
    spec.playExample = false;
    spec.pauseDuration = 1.0;
    spec.repetitionCount = 2;
    // The snapshot is JSON held as a string. It enters the hash input as a quoted string, not as a
    // nested array.
    spec.contentSnapshotJson =
        s(R"([{"id":1,"wordKey":"word_5","originalText":"cat","translationText":"gato","exampleOfUseText":null}])");
    return spec;
}

// The expected fingerprints were computed apart from this code, from the texts below.
TEST(AudioRenderSpecTest, TheFingerprintHashesTheFifteenFieldsInOrder) {
    // The last member with the closing brace, appended to each case's input, which ends in a
    // comma. Its inner quotes are escaped because the snapshot is quoted a second time: {"id":1
    // becomes {\"id\":1. One constant serves all cases since none of them changes the snapshot.
    const QString snapshot =
        s(R"("contentSnapshotJson":"[{\"id\":1,\"wordKey\":\"word_5\",\"originalText\":\"cat\",\"translationText\":\"gato\",\"exampleOfUseText\":null}]"})");
    struct Case {
        const char* name;
        // Applied to a fresh baseSpec() each time, so cases do not build on one another.
        std::function<void(AudioRenderSpec&)> change;
        QString input;  // without the snapshot member
        // Lower-case hex, with a minus sign in front of a negative value; the sign is part of the
        // stored text.
        const char* hash;
    };
    const Case cases[] = {
        {"list", [](AudioRenderSpec&) {},
         s(R"({"recordingId":12,"recordingType":"list","schemaVersion":1,"contentVersion":1,"languagePair":"en-US_es-ES","sourceVoiceId":"voice_en_US_A","sourceVoiceLanguageCode":"en-US","translationVoiceId":"voice_es_ES_B","translationVoiceLanguageCode":"es-ES","playTerm":true,"playTranslation":true,"playExample":false,"pauseDuration":1.0,"repetitionCount":2,)"),
         "-4afa5953866cd1da"},
        {"pause 1.5", [](AudioRenderSpec& sp) { sp.pauseDuration = 1.5; },
         s(R"({"recordingId":12,"recordingType":"list","schemaVersion":1,"contentVersion":1,"languagePair":"en-US_es-ES","sourceVoiceId":"voice_en_US_A","sourceVoiceLanguageCode":"en-US","translationVoiceId":"voice_es_ES_B","translationVoiceLanguageCode":"es-ES","playTerm":true,"playTranslation":true,"playExample":false,"pauseDuration":1.5,"repetitionCount":2,)"),
         "-30176afb8a6b1e81"},
        {"content version 2", [](AudioRenderSpec& sp) { sp.contentVersion = 2; },
         s(R"({"recordingId":12,"recordingType":"list","schemaVersion":1,"contentVersion":2,"languagePair":"en-US_es-ES","sourceVoiceId":"voice_en_US_A","sourceVoiceLanguageCode":"en-US","translationVoiceId":"voice_es_ES_B","translationVoiceLanguageCode":"es-ES","playTerm":true,"playTranslation":true,"playExample":false,"pauseDuration":1.0,"repetitionCount":2,)"),
         "29c48a44db82ad79"},
        {"story without voices",
         [](AudioRenderSpec& sp) {
             sp.recordingType = AudioRenderSpecRecordingType::story;
             sp.sourceVoiceId = s("story:narration");
             // Resetting an optional leaves its member in the hash input as null. The field count
             // and order stay fixed, so an absent voice cannot be confused with a shifted field.
             sp.sourceVoiceLanguageCode.reset();
             sp.translationVoiceId.reset();
             sp.translationVoiceLanguageCode.reset();
             sp.playTranslation = false;
             // Zero is hashed as "0.0"; printing it as "0" would give another fingerprint for the
             // same settings.
             sp.pauseDuration = 0.0;
             sp.repetitionCount = 1;
         },
         s(R"({"recordingId":12,"recordingType":"story","schemaVersion":1,"contentVersion":1,"languagePair":"en-US_es-ES","sourceVoiceId":"story:narration","sourceVoiceLanguageCode":null,"translationVoiceId":null,"translationVoiceLanguageCode":null,"playTerm":true,"playTranslation":false,"playExample":false,"pauseDuration":0.0,"repetitionCount":1,)"),
         "-23ecd3937f26b3f7"},
        {"escapes", [](AudioRenderSpec& sp) { sp.languagePair = s("a\"b\nc\x01") + s("d") + QChar(0xD800) + s("eé"); },
         s(R"({"recordingId":12,"recordingType":"list","schemaVersion":1,"contentVersion":1,"languagePair":"a\"b\nc\u0001d\ud800eé","sourceVoiceId":"voice_en_US_A","sourceVoiceLanguageCode":"en-US","translationVoiceId":"voice_es_ES_B","translationVoiceLanguageCode":"es-ES","playTerm":true,"playTranslation":true,"playExample":false,"pauseDuration":1.0,"repetitionCount":2,)"),
         "-7a0caeac7d7e940d"},
    };
    for (const auto& c : cases) {
        AudioRenderSpec spec = baseSpec();
        c.change(spec);
        // The text is checked before its hash, so a failure shows whether the serialising or the
        // hashing changed. The second argument is the schema version to write, given apart from
        // the spec's own field.
        EXPECT_EQ(AudioRenderSpec::specHashInput(spec, 1), c.input + snapshot) << c.name;
        EXPECT_EQ(AudioRenderSpec::computeSpecHash(spec, 1), s(c.hash)) << c.name;
        // refreshSpecHash takes the version from the spec itself. It yields the same hash here
        // only because baseSpec leaves schemaVersion at 1.
        spec.refreshSpecHash();
        EXPECT_EQ(spec.specHash, s(c.hash)) << c.name;
    }
}

TEST(AudioRenderSpecTest, CreateStampsTheTimesAndHashesWithSchemaVersionOne) {
    AudioRenderSpec fields = baseSpec();
    // A version other than 1 separates the two ways of hashing: create must still give the hash of
    // the plain "list" case above, computed with version 1, whatever the field says.
    fields.schemaVersion = 3;
    const auto now = Instant::fromMillis(1'700'000'000'000);
    const AudioRenderSpec spec = AudioRenderSpec::create(fields, now);
    EXPECT_EQ(spec.createdAt, now);
    EXPECT_EQ(spec.updatedAt, now);
    EXPECT_EQ(spec.specHash, s("-4afa5953866cd1da"));
    // Work on a copy, so the hash made by create stays available for the comparison. The refresh
    // hashes with the spec's own version and gives a different value, so calling it on such a
    // record changes the record's fingerprint.
    AudioRenderSpec refreshed = spec;
    refreshed.refreshSpecHash();  // its own schema version
    EXPECT_NE(refreshed.specHash, spec.specHash);
}

// Gives each test its own database in a temporary directory, opened with the application's full
// set of collections, so no rows carry over between tests.
class AudioRenderRecordsDbTest : public test::TempDirTest {
protected:
    void SetUp() override {
        // The base set-up goes first because the next statement already uses tempPath().
        TempDirTest::SetUp();
        db_ = isar::Isar::open({.directory = tempPath(), .name = QStringLiteral("isar_db"), .schemas = isarCollections()});
    }
    // Runs raw SQL past the typed collections, to store values the models could not write
    // themselves. A failed ASSERT_EQ leaves only this helper; the calling test goes on with the
    // failure recorded.
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_->raw(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    std::shared_ptr<isar::Isar> db_;
};

TEST_F(AudioRenderRecordsDbTest, RecordsRoundTripAndMissingStoredValuesReadTheirDefaults) {
    // The time ends in 123 microseconds, so a store that kept only milliseconds would fail the
    // equality check below.
    AudioRenderSpec spec = AudioRenderSpec::create(baseSpec(), Instant::fromMicros(1'700'000'000'000'123));
    // A missing isCurrent reads as true, so false is the value that proves the column is really
    // stored.
    spec.isCurrent = false;
    AudioRenderArtifact artifact;
    artifact.recordingId = 12;
    artifact.specHash = spec.specHash;
    artifact.status = AudioRenderArtifactStatus::failed;
    artifact.errorMessage = s("no audio");
    artifact.createdAt = Instant::fromMicros(5);
    AudioListSettings settings;
    settings.userId = s("u1");
    settings.pauseDuration = 1.5;
    settings.playExample = false;
    AudioListSettings unset;
    unset.userId = s("u2");
    // The lambda captures by reference because put fills in the id of the object it is given; the
    // reads below look the records up by those ids.
    db_->writeTxn([&] {
        db_->collection<AudioRenderSpec>().put(spec);
        db_->collection<AudioRenderArtifact>().put(artifact);
        db_->collection<AudioListSettings>().put(settings);
        db_->collection<AudioListSettings>().put(unset);
    });
    EXPECT_EQ(*db_->collection<AudioRenderSpec>().get(spec.id), spec);
    EXPECT_EQ(*db_->collection<AudioRenderArtifact>().get(artifact.id), artifact);
    EXPECT_EQ(*db_->collection<AudioListSettings>().get(settings.id), settings);
    const auto readUnset = *db_->collection<AudioListSettings>().get(unset.id);
    EXPECT_FALSE(readUnset.pauseDuration);
    EXPECT_FALSE(readUnset.playTerm);

    // There is no WHERE clause, which is enough as each of the two tables holds a single row.
    // 'podcast' here and 'lost' below name no enum value, so they test unknown names next to the
    // NULL columns.
    exec(R"(UPDATE "AudioRenderSpec" SET "contentVersion" = NULL, "schemaVersion" = NULL, "isCurrent" = NULL,
            "recordingType" = 'podcast', "pauseDuration" = NULL)");
    exec(R"(UPDATE "AudioRenderArtifact" SET "status" = 'lost', "totalDurationMs" = NULL, "isActive" = NULL)");
    const auto readSpec = *db_->collection<AudioRenderSpec>().get(spec.id);
    EXPECT_EQ(readSpec.contentVersion, 1);
    EXPECT_EQ(readSpec.schemaVersion, 1);
    EXPECT_TRUE(readSpec.isCurrent);
    // An unknown type name reads as list instead of failing, so the rest of the record stays
    // readable.
    EXPECT_EQ(readSpec.recordingType, AudioRenderSpecRecordingType::list);
    // A NULL pause reads as NaN, not 0.0, which would be a valid pause. NaN is unequal even to
    // itself, so it must be tested with isnan.
    EXPECT_TRUE(std::isnan(readSpec.pauseDuration));
    const auto readArtifact = *db_->collection<AudioRenderArtifact>().get(artifact.id);
    // An unknown status falls back to missing, so it is not taken for a ready artifact.
    EXPECT_EQ(readArtifact.status, AudioRenderArtifactStatus::missing);
    EXPECT_EQ(readArtifact.totalDurationMs, 0);
    EXPECT_FALSE(readArtifact.isActive);
}

TEST_F(AudioRenderRecordsDbTest, AFingerprintNamesOneRecordWhateverItsCase) {
    AudioRenderArtifact first;
    first.recordingId = 1;
    first.specHash = s("-4afa5953866cd1da");
    AudioRenderArtifact second;
    second.recordingId = 1;
    // The same fingerprint in capitals. Putting this record must replace the first one, although
    // it does not carry that record's id.
    second.specHash = s("-4AFA5953866CD1DA");
    second.status = AudioRenderArtifactStatus::ready;
    AudioRenderSpec spec = AudioRenderSpec::create(baseSpec(), Instant::fromMicros(1));
    AudioRenderSpec again = spec;
    // Clearing the id leaves the fingerprint to make the match, so the second put has to find the
    // row by it.
    again.id = kUnsavedRecordId;
    again.isCurrent = false;
    db_->writeTxn([&] {
        db_->collection<AudioRenderArtifact>().put(first);
        db_->collection<AudioRenderArtifact>().put(second);
        db_->collection<AudioRenderSpec>().put(spec);
        db_->collection<AudioRenderSpec>().put(again);
    });
    const auto artifacts = db_->collection<AudioRenderArtifact>().findAll();
    // Fatal on purpose: the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(artifacts.size(), 1u);
    EXPECT_EQ(artifacts[0].status, AudioRenderArtifactStatus::ready);
    // toUpper turns "-4afa5953866cd1da" into "-4AFA5953866CD1DA", so the query too must ignore
    // case to find the row.
    const auto specs = db_->collection<AudioRenderSpec>()
                           .filter(AudioRenderSpecQuery::specHashEqualTo(spec.specHash.toUpper()))
                           .findAll();
    ASSERT_EQ(specs.size(), 1u);
    // False is the value from the second put, which shows that the later write won.
    EXPECT_FALSE(specs[0].isCurrent);
}

}  // namespace
}  // namespace tavirol
