#pragma once
// Joins MP3 clips into one stream without re-encoding. A clip as an encoder writes it may
// carry an ID3v2 tag in front, an ID3v1 tag at the end and, as its first frame, a header
// frame ("Xing", "Info" or "VBRI") that tells decoders the length of that one clip. Left
// inside a joined stream they make decoders stop or take the first clip's length for the
// whole, so only the clip's audio frames are kept: from its first audio frame through the
// last complete frame of the unbroken chain that follows it.
//
// Every clip of one stream must have one sample rate and one channel mode (mono or
// stereo); a clip that differs fails with Mp3JoinError, as does a clip without audio
// frames.
#include "base/errors/app_error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace tavirol {

class Mp3JoinError : public AppError {
public:
    using AppError::AppError;
};

// The audio frames of one clip.
struct Mp3AudioFrames {
    QByteArray bytes;        // the frames as they stand in the clip (shares the clip's data)
    int sampleRate = 0;      // Hz
    int channels = 0;        // 1 (mono) or 2
    std::int64_t frames = 0;
    std::int64_t samples = 0;  // per channel, as the frames hold them

    // "22050 Hz mono"
    QString formatText() const;
};

class Mp3FrameJoiner {
public:
    // The clip's audio frames; throws Mp3JoinError when it holds none. `what` names the
    // clip in messages.
    static Mp3AudioFrames audioFrames(const QByteArray& clip, const QString& what = QStringLiteral("audio clip"));

    // Appends the frames; throws Mp3JoinError when their format differs from the first
    // appended clip's.
    void append(const Mp3AudioFrames& frames, const QString& what = QStringLiteral("audio clip"));
    void reserve(qsizetype bytes) { bytes_.reserve(bytes); }

    const QByteArray& bytes() const { return bytes_; }
    QByteArray takeBytes() { return std::move(bytes_); }
    std::int64_t samples() const { return samples_; }

private:
    QByteArray bytes_;
    int sampleRate_ = 0;
    int channels_ = 0;
    QString firstFormat_;
    std::int64_t samples_ = 0;
};

}  // namespace tavirol
