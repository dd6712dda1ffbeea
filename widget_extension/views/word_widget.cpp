/*
 * Holds the fixed facts about the widget: the names and point sizes of its families, its gallery
 * texts and the families offered for a system version.
 */
#include "word_widget.h"

#include "texts/widget_texts.h"

namespace tavirol::widget {

QString WidgetFamilies::shortName(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::SystemSmall: return QStringLiteral("small");
    case WidgetFamily::SystemMedium: return QStringLiteral("medium");
    case WidgetFamily::AccessoryRectangular: return QStringLiteral("rectangular");
    case WidgetFamily::AccessoryInline: return QStringLiteral("inline");
    }
    // Reached just for a value outside the enumerators; pointSize falls back to the small family
    // in the same way.
    return QStringLiteral("small");
}

// Searches through shortName, so both directions share one set of names. The match is exact and
// case-sensitive; an unknown name gives no value.
std::optional<WidgetFamily> WidgetFamilies::fromShortName(const QString& name) {
    for (WidgetFamily f : {WidgetFamily::SystemSmall, WidgetFamily::SystemMedium, WidgetFamily::AccessoryRectangular,
                           WidgetFamily::AccessoryInline})
        if (shortName(f) == name) return f;
    return std::nullopt;
}

QSize WidgetFamilies::pointSize(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::SystemSmall: return {170, 170};
    case WidgetFamily::SystemMedium: return {360, 170};
    case WidgetFamily::AccessoryRectangular: return {170, 76};
    case WidgetFamily::AccessoryInline: return {260, 24};
    }
    return {170, 170};
}

QString WordWidget::displayName() { return WidgetTexts::current().name; }

QString WordWidget::description() { return WidgetTexts::current().description; }

QList<WidgetFamily> WordWidget::supportedFamilies(int osVersion) {
    QList<WidgetFamily> families{WidgetFamily::SystemSmall, WidgetFamily::SystemMedium};
    // Version 15 gets two families, version 16 four.
    if (osVersion >= kAccessoryVersion)
        families << WidgetFamily::AccessoryRectangular << WidgetFamily::AccessoryInline;
    return families;
}

}  // namespace tavirol::widget
