#include "services/isar/isar.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QSignalSpy>

namespace tavirol {
namespace {

using isar::Case;
using isar::Condition;

struct Tag {
    QString label;
    int weight = 0;
    bool operator==(const Tag&) const = default;
};
void to_json(isar::Json& j, const Tag& t) { j = isar::Json{{"label", t.label}, {"weight", t.weight}}; }
void from_json(const isar::Json& j, Tag& t) {
    t.label = j.value("label", QString());
    t.weight = j.value("weight", 0);
}

enum class Colour { red, green, unknown };

struct Note {
    isar::Id id = isar::kAutoIncrement;
    QString title;
    QString owner;
    std::optional<std::int64_t> rank;
    double weight = 0;
    bool flag = false;
    Instant at;
    Colour colour = Colour::unknown;
    Tag tag;
    std::vector<QString> words;
    bool operator==(const Note&) const = default;

    static const isar::CollectionSchema<Note>& isarSchema() {
        static const auto s = isar::CollectionSchema<Note>("Note", &Note::id)
                                  .property("at", &Note::at)
                                  .property(
                                      "colour", [](const Note& n) { return static_cast<int>(n.colour); },
                                      [](Note& n, std::optional<int> v) {
                                          n.colour = v && *v >= 0 && *v <= 1 ? static_cast<Colour>(*v) : Colour::unknown;
                                      })
                                  .property("flag", &Note::flag)
                                  .property("owner", &Note::owner)
                                  .property("rank", &Note::rank)
                                  .embedded("tag", &Note::tag)
                                  .property("title", &Note::title)
                                  .property("weight", &Note::weight)
                                  .embedded("words", &Note::words)
                                  .index("owner", {{"owner", Case::Insensitive}})
                                  .index("rank", {{"rank"}})
                                  .links("friends", "Note")
                                  .link("best", "Note");
        return s;
    }
};

class IsarLayerTest : public test::TempDirTest {
protected:
    std::shared_ptr<isar::Isar> open(std::vector<const isar::SchemaInfo*> schemas = {&Note::isarSchema()}) {
        return isar::Isar::open({.directory = tempPath(), .name = "db", .schemas = std::move(schemas)});
    }
    static Note note(QString title, QString owner, std::optional<std::int64_t> rank = std::nullopt) {
        Note n;
        n.title = std::move(title);
        n.owner = std::move(owner);
        n.rank = rank;
        return n;
    }
};

TEST_F(IsarLayerTest, PutGetRoundTripsEveryKindOfField) {
    auto db = open();
    auto notes = db->collection<Note>();
    Note n = note("Grüße", "ann", 7);
    n.weight = 2.5;
    n.flag = true;
    n.at = Instant::fromMicros(1'700'000'000'123'456);
    n.colour = Colour::green;
    n.tag = {"x", 3};
    n.words = {"a", "ä"};
    db->writeTxn([&] { notes.put(n); });
    ASSERT_NE(n.id, isar::kAutoIncrement);
    EXPECT_EQ(notes.get(n.id), n);
    EXPECT_EQ(notes.count(), 1);
    EXPECT_FALSE(notes.get(n.id + 1).has_value());
    EXPECT_TRUE(QFileInfo::exists(tempPath() + "/db.isar"));
}

TEST_F(IsarLayerTest, WritesOutsideATransactionAreRefused) {
    auto db = open();
    Note n = note("a", "b");
    EXPECT_THROW(db->collection<Note>().put(n), isar::IsarError);
    EXPECT_THROW(db->writeTxn([&] { db->writeTxn([] {}); }), isar::IsarError);
}

TEST_F(IsarLayerTest, EqualityQueriesUseBoundValues) {
    auto db = open();
    auto notes = db->collection<Note>();
    db->writeTxn([&] {
        for (auto n : {note("a", "ann", 1), note("b", "bob", 2), note("c", "x' OR '1'='1", 3)}) notes.put(n);
    });
    EXPECT_EQ(notes.filter(Condition::equalTo("owner", "ann")).count(), 1);
    EXPECT_EQ(notes.filter(Condition::equalTo("owner", "x' OR '1'='1")).findAll().size(), 1u);
    EXPECT_EQ(notes.filter(Condition::equalTo("owner", "' OR 1=1 --")).count(), 0);
    EXPECT_THROW(notes.filter(Condition::equalTo("owner\" OR 1=1 --", "a")).count(), isar::IsarError);
}

}  // namespace
}  // namespace tavirol
