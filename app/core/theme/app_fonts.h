#pragma once
// The typefaces of the text theme ship with the host as font files under "<assets>/fonts"
// (one folder per family, each with its licence). registerFontFolder adds them to the
// process's QFontDatabase so the theme's families resolve to them instead of system fonts.
#include <QString>
#include <QStringList>

namespace tavirol {

// The families the text theme names, as the shipped files declare them.
namespace AppFontFamilies {
inline const QString accent = QStringLiteral("Bricolage Grotesque");
inline const QString accentFallback = QStringLiteral("Roboto Condensed");
inline const QString sans = QStringLiteral("IBM Plex Sans");
inline const QString mono = QStringLiteral("IBM Plex Mono");
inline const QString sansFallback = QStringLiteral("Noto Sans");
// The system's colour emoji font (installed with the host's packages), the last fallback of
// every style, so that emoji in terms draw instead of boxes.
inline const QString emoji = QStringLiteral("Noto Color Emoji");
// The system's CJK families (installed with the host's packages, regular and bold), each with
// the glyph forms of its language: the shipped families have no Han, kana or hangul.
inline const QString cjkJapanese = QStringLiteral("Noto Sans CJK JP");
inline const QString cjkKorean = QStringLiteral("Noto Sans CJK KR");
inline const QString cjkSimplifiedChinese = QStringLiteral("Noto Sans CJK SC");
// The families an interface locale (a tag such as "ja-JP") puts after each style's own, ahead
// of the system's fallback: the CJK family of Japanese, Korean or Simplified Chinese; none
// for the other locales.
QStringList forInterfaceLocale(const QString& localeTag);
}  // namespace AppFontFamilies

struct FontRegistration {
    QStringList families;  // the families of the folder's fonts, sorted, each once
    QStringList failed;    // the font files that Qt refused
};

// Registers every font file (.ttf, .otf, .woff, .woff2) in `folder` and its subfolders.
// A file already registered by this process is not added again (its families still count).
// Each refused file, and a missing folder, is logged as an error; nothing throws.
FontRegistration registerFontFolder(const QString& folder);

}  // namespace tavirol
