// Laying out the lesson share card and capturing it to a 1080 × 1920 PNG on the software
// renderer (goal: under 400 ms), next to encoding a plain 1080 × 1920 QImage as a PNG in
// the same run.
#include "features/share_card/share_card.h"
#include "support/run_task.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace tavirol {
namespace {

// Sample data for the card: six word pairs beside a separate term count of 10. The lesson reaches
// the QML file as its "lesson" property, and the card language is Spanish.
ShareCardView lessonCard() {
    LessonShareData lesson;
    lesson.wordsAreNew = true;
    lesson.termCount = 10;
    lesson.words = {{"apple", "manzana"}, {"pear", "pera"}, {"grape", "uva"},
                    {"lemon", "limón"},   {"kiwi", "kiwi"}, {"fig", "higo"}};
    lesson.streak = 4;
    lesson.accuracy = 80;
    return ShareCardView{QStringLiteral("features/share_card/LessonShareCard.qml"),
                         {{QStringLiteral("lesson"), lesson.toVariant()}},
                         ShareCardLanguage{LocaleCode(QStringLiteral("es"), QStringLiteral("ES")), QStringLiteral("Spanish")},
                         {}};
}

// The window and the card data are prepared once, outside the loop, so an iteration covers only
// drawing the card and producing its PNG.
void BM_LessonCardToPng(benchmark::State& state) {
    test::ScreenHarness h;
    if (!h.loadQml("import QtQuick\nRectangle { color: \"white\" }")) {
        state.SkipWithError("the window did not load");
        return;
    }
    const ShareCardView card = lessonCard();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> png = test::runTask(ShareCardPicture::draw(h.root(), card));
        if (!png) {
            // Returning here is required: the loop must not go on after SkipWithError, and png
            // holds no value to read below.
            state.SkipWithError("the card was not drawn");
            return;
        }
        bytes = std::size_t(png->size());
    }
    state.counters["png_bytes"] = double(bytes);
}
// Wall-clock time is used, so waiting and work on other threads count as well as this thread's CPU
// time.
BENCHMARK(BM_LessonCardToPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainImageToPng(benchmark::State& state) {
    QImage image(1080, 1920, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xFF, 0xF1, 0xDC));
    {
        // The painter lives in its own block so that painting has ended before the image is
        // encoded.
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        // Two columns and three rows: i = 0 lands at (60, 500) and i = 5 at (560, 932). The right
        // column ends at 1020, which leaves the same margin of 60 as on the left.
        for (int i = 0; i < 6; ++i) painter.drawRoundedRect(60 + (i % 2) * 500, 500 + (i / 2) * 216, 460, 186, 48, 48);
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new array for each iteration, so the size read below is that of one PNG.
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        bytes = std::size_t(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_PlainImageToPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavirol
