/*
 * Exercises a typed object store on top of SQLite, end to end, with real database files in a
 * temporary directory. Each record type carries a static schema naming its columns, defaults,
 * indexes and links. A test opens a database with the schemas it needs, writes records inside a
 * transaction, and reads them back through get, queries, links or raw SQL on the same handle. Many
 * tests write the same records by two routes, one plain and one batched or prepared ahead, and
 * demand equal rows, ids and change notes. Order matters: a writable handle has to be closed
 * before its name is opened for writing again, and signal spies are attached after the seeding
 * writes.
 */
#include "services/isar/isar.h"
#include "support/temp_dir_fixture.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <thread>

namespace tavirol {
namespace {

using isar::Case;
using isar::Condition;

// A value with no table of its own: it is kept as JSON in a column of the record that holds it,
// alone or in a list. The JSON type finds the two functions below by argument-dependent lookup, so
// they have to stay in this namespace next to the type.
struct Tag {
    QString label;
    int weight = 0;
    bool operator==(const Tag&) const = default;
};
void to_json(isar::Json& j, const Tag& t) { j = isar::Json{{"label", t.label}, {"weight", t.weight}}; }
void from_json(const isar::Json& j, Tag& t) {
    // A key missing from the stored object reads as its default instead of failing: {"label": "x"}
    // gives the label x and a weight of 0.
    t.label = j.value("label", QString());
    t.weight = j.value("weight", 0);
}

// Stored as its position: red is 0, green 1, unknown 2. The setters in the schemas below accept 0
// and 1 and turn the rest into unknown, so an enumerator added before unknown also needs their
// upper bound raised, or it would read back as unknown.
enum class Colour { red, green, unknown };

// The record most tests use, with one member for each way of storing a value: plain columns, a
// nullable number, an instant, an enumeration by getter and setter, an embedded value and a list
// of texts. It also has two indexes, a link to many and a link to one, both pointing back to its
// own collection.
struct Note {
    // Holds the marker for "not stored yet" until put writes the assigned id into the record.
    // Putting the same object a second time therefore updates its row instead of adding another.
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
    // Compares whole records, id included. A member added here but left out of the schema would
    // come back with its initial value, and the round trip tests that set it would fail.
    bool operator==(const Note&) const = default;

    static const isar::CollectionSchema<Note>& isarSchema() {
        // Built once, on the first call, and kept until the program ends. That lets open() be
        // given its address, and lets a worker thread ask for it too, as the language makes the
        // first initialisation of a local static thread-safe.
        static const auto s = isar::CollectionSchema<Note>("Note", &Note::id)
                                  .property("at", &Note::at)
                                  .property(
                                      "colour", [](const Note& n) { return static_cast<int>(n.colour); },
                                      [](Note& n, std::optional<int> v) {
                                          // The range is checked before the cast, so a number
                                          // without an enumerator never becomes a Colour: 1 gives
                                          // green, while 2, -1 and NULL give unknown.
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
    // Opens a writable database called "db" in the test's own directory, with the Note collection
    // alone unless told otherwise. A second call while the first handle is alive is refused, so
    // tests that reopen reset the pointer or end its scope first.
    std::shared_ptr<isar::Isar> open(std::vector<const isar::SchemaInfo*> schemas = {&Note::isarSchema()}) {
        return isar::Isar::open({.directory = tempPath(), .name = "db", .schemas = std::move(schemas)});
    }
    // Title comes first and owner second; both are texts, so swapped arguments would still
    // compile. The id stays unset, which makes the first put of the result an insert.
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
    // The last digits are finer than a millisecond, so storing the instant with less than
    // microsecond precision would make the comparison below fail.
    n.at = Instant::fromMicros(1'700'000'000'123'456);
    n.colour = Colour::green;
    n.tag = {"x", 3};
    n.words = {"a", "ä"};
    db->writeTxn([&] { notes.put(n); });
    // put writes the new id into the caller's record. The comparison on the next line depends on
    // it, since equality covers the id.
    ASSERT_NE(n.id, isar::kAutoIncrement);
    EXPECT_EQ(notes.get(n.id), n);
    EXPECT_EQ(notes.count(), 1);
    EXPECT_FALSE(notes.get(n.id + 1).has_value());
    EXPECT_TRUE(QFileInfo::exists(tempPath() + "/db.isar"));
}

// Guards the sharing of text data between rows that are read one after another. A reader that
// reuses the previous row's text must still notice a change of value, keep columns apart, and hand
// out texts that can be altered independently.
TEST_F(IsarLayerTest, TextsRepeatedFromRowToRowReadAsStoredAndStayApart) {
    // Runs of equal texts, texts that come back after another, texts equal to the other
    // column's previous one, empty texts and texts too long to share.
    const QString longText = QString(60, QLatin1Char('x'));
    // Each pair is owner, then title. In the third row the title equals the owner just before it
    // in the other column; the last owner differs from "ann" by one trailing blank, so a match on
    // a prefix would show.
    const std::vector<std::pair<QString, QString>> rows = {
        {"ann", "Grüße"}, {"ann", "Grüße"}, {"bob", "ann"},  {"ann", "ann"},   {"", ""},
        {"ann", ""},      {longText, longText}, {longText, "y"}, {"Grüße", "ann"}, {"ann ", "ann"},
    };
    auto db = open();
    auto notes = db->collection<Note>();
    db->writeTxn([&] {
        for (const auto& [owner, title] : rows) {
            // A copy made for this row alone, so the assigned ids are lost here. The checks below
            // rely on new ids rising in the order of insertion.
            Note n = note(title, owner);
            notes.put(n);
        }
    });
    // findAll is asked for no particular order, so the result is sorted by id to make position i
    // correspond to rows[i].
    const auto byId = [](std::vector<Note> all) {
        std::sort(all.begin(), all.end(), [](const Note& a, const Note& b) { return a.id < b.id; });
        return all;
    };
    auto read = byId(notes.findAll());
    ASSERT_EQ(read.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(read[i].owner, rows[i].first) << i;
        EXPECT_EQ(read[i].title, rows[i].second) << i;
    }
    // A change to one record's text leaves the others' alone.
    read[0].owner[0] = QLatin1Char('X');
    // Records 0 and 1 were stored with the same title, so the append has to give record 1 a text
    // of its own; the expectations below look at both records.
    read[1].title.append(QLatin1Char('!'));
    EXPECT_EQ(read[0].owner, "Xnn");
    EXPECT_EQ(read[1].owner, "ann");
    EXPECT_EQ(read[3].owner, "ann");
    EXPECT_EQ(read[0].title, "Grüße");
    EXPECT_EQ(read[1].title, "Grüße!");
    // Read one by one and from another thread, the same.
    for (std::size_t i = rows.size(); i-- > 0;) EXPECT_EQ(notes.get(read[i].id)->owner, rows[i].first) << i;
    // Filled by the worker and read here only after join(), which orders the two accesses. The
    // expectations run on the main thread for the same reason.
    std::vector<Note> fromWorker;
    std::thread worker([&] {
        // The worker opens its own read-only handle to the file; the writable one stays open in
        // the main thread meanwhile.
        auto reader = isar::Isar::open(
            {.directory = tempPath(), .name = "db", .schemas = {&Note::isarSchema()}, .readOnly = true});
        fromWorker = byId(reader->collection<Note>().findAll());
    });
    worker.join();
    ASSERT_EQ(fromWorker.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(fromWorker[i].owner, rows[i].first) << i;
        EXPECT_EQ(fromWorker[i].title, rows[i].second) << i;
    }
}

// Feeds hand-written column contents to the reader. Each case names the list that get() must
// return, and where the quick parser gives an answer at all, it must be that same list.
TEST_F(IsarLayerTest, StoredTextListsReadAsTheFullJsonReaderReadsThem) {
    // Plain lists take a quick path; everything else (escapes, other element types, damaged
    // text, ill-formed UTF-8) the full reader: the result must not depend on which one ran.
    struct Case {
        const char* stored;
        std::vector<QString> expected;
    };
    // There are two kinds of fallback. An element that is not a text reads as an empty text and
    // keeps its place, so ["a", 1] gives two entries. Content that is not one valid JSON array
    // gives an empty list as a whole, so ["a",] does not yield its readable first entry.
    const Case cases[] = {
        {"[]", {}},
        {" [ \n] ", {}},
        {R"(["a","ä", "ñandú 🙂" ])", {"a", "ä", "ñandú 🙂"}},
        {R"([""])", {""}},
        {R"(["say \"hi\"", "tab\there", "\u00e9"])", {"say \"hi\"", "tab\there", "é"}},
        {R"(["a", 1])", {"a", ""}},
        {R"(["a",])", {}},
        {R"(["a"] x)", {}},
        {"[\"\xC3(\"]", {}},          // a broken two-byte sequence
        {"[\"\xC0\xAF\"]", {}},       // an overlong form
        {"[\"\xED\xA0\x80\"]", {}},   // a surrogate
        {"[\"a\x01\"]", {}},          // a raw control character
        {"{}", {}},
    };
    auto db = open();
    auto notes = db->collection<Note>();
    Note n = note("t", "o");
    // A single row serves all the cases; each pass overwrites its words column.
    db->writeTxn([&] { notes.put(n); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        sqlite3_stmt* st = nullptr;
        // Written with raw SQL because put would produce its own well-formed JSON, and the damaged
        // contents could never reach the column that way.
        ASSERT_EQ(sqlite3_prepare_v2(db->raw(), "UPDATE Note SET words = ? WHERE id = ?", -1, &st, nullptr), SQLITE_OK);
        // A length of -1 binds the text up to its terminating zero, which suffices as no case
        // holds a zero byte. SQLITE_TRANSIENT has SQLite take its own copy.
        sqlite3_bind_text(st, 1, c.stored, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, n.id);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        EXPECT_EQ(notes.get(n.id)->words, c.expected);
        // The quick path, when it answers, answers what the full reader does.
        if (const auto quick = isar::quick_json::plainStringArray(c.stored)) EXPECT_EQ(*quick, c.expected);
    }
}

// Checks the direct writer for lists of texts against the general JSON writer, which serves as the
// reference. Both the stored bytes and what the layer reads from them are compared.
TEST_F(IsarLayerTest, StoredTextListsAreWrittenAsTheJsonWriterWritesThem) {
    // Lists of texts are written without building JSON: the stored text must be the JSON
    // writer's, byte for byte (escapes, controls, non-ASCII, a lone surrogate).
    const std::vector<std::vector<QString>> lists = {
        {},
        {"a"},
        {"", "ä", "ñandú 🙂", "漢字"},
        {"say \"hi\"", "back\\slash", "/", "tab\there", "line\nend\r", "\b\f"},
        {QString("ctl") + QChar(0x01) + QChar(0x1F) + QChar(0x7F) + QChar(0), QString(QChar(0xD800)) + "x"},
    };
    auto db = open();
    auto notes = db->collection<Note>();
    for (const auto& words : lists) {
        SCOPED_TRACE(QStringList(words.begin(), words.end()).join('|').toStdString());
        Note n = note("t", "o");
        n.words = words;
        // The record is new on each pass, so every list lands in its own row and n.id names the
        // row to look at.
        db->writeTxn([&] { notes.put(n); });
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db->raw(), "SELECT words FROM Note WHERE id = ?", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_int64(st, 1, n.id);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // Copied out before the statement is finalized, as SQLite frees the column's buffer then.
        // The explicit length makes the comparison cover the whole stored value.
        const std::string stored(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
        EXPECT_EQ(stored, isar::Json(words).dump());
        // Compared with the stored text parsed again rather than with the list that went in: a
        // lone surrogate has no valid UTF-8 form, so it need not come back as itself.
        EXPECT_EQ(notes.get(n.id)->words, isar::Json::parse(stored).get<std::vector<QString>>());
    }
}

// One record with std::optional and std::vector members, and the same record with the
// compact stand-ins the large records use: both must store the same bytes.
struct PlainMemo {
    isar::Id id = isar::kAutoIncrement;
    std::optional<QString> note;
    std::optional<std::int64_t> rank;
    std::vector<QString> words;
    std::vector<Tag> tags;
    static const isar::CollectionSchema<PlainMemo>& isarSchema() {
        // Uses the same collection name and the same columns as the compact record's schema below,
        // so one SELECT can read the rows of either. Because the table names are equal, the two
        // live in separate database files.
        static const auto s = isar::CollectionSchema<PlainMemo>("Memo", &PlainMemo::id)
                                  .property("note", &PlainMemo::note)
                                  .property("rank", &PlainMemo::rank)
                                  .embedded("tags", &PlainMemo::tags)
                                  .embedded("words", &PlainMemo::words);
        return s;
    }
};
// Mirrors the record above member by member. A property added to one has to be added to the other,
// and to the columns storedMemo reads, or the comparison no longer covers it.
struct CompactMemo {
    isar::Id id = isar::kAutoIncrement;
    CompactOptional<QString> note;
    CompactOptional<std::int64_t> rank;
    CompactVector<QString> words;
    CompactVector<Tag> tags;
    static const isar::CollectionSchema<CompactMemo>& isarSchema() {
        static const auto s = isar::CollectionSchema<CompactMemo>("Memo", &CompactMemo::id)
                                  .property("note", &CompactMemo::note)
                                  .property("rank", &CompactMemo::rank)
                                  .embedded("tags", &CompactMemo::tags)
                                  .embedded("words", &CompactMemo::words);
        return s;
    }
};

// The stored row of a record, each column as SQL's quote() gives it (type and bytes).
std::string storedMemo(isar::Isar& db, isar::Id id) {
    sqlite3_stmt* st = nullptr;
    // quote() keeps a NULL visible: joining a bare NULL with || would turn the whole line into
    // NULL. It also tells a missing text, shown as NULL, from an empty one, shown as ''. The id is
    // left out, so rows with different ids can be compared.
    EXPECT_EQ(sqlite3_prepare_v2(db.raw(),
                                 "SELECT quote(note) || ' ' || quote(rank) || ' ' || quote(tags) || ' ' || quote(words) "
                                 "FROM Memo WHERE id = ?",
                                 -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_int64(st, 1, id);
    // The text is copied into the string before the statement is finalized. A missing row gives an
    // empty string, which differs from any stored row because the blanks between the columns are
    // always there.
    std::string row = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    return row;
}

TEST_F(IsarLayerTest, CompactMembersStoreAndReadAsTheOptionalsAndVectorsTheyStandFor) {
    // The first two cases differ in presence only: the first leaves both optionals empty, the
    // second holds an empty text and a zero. Storing the second like the first would lose that
    // difference.
    const PlainMemo cases[] = {
        {},
        {.note = QString(), .rank = 0},
        {.note = "say \"hi\"", .rank = -7, .words = {"a", "ä"}, .tags = {{"x", 3}}},
        {.words = {"tab\there"}, .tags = {{"", 0}, {"y", 1}}},
    };
    auto plainDb = isar::Isar::open({.directory = tempPath(), .name = "plain", .schemas = {&PlainMemo::isarSchema()}});
    auto compactDb =
        isar::Isar::open({.directory = tempPath(), .name = "compact", .schemas = {&CompactMemo::isarSchema()}});
    // Taken by copy, because put writes the assigned id into the record and the cases are
    // constant.
    for (PlainMemo plain : cases) {
        // The trace number packs both list sizes: 21 means two words and one tag, 12 one word and
        // two tags. The first two cases both show 0.
        SCOPED_TRACE(plain.words.size() * 10 + plain.tags.size());
        CompactMemo compact{.note = plain.note, .rank = plain.rank, .words = plain.words, .tags = plain.tags};
        // Bound at the write, and made ahead into a row.
        std::vector<CompactMemo> ahead{compact};
        // Encoded while the record has no id yet; the id is assigned only when putAll writes it,
        // and then goes into ahead[0].
        const isar::EncodedRow row = CompactMemo::isarSchema().encode(ahead[0]);
        plainDb->writeTxn([&] { plainDb->collection<PlainMemo>().put(plain); });
        compactDb->writeTxn([&] {
            compactDb->collection<CompactMemo>().put(compact);
            // Each pass adds two rows to the compact file and one to the plain file, so the ids of
            // the two files drift apart. That is why each row is looked up by the id its own put
            // returned.
            compactDb->collection<CompactMemo>().putAll(ahead, {&row});
        });
        const std::string expected = storedMemo(*plainDb, plain.id);
        EXPECT_EQ(storedMemo(*compactDb, compact.id), expected);
        EXPECT_EQ(storedMemo(*compactDb, ahead[0].id), expected);
        // Read back, as written.
        const auto read = compactDb->collection<CompactMemo>().get(compact.id);
        ASSERT_TRUE(read);
        // The members are compared directly across types, the compact ones against std::optional
        // and std::vector, so a value that is absent in one has to be absent in the other.
        EXPECT_EQ(read->note, plain.note);
        EXPECT_EQ(read->rank, plain.rank);
        EXPECT_EQ(read->words, plain.words);
        EXPECT_EQ(read->tags, plain.tags);
    }
}

// A write never opens a transaction on its own: the caller has to. Transactions do not nest
// either, so a function that calls writeTxn cannot be called from inside another one.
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
        // The elements of a braced list are constant and put needs to write the id, so each note
        // is copied into n first.
        for (auto n : {note("a", "ann", 1), note("b", "bob", 2), note("c", "x' OR '1'='1", 3)}) notes.put(n);
    });
    EXPECT_EQ(notes.filter(Condition::equalTo("owner", "ann")).count(), 1);
    // The text is compared as a value, so it finds the one row that holds it. Pasted into the
    // statement it would have read as a condition that is true for all three rows.
    EXPECT_EQ(notes.filter(Condition::equalTo("owner", "x' OR '1'='1")).findAll().size(), 1u);
    EXPECT_EQ(notes.filter(Condition::equalTo("owner", "' OR 1=1 --")).count(), 0);
    // SQL can bind values but not column names, so a name that is not a property of the collection
    // has to end in an error instead of becoming part of the statement.
    EXPECT_THROW(notes.filter(Condition::equalTo("owner\" OR 1=1 --", "a")).count(), isar::IsarError);
}

// Two versions of one collection: v2 adds fields, one with a declared default.
struct ItemV1 {
    isar::Id id = isar::kAutoIncrement;
    QString name;
    static const isar::CollectionSchema<ItemV1>& isarSchema() {
        // Shares the collection name "Item" with the newer type below; the name, not the C++ type,
        // decides which table a schema refers to.
        static const auto s = isar::CollectionSchema<ItemV1>("Item", &ItemV1::id).property("name", &ItemV1::name);
        return s;
    }
};
struct ItemV2 {
    isar::Id id = isar::kAutoIncrement;
    QString name;
    // This initial value differs from what an old row must give, which is an empty text. A reader
    // that skipped the missing column and left the member alone would be noticed.
    QString note = "unset";
    std::int64_t level = 0;
    std::optional<double> ratio;
    Colour colour = Colour::red;
    // Differs from the default declared in the schema, whose label is "missing", so the test can
    // tell a member left untouched from one set to the declared default.
    std::vector<Tag> tags{{"default", 1}};
    static const isar::CollectionSchema<ItemV2>& isarSchema() {
        static const auto s =
            isar::CollectionSchema<ItemV2>("Item", &ItemV2::id)
                .property(
                    "colour", [](const ItemV2& n) { return static_cast<int>(n.colour); },
                    [](ItemV2& n, std::optional<int> v) {
                        // An old row has no value here, so v is empty and the result is unknown,
                        // although the member starts as red.
                        n.colour = v && *v >= 0 && *v <= 1 ? static_cast<Colour>(*v) : Colour::unknown;
                    })
                .property("level", &ItemV2::level, std::int64_t{5})
                .property("name", &ItemV2::name)
                .property("note", &ItemV2::note)
                .property("ratio", &ItemV2::ratio)
                .embedded("tags", &ItemV2::tags, std::vector<Tag>{{"missing", 0}});
        return s;
    }
};

TEST_F(IsarLayerTest, RowsWrittenByAnOlderSchemaReadTheNewFieldsDefaults) {
    isar::Id id = 0;
    {
        // The inner scope closes the older handle before the newer schema opens the same file; two
        // writable handles on one name are refused.
        auto v1 = open({&ItemV1::isarSchema()});
        ItemV1 item;
        item.name = "old";
        v1->writeTxn([&] { v1->collection<ItemV1>().put(item); });
        id = item.id;
    }
    // Opening with the newer schema is what adapts the file. No separate migration step is called,
    // and the row stored before has to stay readable under its old id.
    auto v2 = open({&ItemV2::isarSchema()});
    auto items = v2->collection<ItemV2>();
    auto read = items.get(id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "old");
    EXPECT_EQ(read->note, "");           // the type's default
    EXPECT_EQ(read->level, 5);           // the declared default
    EXPECT_FALSE(read->ratio);           // nullable: null
    EXPECT_EQ(read->colour, Colour::unknown);  // the enumeration's fallback
    // Stops the test here if the list has another size, since the next line reads its first
    // element.
    ASSERT_EQ(read->tags.size(), 1u);
    EXPECT_EQ(read->tags[0].label, "missing");
    // New rows keep what they are given, and the property query reads the same defaults.
    ItemV2 fresh;
    fresh.name = "new";
    fresh.level = 9;
    v2->writeTxn([&] { items.put(fresh); });
    // The old row comes first by id and gives the declared default 5; the new one gives its own 9.
    EXPECT_EQ(items.where().sortBy("id").property("level", &ItemV2::level), (std::vector<std::int64_t>{5, 9}));
}

// The tables, columns and indexes of a file, in an order that does not depend on how they
// came to be: one line per table column, per index and per link table.
QStringList storedSchema(isar::Isar& db) {
    QStringList lines;
    // The left join gives a table one line for each of its columns. An index or other entry has no
    // match in the column list, so it gives one line whose column parts are blank.
    isar::Statement st = db.prepare(
        "SELECT m.type, m.name, ifnull(m.sql, ''), ifnull(c.name, ''), ifnull(c.type, ''), ifnull(c.pk, 0) "
        "FROM sqlite_master m LEFT JOIN pragma_table_info(m.name) c ON m.type = 'table'");
    while (st.step()) {
        QStringList fields;
        for (int i = 0; i < 6; ++i) {
            // A table's own text changes with each added column: its columns are compared instead.
            const bool tableText = i == 2 && QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0))) == "table";
            fields << (tableText ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i))));
        }
        lines << fields.join('|');
    }
    // Sorted because an upgraded table gets its added columns at the end while a new one has them
    // in schema order; unsorted, two equal schemas could differ in line order alone.
    lines.sort();
    return lines;
}

// `Note` as an early version stored it: two properties, no index and no link.
struct EarlyNote {
    isar::Id id = isar::kAutoIncrement;
    QString title;
    std::optional<std::int64_t> rank;
    static const isar::CollectionSchema<EarlyNote>& isarSchema() {
        // Same collection name as the current Note, so both types refer to one table. A file made
        // with this schema lacks the columns, indexes and link tables which the current one
        // declares.
        static const auto s = isar::CollectionSchema<EarlyNote>("Note", &EarlyNote::id)
                                  .property("rank", &EarlyNote::rank)
                                  .property("title", &EarlyNote::title);
        return s;
    }
};

TEST_F(IsarLayerTest, AnUpgradedFileEndsWithTheSchemaOfANewOneAndKeepsItsRows) {
    const std::vector<const isar::SchemaInfo*> current{&Note::isarSchema(), &ItemV2::isarSchema()};
    // Opens "db" in a subdirectory of its own, so the reference file and the upgraded one can
    // share a name without sharing a file. The directory is created first, because open does not
    // accept one that is missing.
    auto at = [&](const QString& name, std::vector<const isar::SchemaInfo*> schemas) {
        QDir(tempPath()).mkpath(name);
        return isar::Isar::open({.directory = tempPath() + "/" + name, .name = "db", .schemas = std::move(schemas)});
    };
    QStringList made;
    {
        auto fresh = at("fresh", current);
        // The reference: the schema as it looks when a file is created with the current types from
        // the start. The upgraded file has to match it line for line.
        made = storedSchema(*fresh);
    }
    isar::Id id = 0;
    {
        auto early = at("early", {&EarlyNote::isarSchema(), &ItemV1::isarSchema()});
        // Only the two early properties exist here. After the upgrade the same row is read as a
        // full Note, and both values must still be in place.
        EarlyNote n{.title = "kept", .rank = 3};
        early->writeTxn([&] { early->collection<EarlyNote>().put(n); });
        id = n.id;
    }
    for (int reopen = 0; reopen < 2; ++reopen) {  // the second open finds nothing to change
        // Declared inside the loop, so the handle closes at the end of each pass and the next one
        // really opens the file again.
        auto upgraded = at("early", current);
        EXPECT_EQ(storedSchema(*upgraded), made) << "open " << reopen;
        auto notes = upgraded->collection<Note>();
        auto read = notes.get(id);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->title, "kept");
        EXPECT_EQ(read->rank, 3);
        EXPECT_EQ(notes.filter(Condition::equalTo("rank", std::int64_t{3})).count(), 1);  // the new index holds it
    }
    // Confirms that the reference itself is not empty or partial: one line names the owner index
    // and at least two belong to the friends link table. Without this, two equally incomplete
    // schemas would pass as equal.
    EXPECT_TRUE(made.filter("Note_owner").size() == 1 && made.filter("_link_Note_friends").size() >= 2) << made.join('\n').toStdString();
}

TEST_F(IsarLayerTest, DamagedJsonReadsAsTheDefaultAndKeepsTheRowReadable) {
    auto db = open();
    auto notes = db->collection<Note>();
    Note n = note("t", "o");
    n.words = {"w"};
    db->writeTxn([&] { notes.put(n); });
    // The statement has no WHERE clause because the table holds one row. The words column no
    // longer parses at all, while the tag is valid JSON whose label has the wrong type.
    sqlite3_exec(db->raw(), "UPDATE \"Note\" SET \"words\" = '[not json', \"tag\" = '{\"label\": 5}'", nullptr, nullptr, nullptr);
    auto read = notes.get(n.id);
    // The damage must stay within its columns: the record is still returned and its title is
    // intact.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "t");
    EXPECT_TRUE(read->words.empty());
}

// Numbers of several widths with declared defaults, to be damaged behind the layer's back.
struct Gauge {
    isar::Id id = isar::kAutoIncrement;
    // The value here, 1, differs from the declared default of -1 in the schema, as do those of
    // most members below. A field that fell back to its default can thus be told from one that
    // kept the stored value or was never set.
    int small = 1;
    std::int64_t big = 2;
    // Has no declared default in the schema, so an unusable number reads as null here and not as
    // the 3 this member starts with.
    std::optional<std::int64_t> maybe = 3;
    std::uint8_t tiny = 4;
    float ratio = 5.5F;
    double precise = 6.5;
    bool flag = false;
    Instant at = Instant::fromMicros(7);
    Colour colour = Colour::green;
    Json doc = Json::object();
    bool operator==(const Gauge&) const = default;

    static const isar::CollectionSchema<Gauge>& isarSchema() {
        static const auto s =
            isar::CollectionSchema<Gauge>("Gauge", &Gauge::id)
                .property("at", &Gauge::at, Instant::fromMicros(-1))
                .property("big", &Gauge::big, std::int64_t{-2})
                .property(
                    "colour", [](const Gauge& g) { return static_cast<int>(g.colour); },
                    [](Gauge& g, std::optional<int> v) {
                        g.colour = v && *v >= 0 && *v <= 1 ? static_cast<Colour>(*v) : Colour::unknown;
                    })
                .property("doc", &Gauge::doc, Json("missing"))
                .property("flag", &Gauge::flag, true)
                .property("maybe", &Gauge::maybe)
                .property("precise", &Gauge::precise, -6.0)
                .property("ratio", &Gauge::ratio, -5.0F)
                .property("small", &Gauge::small, -1)
                .property("tiny", &Gauge::tiny, std::uint8_t{44});
        return s;
    }
};

// A stored number that its field cannot hold (a text, a fraction in an integer column, a
// value beyond the type's range) reads as the field's declared default, as NULL does; the
// rest of the row stays as stored. Values the field can hold read as they are.
TEST_F(IsarLayerTest, DamagedStoredNumbersReadAsTheirDefaults) {
    auto db = isar::Isar::open({.directory = tempPath(), .name = "gauges", .schemas = {&Gauge::isarSchema()}});
    auto gauges = db->collection<Gauge>();
    struct Case {
        const char* column;
        std::string sql;  // the literal written into the column
        std::function<void(Gauge&)> expect;  // the change from the stored record that reads back
    };
    // Builds the expected change for one case: a function that sets the given member of a record
    // to the given value. It captures both by value, so it outlives the call and can be stored in
    // the table below.
    const auto fallback = [](auto Gauge::*member, auto value) {
        return [member, value](Gauge& g) { g.*member = value; };
    };
    // The cases sit at the edges of each type. 4294967296 is 2 to the 32nd and would become 0 if
    // cut to 32 bits; -2147483649 is one below the smallest int, while -2147483648 is still
    // accepted. For the one-byte field 255 is kept and 256 falls back; -1e39 is beyond a float,
    // but 1e300 fits a double.
    const Case cases[] = {
        {"small", "4294967296", fallback(&Gauge::small, -1)},
        {"small", "-2147483649", fallback(&Gauge::small, -1)},
        {"small", "1e300", fallback(&Gauge::small, -1)},
        {"small", "1.5", fallback(&Gauge::small, -1)},
        {"small", "'abc'", fallback(&Gauge::small, -1)},
        {"small", "x'00ff'", fallback(&Gauge::small, -1)},
        {"small", "42.0", fallback(&Gauge::small, 42)},
        {"small", "-2147483648", fallback(&Gauge::small, std::numeric_limits<int>::min())},
        {"big", "1e300", fallback(&Gauge::big, std::int64_t{-2})},
        {"big", "-1e19", fallback(&Gauge::big, std::int64_t{-2})},
        {"big", "18446744073709551615", fallback(&Gauge::big, std::int64_t{-2})},
        {"big", "9223372036854775807", fallback(&Gauge::big, std::numeric_limits<std::int64_t>::max())},
        {"maybe", "1e300", fallback(&Gauge::maybe, std::optional<std::int64_t>())},
        {"maybe", "'7'", fallback(&Gauge::maybe, std::optional<std::int64_t>(7))},  // the column's affinity made it 7
        {"tiny", "256", fallback(&Gauge::tiny, std::uint8_t{44})},
        {"tiny", "-1", fallback(&Gauge::tiny, std::uint8_t{44})},
        {"tiny", "255", fallback(&Gauge::tiny, std::uint8_t{255})},
        {"ratio", "1e300", fallback(&Gauge::ratio, -5.0F)},
        {"ratio", "-1e39", fallback(&Gauge::ratio, -5.0F)},
        {"ratio", "'abc'", fallback(&Gauge::ratio, -5.0F)},
        {"ratio", "2", fallback(&Gauge::ratio, 2.0F)},
        {"precise", "1e300", fallback(&Gauge::precise, 1e300)},
        {"precise", "'abc'", fallback(&Gauge::precise, -6.0)},
        {"flag", "'yes'", fallback(&Gauge::flag, true)},
        {"flag", "0.5", fallback(&Gauge::flag, true)},
        {"at", "1e300", fallback(&Gauge::at, Instant::fromMicros(-1))},
        {"at", "'noon'", fallback(&Gauge::at, Instant::fromMicros(-1))},
        {"colour", "4294967297", fallback(&Gauge::colour, Colour::unknown)},  // not green (1) by wrapping
        {"colour", "1e300", fallback(&Gauge::colour, Colour::unknown)},
        {"doc", "'" + std::string(100000, '[') + "'", fallback(&Gauge::doc, Json("missing"))},
        {"doc", "'{\"a\": 1e300}'", fallback(&Gauge::doc, Json{{"a", 1e300}})},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters because one of the literals is a hundred thousand brackets long.
        SCOPED_TRACE(std::string(c.column) + " = " + c.sql.substr(0, 40));
        Gauge stored;
        // The declared default of this column is true, so storing false makes a fall back visible.
        stored.flag = false;
        // A new record on each pass, so damage done for one case cannot reach the next.
        db->writeTxn([&] { gauges.put(stored); });
        const std::string update = std::string("UPDATE \"Gauge\" SET \"") + c.column + "\" = " + c.sql +
                                   " WHERE id = " + std::to_string(stored.id);
        ASSERT_EQ(sqlite3_exec(db->raw(), update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Starts from the full stored record and changes one member, so the comparison also shows
        // that the other columns of the damaged row read as they were stored.
        Gauge expected = stored;
        c.expect(expected);
        const auto read = gauges.get(stored.id);
        ASSERT_TRUE(read);
        EXPECT_TRUE(*read == expected);
        // The property query reads with the same rules.
        if (std::string(c.column) == "small")
            EXPECT_EQ(gauges.filter(Condition::idEqualTo(stored.id)).property("small", &Gauge::small),
                      std::vector<int>{expected.small});
    }
}

// Every column of a stored row as SQLite holds it (type and bytes), the id left out.
std::vector<std::string> storedColumns(sqlite3* db, const std::string& table, isar::Id id) {
    sqlite3_stmt* st = nullptr;
    // The table name is joined into the text because SQLite cannot bind an identifier; the id is
    // bound. The callers pass fixed names.
    EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" WHERE id = ?").c_str(), -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_int64(st, 1, id);
    std::vector<std::string> out;
    if (sqlite3_step(st) == SQLITE_ROW) {
        // Starts at 1 to skip the id, which is the first column. Two rows with different ids can
        // then be compared for equal contents.
        for (int c = 1; c < sqlite3_column_count(st); ++c) {
            // SQLite returns a null pointer for NULL and for a blob of no length, and a
            // std::string must not be built from null, hence the empty text used below.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(st, c));
            out.push_back(std::to_string(sqlite3_column_type(st, c)) + ":" +
                          std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
        }
    }
    sqlite3_finalize(st);
    return out;
}

// Each record is written twice in one transaction, once bound directly by put and once from a row
// encoded beforehand. The two stored rows must then agree in each column but the id.
TEST_F(IsarLayerTest, RowsMadeAheadAreStoredAsTheRecordsThemselvesWouldBe) {
    auto db = isar::Isar::open({.directory = tempPath(),
                                .name = "db",
                                .schemas = {&Note::isarSchema(), &Gauge::isarSchema()}});
    auto notes = db->collection<Note>();
    auto gauges = db->collection<Gauge>();
    Note full = note("Grüße 🙂", "ann", 7);
    full.weight = -2.25;
    full.flag = true;
    full.at = Instant::fromMicros(1'700'000'000'123'456);
    full.colour = Colour::green;
    full.tag = {"say \"x\"", 3};
    full.words = {"a", "ä", "tab\there", QString(QChar(0xD800)) + "x"};
    // Ranges from empty texts with a null rank, through a rank of 0, to a record with every column
    // set, including a text with a lone surrogate that the encoder has to treat as the binder
    // does.
    const Note notes_[] = {note("", ""), note("t", "o", 0), full};
    Gauge other;
    other.maybe = std::nullopt;
    // 0.1 has no exact binary form, so a route that widened the float in another way than the
    // other would store different bits.
    other.ratio = 0.1F;
    other.tiny = 255;
    other.doc = Json{{"k", {1, "two", nullptr}}};
    const Gauge gauges_[] = {Gauge{}, other};
    for (const Note& n : notes_) {
        SCOPED_TRACE(n.title.toStdString());
        // put needs a record it can write the id into, so it gets a copy; n itself stays without
        // an id for the second route.
        Note bound = n;
        const isar::EncodedRow row = Note::isarSchema().encode(n);
        // writeTxn passes on what the function returns, here the ids that putAllOf gives back.
        // They come as a result because that call takes pointers to constant records and cannot
        // write into them.
        const auto ids = db->writeTxn([&] {
            notes.put(bound);
            return notes.putAllOf({&n}, {&row});
        });
        ASSERT_EQ(ids.size(), 1U);
        // Both writes are inserts in one transaction, so the second takes the id right after the
        // first. This also proves that the encoded row did not overwrite the bound one.
        EXPECT_EQ(ids[0], bound.id + 1);
        EXPECT_EQ(storedColumns(db->raw(), "Note", ids[0]), storedColumns(db->raw(), "Note", bound.id));
    }
    // A deferred column is bound from the record as it is at the write.
    {
        Note later = full;
        // Names two columns to be left out of the encoding. They are taken from the record when it
        // is written, so the record may still change in them afterwards; the other columns are
        // fixed from here on.
        const isar::EncodedRow row = Note::isarSchema().encode(
            later, {Note::isarSchema().columnIndex("flag"), Note::isarSchema().columnIndex("title")});
        later.title = "changed after";
        later.flag = false;
        std::vector<Note> written{later};
        // Copied after the two changes, so the plain route stores the changed title and flag. The
        // prepared route matches only if it takes those two from the record and not from the
        // moment of encoding.
        Note bound = later;
        db->writeTxn([&] {
            notes.put(bound);
            notes.putAll(written, {&row});
        });
        ASSERT_EQ(written[0].id, bound.id + 1);
        EXPECT_EQ(storedColumns(db->raw(), "Note", written[0].id), storedColumns(db->raw(), "Note", bound.id));
    }
    for (const Gauge& g : gauges_) {
        Gauge bound = g;
        // A Gauge adds what a Note lacks: narrow integers, a float and a free JSON document.
        const isar::EncodedRow row = Gauge::isarSchema().encode(g);
        const auto ids = db->writeTxn([&] {
            gauges.put(bound);
            return gauges.putAllOf({&g}, {&row});
        });
        ASSERT_EQ(ids.size(), 1U);
        EXPECT_EQ(storedColumns(db->raw(), "Gauge", ids[0]), storedColumns(db->raw(), "Gauge", bound.id));
    }
}

// Every row of a table as SQLite holds it, its rowid first, in rowid order.
std::vector<std::string> storedRows(sqlite3* db, const std::string& table) {
    sqlite3_stmt* st = nullptr;
    // The rowid is selected by name and the rows are ordered by it, so the comparison of two
    // tables also covers which id each record received.
    EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid").c_str(), -1, &st, nullptr),
              SQLITE_OK);
    std::vector<std::string> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(st, c));
            row += std::to_string(sqlite3_column_type(st, c)) + ":" +
                   std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c))) + "|";
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
}

// Two databases get the same seed and the same list of puts. One applies them singly through put,
// the other hands the list over in one call. Returned ids, stored rows and the sequence of change
// notes must match.
TEST_F(IsarLayerTest, APutOfManyNewRecordsStoresWhatPutsOneByOneStore) {
    // Each case: the ids stored before (the last `dropped` of them deleted again), then the
    // records put: 'n' a new one with its row made ahead, 'b' a new one bound from the
    // record, 'd' a new one whose title is made ahead but changed before the write (left to
    // its binder), 's' the first stored record changed, 'x' a record with an id not stored.
    struct Case {
        const char* name;
        std::vector<isar::Id> stored;
        int dropped;
        std::string puts;
    };
    // Long enough that a batched write cannot be a single short statement; with the two records
    // between the runs, the second case puts 142.
    const std::string many(70, 'n');
    const Case cases[] = {
        {"two into an empty table", {}, 0, "nn"},
        {"blocks of rows and the rest", {}, 0, many + "bd" + many},
        {"after the largest ids were deleted", {isar::kAutoIncrement, isar::kAutoIncrement, isar::kAutoIncrement}, 2,
         std::string(33, 'b')},
        {"below zero only", {-10, -20}, 0, "nnnn"},
        {"stored and unknown ids between runs", {isar::kAutoIncrement, isar::kAutoIncrement}, 0,
         "nnsnnx" + std::string(40, 'd') + "x"},
        {"next to the largest id", {std::numeric_limits<isar::Id>::max() - 2}, 0, "nn"},
    };
    const auto& schema = Note::isarSchema();
    // Only the title is left to the write for records of kind 'd', which matches the one member
    // that is changed after encoding.
    const std::vector<int> deferred{schema.columnIndex("title")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty directory. The handles of the previous pass are closed by
        // then, as they are local to the loop body.
        QDir(tempPath()).removeRecursively();
        QDir().mkpath(tempPath());
        auto one = isar::Isar::open({.directory = tempPath(), .name = "one", .schemas = {&Note::isarSchema()}});
        auto many_ = isar::Isar::open({.directory = tempPath(), .name = "many", .schemas = {&Note::isarSchema()}});
        std::vector<isar::Id> seeded;
        for (auto* db : {one.get(), many_.get()}) {
            db->writeTxn([&] {
                auto notes = db->collection<Note>();
                // The loop runs once for each database and the list keeps the ids of the last run.
                // One list can serve both, because equal seeding gives equal ids.
                seeded.clear();
                for (const isar::Id id : c.stored) {
                    Note n = note("seed", "ann", id);
                    n.id = id;
                    seeded.push_back(notes.put(n));
                }
                // Removes from the end: with three stored and two dropped, the third goes first
                // and then the second, so the first remains for use as the stored record.
                for (int k = 0; k < c.dropped; ++k) notes.remove(seeded[seeded.size() - 1 - static_cast<std::size_t>(k)]);
            });
        }
        std::vector<Note> records;
        std::vector<isar::EncodedRow> rows;
        // Needed for correctness, not just speed: pointers to the elements are collected below,
        // and a vector that grew would move its elements and leave those pointers dangling.
        rows.reserve(c.puts.size());
        std::vector<const isar::EncodedRow*> made;
        std::int64_t unknown = 1000;
        for (std::size_t k = 0; k < c.puts.size(); ++k) {
            const char kind = c.puts[k];
            // Varies the indexed columns along the run: owners alternate between two values, and
            // the rank is null for each third record, starting with the first.
            Note n = note("t" + QString::number(k), k % 2 ? "Ann" : "bob", k % 3 ? std::optional<std::int64_t>(k) : std::nullopt);
            n.words = {QString::number(k), QStringLiteral("ü")};
            if (kind == 's') n.id = seeded.front();
            // Gives 2000, then 3000. Both lie far above the ids handed out so far, so a new record
            // put after one shows whether the batched route carries on from the raised maximum as
            // single puts do.
            if (kind == 'x') n.id = unknown += 1000;
            // Encoded before the title is altered in the next step. For kind 'd' the title is left
            // out of the row; the other kinds must not change after this point.
            rows.push_back(kind == 'd' ? schema.encode(n, deferred) : schema.encode(n));
            if (kind == 'd') n.title += QStringLiteral(" later");
            records.push_back(n);
            // A null entry means that the record has no row made ahead and is bound directly. The
            // list must have one entry for each record, in the same order.
            made.push_back(kind == 'b' ? nullptr : &rows.back());
        }
        // Attached after the seeding, so it records the notes of the puts alone. The second spy
        // follows only for the other database; each listens to one handle.
        QSignalSpy oneChanged(one.get(), &isar::Isar::objectChanged);
        const auto oneIds = one->writeTxn([&] {
            std::vector<isar::Id> ids;
            // Copies each record, as put would otherwise write ids into the shared list and turn
            // the second route's inserts into updates.
            for (Note n : records) ids.push_back(one->collection<Note>().put(n));
            return ids;
        });
        QSignalSpy manyChanged(many_.get(), &isar::Isar::objectChanged);
        std::vector<const Note*> pointers;
        // The list of records is complete by now, so the addresses taken here stay valid until the
        // write is done.
        for (const auto& r : records) pointers.push_back(&r);
        const auto ofIds = many_->writeTxn([&] { return many_->collection<Note>().putAllOf(pointers, made); });
        if (std::string(c.name) == "next to the largest id") {
            // Past the largest id SQLite picks the ids: only that each record is stored is known.
            ASSERT_EQ(ofIds.size(), records.size());
            for (std::size_t k = 0; k < records.size(); ++k) EXPECT_EQ(many_->collection<Note>().get(ofIds[k])->title, records[k].title);
            continue;
        }
        EXPECT_EQ(ofIds, oneIds);
        EXPECT_EQ(storedRows(many_->raw(), "Note"), storedRows(one->raw(), "Note"));
        ASSERT_EQ(manyChanged.count(), oneChanged.count());
        // Compared one by one, so the order of the notes counts and not just their number.
        for (qsizetype k = 0; k < oneChanged.count(); ++k) EXPECT_EQ(manyChanged.at(k), oneChanged.at(k));
        // putAll gives the same and writes the new ids into the records.
        std::vector<Note> written = records;
        const auto allIds = many_->writeTxn([&] {
            // Clearing and refilling happen in one transaction, which makes the batch find the
            // table emptied by a change not yet committed. The single route below does the same.
            many_->collection<Note>().clear();
            return many_->collection<Note>().putAll(written, made);
        });
        one->writeTxn([&] {
            one->collection<Note>().clear();
            for (Note n : records) one->collection<Note>().put(n);
        });
        EXPECT_EQ(storedRows(many_->raw(), "Note"), storedRows(one->raw(), "Note"));
        for (std::size_t k = 0; k < written.size(); ++k) EXPECT_EQ(written[k].id, allIds[k]);
    }
}

// Puts an insert, an update and a link into one transaction and then leaves it by an exception.
// None of the three may remain, and listeners must not hear of any of them.
TEST_F(IsarLayerTest, ARolledBackWriteLeavesNothingAndNotifiesNothing) {
    auto db = open();
    auto notes = db->collection<Note>();
    Note kept = note("kept", "ann");
    db->writeTxn([&] { notes.put(kept); });
    // Both spies are attached after the first commit, so a count of zero later refers to the
    // failed transaction alone.
    QSignalSpy collection(db.get(), &isar::Isar::collectionChanged);
    QSignalSpy object(db.get(), &isar::Isar::objectChanged);
    EXPECT_THROW(db->writeTxn([&] {
        Note a = note("a", "bob");
        notes.put(a);
        kept.title = "changed";
        notes.put(kept);
        notes.setLink(a.id, "best", kept.id);
        // Any exception that leaves the function ends the transaction without a commit, and it
        // reaches the caller with its own type rather than wrapped in the layer's error.
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_EQ(collection.count(), 0);
    EXPECT_EQ(object.count(), 0);
    EXPECT_EQ(notes.count(), 1);
    // Read from the database, not from the local record: that one still carries the title
    // "changed", since a rollback does not reach objects in memory.
    EXPECT_EQ(notes.get(kept.id)->title, "kept");
    EXPECT_FALSE(db->inWriteTxn());
    // The handle is usable afterwards, and a commit notifies.
    db->writeTxn([&] { notes.clear(); });
    // Exactly one note, for the clear. Notes held over from the failed transaction would have
    // raised the count.
    EXPECT_EQ(collection.count(), 1);
    EXPECT_EQ(notes.count(), 0);
}

// Counts how often listeners run. The counters are checked right after writeTxn returns, with no
// event loop in between, so the listeners have to be called before it comes back.
TEST_F(IsarLayerTest, ChangesAreNotifiedOncePerTransactionAfterCommit) {
    auto db = open();
    auto notes = db->collection<Note>();
    QObject context;
    int collectionCalls = 0;
    int watchedCalls = 0;
    int otherCalls = 0;
    notes.watchLazy(&context, [&] { ++collectionCalls; });
    Note watched = note("w", "ann");
    db->writeTxn([&] { notes.put(watched); });
    EXPECT_EQ(collectionCalls, 1);
    notes.listenById(watched.id, &context, [&] { ++watchedCalls; });
    // Watches an id that is never stored, so its counter must stay at 0 through all the other
    // changes.
    notes.listenById(watched.id + 1000, &context, [&] { ++otherCalls; });
    db->writeTxn([&] {
        for (int i = 0; i < 50; ++i) {
            Note n = note(QString::number(i), "bob");
            notes.put(n);
            EXPECT_EQ(collectionCalls, 1);  // nothing before the commit
        }
        watched.title = "w2";
        notes.put(watched);
        // The same record is put twice in this transaction, yet its listener runs once; with the
        // fifty others, 52 puts also give a single note for the collection.
        notes.put(watched);
    });
    EXPECT_EQ(collectionCalls, 2);
    EXPECT_EQ(watchedCalls, 1);
    db->writeTxn([&] { notes.remove(watched.id); });
    // Removing a record counts as a change to it, so its listener hears of the deletion as well.
    EXPECT_EQ(watchedCalls, 2);
    EXPECT_EQ(otherCalls, 0);
    db->readTxn([&] { notes.count(); });
    // The third call came from the removal. The read transaction just before adds none.
    EXPECT_EQ(collectionCalls, 3);
    // A listener that throws cannot make a committed write look failed.
    notes.watchLazy(&context, [] { throw std::runtime_error("listener broke"); });
    Note late = note("late", "ann");
    EXPECT_NO_THROW(db->writeTxn([&] { notes.put(late); }));
    EXPECT_TRUE(notes.get(late.id));
    // The listener registered earlier is still called for this commit, although another one on the
    // same collection throws.
    EXPECT_EQ(collectionCalls, 4);
}

struct Course {
    isar::Id id = isar::kAutoIncrement;
    QString key;
    QString userId;
    QString label;
    static const isar::CollectionSchema<Course>& isarSchema() {
        // The two unique indexes resolve a conflict differently, by their last flag. For key and
        // userId a new record replaces the stored one; for label it is refused. The key is
        // compared without regard to case, the userId exactly.
        static const auto s = isar::CollectionSchema<Course>("Course", &Course::id)
                                  .property("key", &Course::key)
                                  .property("label", &Course::label)
                                  .property("userId", &Course::userId)
                                  .index("key_userId", {{"key", Case::Insensitive}, {"userId"}}, true, true)
                                  .index("label", {{"label"}}, true, false);
        return s;
    }
};

TEST_F(IsarLayerTest, UniqueIndexReplacesOnConflictOrRefuses) {
    auto db = open({&Course::isarSchema()});
    auto courses = db->collection<Course>();
    Course first{isar::kAutoIncrement, "de_en-US", "u1", "one"};
    Course otherUser{isar::kAutoIncrement, "de_en-US", "U1", "two"};
    db->writeTxn([&] {
        courses.put(first);
        courses.put(otherUser);  // userId is case-sensitive: no conflict
    });
    QObject context;
    int firstChanged = 0;
    // The listener belongs to the record about to be pushed out, which nobody removes explicitly.
    courses.listenById(first.id, &context, [&] { ++firstChanged; });
    // Its key folds to the same text as the first record's and the userId is equal, so the first
    // row must give way. The record with "U1" does not match and stays.
    Course replacing{isar::kAutoIncrement, "DE_EN-us", "u1", "three"};
    db->writeTxn([&] { courses.put(replacing); });
    EXPECT_EQ(courses.count(), 2);
    EXPECT_FALSE(courses.get(first.id));
    EXPECT_EQ(courses.get(replacing.id)->label, "three");
    // A row that is replaced through the index counts as changed for those who watch its id, just
    // like one that is removed.
    EXPECT_EQ(firstChanged, 1);
    // Saving the same record again is not a conflict with itself.
    db->writeTxn([&] { courses.put(replacing); });
    EXPECT_EQ(courses.count(), 2);
    // A unique index without replace refuses, and the whole transaction rolls back.
    Course clash{isar::kAutoIncrement, "fr_en-US", "u9", "two"};
    // Free of conflicts and put first, so it is already written when the next put fails. The count
    // afterwards shows that it was taken back too.
    Course innocent{isar::kAutoIncrement, "it_en-US", "u9", "four"};
    EXPECT_THROW(db->writeTxn([&] {
        courses.put(innocent);
        courses.put(clash);
    }),
                 isar::IsarUniqueViolation);
    EXPECT_EQ(courses.count(), 2);
}

// A record with a partial index over the rows whose text has no "-".
struct Code {
    isar::Id id = isar::kAutoIncrement;
    QString text;
    bool operator==(const Code&) const = default;

    static const isar::CollectionSchema<Code>& isarSchema() {
        // instr() gives the position of the first match counted from 1, or 0 if there is none:
        // "en" gives 0 and is listed, "en-US" gives 3 and is not. ifnull() makes a row without a
        // text count as having no dash.
        static const auto s = isar::CollectionSchema<Code>("Code", &Code::id)
                                  .property("text", &Code::text)
                                  .partialIndex("bare", {{"text"}}, R"(ifnull(instr("text", '-'), 0) = 0)");
        return s;
    }
};

TEST_F(IsarLayerTest, APartialIndexListsOnlyTheRowsThatPassItsPredicate) {
    auto db = open({&Code::isarSchema()});
    auto codes = db->collection<Code>();
    Code en{.text = "en"};
    Code us{.text = "en-US"};
    Code de{.text = "de"};
    db->writeTxn([&] {
        for (Code* c : {&en, &us, &de}) codes.put(*c);
    });
    // The three are put in the order en, us, de, and the result is expected in the order of their
    // ids without the middle one.
    EXPECT_EQ(codes.idsInPartialIndex("bare"), (std::vector<isar::Id>{en.id, de.id}));

    // Kept current by every write: a row that stops passing leaves, a deleted one goes.
    en.text = "en-GB";
    Code fr{.text = "fr"};
    // One transaction that makes one row leave the index, adds one that qualifies and deletes
    // another, so just the added one is left.
    db->writeTxn([&] {
        codes.put(en);
        codes.put(fr);
        codes.remove(de.id);
    });
    EXPECT_EQ(codes.idsInPartialIndex("bare"), std::vector<isar::Id>{fr.id});

    // "text" is a property and not a partial index. The name is refused instead of giving an empty
    // list, which would look like a valid answer.
    EXPECT_THROW(codes.idsInPartialIndex("text"), isar::IsarError);
    // A predicate is SQL text, unlike the bound values of a query. One that carries a second
    // statement is refused while the schema is being built, before a database is opened with it.
    EXPECT_THROW(isar::CollectionSchema<Code>("Other", &Code::id)
                     .property("text", &Code::text)
                     .partialIndex("x", {{"text"}}, R"("text" = ''; DROP TABLE "Code")"),
                 isar::IsarError);
}

// Work items with a partial index of the open ones by owner, linked to their project.
struct Job {
    isar::Id id = isar::kAutoIncrement;
    QString owner;
    bool done = false;
    std::optional<std::int64_t> ticket;
    bool operator==(const Job&) const = default;

    static const isar::CollectionSchema<Job>& isarSchema() {
        // A job is closed only if it is done and has a ticket. IS NOT compares null as an ordinary
        // value, so a row whose done column is null counts as open; with <> the comparison would
        // give null instead.
        static const auto s = isar::CollectionSchema<Job>("Job", &Job::id)
                                  .property("done", &Job::done)
                                  .property("owner", &Job::owner)
                                  .property("ticket", &Job::ticket)
                                  .partialIndex("open", {{"owner"}}, R"("done" IS NOT 1 OR "ticket" IS NULL)")
                                  .link("parent", "Job");
        return s;
    }
};

TEST_F(IsarLayerTest, AConditionOnAPartialIndexFindsItsRowsFromTheIndexInIdOrder) {
    auto db = open({&Job::isarSchema()});
    auto jobs = db->collection<Job>();
    std::vector<Job> all = {{.owner = "ann", .done = true, .ticket = 1},  // closed
                            {.owner = "ann"},                             // open, no ticket
                            {.owner = "bob"},                             // another owner
                            {.owner = "ann", .done = true},               // done without a ticket: open
                            {.owner = "ann", .ticket = 2},                // open
                            {.owner = "ann", .done = true, .ticket = 3}};
    db->writeTxn([&] {
        // Taken by reference, so the assigned ids land in the list. The links and the expected
        // results below refer to them.
        for (auto& j : all) jobs.put(j);
        // One link leads to an open parent and the other to a closed one, so the query through the
        // link can tell whether the predicate was applied to the target.
        jobs.setLink(all[4].id, "parent", all[1].id);
        jobs.setLink(all[5].id, "parent", all[0].id);
    });
    // The owner condition and the index predicate go together: the index is keyed by owner, so
    // SQLite can go straight to ann's open jobs.
    const Condition open = Condition::equalTo("owner", "ann") && Condition::inPartialIndex("open");
    // Of ann's five jobs the first and the last are done and have a ticket, which leaves three.
    EXPECT_EQ(jobs.filter(open).sortBy("id").findIds(), (std::vector<isar::Id>{all[1].id, all[3].id, all[4].id}));
    EXPECT_EQ(jobs.filter(open).sortBy("id").limit(2).findIds(), (std::vector<isar::Id>{all[1].id, all[3].id}));
    // On a link's target the predicate reads the target's columns.
    EXPECT_EQ(jobs.filter(Condition::link("parent", Condition::inPartialIndex("open"))).findIds(),
              std::vector<isar::Id>{all[4].id});

    // SQLite reads the index alone, already in id order: no scan of the table, no sort.
    std::vector<isar::Value> params;
    // Gives the WHERE text and appends the values to bind. The text refers to the queried table as
    // t0, so the statement written by hand below has to use that alias.
    const std::string where = db->compileWhere(db->table("Job"), open, params);
    auto plan = db->prepare("EXPLAIN QUERY PLAN SELECT t0.id FROM \"Job\" AS t0 WHERE " + where +
                            " ORDER BY t0.id ASC LIMIT 2");
    plan.bindAll(params);
    // The fourth column of the query plan holds the readable description of each step; the steps
    // are joined so that one search covers the plan.
    std::string detail;
    while (plan.step()) detail += reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3)) + std::string("; ");
    EXPECT_NE(detail.find("Job_open"), std::string::npos) << detail;
    // SQLite names a temporary b-tree when it has to sort. Entries with an equal key sit in rowid
    // order within an index, so for a fixed owner the ids already come out sorted.
    EXPECT_EQ(detail.find("TEMP B-TREE"), std::string::npos) << detail;

    EXPECT_THROW(jobs.filter(Condition::inPartialIndex("none")).findIds(), isar::IsarError);
}

// updateAll leaves out of its write the indexed columns that keep their values; whatever
// changes, the stored rows, every index and the change notes must end as put leaves them.
TEST_F(IsarLayerTest, AnUpdateStoresWhatPutStoresAndKeepsEveryIndexCurrent) {
    auto db = open({&Note::isarSchema(), &Code::isarSchema()});
    auto notes = db->collection<Note>();
    auto codes = db->collection<Code>();
    Note a = note("a", "ann", 1), b = note("b", "bob", 2), c = note("c", "cy");
    Code en{.text = "en"}, us{.text = "en-US"};
    db->writeTxn([&] {
        for (Note* n : {&a, &b, &c}) notes.put(*n);
        for (Code* k : {&en, &us}) codes.put(*k);
    });
    a.title = "a2";  // no indexed column changes
    a.words = {"x"};
    b.rank = 5;  // one indexed column changes
    b.owner = "BOB";
    c.rank = 1;  // takes a's rank too
    Note gone = note("gone", "dan", 9);
    gone.id = c.id + 100;  // not stored: inserted under its id
    en.text = "en-GB";  // leaves the partial index
    us.text = "us";     // joins it
    QSignalSpy changed(db.get(), &isar::Isar::objectChanged);
    // The update covers four situations at once: no indexed column changes, some do, a value is
    // taken that another row also has, and an id that is not stored yet.
    db->writeTxn([&] {
        notes.updateAll({a, b, c, gone});
        codes.updateAll({en, us});
    });
    for (const Note& n : {a, b, c, gone}) EXPECT_EQ(notes.get(n.id), n) << n.title.toStdString();
    EXPECT_EQ(codes.get(en.id), en);
    EXPECT_EQ(codes.get(us.id), us);
    auto ids = [&](Condition cond) { return notes.filter(std::move(cond)).sortBy("id").findIds(); };
    // Both a, which kept its rank, and c, which newly took it, must be found through the index.
    EXPECT_EQ(ids(Condition::equalTo("rank", std::int64_t{1})), (std::vector<isar::Id>{a.id, c.id}));
    // The old entry of b must be gone; if the index had kept it, the query could still return b
    // for its former rank.
    EXPECT_EQ(ids(Condition::equalTo("rank", std::int64_t{2})), std::vector<isar::Id>{});
    EXPECT_EQ(ids(Condition::equalTo("rank", std::int64_t{5})), std::vector<isar::Id>{b.id});
    EXPECT_EQ(ids(Condition::equalTo("owner", "bob", Case::Insensitive)), std::vector<isar::Id>{b.id});
    EXPECT_EQ(codes.idsInPartialIndex("bare"), std::vector<isar::Id>{us.id});
    // One note for each record passed, four notes and two codes, even where just the title and the
    // words differed.
    EXPECT_EQ(changed.count(), 6);
    {
        // SQLite's own check also compares each index with its table, so it would report entries
        // that the queries above do not touch.
        isar::Statement check = db->prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)), "ok");
    }
    // updateAll works by id, so a record without one is an error here, while put would insert it.
    EXPECT_THROW(db->writeTxn([&] { notes.updateAll({note("new", "eve")}); }), isar::IsarError);
    EXPECT_THROW(notes.updateAll({a}), isar::IsarError);  // outside a write transaction
}

// One live slot per key: a unique partial index that replaces, over the rows not gone.
// `Full` is the same collection as an older version declared it (unique over every row).
template <bool Partial>
struct SlotOf {
    isar::Id id = isar::kAutoIncrement;
    QString key;
    std::optional<std::int64_t> gone;
    bool operator==(const SlotOf&) const = default;

    static const isar::CollectionSchema<SlotOf>& isarSchema() {
        // Both variants use the same collection and index names and differ only in whether the
        // index has a predicate. Each instantiation of the template has its own static schema.
        static const auto s = [] {
            auto schema = isar::CollectionSchema<SlotOf>("Slot", &SlotOf::id)
                              .property("gone", &SlotOf::gone)
                              .property("key", &SlotOf::key);
            if (Partial) return schema.partialIndex("key", {{"key"}}, R"("gone" IS NULL)", true, true);
            return schema.index("key", {{"key"}}, true, true);
        }();
        return s;
    }
};
using Slot = SlotOf<true>;

TEST_F(IsarLayerTest, AUniquePartialIndexReplacesOnlyAmongTheRowsItHolds) {
    // A database made with the full index first: reopened, the index is made anew.
    {
        auto older = open({&SlotOf<false>::isarSchema()});
        SlotOf<false> s{.key = "k"};
        older->writeTxn([&] { older->collection<SlotOf<false>>().put(s); });
    }
    auto db = open({&Slot::isarSchema()});
    auto rows = db->collection<Slot>();
    // The older database held one record, which took the first id, 1.
    Slot first = *rows.get(1);
    first.gone = 1;  // leaves the index
    Slot live{.key = "k"};
    Slot tombstone{.key = "k", .gone = 2};
    db->writeTxn([&] {
        // Has to come before the live record: while the row is not marked gone it still occupies
        // the key in the index, and putting the live one would delete it.
        rows.put(first);
        rows.put(live);       // no conflict with a row that is gone
        rows.put(tombstone);  // outside the index: replaces nothing
    });
    EXPECT_EQ(rows.count(), 3);
    Slot replacing{.key = "k"};
    // Of the three rows with this key only the live one is in the index. It is removed and the new
    // one added, so the count stays at three.
    db->writeTxn([&] { rows.put(replacing); });
    EXPECT_FALSE(rows.get(live.id));  // the live one of the key is replaced
    EXPECT_TRUE(rows.get(first.id));
    EXPECT_TRUE(rows.get(tombstone.id));
    EXPECT_EQ(rows.count(), 3);
}

TEST_F(IsarLayerTest, CaseInsensitiveMatchingFoldsBeyondAscii) {
    auto db = open();
    auto notes = db->collection<Note>();
    db->writeTxn([&] {
        for (auto n : {note("1", "äbc"), note("2", "Straße"), note("3", "ΣΊΣΥΦΟΣ"), note("4", "abc")}) notes.put(n);
    });
    struct Case_ {
        // The trailing underscore keeps the local type from hiding the Case enumeration that the
        // queries below use.
        QString query;
        std::vector<QString> titles;
    };
    // Lowering letters one by one would not be enough here. Folding turns the ß of Straße into ss,
    // so STRASSE matches, and it treats the final ς of σίσυφος like the other forms of sigma. The
    // umlaut is kept: äbc and abc stay different.
    for (const auto& [query, titles] : std::vector<Case_>{{"ÄBC", {"1"}},
                                                          {"äbc", {"1"}},
                                                          {"STRASSE", {"2"}},
                                                          {"σίσυφος", {"3"}},
                                                          {"ABC", {"4"}}}) {
        auto found = notes.filter(Condition::equalTo("owner", query, Case::Insensitive)).property("title", &Note::title);
        EXPECT_EQ(found, titles) << query.toStdString();
    }
    EXPECT_EQ(notes.filter(Condition::equalTo("owner", "ÄBC")).count(), 0);  // case-sensitive by default
    EXPECT_EQ(notes.filter(Condition::startsWith("owner", "STR", Case::Insensitive)).count(), 1);
    // Matches "äbc" and "abc", the two owners that contain the fragment.
    EXPECT_EQ(notes.filter(Condition::contains("owner", "BC", Case::Insensitive)).count(), 2);
    // The case-insensitive lookup goes through the folded index.
    std::vector<isar::Value> params;
    const std::string where = db->compileWhere(db->table("Note"), Condition::equalTo("owner", "x", Case::Insensitive), params);
    auto plan = db->prepare("EXPLAIN QUERY PLAN SELECT t0.id FROM \"Note\" AS t0 WHERE " + where);
    plan.bindAll(params);
    std::string detail;
    while (plan.step()) detail += reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
    // The index declared on owner folds case, so this lookup can use it. A plan that does not name
    // it would mean that the compiled condition no longer fits the index expression.
    EXPECT_NE(detail.find("Note_owner"), std::string::npos) << detail;
}

TEST_F(IsarLayerTest, ConditionsGroupsSortingAndPaging) {
    auto db = open();
    auto notes = db->collection<Note>();
    db->writeTxn([&] {
        for (auto n : {note("a", "ann", 3), note("b", "ann", std::nullopt), note("c", "bob", 1), note("d", "bob", 5),
                       note("e", "cy", 2)}) {
            // Ties the instant to the rank, 10 microseconds per step and 0 for the null rank, so
            // ranges over both columns can be checked with the same five records.
            n.at = Instant::fromMicros(n.rank.value_or(0) * 10);
            notes.put(n);
        }
    });
    // Runs a condition and gives the matching titles as one line, sorted by title, so each
    // expectation in the table is a plain text.
    auto titles = [&](Condition c) {
        auto t = notes.filter(std::move(c)).sortBy("title").property("title", &Note::title);
        QStringList out(t.begin(), t.end());
        return out.join(",");
    };
    struct Row {
        Condition cond;
        QString expected;
    };
    // The two flags of between() say whether the lower and the upper bound belong to the range:
    // with false and true, 2 to 3 finds rank 3 but not 2. Plain SQL would yield null for NOT (rank
    // = 3) on a null rank and drop that row; the layer keeps it. An empty list in anyOf matches
    // nothing.
    const std::vector<Row> rows = {
        {Condition::isNull("rank"), "b"},
        {Condition::isNotNull("rank"), "a,c,d,e"},
        {Condition::between("rank", 2, 3), "a,e"},
        {Condition::between("rank", 2, 3, false, true), "a"},
        {Condition::greaterThan("rank", 3), "d"},
        {Condition::greaterThan("rank", 3, true), "a,d"},
        {Condition::lessThan("rank", 2), "c"},
        {Condition::between("at", Instant::fromMicros(10), Instant::fromMicros(20)), "c,e"},
        {Condition::equalTo("owner", "ann") && Condition::isNotNull("rank"), "a"},
        {Condition::equalTo("owner", "cy") || (Condition::equalTo("owner", "bob") && Condition::greaterThan("rank", 2)), "d,e"},
        {!Condition::equalTo("rank", 3), "b,c,d,e"},  // null passes the negation
        {Condition::anyOf("owner", {"cy", "ANN"}, Case::Insensitive), "a,b,e"},
        {Condition::anyOf("owner", {}), ""},
        {Condition::endsWith("owner", "b"), "c,d"},
        {Condition::equalTo("rank", std::nullopt), "b"},
    };
    for (const auto& r : rows) EXPECT_EQ(titles(r.cond), r.expected);

    auto byRank = notes.where().sortByDesc("rank").property("title", &Note::title);
    // The null rank comes last when sorting downwards.
    EXPECT_EQ(byRank, (std::vector<QString>{"d", "a", "e", "c", "b"}));
    auto page = notes.where().sortBy("title").offset(1).limit(2).property("title", &Note::title);
    EXPECT_EQ(page, (std::vector<QString>{"b", "c"}));
    // Ids with one property in one read: what findIds() and property() give apart.
    const auto ranked = notes.filter(Condition::isNotNull("rank")).sortByDesc("rank").limit(3);
    const auto ids = ranked.findIds();
    const auto pairs = ranked.idsWithProperty("rank", &Note::rank);
    ASSERT_EQ(ids.size(), 3u);
    ASSERT_EQ(pairs.size(), 3u);
    const std::vector<std::optional<std::int64_t>> ranks{5, 3, 2};
    // Pairs and ids come from two separate reads with the same order and limit, so they have to
    // agree position by position.
    for (std::size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i], std::make_pair(ids[i], ranks[i]));
    EXPECT_EQ(notes.get(pairs[0].first)->title, "d");
    EXPECT_THROW(ranked.idsWithProperty("nope", &Note::rank), isar::IsarError);
    // count() honours offset and limit: five records match, but the page holds two.
    EXPECT_EQ(notes.where().sortBy("title").offset(1).limit(2).count(), 2);
    EXPECT_EQ(notes.filter(Condition::equalTo("owner", "bob")).sortBy("rank").findFirst()->title, "c");
    EXPECT_FALSE(notes.filter(Condition::equalTo("owner", "nobody")).findFirst());
    EXPECT_THROW(notes.where().sortBy("nope").findAll(), isar::IsarError);
    // Returns how many rows were deleted, here bob's two, which leaves three of the five.
    db->writeTxn([&] { EXPECT_EQ(notes.filter(Condition::equalTo("owner", "bob")).deleteAll(), 2); });
    EXPECT_EQ(notes.count(), 3);
}

TEST_F(IsarLayerTest, LinksSingleAndManyWithFiltersAndCleanup) {
    auto db = open({&Note::isarSchema()});
    auto notes = db->collection<Note>();
    Note a = note("a", "ann"), b = note("b", "bob"), c = note("c", "cy"), d = note("d", "dan");
    // Later calls build on earlier ones: the second setLink replaces the first target, and the
    // last updateLinks passes nothing to add and c as the target to remove.
    db->writeTxn([&] {
        for (Note* n : {&a, &b, &c, &d}) notes.put(*n);
        notes.setLink(a.id, "best", b.id);
        notes.setLink(a.id, "best", c.id);  // a single link holds one target
        notes.updateLinks(a.id, "friends", {b.id, c.id, d.id});
        notes.updateLinks(b.id, "friends", {d.id});
        notes.updateLinks(a.id, "friends", {}, {c.id});
    });
    EXPECT_EQ(notes.linkedId(a.id, "best"), c.id);
    EXPECT_EQ(notes.linkedIds(a.id, "friends"), (std::vector<isar::Id>{b.id, d.id}));
    // Gives one entry for each source asked for, in the order asked: the first target if there are
    // several, and an empty one for c, which has none.
    EXPECT_EQ(notes.linkedIdOf({a.id, b.id, c.id}, "friends"), (std::vector<std::optional<isar::Id>>{b.id, d.id, {}}));
    EXPECT_EQ(notes.loadLink<Note>(a.id, "best")->title, "c");
    EXPECT_EQ(notes.loadLinks<Note>(b.id, "friends").size(), 1u);
    auto titles = [&](Condition cond) { return notes.filter(std::move(cond)).sortBy("title").property("title", &Note::title); };
    // The inner condition applies to the linked record, and the result is the record that holds
    // the link: a is found because its best is owned by cy.
    EXPECT_EQ(titles(Condition::link("best", Condition::equalTo("owner", "CY", Case::Insensitive))), (std::vector<QString>{"a"}));
    EXPECT_EQ(titles(Condition::link("friends", Condition::equalTo("title", "d"))), (std::vector<QString>{"a", "b"}));
    // The primary key serves as a property of the targets, as it does for sorting.
    EXPECT_EQ(titles(Condition::link("friends", Condition::anyOf("id", {b.id, isar::Id(999999)}))), (std::vector<QString>{"a"}));
    EXPECT_EQ(titles(Condition::anyOf("id", {c.id, d.id})), (std::vector<QString>{"c", "d"}));
    // Finds the records without a target for this link; only a has one.
    EXPECT_EQ(titles(Condition::linkIsNull("best")), (std::vector<QString>{"b", "c", "d"}));
    EXPECT_EQ(titles(Condition::link("friends")), (std::vector<QString>{"a", "b"}));
    // A link name missing from the schema is an error, not an empty result.
    EXPECT_THROW(titles(Condition::link("enemies")), isar::IsarError);
    // Deleting a target removes it from every link; deleting a source drops its links.
    db->writeTxn([&] { notes.remove(d.id); });
    // Only d is gone from the list; the link to b is untouched. For b, which linked to nothing but
    // d, the list becomes empty.
    EXPECT_EQ(notes.linkedIds(a.id, "friends"), (std::vector<isar::Id>{b.id}));
    EXPECT_TRUE(notes.linkedIds(b.id, "friends").empty());
    db->writeTxn([&] {
        notes.remove(a.id);
        Note again = note("a2", "ann");
        again.id = a.id;  // a record saved under the old id starts without links
        notes.put(again);
    });
    // A link row left over from the deleted record would attach itself to the new one, as links
    // are stored by id.
    EXPECT_FALSE(notes.linkedId(a.id, "best"));
}

TEST_F(IsarLayerTest, LinksSetManyAtOnceEndAsWhenSetOneByOne) {
    // Many links are written by a few statements of many rows: the link rows, their order
    // and the change notes must be those of one call per link.
    const auto linkRows = [](isar::Isar& db, const char* table) {
        // Read in rowid order, so the result also shows in which order the links were written.
        std::vector<std::pair<isar::Id, isar::Id>> rows;
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("SELECT src, dst FROM \"") + table + "\" ORDER BY rowid";
        sqlite3_prepare_v2(db.raw(), sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) rows.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
        sqlite3_finalize(st);
        return rows;
    };
    struct Written {
        std::vector<std::pair<isar::Id, isar::Id>> best, friends;
        QList<QList<QVariant>> changes;
    };
    // 75 single links (two blocks of rows and some one by one), a source named twice, one that
    // had a link already; 70 targets of a many link, some twice.
    const auto write = [&](const QString& folder, bool atOnce) {
        auto db = isar::Isar::open({.directory = folder, .name = "db", .schemas = {&Note::isarSchema()}});
        auto notes = db->collection<Note>();
        std::vector<Note> all(80);
        db->writeTxn([&] {
            for (auto& n : all) notes.put(n);
            // Gives one source a target beforehand, so the batch also has to replace an existing
            // link and not just add new ones.
            notes.setLink(all[3].id, "best", all[0].id);
        });
        std::vector<std::pair<isar::Id, isar::Id>> pairs;
        // The factor 7 shares no divisor with 80, so the 75 sources get 75 different targets:
        // source 0 links to 1, source 1 to 8, source 12 to 5.
        for (int i = 0; i < 75; ++i) pairs.emplace_back(all[i].id, all[(i * 7 + 1) % 80].id);
        pairs.emplace_back(all[5].id, all[79].id);
        std::vector<isar::Id> targets;
        // Walks through the 27 even positions from 0 to 52 and starts again, so position 0 comes
        // up for i = 0, 27 and 54. Repeats must not create a second row.
        for (int i = 0; i < 70; ++i) targets.push_back(all[(i % 27) * 2].id);
        QSignalSpy changed(db.get(), &isar::Isar::objectChanged);
        db->writeTxn([&] {
            if (atOnce) {
                notes.setLinks("best", pairs);
            } else {
                for (const auto& [source, target] : pairs) notes.setLink(source, "best", target);
            }
            notes.updateLinks(all[1].id, "friends", targets);
        });
        return Written{linkRows(*db, "_link_Note_best"), linkRows(*db, "_link_Note_friends"), changed};
    };
    // Each route gets its own directory, and both last until the end of the test. The databases
    // themselves are closed when write returns.
    QTemporaryDir one, other;
    const Written oneByOne = write(one.path(), false);
    const Written atOnce = write(other.path(), true);
    EXPECT_EQ(atOnce.friends, oneByOne.friends);
    EXPECT_EQ(atOnce.friends.size(), 27u);  // 70 targets, 27 of them different
    EXPECT_EQ(atOnce.changes, oneByOne.changes);
    // The same link per source, in the same order; a source named twice keeps its last target.
    EXPECT_EQ(atOnce.best, oneByOne.best);
    // There are 76 pairs, but one source is named twice, and the link set beforehand is replaced
    // rather than added to.
    EXPECT_EQ(atOnce.best.size(), 75u);
}

TEST_F(IsarLayerTest, LinksAddedManyAtOnceEndAsWhenAddedSourceBySource) {
    // Targets of several sources, source after source, written by statements of many rows:
    // the link rows (rowids too), the ignored repeats and the change notes must be those of
    // one updateLinks per source.
    const auto linkRows = [](isar::Isar& db, const char* table) {
        std::vector<std::vector<isar::Id>> rows;
        sqlite3_stmt* st = nullptr;
        // Unlike the comparison for single links this one includes the rowid, so the batched route
        // must also number its rows as the calls for each source do.
        const std::string sql = std::string("SELECT rowid, src, dst FROM \"") + table + "\" ORDER BY rowid";
        sqlite3_prepare_v2(db.raw(), sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)});
        sqlite3_finalize(st);
        return rows;
    };
    struct Written {
        std::vector<std::vector<isar::Id>> friends, best;
        QList<QList<QVariant>> changes;
    };
    const auto write = [&](const QString& folder, bool atOnce) {
        auto db = isar::Isar::open({.directory = folder, .name = "db", .schemas = {&Note::isarSchema()}});
        auto notes = db->collection<Note>();
        std::vector<Note> all(60);
        db->writeTxn([&] {
            for (auto& n : all) notes.put(n);
            notes.updateLinks(all[2].id, "friends", {all[7].id});  // already linked
        });
        // Sources out of order, a source named twice, 1 to 40 targets each (some repeated).
        std::vector<std::pair<isar::Id, std::vector<isar::Id>>> bySource;
        const int counts[] = {5, 40, 1, 3, 33, 2};
        const int sources[] = {9, 2, 30, 4, 2, 55};
        for (int s = 0; s < 6; ++s) {
            std::vector<isar::Id> targets;
            // The step of 7 reaches all 50 positions before it repeats, so the targets within one
            // group are distinct. Groups two and five share the source all[2]: their 40 and 33
            // targets overlap but together cover all 50 records. With 5, 1, 3 and 2 rows for the
            // other sources the table ends with 61.
            for (int i = 0; i < counts[s]; ++i) targets.push_back(all[(i * 7 + s) % 50].id);
            bySource.emplace_back(all[sources[s]].id, std::move(targets));
        }
        // A single link: each added target replaces the one before.
        const std::vector<std::pair<isar::Id, isar::Id>> best{{all[1].id, all[3].id}, {all[1].id, all[4].id}};
        QSignalSpy changed(db.get(), &isar::Isar::objectChanged);
        db->writeTxn([&] {
            if (atOnce) {
                std::vector<std::pair<isar::Id, isar::Id>> pairs;
                for (const auto& [source, targets] : bySource)
                    for (const auto target : targets) pairs.emplace_back(source, target);
                // The pairs keep the order of the groups, source after source, which is the order
                // the other route writes them in.
                notes.addLinks("friends", pairs);
                notes.addLinks("best", best);
            } else {
                for (const auto& [source, targets] : bySource) notes.updateLinks(source, "friends", targets);
                for (const auto& [source, target] : best) notes.updateLinks(source, "best", {target});
            }
        });
        return Written{linkRows(*db, "_link_Note_friends"), linkRows(*db, "_link_Note_best"), changed};
    };
    QTemporaryDir one, other;
    const Written bySource = write(one.path(), false);
    const Written atOnce = write(other.path(), true);
    EXPECT_EQ(atOnce.friends, bySource.friends);
    EXPECT_EQ(atOnce.friends.size(), 61u);  // 84 targets, 61 of them new
    EXPECT_EQ(atOnce.best, bySource.best);
    // The second target took the place of the first, so the source keeps one row.
    EXPECT_EQ(atOnce.best.size(), 1u);
    EXPECT_EQ(atOnce.changes, bySource.changes);
}

// updateProperties stores what reading each record, setting those properties and updateAll
// store, with one statement, and leaves records it was not given as they are.
TEST_F(IsarLayerTest, PropertiesUpdatedAtOnceEndAsAnUpdateOfEachRecord) {
    // What one route leaves behind, gathered for comparison: the records, the ids found through
    // the rank index, the change notes and the ids the call reported.
    struct Written {
        std::vector<Note> notes;
        std::vector<isar::Id> byRank;
        QList<QList<QVariant>> changes;
        std::vector<isar::Id> answer;
    };
    const auto write = [&](const QString& folder, bool atOnce) {
        auto db = isar::Isar::open({.directory = folder, .name = "db", .schemas = {&Note::isarSchema()}});
        auto notes = db->collection<Note>();
        std::vector<Note> all;
        // Ranks are 0 and 1 in turn, so a rank of 7 afterwards can only come from the update.
        for (int i = 0; i < 6; ++i) all.push_back(note(QString("n%1").arg(i), "ann", i % 2));
        // This record is among those updated, and its words are not one of the named properties,
        // so they must survive.
        all[3].words = {"x", "y"};
        db->writeTxn([&] {
            for (auto& n : all) notes.put(n);
        });
        // Only a carrier for the three values. Its other members, such as the empty title, must
        // not reach the stored records; the list of names passed along decides which ones count.
        Note from;
        from.flag = true;
        from.rank = 7;  // indexed: its entries follow
        from.at = Instant::fromMicros(1'750'000'000'000'000);
        // Out of order, one not stored; all[1] and all[4] are left out.
        const std::vector<isar::Id> ids{all[5].id, all[0].id, all[5].id + 100, all[3].id, all[2].id};
        QSignalSpy changed(db.get(), &isar::Isar::objectChanged);
        std::vector<isar::Id> answer;
        db->writeTxn([&] {
            if (atOnce) {
                answer = notes.updateProperties(ids, from, {"flag", "rank", "at"});
            } else {
                std::vector<Note> read;
                // Gives one entry for each id asked for, empty where no record is stored. The loop
                // skips such an entry, so the answer lists the stored ids in the order they were
                // given.
                for (const auto& r : notes.getAll(ids)) {
                    if (!r) continue;
                    read.push_back(*r);
                    read.back().flag = from.flag;
                    read.back().rank = from.rank;
                    read.back().at = from.at;
                    answer.push_back(r->id);
                }
                notes.updateAll(read);
            }
        });
        return Written{notes.findAll(), notes.filter(Condition::equalTo("rank", std::int64_t{7})).sortBy("id").findIds(),
                       changed, answer};
    };
    QTemporaryDir one, other;
    const Written each = write(one.path(), false);
    const Written atOnce = write(other.path(), true);
    EXPECT_EQ(atOnce.notes, each.notes);
    EXPECT_EQ(atOnce.byRank, each.byRank);
    // Five ids were passed and one of them is not stored.
    EXPECT_EQ(atOnce.byRank.size(), 4u);
    EXPECT_EQ(atOnce.changes, each.changes);
    EXPECT_EQ(atOnce.answer, each.answer);
    EXPECT_EQ(atOnce.answer.size(), 4u);
    {
        auto db = isar::Isar::open({.directory = other.path(), .name = "db", .schemas = {&Note::isarSchema()}});
        auto notes = db->collection<Note>();
        EXPECT_THROW(notes.updateProperties({1}, Note{}, {"flag"}), isar::IsarError);  // outside a write transaction
        // The name is checked against the schema, so a misspelt property fails instead of being
        // ignored.
        EXPECT_THROW(db->writeTxn([&] { notes.updateProperties({1}, Note{}, {"none"}); }), isar::IsarError);
    }
}

TEST_F(IsarLayerTest, SizesCountAndSecondReadOnlyHandleFromAWorker) {
    auto db = open();
    auto notes = db->collection<Note>();
    const auto emptySize = db->collectionSize("Note");
    db->writeTxn([&] {
        for (int i = 0; i < 500; ++i) {
            Note n = note(QString(200, QChar('x')), "ann", i);
            notes.put(n);
        }
    });
    // Each title is 200 ASCII characters and takes at least 200 bytes, so 500 records add more
    // than 100000 bytes before ids, indexes and page overhead.
    EXPECT_GT(db->collectionSize("Note"), emptySize + 500 * 200);
    EXPECT_GE(db->databaseSize(), db->collectionSize("Note"));
    EXPECT_EQ(db->collectionCount("Note"), 500);
    EXPECT_EQ(notes.size(), db->collectionSize("Note"));

    // The worker's handle sees committed data while the main handle holds a write open.
    std::int64_t seen = -1;
    // The worker is started and joined inside the transaction, so its count is taken while the new
    // record is written but not committed.
    db->writeTxn([&] {
        Note n = note("uncommitted", "ann");
        notes.put(n);
        std::thread worker([&] {
            auto reader = isar::Isar::open(
                {.directory = tempPath(), .name = "db", .schemas = {&Note::isarSchema()}, .readOnly = true});
            seen = reader->collection<Note>().count();
            // A read-only handle refuses a write transaction even if nothing is written in it.
            EXPECT_THROW(reader->writeTxn([] {}), isar::IsarError);
        });
        worker.join();
    });
    EXPECT_EQ(seen, 500);
    EXPECT_EQ(notes.count(), 501);  // the main handle is still usable after the reader closed
}

TEST_F(IsarLayerTest, TheLogIsCheckpointedByAWorkerAndStaysBounded) {
    // A small threshold, so that a few commits are enough to pass it and set the worker going.
    constexpr int kPages = 16;
    auto db = isar::Isar::open(
        {.directory = tempPath(), .name = "db", .schemas = {&Note::isarSchema()}, .checkpointPages = kPages});
    auto notes = db->collection<Note>();
    {
        // SQLite's own checkpoint at commit is off on the writing handle.
        isar::Statement st = db->prepare("PRAGMA wal_autocheckpoint");
        ASSERT_TRUE(st.step());
        // Zero switches SQLite's automatic checkpoint off; the copying is then left to the layer.
        EXPECT_EQ(sqlite3_column_int(st.get(), 0), 0);
    }
    const QString file = isar::Isar::fileFor(tempPath(), "db");
    // Each record gets a transaction of its own, because the log is appended to at each commit and
    // the threshold is about many small ones.
    const auto put = [&](int count) {
        for (int i = 0; i < count; ++i) {
            db->writeTxn([&] {
                Note n = note(QString(3000, QChar('a' + i % 26)), "ann", i);
                notes.put(n);
            });
        }
    };

    // A few commits past the threshold, then none: the worker copies them into the file
    // while the handle stays open.
    const qint64 before = QFileInfo(file).size();
    put(20);
    // New pages go to the log first, so the database file itself grows only when they are copied.
    // This happens in another thread, hence the polling with a limit of ten seconds.
    EXPECT_TRUE(test::waitUntil([&] { return QFileInfo(file).size() >= before + 20 * 3000; }, 10000))
        << "file size " << QFileInfo(file).size();

    // A long run of commits: the log is reused instead of growing with the data.
    put(800);
    std::int64_t pageSize = 0;
    {
        isar::Statement st = db->prepare("PRAGMA page_size");
        ASSERT_TRUE(st.step());
        pageSize = sqlite3_column_int64(st.get(), 0);
    }
    // Each page in the log is preceded by a header of 24 bytes. With pages of 4096 bytes the bound
    // is 128 times 4120, or 527360 bytes, while the 800 titles alone come to 2400000.
    const qint64 logBound = 2 * 4 * kPages * (pageSize + 24);  // the writer's own bound, doubled
    EXPECT_LE(QFileInfo(file + "-wal").size(), logBound);
    EXPECT_GT(QFileInfo(file).size(), 800 * 3000);

    // The old handle has to be released before the name is opened for writing again. The
    // collection object is then fetched anew, as the previous one belonged to the closed database.
    db.reset();
    db = open();
    notes = db->collection<Note>();
    EXPECT_EQ(notes.count(), 820);
    // The rank 799 occurs once, in the long run; the short run used 0 to 19. Its title is made of
    // the letter t, as 799 leaves 19 when divided by 26.
    EXPECT_EQ(notes.filter(Condition::equalTo("rank", 799)).findFirst()->title, QString(3000, QChar('a' + 799 % 26)));
}

// A writer of many transactions that waits off its thread whenever the log is long gets the
// log copied whole by the worker, so its next transaction starts the log anew: the log stays
// near three times the threshold, short of the bound at which the writer would copy it itself.
TEST_F(IsarLayerTest, AWriterThatWaitsForTheLogCopiedKeepsItShort) {
    constexpr int kPages = 16;
    auto db = isar::Isar::open(
        {.directory = tempPath(), .name = "db", .schemas = {&Note::isarSchema()}, .checkpointPages = kPages});
    auto notes = db->collection<Note>();
    // Serves as the number of records written so far as well, which the last check compares with
    // the count.
    int rank = 0;
    const auto putOne = [&] {
        db->writeTxn([&] {
            Note n = note(QString(3000, QChar('a' + rank % 26)), "ann", rank);
            notes.put(n);
        });
        ++rank;
    };
    // The wait runs in a second thread while this one stands still in join(). The database is
    // therefore idle on the writing side until the log has been copied.
    const auto waitOffThread = [&] {
        std::thread waiter([&] { db->waitForLogCopied(); });
        waiter.join();
    };
    while (!db->logIsLong() && rank < 1000) putOne();
    // The loop above also ends after 1000 records, so this tells a log that became long from one
    // that never did.
    ASSERT_TRUE(db->logIsLong()) << rank;
    waitOffThread();
    // Copying alone does not shorten the log; the next write does, as it starts again at the
    // beginning. That is why one record is put before the state is checked.
    putOne();
    EXPECT_FALSE(db->logIsLong());

    for (int i = 0; i < 400; ++i) {
        putOne();
        if (db->logIsLong()) waitOffThread();
    }
    std::int64_t pageSize = 0;
    {
        isar::Statement st = db->prepare("PRAGMA page_size");
        ASSERT_TRUE(st.step());
        pageSize = sqlite3_column_int64(st.get(), 0);
    }
    const QString file = isar::Isar::fileFor(tempPath(), "db");
    // Allows three times the threshold and eight more pages, each with its 24-byte header, and the
    // 32-byte header of the log file. With pages of 4096 bytes that is 56 times 4120 plus 32, or
    // 230752 bytes.
    EXPECT_LE(QFileInfo(file + "-wal").size(), (3 * kPages + 8) * (pageSize + 24) + 32);
    EXPECT_EQ(notes.count(), rank);
}

TEST_F(IsarLayerTest, OpenRulesAndSizeCap) {
    auto db = open();
    EXPECT_THROW(open(), isar::IsarError);  // one writable instance per name
    EXPECT_THROW(isar::Isar::open({.directory = tempPath() + "/missing", .name = "db"}), isar::IsarError);
    // The name becomes part of the file name, so one with a path in it would place the file
    // outside the given directory.
    EXPECT_THROW(isar::Isar::open({.directory = tempPath(), .name = "../db"}), isar::IsarError);
    // Collection names stand inside double quotes in SQL, and a quote within the name would end it
    // early.
    EXPECT_THROW(isar::CollectionSchema<Note>("Bad\"Name", &Note::id), isar::IsarError);
    // The layer's failures are application errors: the text is the log's detail, the key
    // the unknown-error one.
    try {
        isar::Isar::open({.directory = tempPath(), .name = "../db", .schemas = {}});
        // Reached only if open did not throw, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "a name with a path opened";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "invalid database name: ../db");
        EXPECT_EQ(e.detail(), "invalid database name: ../db");
        EXPECT_EQ(e.key(), AppError::kUnknownKey);
    }
    db.reset();
    // The returned handle is a temporary and closes again at the end of the statement.
    EXPECT_NO_THROW(open());  // closing frees the name

    auto capped = isar::Isar::open({.directory = tempPath(), .name = "small", .schemas = {&Note::isarSchema()}, .maxSizeMiB = 1});
    auto notes = capped->collection<Note>();
    // 2000 titles of 1000 bytes are close to two million bytes, well beyond the cap of one
    // mebibyte, so the writes must fail at some point before the loop ends.
    EXPECT_THROW(capped->writeTxn([&] {
        for (int i = 0; i < 2000; ++i) {
            Note n = note(QString(1000, QChar('y')), "ann");
            notes.put(n);
        }
    }),
                 isar::IsarError);
    // The records that still fitted are rolled back along with the one that did not, and the
    // handle can be read afterwards.
    EXPECT_EQ(notes.count(), 0);
}

}  // namespace
}  // namespace tavirol
