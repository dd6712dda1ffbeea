// The own-picture service: shrinking, choosing, uploading over a loopback backend with a
// manual clock, going back to the dictionary picture and cleaning up the pictures folder.
#include "api/user_term_pictures/user_term_pictures_api.h"
#include "platform/package_info.h"
#include "repository_test_base.h"
#include "shared/services/word_pictures/word_picture_files.h"
#include "shared/services/word_pictures/word_pictures_service.h"
#include "support/fake_backend.h"
#include "support/fake_client_environment.h"
#include "support/fake_package_info.h"
#include "support/qt_printers.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace tavirol {
// Argument-dependent lookup finds this only in the enum's own namespace, so it stays outside the
// test namespace. A failed comparison then prints the outcome's name instead of raw bytes.
inline void PrintTo(WordPictureOutcome outcome, std::ostream* os) { *os << toString(outcome).toStdString(); }
}  // namespace tavirol

namespace tavirol::test {
namespace {

// The buffer writes straight into the byte array, so the array holds the whole encoded picture
// once the writer is done. JPEG is lossy, so tests on the result compare colours with close() and
// not exactly.
QByteArray encode(const QImage& image, const char* format = "jpeg") {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return out;
}

// Shows the picture as its pixels are stored. The local copy is needed because QBuffer takes a
// pointer to a non-const array.
QImage decode(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // With auto transform on, the reader would turn the picture by its orientation tag, and a test
    // could not tell whether the service had turned the pixels itself.
    reader.setAutoTransform(false);
    return reader.read();
}

// A JPEG with an EXIF block whose orientation tag says "turn 90 degrees clockwise".
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation) {
    // Each piece gives its length because the literals contain zero bytes. Without the length, the
    // array would end at the first zero.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);                // big-endian header, first IFD at 8
    tiff += QByteArray("\0\x01", 2);                       // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);     // Orientation, SHORT, count 1
    // High byte first, to match the "MM" header: orientation 6 becomes 00 06. A SHORT fills only
    // the first half of the four-byte value field, so two bytes of padding follow.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\0\0", 2);                         // value padding
    tiff += QByteArray("\0\0\0\0", 4);                     // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the marker. The TIFF part is 26 bytes,
    // plus 6 for "Exif\0\0", so the payload is 32 and the length 34, written as 00 22.
    const int length = payload.size() + 2;
    QByteArray app1("\xff\xe1", 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    app1 += payload;
    // The first two bytes of a JPEG are its start marker, and the EXIF segment must come right
    // after them, before the rest of the stream.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Compares channel by channel with room for JPEG loss: a difference of 39 passes and 40 fails.
// Alpha is left out.
bool close(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
}

TEST(WordPicturesServiceShrinkTest, ScalesTheLongSideToAtMost1280AndDropsMetadata) {
    struct Case {
        QSize in, out;
    };
    // The long side sets the factor for both sides: 1000x2000 gives 1280/2000 = 0.64, so the width
    // becomes 640. 2560x1000 gives 0.5, so the height becomes 500. A picture already within the
    // limit keeps its size and is not enlarged.
    const std::vector<Case> cases{
        {{1280, 900}, {1280, 900}},  // not scaled, still encoded again
        {{2000, 2000}, {1280, 1280}},
        {{1000, 2000}, {640, 1280}},
        {{2560, 1000}, {1280, 500}},
        {{40, 30}, {40, 30}},
    };
    for (const auto& c : cases) {
        QImage image(c.in, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.setText(QStringLiteral("Description"), QStringLiteral("secret-note"));
        // Orientation 1 means upright, so the EXIF block is there to be dropped and does not swap
        // the expected sides.
        const QByteArray input = withOrientation(encode(image), 1);
        const QByteArray out = WordPicturesService::shrinkPicture(input);
        ASSERT_TRUE(out.startsWith("\xff\xd8")) << c.in.width();
        // Matters most for the sizes that need no scaling: handing the input back unchanged would
        // keep its metadata.
        EXPECT_NE(out, input);
        EXPECT_FALSE(out.contains(QByteArray("Exif\0\0", 6))) << c.in.width();
        EXPECT_FALSE(out.contains("secret-note"));
        const QImage read = decode(out);
        EXPECT_EQ(read.size(), c.out) << c.in.width() << "x" << c.in.height();
    }
    // A transparent PNG: transparent parts come out white.
    QImage clear(10, 10, QImage::Format_ARGB32);
    // JPEG has no alpha, and Qt::transparent is black with zero alpha. Unless the picture is laid
    // on white first, the pixel would come out black.
    clear.fill(Qt::transparent);
    EXPECT_TRUE(close(decode(WordPicturesService::shrinkPicture(encode(clear, "png"))).pixel(5, 5), qRgb(255, 255, 255)));
}

TEST(WordPicturesServiceShrinkTest, TurnsAnExifRotatedPhotoUpright) {
    // Stored 300 wide: red on the left, blue on the right. Orientation 6 shows it turned a
    // quarter clockwise, so upright it is 300 high with red at the top.
    QImage stored(300, 200, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    // Paints the left half, x from 0 to 149, red. A quarter turn clockwise brings the left edge to
    // the top, so the colour border ends up at y = 150.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x) stored.setPixel(x, y, qRgb(255, 0, 0));
    const QImage upright = decode(WordPicturesService::shrinkPicture(withOrientation(encode(stored), 6)));
    // 300x200 is below the size limit, so the swapped sides can come only from the turn.
    ASSERT_EQ(upright.size(), QSize(200, 300));
    // Both sample points lie 130 rows from the border at y = 150, where JPEG compression may blend
    // the two colours.
    EXPECT_TRUE(close(upright.pixel(100, 20), qRgb(255, 0, 0)));
    EXPECT_TRUE(close(upright.pixel(100, 280), qRgb(0, 0, 255)));
}

TEST(WordPicturesServiceShrinkTest, ANonPictureFailsInTheWorkerToo) {
    // Covers bytes in no known format and no bytes at all; both must give the same error.
    for (const QByteArray& bytes : {QByteArray("not a picture"), QByteArray()}) {
        try {
            WordPicturesService::shrinkPicture(bytes);
            ADD_FAILURE() << "no failure";
        } catch (const FormatException& e) {
            EXPECT_EQ(e.detail(), QStringLiteral("Not a picture"));
        }
        // The same failure has to travel from the background work through the task to whoever
        // awaits it, with its type intact.
        EXPECT_THROW(runTask(WordPicturesService::shrinkInBackground(bytes)), FormatException);
    }
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A good picture takes the same background route, so the failures above are down to the bytes
    // and not to the route.
    EXPECT_EQ(decode(runTask(WordPicturesService::shrinkInBackground(encode(image)))).size(), QSize(30, 20));
}

// Plays the photo picker: a test sets what the next pick gives and then reads back how it was
// called. An empty path means the user chose nothing.
class FakePicker {
public:
    std::optional<QString> path;
    bool fail = false;
    std::vector<std::pair<PhotoSource, int>> calls;
    // The co_return makes this a coroutine, so the error is held in the task and thrown where the
    // task is awaited, not at the call.
    QCoro::Task<std::optional<QString>> pick(PhotoSource source, int maxSide) {
        // Recorded before the failure check, so a failing pick is counted too.
        calls.emplace_back(source, maxSide);
        if (fail) throw PhotoPickerError(QStringLiteral("camera_unavailable"), QStringLiteral("no camera"));
        co_return std::optional<QString>(path);  // a copy: co_return would move the member
    }
};

// Runs the real service, store and API against a loopback backend, with the picker, the image
// cache and the clock replaced. Tests change the fixture's members between calls, and the service
// sees the change because its callbacks read them when they run.
class WordPicturesServiceTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        bindFakeClientSources();
        // Must come before makeService(), which takes the API's service out of this pod.
        publicApiServicePod.overrideWith(
            std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{2000, 2000, 2000}));
        files = std::make_shared<WordPictureFiles>([this] { return path("docs"); });
        // The folder is unknown until init() has run, and reading it below without a value would
        // be undefined.
        runTask(files->init());
        // The static keepOnPhone() takes no folder or service, so the pod is how it reaches this
        // test's folder.
        wordPictureFilesPod.overrideWith(files);
        folder = *files->folder();
        service = makeService();
        // Larger than the limit on purpose, so that shrinking shows in the result: 1600x1200 times
        // 0.8 is 1280x960.
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QFile photo(path("photo.jpg"));
        photo.open(QIODevice::WriteOnly);
        photo.write(encode(image));
        photo.close();
        picker.path = path("photo.jpg");
    }
    void TearDown() override {
        // The service goes first: its callbacks capture this fixture and its API was built on the
        // overridden pod.
        service.reset();
        publicApiServicePod.overrideWith(nullptr);
        RepositoryTest::TearDown();
    }

    // Each call gives a service with its own in-memory state, such as the pause after a daily
    // limit, over the same database, backend and picker.
    std::shared_ptr<WordPicturesService> makeService() {
        WordPicturesService::Operations ops;
        ops.pick = [this](PhotoSource s, int max) { return picker.pick(s, max); };
        // Notes the address and byte count only, which is enough to compare with what was
        // uploaded.
        ops.keepInImageCache = [this](const UserTermPicture& p, const QByteArray& bytes) {
            cached.emplace_back(p.fullUrl, bytes.size());
        };
        ops.now = [this] { return clock->now(); };
        return std::make_shared<WordPicturesService>(std::make_shared<IsarWordPicturesStore>(),
                                                     std::make_shared<UserTermPicturesApi>(publicApiServicePod.get()),
                                                     ops);
    }

    // A saved term of the user with dictionary details, as the deck holds it.
    WordRef storeTerm(const QString& userId = QStringLiteral("user-1"),
                      std::function<void(TermInformation&)> details = {}) {
        // The returned object is the in-memory copy a deck would hold; stored() and storedTerm()
        // read the database instead. Tests use both to see whether a change reached each of them.
        // The details callback runs before the write, so its values are part of the first save.
        auto term = std::make_shared<WordIsar>(WordIsar::create(userId, {.text = QStringLiteral("dog")}));
        TermInformation info = TermInformation::create("en", "dog", "perro", "es");
        if (details) details(info);
        term->information = info;
        db().writeTxn([&] { WordIsarLinks::putWithLinks(db(), *term); });
        return term;
    }
    // Dereferences without a check, so the term must have been saved with its information linked.
    TermInformation stored(const WordRef& term) {
        return *db().collection<WordIsar>().loadLink<TermInformation>(term->id, "information");
    }
    WordIsar storedTerm(const WordRef& term) { return *db().collection<WordIsar>().get(term->id); }
    // A waiting file of the term, written in the folder.
    QString waitingFile(const WordRef& term, const QString& name) {
        // Changes the file and the database but not the term object in memory. It sets no change
        // time, so a time found later comes from the service. The content is plain text, so tests
        // using it rely on waiting files being sent as they are.
        QDir().mkpath(folder);
        QFile f(folder + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write("jpeg bytes of " + name.toUtf8());
        f.close();
        runTask(IsarWordPicturesStore().updateInformation(term->userId, term->id, [name](TermInformation& i) {
            i.ownPictureFile = name;
            return true;
        }));
        return name;
    }

    // The answer to a successful upload; both addresses are built from the id, so a test can tell
    // which upload a record came from.
    static Json uploaded(const std::string& id) {
        return Json{{"picture",
                     {{"id", id}, {"full_url", "https://cdn/user-pictures/" + id}, {"thumb_url", "https://cdn/t/" + id}}}};
    }
    // Counts just the requests to the picture path; a matching request adds 1 and another adds 0.
    std::size_t uploads() const {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.path == "/api/v1/public/user-data/term-pictures";
        return n;
    }

    FakeBackend backend;
    FakePicker picker;
    std::shared_ptr<WordPictureFiles> files;
    QString folder;
    std::vector<std::pair<QString, qsizetype>> cached;
    std::shared_ptr<WordPicturesService> service;
    const std::string kPath = "/api/v1/public/user-data/term-pictures";
};

TEST_F(WordPicturesServiceTest, AGuestPictureIsShrunkKeptAndWaits) {
    const WordRef term = storeTerm();
    // Without a user id there is no account to upload to, so the picture stays in the folder and
    // the request count below remains 0.
    EXPECT_EQ(run(service->pickFor(term, PhotoSource::camera, std::nullopt)), WordPictureOutcome::savedForLater);
    ASSERT_EQ(picker.calls.size(), 1u);
    // The picker is asked for at most 2560, twice the final long side, and the service does the
    // last reduction itself.
    EXPECT_EQ(picker.calls[0], std::make_pair(PhotoSource::camera, 2560));
    EXPECT_EQ(backend.requestCount(), 0u);

    const TermInformation info = stored(term);
    ASSERT_TRUE(info.ownPictureFile);
    EXPECT_TRUE(info.ownPictureFile->endsWith(".jpg"));
    EXPECT_EQ(info.ownPictureChangedAt, clock->now());
    EXPECT_EQ(*term->information, info);  // the deck's copy shows it at once
    EXPECT_TRUE(storedTerm(term).syncPending);
    QFile kept(folder + "/" + *info.ownPictureFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(decode(kept.readAll()).size(), QSize(1280, 960));
}

// Each of the four ways to end without a picture has its own outcome or log line, and one
// comparison at the end proves that none of them touched the stored record.
TEST_F(WordPicturesServiceTest, NothingChosenOrUnreadableLeavesTheTermAsItWas) {
    const WordRef term = storeTerm();
    const TermInformation before = stored(term);
    picker.path.reset();
    EXPECT_EQ(run(service->pickFor(term, PhotoSource::library, "user-1")), WordPictureOutcome::cancelled);
    // A picker error looks like a cancel to the caller; the log is where the difference shows.
    picker.fail = true;
    EXPECT_EQ(run(service->pickFor(term, PhotoSource::library, "user-1")), WordPictureOutcome::cancelled);
    EXPECT_TRUE(logText().contains("Could not pick a word picture"));
    picker.fail = false;
    QFile bad(path("bad.jpg"));
    bad.open(QIODevice::WriteOnly);
    bad.write("no picture here");
    bad.close();
    picker.path = path("bad.jpg");
    EXPECT_EQ(run(service->pickFor(term, PhotoSource::library, "user-1")), WordPictureOutcome::unreadable);
    EXPECT_TRUE(logText().contains("Could not read a word picture"));
    // The picker still points at the bad file here, so the answer "cancelled" instead of
    // "unreadable" shows that a term without information stops before the file is read.
    auto bare = std::make_shared<WordIsar>(*term);
    bare->information.reset();
    EXPECT_EQ(run(service->pickFor(bare, PhotoSource::library, "user-1")), WordPictureOutcome::cancelled);
    EXPECT_EQ(stored(term), before);
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(WordPicturesServiceTest, AnAccountPictureIsUploadedAndCached) {
    backend.script("POST", kPath, ScriptedAnswer::json(uploaded("p1")));
    const WordRef term = storeTerm();
    EXPECT_EQ(run(service->pickFor(term, PhotoSource::library, "user-1")), WordPictureOutcome::saved);

    const auto request = backend.lastRequest();
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "file");
    EXPECT_EQ(request.parts[0].fileName, "picture.jpg");
    EXPECT_EQ(request.parts[0].contentType, "image/jpeg");
    const TermInformation info = stored(term);
    EXPECT_EQ(info.ownPictureId, "p1");
    EXPECT_EQ(info.ownPictureFullUrl, "https://cdn/user-pictures/p1");
    EXPECT_EQ(info.ownPictureThumbUrl, "https://cdn/t/p1");
    // Once the upload has succeeded the record points to the server's copy and no longer to a
    // waiting file.
    EXPECT_FALSE(info.ownPictureFile);
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].first, "https://cdn/user-pictures/p1");
    // The cached bytes have the same size as the uploaded part, so the shrunk picture goes into
    // the cache, not the larger photo.
    EXPECT_EQ(cached[0].second, static_cast<qsizetype>(request.parts[0].content.size()));
}

// The answer decides the file's fate: a refusal that would be repeated drops it, while a temporary
// failure leaves it for a later run. The first loop checks the stored record after
// uploadWaiting(), the second the outcome that pickFor() returns.
TEST_F(WordPicturesServiceTest, RefusalsAndFailuresDecideWhetherTheFileKeepsWaiting) {
    struct Case {
        const char* what;
        ScriptedAnswer answer;
        WordPictureOutcome outcome;
        bool keepsWaiting;
    };
    // The two 429 answers differ by their last code: total_limit drops the file and daily_limit
    // keeps it. The garbled answer has an id but an empty address, which counts as no usable
    // picture, so the file waits.
    const std::vector<Case> cases{
        {"total", ScriptedAnswer::errorBody(429, "limit", "too many", "total_limit"), WordPictureOutcome::totalLimit, false},
        {"daily", ScriptedAnswer::errorBody(429, "limit", "today", "daily_limit"), WordPictureOutcome::dailyLimit, true},
        {"bad", ScriptedAnswer::empty(400), WordPictureOutcome::unreadable, false},
        {"large", ScriptedAnswer::empty(413), WordPictureOutcome::unreadable, false},
        {"off", ScriptedAnswer::json({{"enabled", false}}), WordPictureOutcome::savedForLater, true},
        {"down", ScriptedAnswer::empty(500), WordPictureOutcome::savedForLater, true},
        {"garbled", ScriptedAnswer::json({{"picture", {{"id", "x"}, {"full_url", ""}}}}), WordPictureOutcome::savedForLater,
         true},
    };
    for (const auto& c : cases) {
        service = makeService();  // no pause carried over
        backend.script("POST", kPath, c.answer);
        // An earlier upload stays while a new file waits, and again when that file is dropped.
        const WordRef term = storeTerm("user-1", [](TermInformation& i) {
            i.ownPictureId = "old";
            i.ownPictureFullUrl = "https://cdn/user-pictures/old";
        });
        const QString name = waitingFile(term, QStringLiteral("%1.jpg").arg(c.what));
        // Moves past the time the term was stored, so an equal change time below must have been
        // set during this upload.
        clock->advanceSeconds(1);
        // True means the run settled at least one file, and dropping a refused file counts as
        // settling it.
        EXPECT_EQ(run(service->uploadWaiting("user-1")),
                  c.outcome == WordPictureOutcome::totalLimit || c.outcome == WordPictureOutcome::unreadable)
            << c.what;
        const TermInformation info = stored(term);
        EXPECT_EQ(info.ownPictureFile.has_value(), c.keepsWaiting) << c.what;
        // Neither a waiting file nor a dropped one may cost the user the picture uploaded earlier.
        EXPECT_EQ(info.ownPictureId, "old") << c.what;
        if (!c.keepsWaiting) EXPECT_EQ(info.ownPictureChangedAt, clock->now()) << c.what;
        EXPECT_EQ(service->pausedUntil().has_value(), c.outcome == WordPictureOutcome::dailyLimit) << c.what;
        // Clean the term out of the way of the next case.
        runTask(IsarWordPicturesStore().updateInformation("user-1", term->id, [](TermInformation& i) {
            i.ownPictureFile.reset();
            return true;
        }));
    }
    // The outcomes themselves, through one direct pick each.
    for (const auto& c : cases) {
        // Needed here as well: after the daily limit case the old service would be paused and send
        // nothing for the cases that follow.
        service = makeService();
        backend.script("POST", kPath, c.answer);
        EXPECT_EQ(run(service->pickFor(storeTerm(), PhotoSource::camera, "user-1")), c.outcome) << c.what;
    }
}

TEST_F(WordPicturesServiceTest, ADailyLimitStopsUploadsForAnHour) {
    // The answers are used in order: the first request is refused and the second succeeds. This
    // 429 has no detail code and still counts as the daily limit.
    backend.script("POST", kPath, {ScriptedAnswer::errorBody(429, "limit", "today"), ScriptedAnswer::json(uploaded("p"))});
    const WordRef term = storeTerm();
    waitingFile(term, "a.jpg");
    EXPECT_FALSE(run(service->uploadWaiting("user-1")));
    EXPECT_EQ(uploads(), 1u);
    // One second short of the hour. The unchanged upload count shows that the run was held back,
    // not that a new request failed; at 3600 seconds the second request goes out.
    clock->advanceSeconds(3599);
    EXPECT_FALSE(run(service->uploadWaiting("user-1")));
    EXPECT_EQ(uploads(), 1u);
    clock->advanceSeconds(1);
    EXPECT_TRUE(run(service->uploadWaiting("user-1")));
    EXPECT_EQ(uploads(), 2u);
    EXPECT_EQ(stored(term).ownPictureId, "p");
}

TEST_F(WordPicturesServiceTest, UploadWaitingGoesInTermOrderAndStopsAtTheFirstThatMustWait) {
    const WordRef first = storeTerm();
    const WordRef second = storeTerm();
    const WordRef other = storeTerm("user-2");
    waitingFile(first, "1.jpg");
    waitingFile(second, "2.jpg");
    waitingFile(other, "3.jpg");
    QFile::remove(folder + "/1.jpg");  // gone: dropped, counts as done

    backend.script("POST", kPath, ScriptedAnswer::empty(503));
    // True although the second file still waits, because the missing first file was dropped and
    // counts as settled. The single request below belongs to the second file.
    EXPECT_TRUE(run(service->uploadWaiting("user-1")));
    EXPECT_TRUE(logText().contains("A waiting word picture file is gone"));
    EXPECT_FALSE(stored(first).ownPictureFile);
    EXPECT_EQ(stored(second).ownPictureFile, "2.jpg");
    EXPECT_EQ(uploads(), 1u);

    backend.script("POST", kPath, ScriptedAnswer::empty(503));
    // Now the second file is the one left for this user, and with nothing settled the answer is
    // false.
    EXPECT_FALSE(run(service->uploadWaiting("user-1")));
    backend.script("POST", kPath, ScriptedAnswer::json(uploaded("p2")));
    EXPECT_TRUE(run(service->uploadWaiting("user-1")));
    EXPECT_EQ(stored(second).ownPictureId, "p2");
    EXPECT_EQ(stored(other).ownPictureFile, "3.jpg");  // another user's picture is not touched
}

TEST_F(WordPicturesServiceTest, ASecondUploadOfTheSameFileMakesNoRequest) {
    backend.script("POST", kPath, ScriptedAnswer::slow(300, uploaded("p")));
    const WordRef term = storeTerm();
    waitingFile(term, "a.jpg");
    // A QCoro task starts running when it is called, not when it is awaited, so this upload is
    // already under way when the next line asks again. The slow answer keeps it open meanwhile.
    QCoro::Task<bool> first = service->uploadWaiting("user-1");
    EXPECT_FALSE(run(service->uploadWaiting("user-1")));  // the file is under way: it waits
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_EQ(uploads(), 1u);
}

TEST_F(WordPicturesServiceTest, ALateUploadAfterAReplacementChangesNothingYetAnswersSaved) {
    backend.script("POST", kPath, ScriptedAnswer::slow(300, uploaded("late")));
    const WordRef term = storeTerm();
    waitingFile(term, "old.jpg");
    QCoro::Task<WordPictureOutcome> uploading = service->useKeptFile(term, "old.jpg", "user-1");
    // The replacement must fall between the sending of the request and its answer, so the test
    // waits until the backend has received it.
    waitUntil([&] { return backend.requestCount() > 0; });
    waitingFile(term, "new.jpg");  // the user chose another picture meanwhile
    // The upload itself worked, so the caller hears "saved", but the record now names another file
    // and the late id is not written to it.
    EXPECT_EQ(run(std::move(uploading)), WordPictureOutcome::saved);
    const TermInformation info = stored(term);
    EXPECT_EQ(info.ownPictureFile, "new.jpg");
    EXPECT_FALSE(info.ownPictureId);
}

TEST_F(WordPicturesServiceTest, GoingBackToTheDictionaryPictureEmptiesTheIdOnlyAfterAnUpload) {
    struct Case {
        std::optional<QString> id;
        std::optional<QString> expectedId;
    };
    // An empty id is not the same as no id. A term that was never uploaded stays without one, an
    // uploaded "p" becomes empty, and an already empty id stays empty.
    for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt}, {"p", ""}, {"", ""}}) {
        const WordRef term = storeTerm("user-1", [&](TermInformation& i) {
            i.ownPictureId = c.id;
            i.ownPictureFile = "waiting.jpg";
            i.ownPictureFullUrl = "https://cdn/user-pictures/p";
        });
        clock->advanceSeconds(5);
        run(service->useTavirolPicture(term));
        const TermInformation info = stored(term);
        EXPECT_EQ(info.ownPictureId, c.expectedId);
        EXPECT_FALSE(info.ownPictureFile || info.ownPictureFullUrl || info.ownPictureThumbUrl);
        EXPECT_EQ(info.ownPictureChangedAt, clock->now());
        // The caller's own object must change along with the database, or the deck would go on
        // showing the old picture.
        EXPECT_FALSE(term->information->hasOwnPicture());
    }
    // Without an own picture nothing changes.
    const WordRef plain = storeTerm();
    const TermInformation before = stored(plain);
    // Comparing the whole record also shows that no change time was set.
    run(service->useTavirolPicture(plain));
    EXPECT_EQ(stored(plain), before);
}

TEST_F(WordPicturesServiceTest, CleanUpRemovesOnlyOldUnusedFilesDirectlyInTheFolder) {
    const WordRef term = storeTerm();
    waitingFile(term, "used.jpg");
    QDir().mkpath(folder + "/sub");
    const QDateTime now = clock->now().toUtc();
    auto write = [&](const QString& file, qint64 ageSeconds) {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        f.open(QIODevice::ReadOnly);  // after the write, so no later flush moves the time
        f.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        f.close();
    };
    // Overwrites the file the term refers to and makes it two hours old, so it is its use that
    // protects it and not its age.
    write(folder + "/used.jpg", 7200);
    // The two unused files lie on either side of one hour: 3601 seconds is removed and 3500 is
    // kept, which leaves a fresh file time to be entered in its record.
    write(folder + "/old.jpg", 3601);
    write(folder + "/young.jpg", 3500);
    write(folder + "/sub/old.jpg", 7200);
    write(path("outside.jpg"), 7200);
    // The link's target is old and unused, yet both the link and the file outside must survive.
    ASSERT_TRUE(QFile::link(path("outside.jpg"), folder + "/link.jpg"));

    run(service->removeUnusedFiles());
    // The System filter also lists broken links, so link.jpg would still appear if its target had
    // been deleted.
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    left.sort();
    EXPECT_EQ(left, QStringList({"link.jpg", "sub", "used.jpg", "young.jpg"}));
    EXPECT_TRUE(QFile::exists(folder + "/sub/old.jpg"));
    EXPECT_TRUE(QFile::exists(path("outside.jpg")));
}

TEST_F(WordPicturesServiceTest, KeepOnPhoneNeedsTheFolder) {
    // Static, so it needs no service; it finds the folder through the pod and returns the new
    // file's bare name, the form a record stores.
    const auto name = WordPicturesService::keepOnPhone("bytes");
    ASSERT_TRUE(name);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f-]{36}\\.jpg$").match(*name).hasMatch()) << name->toStdString();
    QFile kept(folder + "/" + *name);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "bytes");

    // This instance has not been initialised and knows no folder, so there is nowhere to write and
    // no name comes back.
    wordPictureFilesPod.overrideWith(std::make_shared<WordPictureFiles>([this] { return path("docs"); }));
    EXPECT_EQ(WordPicturesService::keepOnPhone("bytes"), std::nullopt);
}

}  // namespace
}  // namespace tavirol::test
