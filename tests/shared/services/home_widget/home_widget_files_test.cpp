// HomeWidgetFiles, HomeWidgetPictures and HomeWidgetSounds: names, the pictures folder
// check, clean-up, the widget picture, picture downloads over loopback and sound copies.
#include "api/api_test_base.h"
#include "base/async/sleep.h"
#include "home_widget_test_support.h"
#include "shared/services/home_widget/home_widget_files.h"
#include "shared/services/home_widget/home_widget_pictures.h"
#include "shared/services/home_widget/home_widget_sounds.h"
#include "shared/services/word_pictures/word_picture_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace tavirol::test {
namespace {

// Draws a white picture with a red middle and returns it encoded in the given format.
QByteArray encoded(int w, int h, const char* format = "JPEG") {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A red centre square, so the crop shows.
    const int s = std::min(w, h);
    // For 1000 x 500, s is 500 and the red columns run from 250 to 749; a square picture is red
    // all over. The rows cover the full height, so the red part is a square only when w is at
    // least h.
    for (int y = 0; y < h; ++y)
        for (int x = (w - s) / 2; x < (w - s) / 2 + s; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return bytes;
}

// A short write counts as a failure too. The folder must exist already, since nothing here creates
// it.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The expected names are fixed values because files are reused by name: with another hash,
// pictures and sounds already on disk would no longer be found.
TEST(HomeWidgetFiles, NamesHashUtf16Units) {
    EXPECT_EQ(HomeWidgetFiles::nameOf(QStringLiteral("abc"), QStringLiteral("png"), QStringLiteral("p")),
              QStringLiteral("p_1a47e90b.png"));
    // "é" is one UTF-16 unit but two bytes in UTF-8, so a hash over the bytes would give another
    // name.
    EXPECT_EQ(HomeWidgetPictures::fileNameOf(QString::fromUtf8("é")), QStringLiteral("p_6c0b6c44.png"));
    EXPECT_EQ(HomeWidgetSounds::fileNameOf(QStringLiteral("")), QStringLiteral("s_811c9dc5.mp3"));
}

class HomeWidgetFilesTest : public ApiTest {
protected:
    QString folder(const QString& name) {
        const QString p = path(name);
        QDir().mkpath(p);
        return p;
    }
};

TEST_F(HomeWidgetFilesTest, PicturesFolderCheck) {
    // The temporary folder may itself be reached through a link. The check refuses paths with
    // links in them, so the accepted cases need the resolved path.
    const QString base = QDir(path(".")).canonicalPath();
    QDir().mkpath(base + "/group");
    QDir().mkpath(base + "/group2");
    QDir().mkpath(base + "/real/home_widget_pictures");
    // Three kinds of link: one to a parent folder, one in place of the pictures folder itself, and
    // one whose target does not exist.
    QFile::link(base + "/real", base + "/linked");
    QFile::link(base + "/real/home_widget_pictures", base + "/group2/home_widget_pictures");
    QFile::link(base + "/nowhere", base + "/group3");
    struct Case {
        QString path;
        bool accepted;
    };
    // The first path is accepted although only its parent exists. The refused ones are relative,
    // contain "..", end in a slash, have another last name, pass through a link, or are empty or
    // the root.
    for (const Case& c : {Case{base + "/group/home_widget_pictures", true}, Case{base + "/real/home_widget_pictures", true},
                          Case{QStringLiteral("relative/home_widget_pictures"), false},
                          Case{base + "/group/../group/home_widget_pictures", false},
                          Case{base + "/group/home_widget_pictures/", false}, Case{base + "/group/other", false},
                          Case{base + "/linked/home_widget_pictures", false},
                          Case{base + "/group2/home_widget_pictures", false},
                          Case{base + "/group3/home_widget_pictures", false}, Case{QString(), false},
                          Case{QStringLiteral("/"), false}}) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(HomeWidgetFiles::checkedPicturesFolder(c.path).has_value(), c.accepted);
    }
    // The sounds folder is a sibling of the pictures folder, under the same parent.
    EXPECT_EQ(HomeWidgetFiles::soundsFolderBeside(base + "/group/home_widget_pictures"), base + "/group/home_widget_sounds");
}

TEST_F(HomeWidgetFilesTest, RemoveUnusedKeepsFoldersAndLinks) {
    const QString dir = folder(QStringLiteral("pics"));
    ASSERT_TRUE(writeFile(dir + "/keep.png", "k"));
    ASSERT_TRUE(writeFile(dir + "/old.png", "o"));
    QDir().mkpath(dir + "/sub");
    ASSERT_TRUE(writeFile(path("outside.txt"), "x"));
    QFile::link(path("outside.txt"), dir + "/link.png");
    // The list holds bare file names, not paths. The subfolder and the link are not in it and
    // still have to stay.
    run(HomeWidgetFiles::removeUnused(dir, {QStringLiteral("keep.png")}));
    EXPECT_TRUE(QFile::exists(dir + "/keep.png"));
    EXPECT_FALSE(QFile::exists(dir + "/old.png"));
    EXPECT_TRUE(QDir(dir + "/sub").exists());
    // isSymLink looks at the link itself, while QFile::exists would follow it to the target.
    EXPECT_TRUE(QFileInfo(dir + "/link.png").isSymLink());
    EXPECT_TRUE(QFile::exists(path("outside.txt")));
}

TEST(HomeWidgetPicturesPng, CropsScalesAndRoundsCorners) {
    struct Case {
        int w, h;
    };
    // The first case is cut to 500 x 500 and scaled down, the second is cut to 50 x 50 and scaled
    // up, and the third already has the final size.
    for (const Case& c : {Case{1000, 500}, Case{100, 50}, Case{240, 240}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.w).arg(c.h).toStdString());
        // Small pictures as PNG: JPEG would blur the red square's edges over a few pixels.
        const QImage out = QImage::fromData(HomeWidgetPictures::pngOf(encoded(c.w, c.h, c.w > 500 ? "JPEG" : "PNG")), "PNG");
        ASSERT_EQ(out.size(), QSize(240, 240));
        // The corners are fully transparent, which also shows that the result kept an alpha
        // channel.
        EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(out.pixel(239, 239)), 0);
        // The centre square (red) fills the picture: no white side bands.
        for (QPoint p : {QPoint(120, 120), QPoint(2, 120), QPoint(237, 120)}) {
            // The points at x = 2 and x = 237 lie at half height, away from the rounded corners.
            // If the whole 1000 x 500 picture were squeezed in, they would be white. Limits are
            // used instead of exact colours because JPEG and scaling shift them a little.
            const QRgb px = out.pixel(p);
            EXPECT_GT(qRed(px), 200);
            EXPECT_LT(qGreen(px), 60);
        }
    }
    EXPECT_THROW(HomeWidgetPictures::pngOf("not a picture"), HomeWidgetPictureError);
}

TEST(HomeWidgetPicturesPng, RefusesHugePicturesBeforeDecoding) {
    // A BMP header that declares 10000 x 5000 pixels (and holds one).
    QImage small(1, 1, QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    small.save(&b, "BMP");
    // Writes the number with its lowest byte first, as BMP headers store it: 10000 is 0x2710 and
    // becomes 10 27 00 00.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // In the header that Qt writes, the width is at byte 18 and the height at byte 22. 10000 x
    // 5000 makes 50 million pixels, while the file stays a few bytes long.
    put32(18, 10000);
    put32(22, 5000);
    try {
        HomeWidgetPictures::pngOf(bytes);
        ADD_FAILURE() << "a 50-megapixel picture was accepted";
    } catch (const HomeWidgetPictureError& e) {
        // Data that cannot be decoded raises the same type of error, so the text is checked to
        // tell the size limit from a failed decode.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("too large")));
    }
}

TEST_F(HomeWidgetFilesTest, PictureSyncOverLoopback) {
    const QString dir = path("group/home_widget_pictures");
    backend.script("GET", "/pic.jpg", ScriptedAnswer{200, encoded(1000, 500).toStdString(), "image/jpeg"});
    backend.script("GET", "/missing.jpg", ScriptedAnswer::empty(404));
    const QString pic = backend.baseUrl() + QStringLiteral("/pic.jpg");
    const QString missing = backend.baseUrl() + QStringLiteral("/missing.jpg");
    // The first two words share one address and the third has no picture.
    std::vector<HomeWidgetWord> words{{1, "a", "b", "", {}, pic}, {2, "c", "d", "", {}, pic}, {3, "e", "f", "", {}, {}}};

    // make false: no request, no file.
    auto none = run(HomeWidgetPictures::sync(words, dir, false));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(backend.requestCount(), 0u);

    // The folder is not made here: the sync above has already created it, even though it fetched
    // nothing.
    ASSERT_TRUE(writeFile(dir + "/p_00000000.png", "stale"));
    auto made = run(HomeWidgetPictures::sync(words, dir, true));
    EXPECT_EQ(backend.requestCount(), 1u);  // two terms share one download
    // The result is keyed by the picture's source, so the two words that share it give one entry.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.value(pic), dir + "/" + HomeWidgetPictures::fileNameOf(pic));
    EXPECT_EQ(QImage(made.value(pic)).size(), QSize(240, 240));
    // The stale file is gone after the same sync, because no word uses its name.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{HomeWidgetPictures::fileNameOf(pic)});

    // Reused by name; a failed one is left out and the others go on.
    words.push_back({4, "g", "h", "", {}, missing});
    auto again = run(HomeWidgetPictures::sync(words, dir, true));
    EXPECT_EQ(again.size(), 1);
    EXPECT_EQ(backend.requestCount(), 2u);  // only the missing one was asked for

    // An empty list leaves the folder empty.
    run(HomeWidgetPictures::sync({}, dir, true));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST_F(HomeWidgetFilesTest, PictureSourcesOutsideTheOwnPicturesAreRefused) {
    auto files = std::make_shared<WordPictureFiles>([this] { return path("documents"); });
    run(files->init());
    wordPictureFilesPod.overrideWith(files);
    QDir().mkpath(path("documents/word_pictures"));
    ASSERT_TRUE(writeFile(path("documents/word_pictures/own.jpg"), encoded(300, 300)));
    // A valid picture, so a refusal can only come from where it lies and not from its content.
    ASSERT_TRUE(writeFile(path("secret.jpg"), encoded(300, 300)));
    const QString dir = path("group/home_widget_pictures");
    const QString own = path("documents/word_pictures/own.jpg");
    // The third path starts in the allowed folder but leads out to the same secret.jpg, so
    // comparing the start of the path would not be enough.
    for (const QString& refused :
         {path("secret.jpg"), QStringLiteral("file://") + path("secret.jpg"), path("documents/word_pictures/../../secret.jpg"),
          QStringLiteral("ftp://127.0.0.1/x.jpg"), QStringLiteral("data:image/png;base64,AAAA")}) {
        SCOPED_TRACE(refused.toStdString());
        std::vector<HomeWidgetWord> words{{1, "a", "b", "", {}, refused}};
        EXPECT_TRUE(run(HomeWidgetPictures::sync(words, dir, true)).isEmpty());
    }
    // The counterpart: the same bytes from the own folder are accepted, so the refusals above are
    // not due to a sync that fails for everything.
    std::vector<HomeWidgetWord> words{{1, "a", "b", "", {}, own}};
    EXPECT_EQ(run(HomeWidgetPictures::sync(words, dir, true)).size(), 1);
}

TEST_F(HomeWidgetFilesTest, PictureBodiesAreCapped) {
    backend.script("GET", "/big.jpg", ScriptedAnswer::large(11 * 1024 * 1024, false));
    std::vector<HomeWidgetWord> words{{1, "a", "b", "", {}, backend.baseUrl() + "/big.jpg"}};
    // A body of 11 MiB is over the limit. The word is left out of the result and the sync does not
    // throw.
    EXPECT_TRUE(run(HomeWidgetPictures::sync(words, path("g/home_widget_pictures"), true)).isEmpty());
}

TEST_F(HomeWidgetFilesTest, SoundsInGroupsOfFourAndRenamedWhenTheSourceMoves) {
    const QString dir = path("group/home_widget_sounds");
    QDir().mkpath(path("cache"));
    std::vector<HomeWidgetWord> words;
    QHash<std::int64_t, QString> sources;
    for (int i = 1; i <= 9; ++i) {
        words.push_back({i, QStringLiteral("w%1").arg(i), "t", "", {}, {}});
        sources.insert(i, path(QStringLiteral("cache/%1.mp3").arg(i)));
        ASSERT_TRUE(writeFile(sources.value(i), QByteArray("mp3-") + QByteArray::number(i)));
    }
    // The ninth word keeps its entry, but the path points to a file that was never written.
    sources.insert(9, path("cache/nothing-here.mp3"));  // a failed copy is left out
    int inFlight = 0;
    std::vector<int> groups;
    HomeWidgetSounds::Lookup lookup = [&](std::int64_t id) -> QCoro::Task<std::optional<QString>> {
        // A lookup that finds none in flight opens a new group, and the others add to it. If a new
        // lookup started whenever one ended, the number would not drop to 0 in between and all
        // nine would count as one group.
        if (inFlight++ == 0) groups.push_back(0);
        ++groups.back();
        // The pause keeps the lookups of a group open at the same time. Without it each would end
        // before the next began, and the result would be nine groups of one.
        auto pause = sleepAtLeast(std::chrono::milliseconds(1));
        co_await pause;
        --inFlight;
        co_return sources.value(id);
    };
    auto first = run(HomeWidgetSounds::sync(words, dir, lookup));
    EXPECT_EQ(groups, (std::vector<int>{4, 4, 1}));
    EXPECT_EQ(first.size(), 8);
    EXPECT_EQ(first.value(1), dir + "/" + HomeWidgetSounds::fileNameOf(sources.value(1)));

    // Term 1's pronunciation moved: a new name, the old file removed by the same sync.
    const QString moved = path("cache/moved.mp3");
    // Only the path changes, not the bytes. The name is made from the source path, so the same
    // sound gets a new file.
    QFile::rename(sources.value(1), moved);
    sources.insert(1, moved);
    auto second = run(HomeWidgetSounds::sync(words, dir, lookup));
    EXPECT_EQ(second.value(1), dir + "/" + HomeWidgetSounds::fileNameOf(moved));
    EXPECT_FALSE(QFile::exists(first.value(1)));
    // Seven unchanged sounds and the renamed one; the ninth is still missing.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 8);
}

}  // namespace
}  // namespace tavirol::test
