#pragma once
// Spoken audio: espeak-ng speaks into a WAV file, lame encodes it to MP3 (the format the
// clients store and play), cached by text, voice and pause in the data folder. The text
// goes to espeak-ng through a file, never on a command line or through a shell; every
// program argument is a fixed option or a path of the cache folder, and the voice is
// built from the language catalogue and a fixed list of variants, never taken from a
// request as it came.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devbackend {

struct VoiceVariant {
    std::string id;      // "m1", the espeak-ng variant
    std::string gender;  // "MALE" / "FEMALE"
    bool isFree;
    bool isDefault;
};

// The variants every language offers.
const std::vector<VoiceVariant>& voiceVariants();
// "<language>-espeak-<variant>", the name the client stores.
std::string voiceName(const std::string& languageCode, const VoiceVariant& v);
// The variant of a name for the language, or nothing when the name is not one of its own.
std::optional<VoiceVariant> variantOf(const std::string& languageCode, const std::string& name);

class Speech {
public:
    explicit Speech(std::filesystem::path cacheDir);
    // The MP3 bytes, or nothing when espeak-ng or lame is missing or failed.
    std::optional<std::string> speak(const std::string& text, const std::string& espeakLanguage,
                                     const VoiceVariant& variant, double pauseSeconds = 0);

    // A story read paragraph by paragraph in one voice: the paragraphs' speech joined as
    // PCM and encoded once, with each paragraph's place timed by its sample counts.
    struct Narration {
        std::string mp3;
        long long durationMs = 0;
        std::vector<std::pair<long long, long long>> spans;  // start and end in ms, one per paragraph
    };
    std::optional<Narration> narrate(const std::vector<std::string>& paragraphs, const std::string& espeakLanguage,
                                     const VoiceVariant& variant);

private:
    std::filesystem::path cache_;
    std::mutex mutex_;
};

}  // namespace devbackend
