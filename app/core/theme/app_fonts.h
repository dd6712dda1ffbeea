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
}  // namespace AppFontFamilies

struct FontRegistration {
    QStringList families;  // the families of the folder's fonts, sorted, each once
    QStringList failed;    // the font files that Qt refused
};

// Registers every font file (.ttf, .otf, .woff, .woff2) in `folder` and its subfolders.
// A file already registered by this process is not added again (its families still count).
// Each refused file, and a missing folder, is logged as an error; nothing throws.
FontRegistration registerFontFolder(const QString& folder);

// Makes every text of the windows created afterwards draw its glyphs through the font
// engine (Qt Quick's native text rendering) instead of from distance fields. The display
// styles narrow their face to 75 % (QFont::setStretch) while other texts draw the same face
// at its normal width; a GPU scene graph keeps one distance-field glyph cache per face and
// weight, whatever the stretch, so once a normal-width text has drawn, narrowed headings
// place normal-width letters at narrowed advances and they overlap ("Learn" reads "Leam").
// Native glyphs are made per font, stretch included, and are what the software renderer
// draws, so a GPU window shows what the screen tests show. Call it before the first text
// item is created.
void useNativeTextRendering();

}  // namespace tavirol
