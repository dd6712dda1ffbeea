/*
 * Fills the sounds folder for a list of terms and returns which file belongs to which term. Each
 * term gets its own coroutine, which looks up the source, copies it if its target is absent and
 * turns a failure into "no sound". The sync runs these in groups, collects the file names in use
 * and hands them to the clean-up at the end.
 */
#include "shared/services/home_widget/home_widget_sounds.h"

#include "services/file_system/file_system_service.h"
#include "services/logger/logger_service.h"
#include "shared/services/home_widget/home_widget_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace tavirol {

namespace HomeWidgetSounds {

namespace {

const DevLogger& soundsLog() {
    static const DevLogger log(QStringLiteral("home-widget"));
    return log;
}

// Word, folder and lookup are taken by value because the coroutine keeps using them after it
// suspends.
QCoro::Task<std::optional<QString>> soundFileFor(HomeWidgetWord word, QString folder, Lookup lookup) {
    try {
        auto looking = lookup(word.id);
        const std::optional<QString> source = co_await looking;
        if (!source) co_return std::nullopt;
        const QString path = folder + QLatin1Char('/') + fileNameOf(*source);
        // An existing target is reused without comparing contents, so a changed sound is copied
        // again only under a different source path.
        if (!QFileInfo::exists(path)) {
            // Copied beside its place first, so the widget never reads half a file.
            const QString partial = path + QStringLiteral(".part");
            // QFile::copy refuses to overwrite, so a partial file left by an interrupted run would
            // block each later copy.
            QFile::remove(partial);
            if (!QFile::copy(*source, partial) || !QFile::rename(partial, path)) {
                QFile::remove(partial);
                throw FileSystemError(QStringLiteral("Could not copy ") + *source);
            }
        }
        co_return path;
    } catch (const std::exception& e) {
        soundsLog().warning(QStringLiteral("No sound for \"%1\"").arg(word.text), LogError(e));
    }
    co_return std::nullopt;
}

}  // namespace

QString fileNameOf(const QString& sourcePath) {
    return HomeWidgetFiles::nameOf(sourcePath, QStringLiteral("mp3"), QStringLiteral("s"));
}

QCoro::Task<QMap<std::int64_t, QString>> sync(std::vector<HomeWidgetWord> words, QString folder, Lookup lookup) {
    HomeWidgetFiles::ensureFolder(folder);
    QMap<std::int64_t, QString> files;
    QSet<QString> keep;
    for (std::size_t start = 0; start < words.size(); start += kGroupSize) {
        const std::size_t end = std::min(words.size(), start + kGroupSize);
        std::vector<QCoro::Task<std::optional<QString>>> group;
        // QCoro tasks start when called, so this loop sets the whole group going and the next one
        // awaits it. Ten terms run as groups of 4, 4 and 2.
        for (std::size_t i = start; i < end; ++i) group.push_back(soundFileFor(words[i], folder, lookup));
        for (std::size_t i = start; i < end; ++i) {
            const std::optional<QString> path = co_await group[i - start];
            // A term without a sound is absent from the map.
            if (!path) continue;
            files.insert(words[i].id, *path);
            keep.insert(QFileInfo(*path).fileName());
        }
    }
    // Runs after the last group, when keep is complete; earlier it would miss names still to come.
    auto removing = HomeWidgetFiles::removeUnused(folder, keep);
    co_await removing;
    co_return files;
}

}  // namespace HomeWidgetSounds

}  // namespace tavirol
