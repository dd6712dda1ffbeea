/*
 * Cuts clips down to their MPEG audio frames and strings these together. audioFrames trims the
 * tags at both ends, searches for the first frame that its successor confirms, drops a descriptive
 * header frame, then walks from frame to frame by the lengths headerAt computes. append compares
 * the format and adds the bytes; the first clip appended fixes the format for the joiner. The walk
 * relies on exact lengths, since an error of one byte would miss the next header.
 */
#include "shared/utils/mp3_frame_joiner.h"

#include <array>
#include <optional>

namespace tavirol {

namespace {

struct FrameHeader {
    int length = 0;        // bytes, header included
    int sampleRate = 0;
    int channels = 0;
    int samples = 0;       // per channel
    int sideInfo = 0;      // Layer III side information size, 0 for other layers
    bool crc = false;
};

// The MPEG audio frame header at `at`, when the four bytes there are one.
std::optional<FrameHeader> headerAt(const unsigned char* p, qsizetype at, qsizetype end) {
    if (at + 4 > end) return std::nullopt;
    const unsigned char* h = p + at;
    // A header opens with eleven set bits: the whole first byte and the top three of the second.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (h[1] >> 3) & 0x3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 0x3;    // 1: III, 2: II, 3: I
    if (version == 1 || layer == 0) return std::nullopt;
    const int bitrateIndex = (h[2] >> 4) & 0xF;
    const int rateIndex = (h[2] >> 2) & 0x3;
    // Bitrate index 0 (free format) and 15 (not allowed) give no bitrate to compute a length from;
    // rate index 3 is reserved and would run past kRates.
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
    const bool mpeg1 = version == 3;

    static constexpr std::array<std::array<int, 15>, 5> kBitrates{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2/2.5, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2/2.5, II and III
    }};
    static constexpr std::array<int, 3> kRates{44100, 48000, 32000};
    // The layer bits run backwards, 3 being Layer I, so MPEG-1 Layer III with bits 1 picks row 3 -
    // 1 = 2.
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const int bitrate = kBitrates[static_cast<std::size_t>(table)][static_cast<std::size_t>(bitrateIndex)] * 1000;
    // MPEG-2 halves the MPEG-1 rates and 2.5 quarters them: index 0 gives 44100, 22050 or 11025.
    const int rate = kRates[static_cast<std::size_t>(rateIndex)] / (mpeg1 ? 1 : (version == 2 ? 2 : 4));
    const int padding = (h[2] >> 1) & 0x1;

    FrameHeader f;
    f.sampleRate = rate;
    f.channels = ((h[3] >> 6) & 0x3) == 3 ? 1 : 2;
    f.crc = (h[1] & 0x1) == 0;
    if (layer == 3) {  // Layer I
        f.samples = 384;
        f.length = (12 * bitrate / rate + padding) * 4;
    } else if (layer == 2) {  // Layer II
        f.samples = 1152;
        f.length = 144 * bitrate / rate + padding;
    } else {  // Layer III
        f.samples = mpeg1 ? 1152 : 576;
        // The division has to round down: MPEG-1 at 128 kbit/s and 44100 Hz gives 144 * 128000 /
        // 44100 = 417 bytes, or 418 with padding.
        f.length = (mpeg1 ? 144 : 72) * bitrate / rate + padding;
        f.sideInfo = mpeg1 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17);
    }
    if (f.length < 4) return std::nullopt;
    return f;
}

bool tagAt(const unsigned char* p, qsizetype at, qsizetype end, const char* tag) {
    if (at < 0 || at + 4 > end) return false;
    for (int i = 0; i < 4; ++i)
        if (p[at + i] != static_cast<unsigned char>(tag[i])) return false;
    return true;
}

// Whether the frame at `at` is a header frame that describes the clip instead of sound.
bool isHeaderFrame(const unsigned char* p, qsizetype at, const FrameHeader& f, qsizetype end) {
    const qsizetype frameEnd = std::min(end, at + f.length);
    if (f.sideInfo > 0) {
        // The tag follows the side information. The second position allows for a two-byte checksum
        // after the header; for MPEG-1 stereo the two are 36 and 38.
        for (qsizetype offset : {qsizetype(4 + f.sideInfo), qsizetype(4 + f.sideInfo + 2)}) {
            if (tagAt(p, at + offset, frameEnd, "Xing") || tagAt(p, at + offset, frameEnd, "Info")) return true;
        }
        // This tag stands at a fixed offset, whatever the channel mode.
        if (tagAt(p, at + 36, frameEnd, "VBRI")) return true;
    }
    return false;
}

// Where the audio starts: after every ID3v2 tag in front.
qsizetype afterId3v2(const unsigned char* p, qsizetype size) {
    qsizetype at = 0;
    while (at + 10 <= size && p[at] == 'I' && p[at + 1] == 'D' && p[at + 2] == '3' && p[at + 3] != 0xFF &&
           p[at + 4] != 0xFF && (p[at + 6] | p[at + 7] | p[at + 8] | p[at + 9]) < 0x80) {
        // Each size byte carries seven bits, hence the test for a clear top bit above: 0, 0, 2, 1
        // means 2 * 128 + 1 = 257 bytes.
        const qsizetype body = (qsizetype(p[at + 6]) << 21) | (qsizetype(p[at + 7]) << 14) |
                               (qsizetype(p[at + 8]) << 7) | qsizetype(p[at + 9]);
        const bool footer = (p[at + 5] & 0x10) != 0;
        at += 10 + body + (footer ? 10 : 0);
    }
    // A tag can claim more bytes than the clip has; the clamp keeps the result a valid offset.
    return std::min(at, size);
}

// Whether a frame at `at` is followed by another frame (or by the end of the data): a
// lone pair of sync bytes in a tag or in junk is not taken for the first frame.
bool startsChain(const unsigned char* p, qsizetype at, qsizetype end, const FrameHeader& f) {
    const qsizetype next = at + f.length;
    if (next > end) return false;
    if (next == end) return true;
    const auto following = headerAt(p, next, end);
    // Bitrate is left out of the comparison because it may change from frame to frame within one
    // clip.
    return following && following->sampleRate == f.sampleRate && following->channels == f.channels;
}

}  // namespace

QString Mp3AudioFrames::formatText() const {
    return QString::number(sampleRate) + QStringLiteral(" Hz ") +
           (channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
}

Mp3AudioFrames Mp3FrameJoiner::audioFrames(const QByteArray& clip, const QString& what) {
    const auto* p = reinterpret_cast<const unsigned char*>(clip.constData());
    qsizetype end = clip.size();
    // An ID3v1 tag is the last 128 bytes.
    if (end >= 128 && p[end - 128] == 'T' && p[end - 127] == 'A' && p[end - 126] == 'G') end -= 128;
    qsizetype at = afterId3v2(p, end);

    std::optional<FrameHeader> first;
    for (; at + 4 <= end; ++at) {
        first = headerAt(p, at, end);
        if (first && startsChain(p, at, end, *first)) break;
        // Cleared so that a search running off the end leaves `first` empty for the test below.
        first.reset();
    }
    if (!first) throw Mp3JoinError(QStringLiteral("The ") + what + QStringLiteral(" holds no MPEG audio frames"));
    if (isHeaderFrame(p, at, *first, end)) {
        at += first->length;
        first = headerAt(p, at, end);
        // With this frame known to be complete, the loop below takes at least one frame.
        if (!first || at + first->length > end)
            throw Mp3JoinError(QStringLiteral("The ") + what + QStringLiteral(" holds no MPEG audio frames"));
    }

    Mp3AudioFrames out;
    out.sampleRate = first->sampleRate;
    out.channels = first->channels;
    const qsizetype start = at;
    while (true) {
        const auto f = headerAt(p, at, end);
        // A cut-off last frame, junk or a change of format ends the walk, and the bytes from there
        // on are dropped without an error.
        if (!f || at + f->length > end || f->sampleRate != out.sampleRate || f->channels != out.channels) break;
        at += f->length;
        ++out.frames;
        out.samples += f->samples;
    }
    out.bytes = clip.sliced(start, at - start);
    return out;
}

void Mp3FrameJoiner::append(const Mp3AudioFrames& frames, const QString& what) {
    // A rate of 0 marks a joiner that has no clip yet; headerAt yields no rate below 8000.
    if (sampleRate_ == 0) {
        sampleRate_ = frames.sampleRate;
        channels_ = frames.channels;
        firstFormat_ = frames.formatText();
    } else if (frames.sampleRate != sampleRate_ || frames.channels != channels_) {
        // Thrown before anything is added, so a rejected clip leaves the bytes and the sample
        // count as they were.
        throw Mp3JoinError(QStringLiteral("Audio clips differ in format: the ") + what + QStringLiteral(" is ") +
                           frames.formatText() + QStringLiteral(", the clips before it are ") + firstFormat_);
    }
    bytes_.append(frames.bytes);
    samples_ += frames.samples;
}

}  // namespace tavirol
