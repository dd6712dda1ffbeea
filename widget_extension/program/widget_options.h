#pragma once
// The widget program's command line.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <expected>
#include <optional>

namespace tavirol::widget {

struct WidgetOptions {
    enum class Mode { Timeline, Snapshot, Intent, Render, Show };
    Mode mode = Mode::Timeline;
    std::optional<QString> group;
    std::optional<QDateTime> now;
    int osVersion = 17;
    bool preview = false;
    QString intent;  // "previous", "next" or "speak"
    QString sound;
    QString renderFolder;
    QString showFamily;

    // The options, or the reason they are refused.
    static std::expected<WidgetOptions, QString> parse(const QStringList& arguments);
    static QString usage();
};

}  // namespace tavirol::widget
