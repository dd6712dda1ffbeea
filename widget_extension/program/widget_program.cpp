/*
 * Runs one mode of the widget as a command-line program. The arguments are parsed first, then Qt's
 * environment variables are set, and only then is the application object made, because Qt reads
 * those variables as it starts. One store, clock, provider and speaker are built for the process
 * and handed to the chosen mode. Timeline and Snapshot print JSON to stdout, Intent moves the word
 * offset or plays a sound, Render writes pictures into a folder, and Show keeps a window open
 * until the event loop ends. Reported failures go to stderr and give a nonzero status.
 */
#include "widget_program.h"

#include "intents/word_intents.h"
#include "intents/word_speaker.h"
#include "platform/app_group.h"
#include "platform/desktop_look.h"
#include "platform/widget_audio_session.h"
#include "platform/widget_sound_player.h"
#include "platform/system_log.h"
#include "platform/widget_clock.h"
#include "program/widget_options.h"
#include "program/widget_window.h"
#include "store/word_store.h"
#include "texts/widget_texts.h"
#include "timeline/word_provider.h"
#include "views/widget_view_host.h"
#include "views/word_widget.h"
#include "views/word_widget_model.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

namespace tavirol::widget {

namespace {

// Writes the moment in UTC, so the output doesn't depend on the machine's time zone. Milliseconds
// appear only when they aren't zero: a whole second ends in "12:00:00Z", a quarter past it in
// "12:00:00.250Z".
QString isoDate(const QDateTime& moment) {
    const QDateTime utc = moment.toUTC();
    return utc.time().msec() == 0 ? utc.toString(Qt::ISODate) : utc.toString(Qt::ISODateWithMs);
}

// An entry without a word keeps its "text" key with a null value, so readers find the same two
// keys in both cases.
QJsonObject entryJson(const WordEntry& entry) {
    return {{QStringLiteral("date"), isoDate(entry.date)},
            {QStringLiteral("text"), entry.word ? QJsonValue(entry.word->text) : QJsonValue(QJsonValue::Null)}};
}

// The entries keep the timeline's order. A policy other than AtEnd is written as "never".
QByteArray timelineJson(const WordTimeline& timeline) {
    QJsonArray entries;
    for (const WordEntry& entry : timeline.entries) entries.append(entryJson(entry));
    const QJsonObject object{{QStringLiteral("entries"), entries},
                             {QStringLiteral("policy"), timeline.policy == ReloadPolicy::AtEnd ? QStringLiteral("atEnd")
                                                                                               : QStringLiteral("never")}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Writes the bytes as they are, so the UTF-8 of the JSON passes through no text stream's encoding.
// The flush hands them on before the program continues.
void printOut(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// The same timeline feeds timeline.json and the pictures, so the number in a picture's name is the
// entry's index in that JSON. The first failure ends the run with status 1, and pictures saved
// before it stay in the folder.
int render(const WidgetOptions& options, const WordStore& store, const WordProvider& provider) {
    QDir().mkpath(options.renderFolder);
    const QDir folder(options.renderFolder);
    // Asks whether the folder is there rather than whether mkpath made it, so a folder from an
    // earlier run serves as well.
    if (!folder.exists()) {
        QTextStream(stderr) << "cannot create " << options.renderFolder << "\n";
        return 1;
    }
    const WordTimeline timeline = provider.timeline({});
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves an earlier timeline.json untouched.
    QSaveFile json(folder.filePath(QStringLiteral("timeline.json")));
    if (!json.open(QIODevice::WriteOnly) || json.write(timelineJson(timeline)) < 0 || !json.commit()) {
        QTextStream(stderr) << "cannot write " << json.fileName() << "\n";
        return 1;
    }
    WordWidgetModel model(store, WidgetTexts::current());
    const QList<WidgetFamily> families = WordWidget::supportedFamilies(options.osVersion);
    // The model needs an entry to show before the host loads the view. Both first() calls rely on
    // lists with at least one element.
    model.show(timeline.entries.first(), families.first(), options.osVersion, false);
    WidgetViewHost host(model);
    QString errors;
    if (!host.load(&errors)) {
        QTextStream(stderr) << "the widget view does not load:\n" << errors;
        return 1;
    }
    // One picture for each family, scheme and entry. The two-argument arg() fills %1 and %2
    // together and the next one fills %3, so the third entry in the dark scheme gets a name ending
    // in "_dark_2.png".
    for (WidgetFamily family : families) {
        for (bool dark : {false, true}) {
            for (qsizetype i = 0; i < timeline.entries.size(); ++i) {
                model.show(timeline.entries.at(i), family, options.osVersion, dark);
                const QString name = QStringLiteral("%1_%2_%3.png")
                                         .arg(WidgetFamilies::shortName(family), dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                         .arg(i);
                const QImage image = host.render();
                if (image.isNull() || !image.save(folder.filePath(name), "PNG")) {
                    QTextStream(stderr) << "cannot write " << folder.filePath(name) << "\n";
                    return 1;
                }
            }
        }
    }
    QTextStream(stdout) << "rendered " << timeline.entries.size() << " entries in " << families.size() << " families to "
                        << folder.absolutePath() << "\n";
    return 0;
}

}  // namespace

int runWidgetProgram(int argc, char** argv) {
    QStringList arguments;
    // The list includes the program's own name at index 0, so parse() receives it as the first
    // argument.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const auto parsed = WidgetOptions::parse(arguments);
    if (!parsed) {
        QTextStream(stderr) << "TavirolWidgetExtension: " << parsed.error() << "\n\n" << WidgetOptions::usage();
        return 2;
    }
    const WidgetOptions& options = *parsed;
    // Sounds play through the FFmpeg media backend, as the application's do.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Only the window needs a screen; everything else draws offscreen.
    if (options.mode != WidgetOptions::Mode::Show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Pictures are drawn at two pixels per point.
    if (options.mode == WidgetOptions::Mode::Render) qputenv("QT_SCALE_FACTOR", QByteArray::number(WidgetViewHost::kPixelRatio));
    // Only drawing and sound need the GUI application; the rest starts lighter.
    const bool gui = options.mode == WidgetOptions::Mode::Render || options.mode == WidgetOptions::Mode::Show ||
                     (options.mode == WidgetOptions::Mode::Intent && options.intent == QLatin1String("speak"));
    // Qt keeps references to argc and argv, which live here as long as the application object
    // does. That object is declared before the store, speaker and the rest, so it is destroyed
    // after them.
    std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TavirolWidgetExtension"));

    // value_or() evaluates its argument in any case, so the environment is consulted even when a
    // group was given. The store below holds a reference to this group, which therefore has to be
    // declared first.
    FolderAppGroup group(options.group.value_or(FolderAppGroup::folderFromEnvironment()));
    SystemWidgetClock clock = options.now ? SystemWidgetClock(*options.now) : SystemWidgetClock();
    WordStore store(group);
    const WordProvider provider(store, clock);
    ProcessAudioSession session;
    MediaSoundPlayers players;
    Syslog log;
    // One speaker for the life of the process.
    WordSpeaker speaker(store, session, players, clock, log);

    switch (options.mode) {
    case WidgetOptions::Mode::Timeline:
        printOut(timelineJson(provider.timeline({})));
        return 0;
    case WidgetOptions::Mode::Snapshot:
        printOut(QJsonDocument(entryJson(provider.snapshot({options.preview}))).toJson(QJsonDocument::Indented));
        return 0;
    case WidgetOptions::Mode::Intent:
        // Moving the offset is finished when perform() returns, so "previous" and "next" need no
        // event loop.
        if (options.intent == QLatin1String("previous")) {
            PreviousWordIntent().perform(store);
            return 0;
        }
        if (options.intent == QLatin1String("next")) {
            NextWordIntent().perform(store);
            return 0;
        }
        {
            // The callback may already run inside perform(). A quit() before exec() has no effect,
            // so without this flag the loop would then start and never end. The flag is captured
            // by reference and stays in scope until exec() returns.
            bool finished = false;
            SpeakWordIntent{{}, options.sound}.perform(speaker, [&finished] {
                finished = true;
                QCoreApplication::quit();
            });
            if (!finished) app->exec();
        }
        return 0;
    case WidgetOptions::Mode::Render:
        return render(options, store, provider);
    case WidgetOptions::Mode::Show: {
        // The window holds references to the scheme and the opener, so both are declared before it
        // and destroyed after it. The family's short name must be one the lookup knows, because
        // its result is dereferenced directly.
        DesktopColorScheme scheme;
        DesktopUrlOpener opener;
        WidgetWindow window(group.folder(), store, provider, speaker, clock, scheme, opener,
                            *WidgetFamilies::fromShortName(options.showFamily), options.osVersion);
        QString error;
        if (!window.show(&error)) {
            QTextStream(stderr) << "TavirolWidgetExtension: " << error << "\n";
            return 1;
        }
        return app->exec();
    }
    }
    // Each mode above returns by itself; this covers a value outside the enumeration.
    return 0;
}

}  // namespace tavirol::widget
