// Renders an SVG drawing into a picture at the drawing's own size times a scale:
//   tavirol_svg_to_webp <in.svg> <out.webp|out.png> [scale]
// The format follows the output's suffix (WebP unless it ends in ".png").
// The application's pictures are drawn as SVG in host/art and converted at build time.
// A whole folder of drawings at one fixed size (the flags), each to <name in lower case>.webp:
//   tavirol_svg_to_webp --folder <in-folder> <out-folder> <width> <height>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

bool writeImage(const QImage& image, const QString& out) {
    QImageWriter writer(out, out.endsWith(QLatin1String(".png")) ? "png" : "webp");
    writer.setQuality(90);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(out), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

int renderFolder(const QString& in, const QString& out, const QSize& size) {
    QDir().mkpath(out);
    const QFileInfoList drawings = QDir(in).entryInfoList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    int failed = 0;
    for (const QFileInfo& svg : drawings) {
        QSvgRenderer renderer(svg.absoluteFilePath());
        if (!renderer.isValid()) {
            std::fprintf(stderr, "not a drawing: %s\n", qPrintable(svg.absoluteFilePath()));
            ++failed;
            continue;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        if (!writeImage(image, out + QLatin1Char('/') + svg.completeBaseName().toLower() + QStringLiteral(".webp"))) ++failed;
    }
    std::printf("%lld drawings, %d failed\n", static_cast<long long>(drawings.size()), failed);
    return failed == 0 && !drawings.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--folder") {
        return renderFolder(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QSize(QByteArray(argv[4]).toInt(), QByteArray(argv[5]).toInt()));
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s in.svg out.webp|out.png [scale]\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "not a drawing: %s\n", argv[1]);
        return 1;
    }
    const double scale = argc > 3 ? QString::fromLocal8Bit(argv[3]).toDouble() : 1.0;
    const QSize size = (QSizeF(renderer.defaultSize()) * scale).toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    const QString out = QString::fromLocal8Bit(argv[2]);
    return writeImage(image, out) ? 0 : 1;
}
