#pragma once
// MP3 clips made in the tests by libmp3lame, and a full decode by libmpg123 to check what
// a player would hear.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace tavirol::test {

struct Mp3ClipOptions {
    int sampleRate = 22050;
    int channels = 1;
    int bitrateKbps = 64;
    double toneHz = 440;         // 0 for silence
    std::int64_t silenceMs = 0;  // silence after the tone
    bool infoFrame = true;       // a leading LAME "Info" frame, as lame writes by default
    bool id3v2 = false;          // an ID3v2 tag in front
    bool id3v1 = false;          // an ID3v1 tag at the end
};

// A clip of `toneMs` of a sine tone (then `silenceMs` of silence).
QByteArray encodeMp3(std::int64_t toneMs, const Mp3ClipOptions& options = {});

struct DecodedMp3 {
    bool ok = false;          // every frame decoded to the end without an error
    QString error;
    long sampleRate = 0;
    int channels = 0;
    std::vector<short> mono;  // the first channel's samples
    double durationMs() const { return sampleRate > 0 ? double(mono.size()) * 1000.0 / double(sampleRate) : 0; }
    // Root mean square of the samples between two times, 0..32767.
    double rms(double fromMs, double toMs) const;
};

// Decodes the whole file with gapless trimming off, frame by frame, to its end.
DecodedMp3 decodeMp3File(const QString& path);
// The same from bytes.
DecodedMp3 decodeMp3Bytes(const QByteArray& bytes);

}  // namespace tavirol::test
