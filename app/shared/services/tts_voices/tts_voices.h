#pragma once
// TtsVoices: the person-like first name under which a text-to-speech voice is shown. The
// same voice gets the same name on every screen and in every session; voices of one locale
// get different names as far as the lists allow.
//
// - A voice without an id is "Voice"; an id of the name table (every voice of the backend's
//   catalogue) gets the table's name.
// - Any other voice takes a name from the pool of its gender (the female or male list; for
//   another gender the names of its language, then the two neutral lists) at its position
//   among the given voices of its locale, sorted by id (or, when it is not among them, at
//   the stable hash of its id). Past the end of the pool it gets a second name.
//
// The tables are written by make_tts_voices_table.py (tts_voices_table.cpp); their order is
// part of the data.
#include "api/user_data/user_data_models.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tavirol {

class TtsVoices {
public:
    TtsVoices() = delete;

    static inline const QString kFallbackName = QStringLiteral("Voice");

    // The display name of `voice` among `voices` (only those of its locale matter).
    static QString displayNameFor(const Voice& voice, const std::vector<Voice>& voices);

    // ---- the steps ----
    // The first language code; none when the list is missing or empty.
    static std::optional<QString> extractLocale(const Voice& voice);
    static std::vector<QString> fallbackNamesForLocale(const std::optional<QString>& locale);
    static std::vector<QString> poolForGender(const std::optional<QString>& gender, const std::vector<QString>& fallback);
    // The voices with an id whose first language code is exactly `locale`, in order.
    static std::vector<Voice> voicesForLocale(const std::optional<QString>& locale, const std::vector<Voice>& voices);
    static std::int64_t orderIndex(const QString& voiceId, const std::vector<Voice>& localeVoices);
    // h := (31 h + u) mod 2^31 over the UTF-16 code units ("abc" → 96354).
    static std::int64_t stableIndexFromName(const QString& voiceId);
    static std::vector<QString> secondaryPool(const std::vector<QString>& fallback, const std::vector<QString>& pool,
                                              const std::optional<QString>& gender);

    // ---- the tables ----
    static const std::map<QString, QString>& nameTable();
    // Language code ("af", "cmn", ...) → 20 names.
    static const std::map<QString, std::vector<QString>>& languageLists();
    static const std::vector<QString>& femaleNames();
    static const std::vector<QString>& maleNames();
    static const std::vector<QString>& neutralNames();
    static const std::vector<QString>& secondNeutralNames();
};

}  // namespace tavirol
