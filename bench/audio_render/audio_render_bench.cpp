// Rendering the largest audio list: 50 items of three clips each, ten repetitions, so 1,500
// segments from 150 two-second clips on disk. BM_AssembleListAndManifest reads, measures
// and cuts each clip once, joins the frames of every segment into the combined bytes and
// writes the manifest text; it should stay under 100 ms. BM_BareReadAndAppend reads the same
// files and appends their bytes as often, with nothing else, for comparison.
#include "shared/services/audio_list_assembly.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <lame/lame.h>
#include <numbers>
#include <vector>

namespace tavirol {
namespace {

constexpr int kItems = 50;
constexpr int kRepetitions = 10;

// Two seconds of a tone at 22.05 kHz mono, 64 kbit/s, with lame's leading Info frame.
QByteArray twoSecondClip(double hz) {
    constexpr int rate = 22050;
    // 2 * 22050 = 44100 samples.
    std::vector<short> pcm(2 * rate);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(9000 * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    lame_t gf = lame_init();
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    // A constant rate keeps the clips alike in size: 64 kbit/s for two seconds is roughly 16,000
    // bytes.
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, 64);
    // Makes lame reserve a frame at the start of the stream, which is filled in after the
    // encoding.
    lame_set_bWriteVbrTag(gf, 1);
    lame_init_params(gf);
    // The worst case lame states for its output: 44100 * 5 / 4 + 7200 = 62,325 bytes.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200);
    // The right channel is null because the input is mono.
    int n = lame_encode_buffer(gf, pcm.data(), nullptr, static_cast<int>(pcm.size()), out.data(), static_cast<int>(out.size()));
    QByteArray mp3(reinterpret_cast<const char*>(out.data()), n);
    // Flushing brings out the samples lame still holds back. The buffer can be reused, as its
    // earlier bytes were already copied into mp3.
    n = lame_encode_flush(gf, out.data(), static_cast<int>(out.size()));
    mp3.append(reinterpret_cast<const char*>(out.data()), n);
    unsigned char tag[2048];
    // The tag frame is complete only after the flush, and must be fetched before lame_close frees
    // the encoder. It overwrites the reserved frame byte for byte; a size of 0 would leave the
    // clip unchanged.
    const std::size_t size = lame_get_lametag_frame(gf, tag, sizeof tag);
    mp3.replace(0, qsizetype(size), QByteArray(reinterpret_cast<const char*>(tag), qsizetype(size)));
    lame_close(gf);
    return mp3;
}

// Writes the clips into a temporary folder and keeps the item list that points at them. The folder
// is deleted with this object, so the paths are valid only as long as it lives.
struct ClipFolder {
    QTemporaryDir dir;
    std::vector<ListItemClips> items;
    ClipFolder() {
        static const char* types[] = {"originalAudio", "translationAudio", "exampleOfUseAudio"};
        for (int i = 0; i < kItems; ++i) {
            ListItemClips item{i + 1, {}};
            for (int k = 0; k < 3; ++k) {
                const QString file = dir.path() + QStringLiteral("/%1_word_%2.mp3").arg(i + 1).arg(QString::fromLatin1(types[k]));
                QFile f(file);
                f.open(QIODevice::WriteOnly);
                // Each clip gets its own pitch, from 220 Hz up to 220 + 343 + 200 = 763 Hz, so no
                // two files hold the same tone.
                f.write(twoSecondClip(220.0 + 7 * i + 100 * k));
                item.clips.push_back({file, QString::fromLatin1(types[k]), QStringLiteral("text %1").arg(i)});
            }
            items.push_back(std::move(item));
        }
    }
};

// Built on the first call and then shared by both benchmarks. They call it before their timing
// loops, so the encoding is not measured.
ClipFolder& clips() {
    static ClipFolder folder;
    return folder;
}

void BM_AssembleListAndManifest(benchmark::State& state) {
    const auto& items = clips().items;
    for (auto _ : state) {
        ListAssembly assembly = assembleList(items, kRepetitions);
        AudioPlaybackManifest manifest;
        manifest.recordingId = 1;
        manifest.specHash = QStringLiteral("00a1b2c3d4e5f607");
        manifest.totalDurationMs = assembly.totalMs;
        // Moved, not copied, to keep a copy of the segments out of the time; from here on the
        // count must come from the manifest.
        manifest.segments = std::move(assembly.segments);
        const QByteArray text = manifest.encode().toUtf8();
        // Keeps the compiler from dropping work whose result is otherwise unused.
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(assembly.combined.data());
        state.counters["segments"] = double(manifest.segments.size());
    }
}

void BM_BareReadAndAppend(benchmark::State& state) {
    const auto& items = clips().items;
    for (auto _ : state) {
        std::vector<QByteArray> read;
        for (const auto& item : items)
            for (const auto& clip : item.clips) {
                QFile f(clip.path);
                f.open(QIODevice::ReadOnly);
                read.push_back(f.readAll());
            }
        qsizetype size = 0;
        for (const auto& bytes : read) size += bytes.size();
        QByteArray combined;
        // One reservation for the full size, so the appends do not regrow the buffer.
        combined.reserve(size * kRepetitions);
        // Index in read of the current item's first clip: 0 for the first item, 3 for the second,
        // 147 for the last.
        std::size_t at = 0;
        for (const auto& item : items) {
            // An item's clips are appended in order as a group, ten times over, before the next
            // item begins.
            for (int j = 0; j < kRepetitions; ++j)
                for (std::size_t k = 0; k < item.clips.size(); ++k) combined.append(read[at + k]);
            at += item.clips.size();
        }
        benchmark::DoNotOptimize(combined.data());
    }
}

BENCHMARK(BM_AssembleListAndManifest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadAndAppend)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol

BENCHMARK_MAIN();
