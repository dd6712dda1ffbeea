// The own-picture files folder and the keep rule that protects a newer own picture from a
// save of an older copy of the record.
#include "repository_test_base.h"
#include "shared/repositories/term_information_repository.h"
#include "shared/repositories/word_picture_state.h"
#include "shared/services/word_pictures/word_picture_files.h"
#include "support/qt_printers.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// The files object is left without init(), so each test can see or choose the moment the folder
// becomes known.
class WordPictureFilesTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        QDir().mkpath(path("docs/word_pictures"));
        files = std::make_shared<WordPictureFiles>([this] { return path("docs"); });
    }
    std::shared_ptr<WordPictureFiles> files;
};

TEST_F(WordPictureFilesTest, PathsOnlyForBareNamesOnceTheFolderIsKnown) {
    // Before init() there is no folder to join the name to, so even a good name gives no path.
    EXPECT_EQ(files->pathOf(QStringLiteral("a.jpg")), std::nullopt);
    EXPECT_FALSE(files->fileOf(QStringLiteral("a.jpg")));
    runTask(files->init());
    const QString folder = path("docs") + QStringLiteral("/word_pictures");
    EXPECT_EQ(files->pathOf(QStringLiteral("a.jpg")), folder + QStringLiteral("/a.jpg"));
    EXPECT_EQ(files->fileOf(QStringLiteral("a.jpg"))->filePath(), folder + QStringLiteral("/a.jpg"));
    // A name must not lead out of the folder or hide in it: empty, dot names, a leading dot,
    // either kind of slash and absolute paths are all refused. The backslash is refused on every
    // platform, even where it is a legal character.
    for (const char* name : {"", ".", "..", ".hidden", "../a.jpg", "x/a.jpg", "x\\a.jpg", "/etc/passwd"}) {
        EXPECT_EQ(files->pathOf(QString::fromUtf8(name)), std::nullopt) << name;
    }

    // A second init keeps the folder.
    auto other = std::make_shared<WordPictureFiles>([this] { return path("elsewhere"); });
    runTask(files->init());
    EXPECT_EQ(files->folder(), folder);
}

TEST_F(WordPictureFilesTest, LocalReferencesMustLieInsideThePicturesFolder) {
    runTask(files->init());
    const QString folder = path("docs") + QStringLiteral("/word_pictures");
    // Opening for writing creates an empty file, and the temporary object closes it at the end of
    // the statement.
    QFile(folder + "/in.jpg").open(QIODevice::WriteOnly);
    QFile(path("secret.txt")).open(QIODevice::WriteOnly);
    QFile::link(path("secret.txt"), folder + "/link.jpg");
    struct Case {
        QString reference;
        bool local;
    };
    // A reference may be a bare name or a full path, but it must end up inside the folder after
    // ".." and links are resolved. Two steps up from docs/word_pictures reach the real secret.txt,
    // so that case is refused for where it leads, not because the file is absent. The folder
    // itself is not a picture in it.
    const std::vector<Case> cases{
        {QStringLiteral("in.jpg"), true},
        {folder + "/in.jpg", true},
        {folder + "/later.jpg", true},  // not written yet, but inside
        {QStringLiteral("https://host/p.jpg"), false},
        {QStringLiteral("http://host/p.jpg"), false},
        {path("secret.txt"), false},
        {folder + "/../../secret.txt", false},
        {folder + "/link.jpg", false},  // a link out of the folder
        {QStringLiteral("sub/in.jpg"), false},
        {folder, false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files->isLocal(c.reference), c.local) << c.reference.toStdString();
    }
    EXPECT_EQ(files->localPathOf(QStringLiteral("in.jpg")), folder + "/in.jpg");
    // The mark of an own picture is the "user-pictures" part of the address; the second address
    // lacks one letter and must not match.
    EXPECT_TRUE(WordPictureFiles::isOwnPictureUrl(QStringLiteral("https://cdn/x/user-pictures/1.jpg")));
    EXPECT_FALSE(WordPictureFiles::isOwnPictureUrl(QStringLiteral("https://cdn/x/user-picture/1.jpg")));
}

class WordPictureStateTest : public RepositoryTest {};

TEST_F(WordPictureStateTest, NewerStoredPictureSurvivesASaveOfAnOlderCopy) {
    // File and id are made from the same word, so a mix of the two versions would show up in the
    // checks below.
    auto picture = [](TermInformation& i, const char* file, std::optional<std::int64_t> at) {
        i.ownPictureFile = QString::fromUtf8(file);
        i.ownPictureId = QStringLiteral("id-") + QString::fromUtf8(file);
        i.ownPictureChangedAt = at ? std::optional(Instant::fromMicros(*at)) : std::nullopt;
    };
    struct Case {
        std::optional<std::int64_t> stored;
        std::optional<std::int64_t> saved;
        const char* kept;
    };
    // The later change time wins, down to one microsecond: stored 100 beats saved 99. On a tie the
    // saved copy wins. A missing time counts as older than a present one, on either side.
    const std::vector<Case> cases{
        {100, 99, "stored"},            // a microsecond later wins
        {100, 100, "saved"},            // equal times: the record's own
        {100, std::nullopt, "stored"},  // the copy never saw a picture change
        {std::nullopt, 5, "saved"},
        {99, 100, "saved"},
    };
    TermInformationRepository repo;
    for (const auto& c : cases) {
        TermInformation record = TermInformation::create("en", "a", "b", "es");
        picture(record, "stored", c.stored);
        // The id from the first save goes back into the record, so the copy made next overwrites
        // the same row instead of adding one.
        record.id = run(repo.save(record));
        TermInformation older = record;
        picture(older, "saved", c.saved);
        run(repo.save(older));
        const auto read = db().collection<TermInformation>().get(record.id);
        EXPECT_EQ(read->ownPictureFile, QString::fromUtf8(c.kept));
        // The picture fields must be kept or replaced together; a file from one version with the
        // id of the other would describe no real picture.
        EXPECT_EQ(read->ownPictureId, QStringLiteral("id-") + c.kept);
    }

    // A new record has nothing stored to keep.
    std::vector<TermInformation> fresh{TermInformation::create("en", "a", "b", "es")};
    // Called directly, without a save. The record is not in the database, so keep() must cope with
    // finding no stored row and leave its fields as they are.
    db().writeTxn([&] { WordPictureState::keep(db(), fresh); });
    EXPECT_FALSE(fresh.front().ownPictureFile);
}

}  // namespace
}  // namespace tavirol::test
