// Shrinking a 4,000 x 3,000 camera JPEG for an own term picture: the service's shrinking in
// its background worker (awaited from the event loop, as the sheet does), the same
// shrinking called directly, and a plain QImage decode, smooth scale and JPEG encode of the
// same bytes for comparison. The worker run should stay under 400 ms and within 1.2 times
// the plain run; "ui_longest_gap_ms" is the longest time the event loop went without
// turning while the worker ran (it should stay a few milliseconds), "ui_thread_cpu_ms" the
// processor time that thread spent per run.
#include "shared/services/word_pictures/word_pictures_service.h"
#include "support/ui_gap_meter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <ctime>

namespace tavirol {
namespace {

// A photo-like picture: gradients and some detail, so the JPEG has a camera's size.
const QByteArray& cameraJpeg() {
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x * 255 / 4000) ^ (y & 31), (y * 255 / 3000), ((x + y) / 23) & 255);
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        writer.write(image);
        return out;
    }();
    return bytes;
}

void BM_PlainQImageDecodeScaleEncode(benchmark::State& state) {
    const QByteArray& input = cameraJpeg();
    for (auto _ : state) {
        QImage image = QImage::fromData(input, "JPEG");
        image = image.scaledToWidth(1280, Qt::SmoothTransformation);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ShrinkPicture(benchmark::State& state) {
    const QByteArray& input = cameraJpeg();
    for (auto _ : state) {
        const QByteArray out = WordPicturesService::shrinkPicture(input);
        benchmark::DoNotOptimize(out.data());
    }
}

// Awaits the worker from the event loop, noting the longest gap between its turns.
void BM_ShrinkInBackground(benchmark::State& state) {
    const QByteArray& input = cameraJpeg();
    qint64 longestGapNs = 0;
    const auto threadCpuNs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    };
    const double cpuBefore = threadCpuNs();
    for (auto _ : state) {
        bool done = false;
        const bench::UiGapMeter gaps;
        QEventLoop loop;
        auto run = [](QByteArray bytes, bool* finished, QEventLoop* waiting) -> QCoro::Task<void> {
            QCoro::Task<QByteArray> shrinking = WordPicturesService::shrinkInBackground(std::move(bytes));
            const QByteArray out = co_await shrinking;
            benchmark::DoNotOptimize(out.data());
            *finished = true;
            waiting->quit();
        };
        QCoro::Task<void> task = run(input, &done, &loop);
        if (!done) loop.exec();
        longestGapNs = std::max(longestGapNs, gaps.longestNs());
    }
    state.counters["ui_longest_gap_ms"] = static_cast<double>(longestGapNs) / 1e6;
    // The event-loop thread's own processor time per run (waking for the timer, awaiting).
    state.counters["ui_thread_cpu_ms"] =
        (threadCpuNs() - cpuBefore) / 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

BENCHMARK(BM_PlainQImageDecodeScaleEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ShrinkPicture)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ShrinkInBackground)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
}  // namespace tavirol
