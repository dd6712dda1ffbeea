// Reading the stored records of recordings and listening settings: values a record lacks, or
// holds in a form no save writes, read as the record's defaults.
#include "repository_test_base.h"
#include "shared/models/audio_list_settings.h"
#include "shared/models/recording.h"

#include <limits>

namespace tavirol::test {
namespace {

class RecordingTest : public RepositoryTest {};

TEST_F(RecordingTest, AnUnknownTypeByteReadsAsAListAndMissingTextsAsEmpty) {
    struct Case {
        const char* storedType;  // SQL value of the type column
        RecordingType read;
    };
    // Only 1 reads as a story. Numbers without a type, below or above the known ones, and NULL
    // fall back to a list just as 0 does.
    const std::vector<Case> cases{
        {"0", RecordingType::list}, {"1", RecordingType::story}, {"2", RecordingType::list},
        {"255", RecordingType::list}, {"-1", RecordingType::list}, {"NULL", RecordingType::list},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedType);
        Recording r;
        r.name = QStringLiteral("Pets");
        r.languagePairString = QStringLiteral("en-US_es-ES");
        // Every row starts as a story, so a list read back must come from the changed column and
        // not from the saved value.
        r.recordingType = RecordingType::story;
        r.userId = QStringLiteral("u1");
        // The put fills in r.id, which the WHERE clause below needs to find the row.
        db().writeTxn([&] { db().collection<Recording>().put(r); });
        // The values are written by SQL because the model cannot hold them: its type field is an
        // enum and its texts are not optional.
        const std::string sql = std::string("UPDATE \"Recording\" SET \"recordingType\" = ") + c.storedType +
                                ", \"name\" = NULL, \"languagePairString\" = NULL WHERE id = " + std::to_string(r.id);
        {
            // The inner block ends the statement's life before the row is read again.
            isar::Statement st = db().prepare(sql);
            st.step();
        }

        const auto read = db().collection<Recording>().get(r.id);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->recordingType, c.read);
        EXPECT_EQ(read->name, QString());
        EXPECT_EQ(read->languagePairString, QString());
        // The user id was not touched by the update and must come back unchanged: a damaged column
        // does not cost the record its other values.
        EXPECT_EQ(read->userId, std::optional<QString>(QStringLiteral("u1")));
    }
}

class AudioListSettingsTest : public RepositoryTest {};

TEST_F(AudioListSettingsTest, APauseThatIsNotANumberReadsAsAbsent) {
    struct Case {
        const char* name;
        std::optional<double> saved;
        std::optional<double> read;
    };
    // The saved and the expected value are listed separately because NaN is not equal to itself,
    // so a NaN read back could not be checked by comparing it with the saved one. It must come
    // back as no value at all, just like a pause that was never set.
    const std::vector<Case> cases{
        {"1.5", 1.5, 1.5},
        {"none", std::nullopt, std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioListSettings s;
        s.userId = QStringLiteral("u1");
        s.pauseDuration = c.saved;
        s.repetitionCount = 3;
        db().writeTxn([&] { db().collection<AudioListSettings>().put(s); });
        const auto read = db().collection<AudioListSettings>().get(s.id);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->pauseDuration, c.read);
        // The neighbouring setting keeps its 3, so an unusable pause is dropped alone and not
        // together with the whole record.
        EXPECT_EQ(read->repetitionCount, 3);
        EXPECT_FALSE(read->playTerm);  // never saved: absent, the notifier then speaks the term
    }
}

}  // namespace
}  // namespace tavirol::test
