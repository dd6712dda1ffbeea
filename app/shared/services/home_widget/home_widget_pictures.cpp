/*
 * Turns the picture sources of the widget's words into small PNG files, one for each distinct
 * source. Control runs from sync, which starts one fileFor task per source, through download for
 * the bytes and pngOf for the square picture, and back to sync, which has leftover files removed
 * before it returns the map. A file's name depends on the source text alone, so the folder itself
 * is the cache from one call to the next. A source that fails costs just its own picture: download
 * and pngOf throw, and fileFor logs the error and reports no file.
 */
#include "shared/services/home_widget/home_widget_pictures.h"

#include "base/async/in_background.h"
#include "shared/services/home_widget/home_widget_files.h"
#include "shared/services/word_pictures/word_picture_files.h"

#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <cmath>
#include <memory>

namespace tavirol {

namespace HomeWidgetPictures {

namespace {

const DevLogger& picturesLog() {
    static const DevLogger log(QStringLiteral("home-widget"));
    return log;
}

QByteArray readLocalWidgetPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw HomeWidgetPictureError(QStringLiteral("Cannot read ") + path);
    if (file.size() > kMaxBodyBytes) throw HomeWidgetPictureError(QStringLiteral("Picture file too large: ") + path);
    return file.read(kMaxBodyBytes + 1);
}

QCoro::Task<QByteArray> fetchWidgetPicture(QString address) {
    // Declared before the reply, so that the reply is destroyed first; the request runs through
    // this manager until then.
    auto nam = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kDownloadTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(nam->get(request));
    QNetworkReply* raw = reply.get();
    // The whole exchange, not only each pause, is limited; a body over the cap is cut off.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw] { raw->abort(); });
    deadline.start(kDownloadTimeoutMs);
    bool tooLarge = false;
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, &tooLarge](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, so an announced size stops the download
        // early and the received count catches the rest. A body of exactly 10485760 bytes still
        // passes.
        if (received > kMaxBodyBytes || total > kMaxBodyBytes) {
            tooLarge = true;
            raw->abort();
        }
    });
    co_await qCoro(raw).waitForFinished();
    // Tested before the reply's own error, because the abort above also leaves an error there and
    // would hide the real reason.
    if (tooLarge) throw HomeWidgetPictureError(QStringLiteral("Picture too large: ") + address);
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (raw->error() != QNetworkReply::NoError && status == 0)
        throw HomeWidgetPictureError(QStringLiteral("Download failed: ") + raw->errorString());
    if (status != 200) throw HomeWidgetPictureError(QStringLiteral("Status %1 for %2").arg(status).arg(address));
    co_return raw->readAll();
}

QCoro::Task<std::optional<QString>> fileFor(QString source, QString folder, bool make) {
    const QString path = folder + QLatin1Char('/') + fileNameOf(source);
    try {
        // An existing file is taken without a look at its content or age, so a picture that
        // changes behind the same address is not fetched again while its file stays.
        if (QFileInfo(path).isFile()) co_return path;
        if (!make) co_return std::nullopt;
        auto loading = download(source);
        const QByteArray bytes = co_await loading;
        auto converting = inBackground([bytes] { return pngOf(bytes); });
        const QByteArray png = co_await converting;
        // QSaveFile writes to a temporary file and renames it on commit, so a broken write never
        // leaves a partial picture under the final name, which the check above would then reuse.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit())
            throw HomeWidgetPictureError(QStringLiteral("Cannot write ") + path);
        co_return path;
    } catch (const std::exception& e) {
        picturesLog().warning(QStringLiteral("No picture from ") + source, LogError(e));
    }
    co_return std::nullopt;
}

}  // namespace

QString fileNameOf(const QString& source) {
    return HomeWidgetFiles::nameOf(source, QStringLiteral("png"), QStringLiteral("p"));
}

QCoro::Task<QByteArray> download(QString source) {
    if (WordPictureFiles::isNetworkAddress(source)) {
        auto fetching = fetchWidgetPicture(source);
        co_return co_await fetching;
    }
    std::optional<QString> path;
    try {
        // When the picture service is not wired, the path stays empty and the source is refused
        // below like any other unknown text.
        path = wordPictureFilesPod().localPathOf(source);
    } catch (const ServiceNotWiredError&) {
    }
    if (!path) throw HomeWidgetPictureError(QStringLiteral("Refused picture source: ") + source);
    co_return readLocalWidgetPicture(*path);
}

QByteArray pngOf(const QByteArray& encoded) {
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) throw HomeWidgetPictureError(QStringLiteral("Not a picture"));
    // Widened before multiplying: 50000 x 50000 is 2500000000, which does not fit in a 32-bit int.
    // The size comes from the header, so the test precedes the costly decoding.
    if (static_cast<qint64>(size.width()) * size.height() > kMaxPixels)
        throw HomeWidgetPictureError(QStringLiteral("Picture of %1 x %2 is too large").arg(size.width()).arg(size.height()));
    const int shorter = std::min(size.width(), size.height());
    // Large pictures are shrunk while decoding, so that the shorter side becomes 240: 4000 x 3000
    // is read as 320 x 240. Rounding up keeps the longer side from falling below the square.
    if (shorter > kSide) {
        const auto scaled = [&](int side) {
            return static_cast<int>(std::ceil(static_cast<double>(side) * kSide / shorter));
        };
        reader.setScaledSize(QSize(scaled(size.width()), scaled(size.height())));
    }
    const QImage decoded = reader.read();
    if (decoded.isNull()) throw HomeWidgetPictureError(QStringLiteral("Cannot decode: ") + reader.errorString());
    // Cuts the largest centred square: 320 x 240 gives a 240 square starting at x = 40. A smaller
    // picture such as 100 x 60 gives a 60 square at x = 20, which the painter enlarges to 240.
    const int s = std::min(decoded.width(), decoded.height());
    const QRect square((decoded.width() - s) / 2, (decoded.height() - s) / 2, s, s);
    QImage canvas(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the corners outside the clip are never painted,
    // so they must be cleared here.
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, kSide, kSide), kCornerRadius, kCornerRadius);
        painter.setClipPath(clip);
        painter.drawImage(QRectF(0, 0, kSide, kSide), decoded, QRectF(square));
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!canvas.save(&out, "PNG")) throw HomeWidgetPictureError(QStringLiteral("Cannot encode the picture"));
    return png;
}

QCoro::Task<QMap<QString, QString>> sync(std::vector<HomeWidgetWord> words, QString folder, bool make) {
    HomeWidgetFiles::ensureFolder(folder);
    QStringList sources;
    QSet<QString> seen;
    // Words that share a source get one task; two tasks would write the same file at the same
    // time.
    for (const auto& w : words)
        if (w.pictureSource && !seen.contains(*w.pictureSource)) {
            seen.insert(*w.pictureSource);
            sources.push_back(*w.pictureSource);
        }
    // Every source at once: the tasks start here and are awaited in turn.
    std::vector<QCoro::Task<std::optional<QString>>> running;
    running.reserve(static_cast<std::size_t>(sources.size()));
    for (const QString& source : sources) running.push_back(fileFor(source, folder, make));
    QMap<QString, QString> files;
    QSet<QString> keep;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const std::optional<QString> path = co_await running[static_cast<std::size_t>(i)];
        if (!path) continue;
        files.insert(sources[i], *path);
        keep.insert(fileNameOf(sources[i]));
    }
    // Runs after every task has been awaited, so no picture is still being written while the
    // folder is swept. With no sources, all plain files in it go.
    auto removing = HomeWidgetFiles::removeUnused(folder, keep);
    co_await removing;
    co_return files;
}

}  // namespace HomeWidgetPictures

}  // namespace tavirol
