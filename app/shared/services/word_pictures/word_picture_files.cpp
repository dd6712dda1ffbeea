/*
 * Turns a stored picture reference into a file path inside the pictures folder, or into nothing.
 * Until init() has set the folder, pathOf(), fileOf() and localPathOf() return nothing. Bare names
 * are joined to the folder directly, while longer paths are cleaned, compared with the folder and,
 * for an existing file, compared again with links resolved.
 */
#include "shared/services/word_pictures/word_picture_files.h"

#include "services/file_system/file_system_service.h"

#include <QDir>
#include <QUrl>

namespace tavirol {

const Pod<WordPictureFiles> wordPictureFilesPod([] { return std::make_shared<WordPictureFiles>(); });

namespace {
// Whether `path` (clean and absolute) is `folder` itself or lies below it.
bool isInside(const QString& path, const QString& folder) {
    // The added slash keeps a sibling out: "/d/word_pictures2/a.jpg" does not start with
    // "/d/word_pictures/". The folder's own path does not pass either, since something must follow
    // the slash.
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}
}  // namespace

WordPictureFiles::WordPictureFiles(std::function<QString()> documentsFolder)
    : documentsFolder_(std::move(documentsFolder)) {}

QCoro::Task<void> WordPictureFiles::init() {
    if (folder_) co_return;
    const QString documents = documentsFolder_ ? documentsFolder_() : fileSystemServicePod().appDocumentsDirectory();
    folder_ = documents + QStringLiteral("/word_pictures");
}

bool WordPictureFiles::isBareFileName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
    for (const QChar c : name) {
        // Both kinds of slash are refused, whatever the platform, so a name cannot bring a folder
        // part with it.
        if (c == u'/' || c == u'\\' || c == QChar(0)) return false;
    }
    return true;
}

std::optional<QString> WordPictureFiles::pathOf(const QString& name) const {
    if (!folder_ || !isBareFileName(name)) return std::nullopt;
    return *folder_ + QLatin1Char('/') + name;
}

std::optional<QFileInfo> WordPictureFiles::fileOf(const QString& name) const {
    const auto path = pathOf(name);
    if (!path) return std::nullopt;
    return QFileInfo(*path);
}

bool WordPictureFiles::isNetworkAddress(const QString& reference) {
    return reference.startsWith(QLatin1String("http://")) || reference.startsWith(QLatin1String("https://"));
}

bool WordPictureFiles::isOwnPictureUrl(const QString& address) {
    return address.contains(QLatin1String("/user-pictures/"));
}

std::optional<QString> WordPictureFiles::localPathOf(const QString& reference) const {
    if (!folder_ || reference.isEmpty() || isNetworkAddress(reference)) return std::nullopt;
    // Bare names must be handled first, because as relative paths they would be refused below.
    if (isBareFileName(reference)) return pathOf(reference);
    QString path = reference;
    if (path.startsWith(QLatin1String("file://"))) path = QUrl(path).toLocalFile();
    if (QDir::isRelativePath(path)) return std::nullopt;
    // Cleaning resolves ".." before the comparison: "/d/word_pictures/../x.jpg" becomes "/d/x.jpg"
    // and falls outside.
    const QString folder = QDir::cleanPath(*folder_);
    const QString clean = QDir::cleanPath(path);
    if (!isInside(clean, folder)) return std::nullopt;
    // Links followed: an existing file must really lie in the (real) folder.
    const QFileInfo info(clean);
    if (info.exists()) {
        // The folder may itself be reached through a link, so both sides are compared in their
        // real form. canonicalFilePath() is empty for a path that does not exist, hence the
        // fallback.
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        if (!isInside(info.canonicalFilePath(), realFolder.isEmpty() ? folder : realFolder)) return std::nullopt;
    }
    return clean;
}

bool WordPictureFiles::isLocal(const QString& reference) const { return localPathOf(reference).has_value(); }

}  // namespace tavirol
