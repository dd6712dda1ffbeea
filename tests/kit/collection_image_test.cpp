// The collection picture: its states without timing, then on screen against the fake
// backend (a picture, a 404, blank addresses); and the image cache answering a picture
// seen once without the network.
#include "main/image_cache_factory.h"
#include "platform/image_cache.h"
#include "shared/components/collection_image.h"
#include "support/fake_backend.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QDir>
#include <QImage>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using CollectionImage::Config;
using CollectionImage::Shows;
using CollectionImage::State;

// Follows a collection picture from its addresses to what is shown: the network picture, a stored
// local copy, a placeholder or the fallback. State is first stepped by hand, in the order
// configure, networkFailed, switchToLocal, startLookup, lookupFinished. The same path then runs on
// screen, with FakeBackend answering the downloads and FakeCollectionImageFiles giving the stored
// copies by key. The last test asks a caching network manager for one picture twice and expects a
// single request at the backend.
TEST(CollectionImageStateTest, RemoteAddressIsTheFirstNonBlankOne) {
    struct Case { Config c; std::optional<QString> url; };
    const Case cases[] = {
        {{"k", " https://a/t.webp ", "https://a/i.webp"}, QStringLiteral("https://a/t.webp")},
        {{"k", "   ", "https://a/i.webp "}, QStringLiteral("https://a/i.webp")},
        {{"k", "", "  "}, std::nullopt},
        {{"k", "", ""}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CollectionImage::remoteUrl(c.c), c.url) << c.c.thumbnailUrl.toStdString();
}

TEST(CollectionImageStateTest, NetworkFirstThenLocalForGood) {
    // The boolean results tell the caller whether there is something to do: a repeated failure, a
    // second lookup or an unchanged configuration gives false, which keeps one failure from
    // setting off the work twice.
    State s;
    ASSERT_TRUE(s.configure({"k", "https://a/t.webp", ""}));
    EXPECT_FALSE(s.useLocal());
    EXPECT_EQ(s.shows(), Shows::network);
    // the failure shows the local picture at once and schedules the switch once
    EXPECT_TRUE(s.networkFailed());
    EXPECT_EQ(s.shows(), Shows::placeholder);
    EXPECT_FALSE(s.networkFailed());
    // Failing and switching are separate steps; in between, the state shows the placeholder while
    // useLocal is still to change.
    EXPECT_TRUE(s.switchToLocal());
    EXPECT_TRUE(s.startLookup());
    EXPECT_FALSE(s.startLookup());
    s.lookupFinished(QStringLiteral("/data/collection_images/v1_k.webp"));
    EXPECT_EQ(s.shows(), Shows::local);
    EXPECT_FALSE(s.networkFailed());  // later failures schedule nothing more
    // the same configuration again changes nothing
    EXPECT_FALSE(s.configure({"k", "https://a/t.webp", ""}));
    EXPECT_TRUE(s.useLocal());
    // a new one starts over
    EXPECT_TRUE(s.configure({"k2", "https://a/t2.webp", ""}));
    EXPECT_EQ(s.shows(), Shows::network);
}

TEST(CollectionImageStateTest, LocalLookupEndsInThePictureOrTheFallback) {
    // A lookup without a path and one with an empty path end alike. A path that was found still
    // leads to the fallback if its file does not decode.
    struct Case { std::optional<QString> path; bool decodes; Shows shows; };
    const Case cases[] = {
        {std::nullopt, true, Shows::fallback},
        {QString(), true, Shows::fallback},
        {QStringLiteral("/x.webp"), true, Shows::local},
        {QStringLiteral("/x.webp"), false, Shows::fallback},
    };
    for (const auto& c : cases) {
        State s;
        s.configure({"k", "", ""});
        // Without a usable address there is nothing to wait for, so the state starts on the local
        // side and the lookup may begin at once.
        EXPECT_TRUE(s.useLocal());
        ASSERT_TRUE(s.startLookup());
        EXPECT_EQ(s.shows(), Shows::placeholder);
        s.lookupFinished(c.path);
        if (!c.decodes) s.localDecodeFailed();
        EXPECT_EQ(s.shows(), c.shows);
    }
}

// Stored pictures by key: a path for keys it knows, none for others; counts the lookups.
class FakeCollectionImageFiles final : public CollectionImageFiles {
public:
    std::map<QString, QString> paths;
    QStringList asked;
    // The key is noted before the search, so lookups of unknown keys are recorded too. It is taken
    // by value, which gives the coroutine its own copy.
    QCoro::Task<std::optional<QString>> getCollectionImageFilePath(QString key) override {
        asked << key;
        const auto it = paths.find(key);
        co_return it == paths.end() ? std::nullopt : std::optional<QString>(it->second);
    }
};

// Encodes a plain 40 by 40 picture in memory. The result is binary data in a std::string, which
// keeps zero bytes because it carries its length.
std::string pngOf(QColor colour) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class CollectionImageViewScreenTest : public test::TempDirTest {};

TEST_F(CollectionImageViewScreenTest, PictureFailureBlankAndMissingStates) {
    test::FakeBackend backend;
    auto picture = test::ScriptedAnswer::text(pngOf(QColor("#2F54E2")));
    picture.contentType = "image/png";
    backend.script("GET", "/thumbs/animals.png", picture);
    backend.script("GET", "/thumbs/gone.png", test::ScriptedAnswer::empty(404));

    auto files = std::make_shared<FakeCollectionImageFiles>();
    const QString stored = QDir(tempPath()).filePath(QStringLiteral("v1_gone.png"));
    {
        QImage local(40, 40, QImage::Format_ARGB32);
        local.fill(QColor("#66DE5D"));
        ASSERT_TRUE(local.save(stored));
    }
    // The stored copy is known under gone and blank only. The view with the key unknown therefore
    // finds nothing and must end in the fallback.
    files->paths[QStringLiteral("gone")] = stored;
    files->paths[QStringLiteral("blank")] = stored;
    // Must be in place before the scene loads, since views without an address turn to the stored
    // pictures right away.
    collectionImageFilesPod.overrideWith(files);

    test::ScreenHarness h(QSize(390, 140));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    property string base
    width: 390; height: 140
    color: Theme.pageBackground
    Component { id: fallback; Rectangle { color: "#E0DCC8"; Text { anchors.centerIn: parent; text: "No picture"; font: Theme.texts.labelSmall.font } } }
    Row {
        x: 16; y: 16; spacing: 12
        CollectionImageView { objectName: "network"; width: 80; height: 80; imageKey: "animals"; thumbnailUrl: parent.parent.base + "/thumbs/animals.png"; fallback: fallback }
        CollectionImageView { objectName: "failed"; width: 80; height: 80; imageKey: "gone"; thumbnailUrl: " "; imageUrl: parent.parent.base + "/thumbs/gone.png"; fallback: fallback }
        CollectionImageView { objectName: "blank"; width: 80; height: 80; imageKey: "blank"; thumbnailUrl: "  "; imageUrl: ""; fallback: fallback }
        CollectionImageView { objectName: "missing"; width: 80; height: 80; imageKey: "unknown"; fallback: fallback }
    }
})", {{"base", backend.baseUrl()}})) << h.lastErrors().toStdString();
    auto shows = [&](const char* name) { return h.find(QString::fromUtf8(name))->property("shows").toString(); };
    // The state already says network before the download ends, so the image item itself is asked
    // whether the picture has arrived.
    EXPECT_TRUE(h.waitFor([&] {
        return h.find(QStringLiteral("collectionNetworkImage")) &&
               h.find(QStringLiteral("collectionNetworkImage"))->property("status").toInt() == 1;  // Ready
    }));
    EXPECT_EQ(shows("network"), QStringLiteral("network"));
    // This view has to get its 404 first and then look up the stored copy, so its state is waited
    // for.
    EXPECT_TRUE(h.waitFor([&] { return shows("failed") == QStringLiteral("local"); }));
    EXPECT_EQ(shows("blank"), QStringLiteral("local"));
    EXPECT_EQ(shows("missing"), QStringLiteral("fallback"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("collection_image_states"));

    // blank addresses made no request; the failed view switched to the stored copy once
    std::vector<std::string> paths;
    for (const auto& r : backend.requests()) paths.push_back(r.path);
    // One request each for animals.png and gone.png. The blank thumbnail of the failed view was
    // skipped in favour of its second address.
    EXPECT_EQ(paths.size(), 2u);
    QObject* failed = h.find(QStringLiteral("failed"))->property("model").value<QObject*>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->property("lookups").toInt(), 1);
    // The fake's own record confirms the count kept by the model: one failure led to one lookup.
    EXPECT_EQ(files->asked.count(QStringLiteral("gone")), 1);
    EXPECT_FALSE(files->asked.contains(QStringLiteral("animals")));  // the network picture needs no lookup
    // The failed download is reported, once; nothing else is.
    const QStringList warnings = h.takeQmlWarnings();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("/thumbs/gone.png - server replied: Not Found")))
        << warnings.first().toStdString();
}

class ImageCacheTest : public test::TempDirTest {};

TEST_F(ImageCacheTest, APictureSeenOnceComesFromTheCache) {
    test::FakeBackend backend;
    auto picture = test::ScriptedAnswer::text(pngOf(Qt::red));
    picture.contentType = "image/png";
    // Marks the picture as fresh for an hour, so the cache may answer the second request without
    // asking the server again.
    picture.headers = {{"Cache-Control", "max-age=3600"}};
    backend.script("GET", "/p.png", picture);
    QObject owner;
    QNetworkAccessManager* manager =
        makeCachingNetworkAccessManager(ImageCacheOptions{QDir(tempPath()).filePath(QStringLiteral("cache"))}, &owner);
    const QUrl url(backend.baseUrl() + QStringLiteral("/p.png"));
    // The first round fills the cache and the second must be served from it, hence the comparison
    // with i == 1 below.
    for (int i = 0; i < 2; ++i) {
        QNetworkReply* reply = manager->get(QNetworkRequest(url));
        QSignalSpy done(reply, &QNetworkReply::finished);
        // A reply that has already finished sends no further signal, so waiting alone could run
        // into the timeout.
        ASSERT_TRUE(reply->isFinished() || done.wait(5000));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError);
        EXPECT_FALSE(QImage::fromData(reply->readAll()).isNull());
        EXPECT_EQ(reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool(), i == 1);
        // The caller owns the reply of a network manager, and Qt asks for deleteLater over a
        // direct delete.
        reply->deleteLater();
    }
    // Counted at the server, so it confirms the cache independently of the attribute that the
    // reply reports.
    EXPECT_EQ(backend.requestCount(), 1u);
}

}  // namespace
}  // namespace tavirol
