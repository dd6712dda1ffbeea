/*
 * Works out a voice's shown name in steps, from the surest source to the most general. A voice
 * without an id gets the fallback name, and an id in the table gets the table's name. For the
 * others, a pool of names and an index are worked out separately and then combined, with a second
 * name added once the index runs past the pool. Nothing is stored and nothing is random, so equal
 * input gives equal names, while reordering a name list changes the names users see.
 */
#include "shared/services/tts_voices/tts_voices.h"

#include <algorithm>
#include <set>

namespace tavirol {

namespace {

// Appends the names not yet in `out`.
void appendNewVoiceNames(std::vector<QString>& out, std::set<QString>& seen, const std::vector<QString>& names) {
    for (const auto& n : names)
        if (seen.insert(n).second) out.push_back(n);
}

QString upperGender(const std::optional<QString>& gender) { return gender ? gender->toUpper() : QString(); }

// Compares raw UTF-16 units, so the order does not depend on the device's language: "Z" (90) sorts
// before "a" (97).
bool voiceIdLessByCodeUnits(const QString& a, const QString& b) {
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

}  // namespace

QString TtsVoices::displayNameFor(const Voice& voice, const std::vector<Voice>& voices) {
    if (!voice.name) return kFallbackName;
    const auto& table = nameTable();
    if (const auto it = table.find(*voice.name); it != table.end()) return it->second;
    const auto locale = extractLocale(voice);
    const auto fallback = fallbackNamesForLocale(locale);
    const auto pool = poolForGender(voice.ssmlGender, fallback);
    const auto localeVoices = voicesForLocale(locale, voices);
    const std::int64_t index = orderIndex(*voice.name, localeVoices);
    const auto p = static_cast<std::int64_t>(pool.size());
    // The modulo needs a pool with at least one name.
    const QString first = pool[std::size_t(index % p)];
    if (index < p) return first;
    const auto second = secondaryPool(fallback, pool, voice.ssmlGender);
    const auto s = static_cast<std::int64_t>(second.size());
    // Each full turn through the pool moves the second name on by one. With a pool of 3 different
    // names and index 4, first is pool[1] and j is 1; second begins with the pool's own names, so
    // second[1] is that same name and j moves on to 2 to avoid a doubled name.
    std::int64_t j = (index / p) % s;
    if (second[std::size_t(j)] == first && s > 1) j = (j + 1) % s;
    return first + QLatin1Char(' ') + second[std::size_t(j)];
}

std::optional<QString> TtsVoices::extractLocale(const Voice& voice) {
    if (!voice.languageCodes || voice.languageCodes->empty()) return std::nullopt;
    return voice.languageCodes->front();
}

std::vector<QString> TtsVoices::fallbackNamesForLocale(const std::optional<QString>& locale) {
    if (!locale || locale->isEmpty()) return neutralNames();
    std::vector<QString> out;
    std::set<QString> seen;
    const auto& lists = languageLists();
    // The full code goes before its language part: "pt-BR" looks for its own list, then for that
    // of "pt". A name met twice keeps its earlier place.
    if (const auto it = lists.find(*locale); it != lists.end()) appendNewVoiceNames(out, seen, it->second);
    const qsizetype dash = locale->indexOf(QLatin1Char('-'));
    if (dash >= 0)
        if (const auto it = lists.find(locale->left(dash)); it != lists.end()) appendNewVoiceNames(out, seen, it->second);
    appendNewVoiceNames(out, seen, neutralNames());
    appendNewVoiceNames(out, seen, secondNeutralNames());
    return out;
}

std::vector<QString> TtsVoices::poolForGender(const std::optional<QString>& gender, const std::vector<QString>& fallback) {
    const QString g = upperGender(gender);
    if (g == QStringLiteral("FEMALE")) return femaleNames();
    if (g == QStringLiteral("MALE")) return maleNames();
    return fallback;
}

std::vector<QString> TtsVoices::secondaryPool(const std::vector<QString>& fallback, const std::vector<QString>& pool,
                                              const std::optional<QString>& gender) {
    std::vector<QString> out;
    std::set<QString> seen;
    appendNewVoiceNames(out, seen, pool);
    const QString g = upperGender(gender);
    if (g == QStringLiteral("FEMALE")) appendNewVoiceNames(out, seen, femaleNames());
    if (g == QStringLiteral("MALE")) appendNewVoiceNames(out, seen, maleNames());
    appendNewVoiceNames(out, seen, fallback);
    appendNewVoiceNames(out, seen, secondNeutralNames());
    appendNewVoiceNames(out, seen, neutralNames());
    // Keeps the result non-empty, because displayNameFor divides by its size.
    if (out.empty()) out.push_back(kFallbackName);
    return out;
}

std::vector<Voice> TtsVoices::voicesForLocale(const std::optional<QString>& locale, const std::vector<Voice>& voices) {
    std::vector<Voice> out;
    if (!locale) return out;
    for (const auto& v : voices)
        if (v.name && extractLocale(v) == locale) out.push_back(v);
    return out;
}

std::int64_t TtsVoices::orderIndex(const QString& voiceId, const std::vector<Voice>& localeVoices) {
    if (!localeVoices.empty()) {
        std::vector<QString> ids;
        for (const auto& v : localeVoices) ids.push_back(v.name.value_or(QString()));
        // Sorting makes the index independent of the order in which the voices were delivered.
        std::stable_sort(ids.begin(), ids.end(), voiceIdLessByCodeUnits);
        const auto it = std::find(ids.begin(), ids.end(), voiceId);
        if (it != ids.end()) return it - ids.begin();
    }
    return stableIndexFromName(voiceId);
}

std::int64_t TtsVoices::stableIndexFromName(const QString& voiceId) {
    std::int64_t h = 0;
    // Reducing at each step keeps h below 2^31, so 31 * h plus one code unit fits easily in 64
    // bits and the index is never negative.
    for (const QChar c : voiceId) h = (31 * h + c.unicode()) % 2147483648LL;
    return h;
}

}  // namespace tavirol
