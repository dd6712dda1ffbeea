/*
 * Turns text into MP3 speech by running two programs, espeak-ng for a WAV and lame for the
 * encoding, with files in the cache folder as the only link between them. speak voices one text
 * and keeps the MP3 under a hash of its inputs, so a repeated request is answered from disk.
 * narrate voices paragraphs one by one, joins their samples into one recording and reports where
 * each paragraph lies in it; its files are removed again. Both hold the same mutex while they
 * work, so one Speech object makes one recording at a time, and both return nullopt when a step
 * fails.
 */
#include "speech.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; runProgram passes it on so that the children
// inherit the environment.
extern char** environ;

namespace devbackend {

namespace fs = std::filesystem;

// Built on first use and kept until exit, so the returned reference stays valid.
const std::vector<VoiceVariant>& voiceVariants() {
    static const std::vector<VoiceVariant> list{
        {"m1", "MALE", true, true}, {"f2", "FEMALE", true, false}, {"m3", "MALE", false, false}, {"f4", "FEMALE", false, false}};
    return list;
}

// For example "en-US" and the id "m1" give "en-US-espeak-m1". variantOf depends on this exact
// form.
std::string voiceName(const std::string& languageCode, const VoiceVariant& v) { return languageCode + "-espeak-" + v.id; }

// Builds each name and compares, rather than parsing, so the language must match too:
// "en-US-espeak-m1" asked for with "de-DE" gives nullopt.
std::optional<VoiceVariant> variantOf(const std::string& languageCode, const std::string& name) {
    for (const auto& v : voiceVariants())
        if (voiceName(languageCode, v) == name) return v;
    return std::nullopt;
}

// Absolute, so that no program argument made from it can read as an option.
Speech::Speech(fs::path cacheDir) : cache_(fs::absolute(cacheDir)) { fs::create_directories(cache_); }

namespace {

std::optional<std::string> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Appends `seconds` of silence to a 16-bit PCM WAV and fixes its sizes.
std::string withSilence(std::string wav, double seconds) {
    // 44 bytes is the plain WAV header with the data chunk's name at byte 36. Input without that
    // layout comes back unchanged.
    if (seconds <= 0 || wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return wav;
    // The casts to unsigned char matter: where char is signed, a byte of 0x80 or more would
    // otherwise spread its sign over the higher bytes.
    const auto u32 = [&](size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 3])) << 24;
    };
    const auto put = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const std::uint32_t byteRate = u32(28);
    if (wav.compare(36, 4, "data") != 0 || byteRate == 0) return wav;
    // At most five seconds are added. With 44100 bytes a second, 0.25 seconds gives 11025 bytes,
    // and the next line lowers that to 11024 so that no 16-bit sample is cut in half.
    std::uint32_t extra = static_cast<std::uint32_t>(std::min(seconds, 5.0) * byteRate);
    extra &= ~1u;
    wav.append(extra, '\0');
    // The RIFF size leaves out its own first 8 bytes; the data size at byte 40 grows just by the
    // silence.
    put(4, static_cast<std::uint32_t>(wav.size() - 8));
    put(40, u32(40) + extra);
    return wav;
}

// Runs a program with the given arguments (no shell) and gives whether it exited with 0.
bool runProgram(std::vector<std::string> args) {
    // The pointers lead into the strings of args, which must not change before the spawn. The list
    // has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // If waitpid fails for a reason other than an interrupting signal, this value stays and does
    // not count as a normal exit, so the result is false.
    int status = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Samples without their header. Past pcmOf they are 16-bit mono, so two bytes make one sample.
struct Pcm {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    std::string data;
};

std::uint32_t leU32(const std::string& b, size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The samples of a PCM WAV file, walking its chunks.
std::optional<Pcm> pcmOf(const std::string& wav) {
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0) return std::nullopt;
    Pcm pcm;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        const std::string id = wav.substr(at, 4);
        const std::uint32_t size = leU32(wav, at + 4);
        const size_t body = at + 8;
        // Sample rate and format come from here, so this chunk has to precede the data: the walk
        // stops at "data", and a rate still at 0 is refused below.
        if (id == "fmt " && body + 16 <= wav.size()) {
            pcm.channels = static_cast<std::uint16_t>(static_cast<unsigned char>(wav[body + 2]) | static_cast<unsigned char>(wav[body + 3]) << 8);
            pcm.sampleRate = leU32(wav, body + 4);
            pcm.bitsPerSample = static_cast<std::uint16_t>(static_cast<unsigned char>(wav[body + 14]) | static_cast<unsigned char>(wav[body + 15]) << 8);
        } else if (id == "data") {
            // A size that runs past the file (a stream's placeholder) means "to the end".
            pcm.data = wav.substr(body, std::min<size_t>(size, wav.size() - body));
            break;
        }
        // Chunks start at even offsets, so an odd size is followed by one padding byte: a chunk of
        // 5 bytes moves the walk on by 8 + 5 + 1.
        at = body + size + (size & 1);
    }
    if (pcm.sampleRate == 0 || pcm.channels != 1 || pcm.bitsPerSample != 16) return std::nullopt;
    // Drops a trailing half sample, which would shift the bytes of everything joined after it.
    pcm.data.resize(pcm.data.size() & ~size_t(1));
    return pcm;
}

// Writes a 44-byte header for 16-bit mono whatever the fields say; only the rate and the data are
// taken from pcm. The data length must be even, as no padding byte is added.
std::string wavOf(const Pcm& pcm) {
    std::string out = "RIFF";
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    // 36 is what follows this field before the samples: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header.
    put(static_cast<std::uint32_t>(36 + pcm.data.size()), 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(pcm.sampleRate, 4);
    // Bytes per second, then bytes per sample frame: one channel of two bytes.
    put(pcm.sampleRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out += "data";
    put(static_cast<std::uint32_t>(pcm.data.size()), 4);
    return out + pcm.data;
}

}  // namespace

std::optional<Speech::Narration> Speech::narrate(const std::vector<std::string>& paragraphs,
                                                 const std::string& espeakLanguage, const VoiceVariant& variant) {
    const std::string voice = espeakLanguage + "+" + variant.id;
    std::lock_guard lock(mutex_);
    // The process id keeps two backends on one folder from writing the same files; within the
    // process the mutex does so.
    const std::string own = "." + std::to_string(::getpid());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(voice.data(), static_cast<qsizetype>(voice.size())));
    for (const std::string& p : paragraphs) {
        // The zero byte marks where a paragraph begins, so "ab", "c" and "a", "bc" get different
        // hashes.
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(QByteArrayView(p.data(), static_cast<qsizetype>(p.size())));
    }
    const fs::path base = cache_ / ("story-" + hash.result().toHex().toStdString() + own);
    const fs::path textFile = base.string() + ".txt";
    const fs::path wavFile = base.string() + ".wav";
    const fs::path joinedFile = base.string() + ".joined.wav";
    const fs::path mp3File = base.string() + ".mp3";
    const auto cleanUp = [&] {
        for (const auto& f : {textFile, wavFile, joinedFile, mp3File}) fs::remove(f);
    };

    Pcm joined;
    std::vector<std::pair<long long, long long>> spans;
    long long samples = 0;
    for (const std::string& paragraph : paragraphs) {
        {
            std::ofstream out(textFile, std::ios::binary | std::ios::trunc);
            out << paragraph;
        }
        const bool said = runProgram({"espeak-ng", "-v", voice, "-w", wavFile.string(), "-f", textFile.string()});
        const std::optional<std::string> wav = said ? readFile(wavFile) : std::nullopt;
        const std::optional<Pcm> pcm = wav ? pcmOf(*wav) : std::nullopt;
        // One failed paragraph ends the whole narration. Rates must agree because the samples are
        // joined without resampling; a rate of 0 means that no paragraph has been joined yet.
        if (!pcm || (joined.sampleRate != 0 && pcm->sampleRate != joined.sampleRate)) {
            cleanUp();
            return std::nullopt;
        }
        joined.sampleRate = pcm->sampleRate;
        joined.channels = 1;
        joined.bitsPerSample = 16;
        const long long count = static_cast<long long>(pcm->data.size() / 2);
        // Milliseconds are taken from the running sample total, so rounding does not add up and
        // each span starts where the last ended. At 22050 Hz, paragraphs of 11025 and 22050
        // samples give 0-500 and 500-1500.
        spans.emplace_back(samples * 1000 / joined.sampleRate, (samples + count) * 1000 / joined.sampleRate);
        samples += count;
        joined.data += pcm->data;
    }
    // Also covers an empty list of paragraphs, where the rate is still 0 and the division at the
    // end would fail.
    if (samples == 0) {
        cleanUp();
        return std::nullopt;
    }
    {
        std::ofstream out(joinedFile, std::ios::binary | std::ios::trunc);
        out << wavOf(joined);
    }
    const bool encoded = runProgram({"lame", "--quiet", "-m", "m", "-b", "64", joinedFile.string(), mp3File.string()});
    std::optional<std::string> mp3 = encoded ? readFile(mp3File) : std::nullopt;
    cleanUp();
    if (!mp3 || mp3->empty()) return std::nullopt;
    return Narration{std::move(*mp3), samples * 1000 / joined.sampleRate, std::move(spans)};
}

std::optional<std::string> Speech::speak(const std::string& text, const std::string& espeakLanguage,
                                         const VoiceVariant& variant, double pauseSeconds) {
    const std::string voice = espeakLanguage + "+" + variant.id;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Everything that shapes the sound belongs in this key, or a stale file would be returned. The
    // pause counts in whole milliseconds: 0.25 becomes "250".
    for (const std::string& part : {voice, text, std::to_string(static_cast<int>(pauseSeconds * 1000))}) {
        hash.addData(QByteArrayView(part.data(), static_cast<qsizetype>(part.size())));
        hash.addData(QByteArrayView("\0", 1));
    }
    const fs::path cached = cache_ / (hash.result().toHex().toStdString() + ".mp3");
    std::lock_guard lock(mutex_);
    // Looked up under the lock, so a second caller with the same text waits for the first and then
    // finds its file.
    if (auto hit = readFile(cached)) return hit;

    // Per process: two backends may share the data folder (one for each address). Every
    // argument is one of these paths or a fixed option; the text only goes through a file.
    const std::string own = "." + std::to_string(::getpid());
    const fs::path textFile = cached.string() + own + ".txt";
    const fs::path wavFile = cached.string() + own + ".wav";
    const fs::path partial = cached.string() + own + ".part";
    const auto cleanUp = [&] {
        fs::remove(textFile);
        fs::remove(wavFile);
        fs::remove(partial);
    };
    {
        std::ofstream out(textFile, std::ios::binary | std::ios::trunc);
        out << text;
    }
    const bool said = runProgram({"espeak-ng", "-v", voice, "-w", wavFile.string(), "-f", textFile.string()});
    std::optional<std::string> wav = said ? readFile(wavFile) : std::nullopt;
    // A file of 44 bytes or fewer has no samples after the header, so nothing is stored for it.
    if (!wav || wav->size() <= 44) {
        cleanUp();
        return std::nullopt;
    }
    {
        std::ofstream out(wavFile, std::ios::binary | std::ios::trunc);
        out << withSilence(std::move(*wav), pauseSeconds);
    }
    // Mono speech at a constant 64 kbit/s; lame keeps espeak-ng's sample rate.
    const bool encoded =
        runProgram({"lame", "--quiet", "-m", "m", "-b", "64", wavFile.string(), partial.string()});
    std::optional<std::string> mp3 = encoded ? readFile(partial) : std::nullopt;
    if (!mp3 || mp3->empty()) {
        cleanUp();
        return std::nullopt;
    }
    // The finished file gets its final name in one step within the same folder, so another process
    // sees either no entry or a whole one. cleanUp then no longer finds the partial file, which
    // fs::remove accepts.
    fs::rename(partial, cached);
    cleanUp();
    return mp3;
}

}  // namespace devbackend
