#pragma once
// The widget the program declares: kind "TavirolWordWidget", its gallery texts and the
// families it offers by operating-system version.
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavirol::widget {

enum class WidgetFamily { SystemSmall, SystemMedium, AccessoryRectangular, AccessoryInline };

struct WidgetFamilies {
    // "small", "medium", "rectangular", "inline".
    static QString shortName(WidgetFamily family);
    static std::optional<WidgetFamily> fromShortName(const QString& name);
    // The size in points.
    static QSize pointSize(WidgetFamily family);
    static bool isAccessory(WidgetFamily family) {
        return family == WidgetFamily::AccessoryRectangular || family == WidgetFamily::AccessoryInline;
    }
};

struct WordWidget {
    static inline const QString kind = QStringLiteral("TavirolWordWidget");
    // The oldest version the widget runs on, and the versions that bring the accessory
    // families and the buttons with the container background.
    static constexpr int kOldestVersion = 14;
    static constexpr int kAccessoryVersion = 16;
    static constexpr int kButtonsVersion = 17;

    static QString displayName();
    static QString description();
    // systemSmall and systemMedium; the two accessories as well from version 16.
    static QList<WidgetFamily> supportedFamilies(int osVersion);
};

// The program's widget bundle: its one widget.
struct TavirolWidgetBundle {
    static QStringList widgetKinds() { return {WordWidget::kind}; }
};

}  // namespace tavirol::widget
