#include "speech.h"

#include <QCryptographicHash>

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

Speech::Speech(fs::path cacheDir) : cache_(std::move(cacheDir)) { fs::create_directories(cache_); }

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

}  // namespace

std::optional<std::string> Speech::speak(const std::string& text, const std::string& espeakLanguage,
                                         const VoiceVariant& variant, double pauseSeconds) {
    const std::string voice = espeakLanguage + "+" + variant.id;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string& part : {voice, text, std::to_string(static_cast<int>(pauseSeconds * 1000))}) {
        hash.addData(QByteArrayView(part.data(), static_cast<qsizetype>(part.size())));
        hash.addData(QByteArrayView("\0", 1));
    }
    const fs::path cached = cache_ / (hash.result().toHex().toStdString() + ".wav");
    std::lock_guard lock(mutex_);
    if (auto hit = readFile(cached)) return hit;

    // Per process: two backends may share the data folder (one for each address).
    const std::string own = "." + std::to_string(::getpid());
    const fs::path textFile = cached.string() + own + ".txt";
    const fs::path partial = cached.string() + own + ".part";
    {
        std::ofstream out(textFile, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::vector<std::string> args{"espeak-ng", "-v", voice, "-w", partial.string(), "-f", textFile.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) == 0) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    fs::remove(textFile);
    std::optional<std::string> wav;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) wav = readFile(partial);
    if (!wav || wav->size() <= 44) {
        fs::remove(partial);
        return std::nullopt;
    }
    *wav = withSilence(std::move(*wav), pauseSeconds);
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << *wav;
    }
    fs::rename(partial, cached);
    return wav;
}

}  // namespace devbackend
