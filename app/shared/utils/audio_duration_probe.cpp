/*
 * Each step that can fail returns nullopt at once, and the destructor of the local handle undoes
 * exactly what had been done by then. The length is read only after a full scan, because before
 * one libmpg123 may give an estimate.
 */
#include "shared/utils/audio_duration_probe.h"

#include <QFile>
#include <mpg123.h>
#include <mutex>

namespace tavirol {

namespace {

// mpg123_close runs only if the open succeeded, and always before the delete that frees the
// handle.
struct Mpg123Handle {
    mpg123_handle* h = nullptr;
    bool open = false;
    ~Mpg123Handle() {
        if (h == nullptr) return;
        if (open) mpg123_close(h);
        mpg123_delete(h);
    }
};

void initMpg123Once() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

std::optional<std::int64_t> AudioDurationProbe::durationMs(const QString& path) {
    initMpg123Once();
    Mpg123Handle handle;
    int err = MPG123_OK;
    handle.h = mpg123_new(nullptr, &err);
    if (handle.h == nullptr) return std::nullopt;
    mpg123_param(handle.h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(handle.h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    const QByteArray file = QFile::encodeName(path);
    if (mpg123_open(handle.h, file.constData()) != MPG123_OK) return std::nullopt;
    handle.open = true;
    if (mpg123_scan(handle.h) != MPG123_OK) return std::nullopt;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) return std::nullopt;
    const auto samples = static_cast<std::int64_t>(mpg123_length(handle.h));
    if (samples <= 0) return std::nullopt;
    // Adding half the rate makes the integer division round to the nearest: 100000 samples at
    // 44100 Hz are 2267.57 ms and give 2268, not 2267.
    return (samples * 1000 + rate / 2) / rate;
}

}  // namespace tavirol
