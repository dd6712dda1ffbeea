#include "speech.h"

#include <QCryptographicHash>

#include <cerrno>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace devbackend {

namespace fs = std::filesystem;

const std::vector<VoiceVariant>& voiceVariants() {
    static const std::vector<VoiceVariant> list{
        {"m1", "MALE", true, true}, {"f2", "FEMALE", true, false}, {"m3", "MALE", false, false}, {"f4", "FEMALE", false, false}};
    return list;
}

std::string voiceName(const std::string& languageCode, const VoiceVariant& v) { return languageCode + "-espeak-" + v.id; }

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
    if (seconds <= 0 || wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return wav;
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
    std::uint32_t extra = static_cast<std::uint32_t>(std::min(seconds, 5.0) * byteRate);
    extra &= ~1u;
    wav.append(extra, '\0');
    put(4, static_cast<std::uint32_t>(wav.size() - 8));
    put(40, u32(40) + extra);
    return wav;
}

// Runs a program with the given arguments (no shell) and gives whether it exited with 0.
bool runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> Speech::speak(const std::string& text, const std::string& espeakLanguage,
                                         const VoiceVariant& variant, double pauseSeconds) {
    const std::string voice = espeakLanguage + "+" + variant.id;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string& part : {voice, text, std::to_string(static_cast<int>(pauseSeconds * 1000))}) {
        hash.addData(QByteArrayView(part.data(), static_cast<qsizetype>(part.size())));
        hash.addData(QByteArrayView("\0", 1));
    }
    const fs::path cached = cache_ / (hash.result().toHex().toStdString() + ".mp3");
    std::lock_guard lock(mutex_);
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
    fs::rename(partial, cached);
    cleanUp();
    return mp3;
}

}  // namespace devbackend
