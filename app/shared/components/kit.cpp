/*
 * Gives the kit's enumerations their text forms and picks the text and font size for labels that
 * must fit one line.
 */
#include "shared/components/kit.h"

#include <QFontMetricsF>

namespace tavirol {

QString toString(HeroTag t) {
    switch (t) {
    case HeroTag::onboardingAppBar: return QStringLiteral("HeroTag.onboardingAppBar");
    case HeroTag::pageBottomActionsTransition: return QStringLiteral("HeroTag.pageBottomActionsTransition");
    case HeroTag::streakGraphCalendarTransition: return QStringLiteral("HeroTag.streakGraphCalendarTransition");
    }
    // Reached only by a value outside the enumerators; gives an empty string.
    return {};
}

QString toString(AppSwitchStyle) { return QStringLiteral("AppSwitchStyle.onSurface"); }

namespace AutoSizeText {

QString shown(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

int fittingPixelSize(const QString& text, const QFont& font, double width, int minimumPx) {
    // A font set in points reports no pixel size, so points are converted at 4/3: 12 points start
    // the search at 16 pixels.
    int px = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(font.pointSizeF() * 4 / 3);
    QFont f(font);
    for (; px >= minimumPx; --px) {
        f.setPixelSize(px);
        // Sizes are tried downwards, so the first fit is the largest.
        if (QFontMetricsF(f).horizontalAdvance(text) <= width) return px;
    }
    return 0;
}

}  // namespace AutoSizeText

}  // namespace tavirol
