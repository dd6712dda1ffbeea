// Draws the frames of the add-widget guide's steps video: each of the three steps once
// through its loop, on the application's blue, as numbered PNG files.
//
//   tavirol_widget_steps_frames OUT_FOLDER [FPS] [WIDTH]
#include "features/home_widget/home_widget_guide_painter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

// The three steps share one running number, so step 1 goes on where step 0 stopped and the files
// form a single sequence from frame_0000.png. The pictures are two wide by three high: 400 gives
// 600. Exit code 2 means unusable arguments or folder, 1 a picture that could not be saved.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER [FPS] [WIDTH]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int fps = argc > 2 ? std::atoi(argv[2]) : 30;
    const int width = argc > 3 ? std::atoi(argv[3]) : 400;
    const int height = width * 3 / 2;
    // atoi answers 0 for text that is not a number, so this check refuses such text too.
    if (fps <= 0 || width <= 0 || !QDir().mkpath(folder)) return 2;
    int n = 0;
    for (int step = 0; step < 3; ++step) {
        // The fraction is cut off: a loop of 2.55 s at 30 frames a second gives 76 frames, not
        // 76.5.
        const int frames = static_cast<int>(tavirol::HomeWidgetGuidePainter::loopLength(step) * fps);
        for (int i = 0; i < frames; ++i) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(QColor(0x2F, 0x54, 0xE2));
            QPainter painter(&image);
            tavirol::HomeWidgetGuidePainter{tavirol::HomeWidgetGuidePhone::iphone, step, static_cast<double>(i) / fps}
                .paint(painter, QSizeF(width, height));
            // Painting must be finished before the image is saved.
            painter.end();
            const QString path = QDir(folder).filePath(QStringLiteral("frame_%1.png").arg(n++, 4, 10, QLatin1Char('0')));
            if (!image.save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    std::printf("%d frames\n", n);
    return 0;
}
