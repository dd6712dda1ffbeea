/*
 * Chooses extra font families for an interface language and registers the font files of a folder
 * with QFontDatabase. Registration walks the folder tree, sorts the canonical paths, then takes
 * each file's families from a process-wide map or, at the first meeting, from Qt. Calls to
 * registerFontFolder share that map under its mutex; the locale lookup touches no shared state.
 */
#include "core/theme/app_fonts.h"

#include "services/logger/logger_service.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <algorithm>

namespace tavirol {

// For Japanese and Korean the language part alone decides, so "ja", "ja-JP" and "JA_jp" give the
// same list. For Chinese the later parts count too: "zh-CN" gives the Simplified family, "zh-Hant"
// gives none. An empty tag has an empty language and so gives an empty list.
QStringList AppFontFamilies::forInterfaceLocale(const QString& localeTag) {
    const QStringList parts = localeTag.split(QRegularExpression(QStringLiteral("[-_]")));
    const QString language = parts.value(0).toLower();
    if (language == QLatin1String("ja")) return {cjkJapanese};
    if (language == QLatin1String("ko")) return {cjkKorean};
    if (language == QLatin1String("zh")) {
        // Simplified Chinese only: traditional forms are not the interface's.
        const QStringList rest = parts.mid(1);
        const bool traditional = rest.contains(QStringLiteral("Hant"), Qt::CaseInsensitive) ||
                                 rest.contains(QStringLiteral("TW"), Qt::CaseInsensitive) ||
                                 rest.contains(QStringLiteral("HK"), Qt::CaseInsensitive) ||
                                 rest.contains(QStringLiteral("MO"), Qt::CaseInsensitive);
        if (!traditional) return {cjkSimplifiedChinese};
    }
    return {};
}

namespace {

DevLogger& fontsLog() {
    static DevLogger log(QStringLiteral("fonts"));
    return log;
}

// QFontDatabase keeps application fonts for the life of the process, so the files it
// already holds are remembered for as long: a second registration would add duplicates.
struct RegisteredFiles {
    QMutex mutex;
    QHash<QString, QStringList> familiesByFile;
};

RegisteredFiles& registeredFiles() {
    static RegisteredFiles files;
    return files;
}

}  // namespace

FontRegistration registerFontFolder(const QString& folder) {
    FontRegistration out;
    if (!QFileInfo(folder).isDir()) {
        fontsLog().error(QStringLiteral("font folder not found: ") + folder);
        return out;
    }
    QStringList files;
    QDirIterator it(folder,
                    {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff"), QStringLiteral("*.woff2")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QFileInfo(it.next()).canonicalFilePath();
    files.sort();  // the same order on every start

    auto& registered = registeredFiles();
    // Held over the whole loop, so that two threads cannot both miss the same file and add it
    // twice.
    QMutexLocker lock(&registered.mutex);
    for (const QString& file : files) {
        auto known = registered.familiesByFile.constFind(file);
        if (known == registered.familiesByFile.constEnd()) {
            const int id = QFontDatabase::addApplicationFont(file);
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            // A negative id and a file without families both count as refused. A refused file does
            // not enter the map, so a later call tries it again.
            if (families.isEmpty()) {
                if (id >= 0) QFontDatabase::removeApplicationFont(id);
                out.failed << file;
                fontsLog().error(QStringLiteral("could not register the font file ") + file);
                continue;
            }
            known = registered.familiesByFile.insert(file, families);
        }
        out.families << *known;
    }
    out.families.sort();
    out.families.removeDuplicates();
    fontsLog().info(QStringLiteral("fonts registered from %1: %2").arg(folder, out.families.join(QStringLiteral(", "))));
    return out;
}

}  // namespace tavirol
