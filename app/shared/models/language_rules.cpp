/*
 * Answers fixed questions about languages from static tables and cleans transcriptions for
 * display. getTranscriptionType reduces a code to its base and picks the system; shouldUseSlashes
 * rests on that choice, and formatTranscription uses it to decide on the frame. Questions about a
 * text rather than a code are passed to TextScripts.
 */
#include "shared/models/language_rules.h"

#include "shared/utils/language_data_code.h"
#include "shared/utils/text_scripts.h"

#include <QSet>
#include <array>

namespace tavirol {

namespace {

QString baseBeforeDash(const QString& code) {
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    return dash < 0 ? code : code.left(dash);
}

// Covers quotes, brackets, the plain slash and white space. formatTranscription strips these from
// both ends and leaves them alone inside the text.
bool isEdgeCharacter(QChar c) {
    switch (c.unicode()) {
    case u'/': case u'[': case u']': case u'(': case u')': case u'{': case u'}': case u'"': case u'\'':
    case u'`': case 0x201C: case 0x201D: case 0x2018: case 0x2019: case 0x00AB: case 0x00BB:
        return true;
    default:
        return c.isSpace();
    }
}

}  // namespace

namespace LanguageTranscriptionTypes {
QString name(LanguageTranscriptionType t) {
    // Indexed by the enum's value, so the order must match the declaration of
    // LanguageTranscriptionType, and a new enumerator needs its name here.
    static constexpr std::array kNames = {"ipa", "cyrillic", "pinyin", "hiraganaKatakana", "hangul", "transliteration"};
    return QString::fromLatin1(kNames[static_cast<std::size_t>(t)]);
}
QString toString(LanguageTranscriptionType t) { return QStringLiteral("LanguageTranscriptionType.") + name(t); }
}  // namespace LanguageTranscriptionTypes

namespace LanguageTranscriptionConfig {

LanguageTranscriptionType getTranscriptionType(const QString& languageCode) {
    static const QSet<QString> ipa{"en", "de", "fr", "es", "it", "pt", "nl", "sv", "da", "no",
                                   "fi", "is", "pl", "cs", "sk", "hu", "ro", "hr", "sl", "et",
                                   "lv", "lt", "el", "ca", "eu", "gl", "cy", "ga", "mt", "sq"};
    static const QSet<QString> cyrillic{"ru", "uk", "be", "mk", "bg"};
    // The region is cut off first, then languageDataCode maps the base: nb-NO becomes nb and then
    // no, which is in the IPA set.
    const QString base = languageDataCode(baseBeforeDash(languageCode));
    if (ipa.contains(base)) return LanguageTranscriptionType::ipa;
    if (cyrillic.contains(base)) return LanguageTranscriptionType::cyrillic;
    if (base == QLatin1String("zh")) return LanguageTranscriptionType::pinyin;
    if (base == QLatin1String("ja")) return LanguageTranscriptionType::hiraganaKatakana;
    if (base == QLatin1String("ko")) return LanguageTranscriptionType::hangul;
    return LanguageTranscriptionType::transliteration;
}

bool shouldUseSlashes(const QString& languageCode) {
    return getTranscriptionType(languageCode) == LanguageTranscriptionType::ipa;
}

std::optional<QString> formatTranscription(const std::optional<QString>& transcription, const QString& languageCode) {
    if (!transcription) return std::nullopt;
    QString text = transcription->trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Slash look-alikes become / before the ends are scanned, since isEdgeCharacter knows just the
    // plain slash. For en, [kæt] comes out as /kæt/; for ja, the brackets are dropped and no
    // slashes are added.
    text.replace(QChar(0x005C), QLatin1Char('/'));
    text.replace(QChar(0xFF0F), QLatin1Char('/'));
    text.replace(QChar(0x2044), QLatin1Char('/'));
    text.replace(QChar(0x2215), QLatin1Char('/'));
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isEdgeCharacter(text[from])) ++from;
    while (to > from && isEdgeCharacter(text[to - 1])) --to;
    const QString cleaned = text.mid(from, to - from);
    if (shouldUseSlashes(languageCode)) return QLatin1Char('/') + cleaned + QLatin1Char('/');
    return cleaned;
}

}  // namespace LanguageTranscriptionConfig

namespace LanguageScriptConfig {

bool isScriptBasedLanguageCode(const QString& languageCode) {
    static const QSet<QString> codes{"zh", "ja", "ko", "th", "ar", "he", "hi", "bn", "ta", "te", "kn", "ml",
                                     "gu", "mr", "pa", "ur", "my", "km", "lo", "si", "ka", "am", "ne", "hy"};
    // The whole code is compared, so script and region must be cut off beforehand: ZH matches,
    // zh-Hans does not.
    return codes.contains(languageCode.toLower());
}

bool isScriptBasedLocale(const QLocale& locale) {
    // QLocale already maps deprecated codes ("iw", "in", "ji") to the current ones.
    return isScriptBasedLanguageCode(QLocale::languageToCode(locale.language()));
}

bool isWrittenWithoutSpaces(const QString& text) { return TextScripts::hasUnspacedScript(text); }
bool attachesPrefixesToWords(const QString& text) { return TextScripts::hasPrefixAttachingScript(text); }

}  // namespace LanguageScriptConfig

namespace LanguagePrefixConfig {
bool languageSupportsPrefix(const QString& languageCode) {
    static const QSet<QString> codes{"de", "nl", "es", "fr", "it", "pt", "el", "ca", "gl", "ga", "mt", "sq"};
    // Unlike getTranscriptionType, this does not go through languageDataCode: the base itself must
    // be listed. So de-AT counts through de, and DE does not.
    return codes.contains(baseBeforeDash(languageCode));
}
}  // namespace LanguagePrefixConfig

}  // namespace tavirol
