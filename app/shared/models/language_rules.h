#pragma once
// Fixed facts about languages: the transcription system of a language and how a
// transcription is framed for display (LanguageTranscriptionConfig), which languages and
// texts are written in scripts of their own (LanguageScriptConfig), and which languages put
// an article before a noun (LanguagePrefixConfig). Pure functions over static tables.
#include <QLocale>
#include <QString>
#include <optional>

namespace tavirol {

enum class LanguageTranscriptionType { ipa, cyrillic, pinyin, hiraganaKatakana, hangul, transliteration };

namespace LanguageTranscriptionTypes {
QString name(LanguageTranscriptionType t);
// "LanguageTranscriptionType.<name>"
QString toString(LanguageTranscriptionType t);
}  // namespace LanguageTranscriptionTypes

namespace LanguageTranscriptionConfig {
// The system of the code's base language (the part before the first "-", then nb/nn read as
// "no"), compared as written: an upper-case base code is not in the table and gives
// transliteration.
LanguageTranscriptionType getTranscriptionType(const QString& languageCode);
// IPA languages frame their transcriptions in slashes.
bool shouldUseSlashes(const QString& languageCode);
// The transcription cleaned of edge slashes, brackets and quotes (other slash characters
// first read as "/"), framed as "/.../" for IPA languages; none for a blank text.
std::optional<QString> formatTranscription(const std::optional<QString>& transcription, const QString& languageCode);
}  // namespace LanguageTranscriptionConfig

namespace LanguageScriptConfig {
// One of the languages written in a script of their own; the code is lower-cased first.
bool isScriptBasedLanguageCode(const QString& languageCode);
// The locale's language as the platform names it (deprecated codes such as "iw" read as
// their current ones).
bool isScriptBasedLocale(const QLocale& locale);
bool isWrittenWithoutSpaces(const QString& text);
bool attachesPrefixesToWords(const QString& text);
}  // namespace LanguageScriptConfig

namespace LanguagePrefixConfig {
// The code's part before the first "-", compared as written, is a language that puts an
// article before nouns.
bool languageSupportsPrefix(const QString& languageCode);
}  // namespace LanguagePrefixConfig

}  // namespace tavirol
