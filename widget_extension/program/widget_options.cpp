/*
 * Turns the command line into one WidgetOptions value or the text of the first error found. A
 * single pass fills in the options and counts the modes. Rules that tie options together are
 * checked only after that pass, so arguments may come in any order. An option given twice keeps
 * its last value, but a second mode is refused.
 */
#include "widget_options.h"

#include "views/word_widget.h"

namespace tavirol::widget {

// The version numbers here are written out by hand, while parse checks against
// WordWidget::kOldestVersion; they have to be changed together.
QString WidgetOptions::usage() {
    return QStringLiteral(
        "Usage: TavirolWidgetExtension [--group DIR] [--now ISO] [--os-version N] MODE\n"
        "Modes (exactly one):\n"
        "  --timeline                 print the timeline as JSON\n"
        "  --snapshot [--preview]     print the snapshot entry as JSON (--preview: as in the gallery)\n"
        "  --intent previous|next|speak [--sound NAME]\n"
        "                             run a button's action (speak plays the sound NAME)\n"
        "  --render DIR               draw every entry in every family to DIR\n"
        "  --show FAMILY              show the widget in a window (small, medium, rectangular, inline)\n"
        "Options:\n"
        "  --group DIR                the app-group folder (default: $TAVIROL_APP_GROUP_DIR, else\n"
        "                             <generic data>/group.com.tavirol.application)\n"
        "  --now ISO                  the current moment (ISO 8601; without an offset it is UTC)\n"
        "  --os-version N             the operating-system version to behave as (14 or later; default 17)\n");
}

std::expected<WidgetOptions, QString> WidgetOptions::parse(const QStringList& arguments) {
    WidgetOptions options;
    // Counts mode options rather than different modes, so `--timeline --timeline` is refused too.
    int modes = 0;
    // Kept apart from options.sound because an empty name is accepted as a value and must still
    // count as given.
    bool soundGiven = false;
    // Index 0 is passed over as the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // as an option. Whatever follows is taken, even with leading dashes: `--group --timeline`
        // names a folder "--timeline" and then fails for want of a mode. It answers false only at
        // the end of the list.
        auto value = [&](QString& into) -> bool {
            if (i + 1 >= arguments.size()) return false;
            into = arguments.at(++i);
            return true;
        };
        QString v;
        if (arg == QLatin1String("--group")) {
            if (!value(v) || v.isEmpty()) return std::unexpected(QStringLiteral("--group needs a folder"));
            options.group = v;
        } else if (arg == QLatin1String("--now")) {
            if (!value(v)) return std::unexpected(QStringLiteral("--now needs a moment"));
            QDateTime moment = QDateTime::fromString(v, Qt::ISODateWithMs);
            if (!moment.isValid()) return std::unexpected(QStringLiteral("--now: not an ISO 8601 moment: ") + v);
            // A moment without an offset is read as UTC.
            if (moment.timeSpec() == Qt::LocalTime) moment.setTimeSpec(Qt::UTC);
            // 10:00+02:00 becomes 08:00 UTC, while a plain 10:00 has only been relabelled above
            // and stays 10:00 UTC.
            options.now = moment.toUTC();
        } else if (arg == QLatin1String("--os-version")) {
            if (!value(v)) return std::unexpected(QStringLiteral("--os-version needs a number"));
            bool ok = false;
            const int version = v.toInt(&ok);
            // Text that is no whole number and a version that is too old get the same answer.
            if (!ok || version < WordWidget::kOldestVersion)
                return std::unexpected(QStringLiteral("--os-version: the widget runs on version 14 and later"));
            options.osVersion = version;
        } else if (arg == QLatin1String("--timeline")) {
            options.mode = Mode::Timeline;
            ++modes;
        } else if (arg == QLatin1String("--snapshot")) {
            options.mode = Mode::Snapshot;
            ++modes;
        } else if (arg == QLatin1String("--preview")) {
            options.preview = true;
        } else if (arg == QLatin1String("--intent")) {
            if (!value(v) || (v != QLatin1String("previous") && v != QLatin1String("next") && v != QLatin1String("speak")))
                return std::unexpected(QStringLiteral("--intent takes previous, next or speak"));
            options.mode = Mode::Intent;
            options.intent = v;
            ++modes;
        } else if (arg == QLatin1String("--sound")) {
            if (!value(v)) return std::unexpected(QStringLiteral("--sound needs a name"));
            options.sound = v;
            soundGiven = true;
        } else if (arg == QLatin1String("--render")) {
            if (!value(v) || v.isEmpty()) return std::unexpected(QStringLiteral("--render needs a folder"));
            options.mode = Mode::Render;
            options.renderFolder = v;
            ++modes;
        } else if (arg == QLatin1String("--show")) {
            if (!value(v)) return std::unexpected(QStringLiteral("--show needs a family"));
            // Only the name is checked here; whether the version has this family must wait until
            // the loop is over, since --os-version may still follow.
            const auto family = WidgetFamilies::fromShortName(v);
            if (!family) return std::unexpected(QStringLiteral("--show: unknown family ") + v);
            options.mode = Mode::Show;
            options.showFamily = v;
            ++modes;
        } else {
            return std::unexpected(QStringLiteral("unknown option ") + arg);
        }
    }
    // This also catches a command line with no mode at all, so the checks below can rely on
    // options.mode having been chosen by the user.
    if (modes != 1) return std::unexpected(QStringLiteral("name exactly one of --timeline, --snapshot, --intent, --render, --show"));
    if (options.preview && options.mode != Mode::Snapshot)
        return std::unexpected(QStringLiteral("--preview goes with --snapshot"));
    // Refuses a sound without the speak action; speak without --sound passes and leaves
    // options.sound as it was.
    if (soundGiven && !(options.mode == Mode::Intent && options.intent == QLatin1String("speak")))
        return std::unexpected(QStringLiteral("--sound goes with --intent speak"));
    if (options.mode == Mode::Show) {
        // The loop has already refused unknown names, so this second lookup finds the family and
        // `*family` holds a value.
        const auto family = WidgetFamilies::fromShortName(options.showFamily);
        if (!WordWidget::supportedFamilies(options.osVersion).contains(*family))
            return std::unexpected(QStringLiteral("--show: the family ") + options.showFamily +
                                   QStringLiteral(" needs version 16 or later"));
    }
    return options;
}

}  // namespace tavirol::widget
