/*
 * Makes small MP3 clips for tests and decodes MP3 data back to samples. The encoder synthesises a
 * tone followed by silence, compresses it with LAME and adds the tags asked for. The decoder reads
 * a file through mpg123 into a single channel, whose loudness can then be measured over a time
 * window. Bytes in memory take the same path through a temporary file.
 */
#include "support/mp3_fixture.h"

#include <QFile>
#include <QTemporaryFile>
#include <cmath>
#include <lame/lame.h>
#include <mpg123.h>
#include <mutex>
#include <numbers>

namespace tavirol::test {

QByteArray encodeMp3(std::int64_t toneMs, const Mp3ClipOptions& o) {
    // Whole samples, rounded down: 250 ms at 44100 Hz is 11025.
    const auto toneSamples = static_cast<std::size_t>(toneMs * o.sampleRate / 1000);
    const auto total = toneSamples + static_cast<std::size_t>(o.silenceMs * o.sampleRate / 1000);
    // Zero-filled, so the silent tail, and the whole clip when toneHz is 0, need no further work.
    std::vector<short> left(total, 0);
    for (std::size_t i = 0; i < toneSamples && o.toneHz > 0; ++i)
        left[i] = static_cast<short>(12000 * std::sin(2 * std::numbers::pi * o.toneHz * double(i) / o.sampleRate));
    std::vector<short> right = left;

    lame_t gf = lame_init();
    lame_set_in_samplerate(gf, o.sampleRate);
    lame_set_out_samplerate(gf, o.sampleRate);
    lame_set_num_channels(gf, o.channels);
    lame_set_mode(gf, o.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, o.bitrateKbps);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, o.infoFrame ? 1 : 0);
    lame_init_params(gf);
    // Room for the worst case plus headroom: 11025 samples give 13781 + 7200 + 16384 = 37365
    // bytes.
    std::vector<unsigned char> out(total * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer(gf, left.data(), o.channels == 1 ? nullptr : right.data(), static_cast<int>(total),
                               out.data(), static_cast<int>(out.size()));
    // LAME reports errors as negative counts, and QByteArray would take a negative length as
    // "measure the string", hence the clamp to 0.
    QByteArray mp3(reinterpret_cast<const char*>(out.data()), std::max(n, 0));
    n = lame_encode_flush(gf, out.data(), static_cast<int>(out.size()));
    mp3.append(reinterpret_cast<const char*>(out.data()), std::max(n, 0));
    // The info frame can be filled in only after the flush. It overwrites the space LAME kept at
    // the start, so this must precede the ID3v2 tag, which shifts the audio.
    if (o.infoFrame) {
        unsigned char tag[4096];
        const std::size_t size = lame_get_lametag_frame(gf, tag, sizeof tag);
        if (size > 0 && size <= static_cast<std::size_t>(mp3.size())) mp3.replace(0, qsizetype(size), QByteArray(reinterpret_cast<const char*>(tag), qsizetype(size)));
    }
    lame_close(gf);

    if (o.id3v2) {
        // A tag of a 20-byte title frame and 30 bytes of padding.
        QByteArray frame = QByteArray("TIT2") + QByteArray::fromHex("0000000b") + QByteArray(2, '\0') +
                           QByteArray("\x03") + QByteArray("A test tone");
        frame.append(QByteArray(30, '\0'));
        const auto size = frame.size();
        QByteArray header("ID3\x04\x00\x00", 6);
        // The size excludes this 10-byte header and is stored with seven bits per byte: 52 fits
        // the last byte, while 200 would be 0, 0, 1, 72.
        header.append(char((size >> 21) & 0x7f)).append(char((size >> 14) & 0x7f)).append(char((size >> 7) & 0x7f)).append(char(size & 0x7f));
        mp3.prepend(header + frame);
    }
    if (o.id3v1) {
        QByteArray tag("TAG");
        // With "TAG" this makes the fixed 128 bytes that must end the file.
        tag.append(QByteArray("Test tone").leftJustified(125, '\0'));
        mp3.append(tag);
    }
    return mp3;
}

// The window is clamped to the clip, and an empty one gives 0. At 44100 Hz, 100 to 200 ms covers
// samples 4410 up to 8820; a pure sine of amplitude 12000 measures about 8485.
double DecodedMp3::rms(double fromMs, double toMs) const {
    const auto from = std::clamp<qsizetype>(qsizetype(fromMs * sampleRate / 1000.0), 0, qsizetype(mono.size()));
    const auto to = std::clamp<qsizetype>(qsizetype(toMs * sampleRate / 1000.0), from, qsizetype(mono.size()));
    if (to <= from) return 0;
    double sum = 0;
    for (auto i = from; i < to; ++i) sum += double(mono[std::size_t(i)]) * double(mono[std::size_t(i)]);
    return std::sqrt(sum / double(to - from));
}

DecodedMp3 decodeMp3File(const QString& path) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    DecodedMp3 out;
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (h == nullptr) {
        out.error = QStringLiteral("mpg123_new failed");
        return out;
    }
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Without gapless trimming, the samples the encoder adds around the sound stay in the result.
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Clears the accepted formats so that only 16-bit output remains, which the cast to short
    // below relies on.
    mpg123_format_none(h);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    const QByteArray name = QFile::encodeName(path);
    if (mpg123_open(h, name.constData()) != MPG123_OK) {
        // The error text is read from the handle, so it must be fetched before the delete.
        out.error = QString::fromUtf8(mpg123_strerror(h));
        mpg123_delete(h);
        return out;
    }
    std::vector<unsigned char> buffer(1 << 16);
    while (true) {
        std::size_t done = 0;
        const int rc = mpg123_read(h, buffer.data(), buffer.size(), &done);
        if (rc == MPG123_NEW_FORMAT) {
            int enc = 0;
            mpg123_getformat(h, &out.sampleRate, &out.channels, &enc);
        }
        const auto* samples = reinterpret_cast<const short*>(buffer.data());
        const std::size_t count = done / sizeof(short);
        // Keeps the first channel: stereo takes samples 0, 2, 4. The channel check also prevents a
        // step of 0, which would never end.
        for (std::size_t i = 0; out.channels > 0 && i < count; i += std::size_t(out.channels)) out.mono.push_back(samples[i]);
        // Checked after the copy, so samples delivered with the final read are kept.
        if (rc == MPG123_DONE) {
            out.ok = out.sampleRate > 0;
            break;
        }
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            out.error = QString::fromUtf8(mpg123_strerror(h));
            break;
        }
    }
    mpg123_close(h);
    mpg123_delete(h);
    return out;
}

DecodedMp3 decodeMp3Bytes(const QByteArray& bytes) {
    QTemporaryFile file;
    if (!file.open()) return {};
    file.write(bytes);
    // The decoder opens the file by name, so buffered bytes must reach it first.
    file.flush();
    return decodeMp3File(file.fileName());
}

}  // namespace tavirol::test
