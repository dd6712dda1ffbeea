#pragma once
// Small decisions of the interface kit, kept out of QML: the auto-sizing text's size, the
// reveal rule of the visibility reports, and the text forms of the kit's enumerations.
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// The shared elements that fly between pages.
enum class HeroTag { onboardingAppBar, pageBottomActionsTransition, streakGraphCalendarTransition };
QString toString(HeroTag t);  // "HeroTag.<name>"

enum class AppSwitchStyle { onSurface };
QString toString(AppSwitchStyle s);  // "AppSwitchStyle.onSurface"

namespace AutoSizeText {

// The text trimmed, or "-" when nothing is left.
QString shown(const QString& text);
// The largest whole pixel size from the font's size down to `minimumPx`, in steps of 1,
// at which the text fits `width` on one line; 0 when even the minimum does not fit.
int fittingPixelSize(const QString& text, const QFont& font, double width, int minimumPx = 12);

}  // namespace AutoSizeText

class KitQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Kit)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString autoSizeShown(const QString& text) const { return AutoSizeText::shown(text); }
    Q_INVOKABLE int autoSizePixelSize(const QString& text, const QFont& font, double width, int minimumPx = 12) const {
        return AutoSizeText::fittingPixelSize(text, font, width, minimumPx);
    }
};

}  // namespace tavirol
