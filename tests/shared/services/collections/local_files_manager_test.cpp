// The dictionary files: keys, the update rule, the atomic download with its validation,
// and collection pictures that never leave their folder.
#include "support/fake_cloud.h"
#include "support/run_task.h"
#include "shared/services/collections/local_files_manager.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::FakeFileStorage;
using test::runTask;

// Storage name of the English dictionary. The fake's objects are keyed by it, so it must match the
// name the manager asks for.
const QString kEnPath = QStringLiteral("dictionaries_v2/word_dictionaries/en.csv");

// A file that cannot be opened reads as empty bytes, so a match with non-empty content also proves
// that the file exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, since opening a file for writing does not. The assertion returns
// from this helper only, so after a failed open the calling test still goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class LocalFilesManagerTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        storage = std::make_shared<FakeFileStorage>();
        // The manager is given no storage. Its requests go through this pod, and so end up in the
        // fake's objects and its list of calls.
        fileStoragePod.overrideWith(storage);
        // One callable gives the support folder. The thumbnail tests build the manager again with
        // a second callable for the thumbnails folder.
        manager = std::make_shared<LocalFilesManager>([this] { return path(QStringLiteral("support")); });
    }
    QString dictionary(const QString& key) { return manager->dictionaryFilePath(key); }
    std::shared_ptr<FakeFileStorage> storage;
    std::shared_ptr<LocalFilesManager> manager;
};

// Upper case is folded, "nb" and "nn" share "no", and "iw" becomes "he". Three letters pass, while
// four letters, a digit, path characters or an empty code give no key, so a key can go straight
// into a file name.
TEST_F(LocalFilesManagerTest, DictionaryKeysNameOnlyPlainLanguageCodes) {
    const struct {
        const char* language;
        std::optional<QString> key;
    } cases[] = {
        {"en", QStringLiteral("en")},  {"ES", QStringLiteral("es")},  {"nb", QStringLiteral("no")},
        {"nn", QStringLiteral("no")},  {"iw", QStringLiteral("he")},  {"fil", QStringLiteral("fil")},
        {"../x", std::nullopt},        {"", std::nullopt},            {"abcd", std::nullopt},
        {"e1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalFilesManager::dictionaryAssetKey(LocaleCode(QString::fromUtf8(c.language))), c.key) << c.language;
}

TEST_F(LocalFilesManagerTest, UpdateIsNeededForAnEmptyFileOrARemoteFileNotOlderThanTheLocalChange) {
    // The same local time goes into each row. In the row with a missing file, remote(0) still asks
    // for an update, so this time is not used there: the epoch is, and 0 against 0 counts as not
    // older.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(1'000'000, QTimeZone::utc());
    const auto remote = [](qint64 ms) {
        return std::optional<StorageMetadata>(StorageMetadata{{}, {}, {}, 10, Instant::fromMillis(ms)});
    };
    const struct {
        std::optional<qint64> size;
        std::optional<StorageMetadata> remote;
        bool needed;
    } cases[] = {
        {0, remote(1), true},             // an empty local file even against an older remote
        {0, std::nullopt, true},          // an empty file without metadata
        {5, std::nullopt, false},         // no metadata: keep what is there
        {5, remote(999'999), false},      // remote older than the local change
        {5, remote(1'000'000), true},     // at the same time
        {5, remote(1'000'001), true},     // newer
        {std::nullopt, remote(0), true},  // a missing file counts as changed at the epoch
        {std::nullopt, std::nullopt, false},
    };
    // In the failure message -1 stands for an absent size or absent metadata; the remote time is
    // read only when there is metadata.
    for (const auto& c : cases)
        EXPECT_EQ(LocalFilesManager::needsUpdate(c.size, local, c.remote), c.needed)
            << (c.size ? *c.size : -1) << " " << (c.remote ? c.remote->updated->millis() : -1);
}

TEST_F(LocalFilesManagerTest, DownloadsIntoTheTargetAndNbUsesTheNoDictionary) {
    // The line ends differ between the two objects on purpose: the comparisons below are byte for
    // byte, so a download that changed CRLF to LF would fail.
    storage->objects[kEnPath] = {"key,text\r\nhouse,house\r\n", Instant::fromMillis(1)};
    storage->objects[QStringLiteral("dictionaries_v2/word_dictionaries/no.csv")] = {"key,t,e\nhouse,hus,\n",
                                                                                    Instant::fromMillis(1)};
    runTask(manager->checkAndUpdateWordDictionary(LocaleCode(QStringLiteral("en"))));
    runTask(manager->checkAndUpdateWordDictionary(LocaleCode(QStringLiteral("nb"))));
    EXPECT_EQ(readAll(dictionary("en")), "key,text\r\nhouse,house\r\n");
    EXPECT_EQ(readAll(dictionary("no")), "key,t,e\nhouse,hus,\n");
    // No temporary file is left beside the targets.
    EXPECT_EQ(QDir(QFileInfo(dictionary("en")).absolutePath()).entryList(QDir::Files).size(), 2);
}

TEST_F(LocalFilesManagerTest, AnUnusableDownloadFailsAndLeavesTheOldFile) {
    const QByteArray old = "key,text\nold,old\n";
    // A header alone, blank lines alone, rows that each lack a part, and no bytes at all. In the
    // third, ",x" has no key and "y," has no text, so no usable row is left.
    const QByteArray bad[] = {"key,text\r\n", "   \n\n", "key,text\n,x\ny,\n", ""};
    for (const auto& bytes : bad) {
        // Written again for each case, so that each one starts from the same old file.
        writeFile(dictionary("en"), old);
        // Dated a minute ahead, because the old file was written just now. With an older remote
        // time the update rule would skip the download, and nothing would throw.
        storage->objects[kEnPath] = {bytes, Instant::fromMillis(QDateTime::currentMSecsSinceEpoch() + 60'000)};
        EXPECT_THROW(runTask(manager->checkAndUpdateWordDictionary(LocaleCode(QStringLiteral("en")))), AppError)
            << bytes.toStdString();
        EXPECT_EQ(readAll(dictionary("en")), old);
        EXPECT_EQ(QDir(QFileInfo(dictionary("en")).absolutePath()).entryList(QDir::Files).size(), 1);
    }
}

TEST_F(LocalFilesManagerTest, AFailedMetadataLookupKeepsTheFileOnDisk) {
    writeFile(dictionary("en"), "key,text\nold,old\n");
    // The code makes the fake's requests fail. runTask passes exceptions on, so the plain call
    // below also shows that a failed lookup is swallowed, unlike an unusable download, which
    // throws.
    storage->failCode = QStringLiteral("unavailable");
    runTask(manager->checkAndUpdateWordDictionary(LocaleCode(QStringLiteral("en"))));
    EXPECT_EQ(readAll(dictionary("en")), "key,text\nold,old\n");
}

TEST_F(LocalFilesManagerTest, ConcurrentChecksOfOneKeyShareOneDownload) {
    storage->objects[kEnPath] = {"key,text\nhouse,house\n", Instant::fromMillis(1)};
    // Both tasks exist before either is run to its end. One after the other, the second would find
    // a file newer than the remote time of 1 ms and skip the download anyway, which would prove
    // nothing about sharing.
    auto a = manager->checkAndUpdateWordDictionary(LocaleCode(QStringLiteral("en")));
    // "EN" gives the same key as "en", so the sharing goes by key and not by the spelling of the
    // code.
    auto b = manager->checkAndUpdateWordDictionary(LocaleCode(QStringLiteral("EN")));
    runTask(std::move(a));
    runTask(std::move(b));
    EXPECT_EQ(storage->calls.filter(QStringLiteral("download")).size(), 1) << storage->calls.join(", ").toStdString();
}

TEST_F(LocalFilesManagerTest, ReadingAMissingFileCreatesItEmptySoTheNextCheckDownloads) {
    // The read gives no rows and leaves an empty file behind. Its size of 0 is what makes the next
    // check download, although the remote, dated 1 ms, is far older than the file just made.
    EXPECT_TRUE(LocalFilesManager::readDictionaryRows(dictionary("es")).empty());
    EXPECT_TRUE(QFileInfo(dictionary("es")).isFile());
    EXPECT_EQ(QFileInfo(dictionary("es")).size(), 0);
    storage->objects[QStringLiteral("dictionaries_v2/word_dictionaries/es.csv")] = {"k,t,e\nhouse,casa,\n",
                                                                                    Instant::fromMillis(1)};
    runTask(manager->checkAndUpdateWordDictionary(LocaleCode(QStringLiteral("es"))));
    const auto rows = LocalFilesManager::readDictionaryRows(dictionary("es"));
    ASSERT_EQ(rows.size(), 1u);
    // The header line is not returned as a row, and the empty field after the last comma is kept,
    // so a row has as many fields as its line.
    EXPECT_EQ(rows[0], (QStringList{"house", "casa", ""}));
}

TEST_F(LocalFilesManagerTest, CollectionPicturesStayInsideTheirFolder) {
    EXPECT_EQ(LocalFilesManager::collectionImageFileName("a-b"), "v1_a_b.webp");
    const QString outside = LocalFilesManager::collectionImageFileName("../x");
    EXPECT_FALSE(outside.contains('/'));
    EXPECT_FALSE(outside.contains(".."));

    // Each object is stored under the name the manager derives from the id, so the downloads
    // succeed and the checks are about where the file lands.
    for (const QString id : {QStringLiteral("../x"), QStringLiteral("a/../../b"), QStringLiteral("a-b")}) {
        storage->objects[QStringLiteral("collection_images/") + LocalFilesManager::collectionImageFileName(id)] = {
            "img", Instant::fromMillis(1)};
        const auto file = runTask(manager->getCollectionImageFilePath(id));
        ASSERT_TRUE(file.has_value()) << id.toStdString();
        EXPECT_EQ(QFileInfo(*file).absolutePath(), QFileInfo(path("support/collection_images")).absoluteFilePath());
    }
    // Nothing was written beside the folder.
    EXPECT_EQ(QDir(path("support")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"collection_images"});
    // The listing above covers the support folder; this looks one level higher.
    EXPECT_FALSE(QFileInfo::exists(path("x")));
    storage->objects.clear();
    // A picture the storage does not have ends in an empty result, not in an exception.
    EXPECT_EQ(runTask(manager->getCollectionImageFilePath("missing")), std::nullopt);
}

TEST_F(LocalFilesManagerTest, TermThumbnailsAreRememberedAndMissingOnesAskedOnce) {
    manager = std::make_shared<LocalFilesManager>([this] { return path(QStringLiteral("support")); },
                                                  [this] { return path(QStringLiteral("tmp/termImagesThumbs")); });
    const QString folder = path(QStringLiteral("tmp/termImagesThumbs"));
    storage->objects[QStringLiteral("term_images_v1_webp/img-1.webp")] = {"webp", Instant::fromMillis(1)};
    // An object that exists but holds no bytes, to be treated like an absent one.
    storage->objects[QStringLiteral("term_images_v1_webp/blank.webp")] = {"", Instant::fromMillis(1)};
    EXPECT_EQ(runTask(manager->getTermImageSmallThumbFile("img-1")), folder + "/img-1.webp");
    EXPECT_EQ(readAll(folder + "/img-1.webp"), "webp");
    // Absent and empty objects give none and are not asked for again; other failures are.
    for (const QString id : {QStringLiteral("gone"), QStringLiteral("blank"), QStringLiteral("../x")}) {
        EXPECT_EQ(runTask(manager->getTermImageSmallThumbFile(id)), std::nullopt) << id.toStdString();
        EXPECT_EQ(runTask(manager->getTermImageSmallThumbFile(id)), std::nullopt);
        // For "../x" the search text is "/../x.webp", so the request carries the id as given; only
        // the local file name is changed.
        EXPECT_EQ(storage->calls.filter(QStringLiteral("/") + id + ".webp").size(), 1) << id.toStdString();
    }
    storage->failCode = QStringLiteral("unavailable");
    runTask(manager->getTermImageSmallThumbFile("flaky"));
    runTask(manager->getTermImageSmallThumbFile("flaky"));
    // Both calls reached the storage: a failure such as "unavailable" is not remembered, while an
    // absent object is.
    EXPECT_EQ(storage->calls.filter("flaky").size(), 2);
    // The remembered file needs no request, even while the storage fails.
    EXPECT_EQ(runTask(manager->getTermImageSmallThumbFile("img-1")), folder + "/img-1.webp");
    EXPECT_EQ(storage->calls.filter("img-1").size(), 1);
    // An unsafe id is named by its hash inside the folder; nothing is left beside it.
    EXPECT_EQ(LocalFilesManager::termImageThumbFileName("../x").contains('/'), false);
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"termImagesThumbs"});
    // The ids "gone", "blank" and "flaky" left no file, so an empty download is not kept on disk
    // either.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"img-1.webp"});
}

TEST_F(LocalFilesManagerTest, TheThumbnailProviderGivesNoneForAnEmptyId) {
    localFilesPod.overrideWith(manager);
    (void)termImageSmallThumbPod(QString());
    // The first read starts the work and this turn of the event loop lets it finish, so the second
    // read sees the result.
    QCoreApplication::processEvents();
    const auto value = termImageSmallThumbPod(QString());
    // The outer optional tells whether a result has arrived, the inner one whether there is a
    // thumbnail. Only the outer one is set here.
    ASSERT_TRUE(value.value);
    EXPECT_EQ(*value.value, std::nullopt);
    // An empty id is answered without asking the storage.
    EXPECT_TRUE(storage->calls.isEmpty());
}

TEST_F(LocalFilesManagerTest, TheThumbnailProviderAsksAgainAfterFiveMinutesOnceNobodyShowsIt) {
    auto clock = std::make_shared<ManualClock>(Instant::fromMillis(1'000'000));
    clockPod.overrideWith(clock);
    manager = std::make_shared<LocalFilesManager>([this] { return path(QStringLiteral("support")); },
                                                  [this] { return path(QStringLiteral("tmp/termImagesThumbs")); });
    localFilesPod.overrideWith(manager);
    storage->objects[QStringLiteral("term_images_v1_webp/flaky.webp")] = {"webp", Instant::fromMillis(1)};
    storage->failCode = QStringLiteral("unavailable");
    // Both conditions are needed: a result that is no longer loading could still lack a value, and
    // the lines below dereference it.
    const auto settled = [] {
        const auto v = termImageSmallThumbPod(QStringLiteral("flaky"));
        return !v.loading && v.value.has_value();
    };
    const auto requests = [&] { return storage->calls.filter(QStringLiteral("flaky")).size(); };
    {
        // Holds the subscription until the end of the block; after that nobody listens to this id.
        auto row = termImageSmallThumbPod.listen(QStringLiteral("flaky"), [] {});
        ASSERT_TRUE(test::waitUntil(settled, 20000));
        EXPECT_EQ(*termImageSmallThumbPod(QStringLiteral("flaky")).value, std::nullopt);  // the passing failure
    }
    // The storage works again from here on, so a new request would find the file. That the value
    // stays empty below shows that none was made.
    storage->failCode.reset();
    clock->advanceSeconds(299);
    EXPECT_EQ(*termImageSmallThumbPod(QStringLiteral("flaky")).value, std::nullopt);  // still kept
    EXPECT_EQ(requests(), 1);
    // Listened to, the value stays past the five minutes; with nobody left, the next read asks again.
    auto row = termImageSmallThumbPod.listen(QStringLiteral("flaky"), [] {});
    // 299 + 2 = 301 seconds, just past the five minutes, but this time with a listener.
    clock->advanceSeconds(2);
    EXPECT_EQ(*termImageSmallThumbPod(QStringLiteral("flaky")).value, std::nullopt);
    EXPECT_EQ(requests(), 1);
    // Drops the last listener with the time already over, so the next read discards the kept
    // failure and sends the second request.
    row.reset();
    (void)termImageSmallThumbPod(QStringLiteral("flaky"));
    ASSERT_TRUE(test::waitUntil(settled, 20000));
    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(*termImageSmallThumbPod(QStringLiteral("flaky")).value, path(QStringLiteral("tmp/termImagesThumbs")) + "/flaky.webp");
}

}  // namespace
}  // namespace tavirol
