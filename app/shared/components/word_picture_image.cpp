/*
 * Sorts a picture reference into a kind and a URL that a view can load. Setting the source passes
 * the trimmed reference and the current folders through one decision: web addresses are settled by
 * their form alone, while file references must also exist on disk and resolve to a place under a
 * listed folder. The model stores the result, so reading its kind or URL repeats no disk access.
 */
#include "shared/components/word_picture_image.h"

#include "shared/services/word_pictures/word_picture_files.h"

#include <QDir>
#include <QFileInfo>

namespace tavirol {

namespace {

class WordPicturesFolder final : public WordPictureFolders {
public:
    QStringList folders() const override {
        const auto folder = wordPictureFilesPod().folder();
        return folder ? QStringList{*folder} : QStringList{};
    }
};

bool liesInside(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    // The closing slash keeps out siblings that share a beginning: /a/pics2/x.png does not start
    // with /a/pics/, though it does start with /a/pics.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

// The real path of an existing file inside one of the folders (links followed on both
// sides), or none.
std::optional<QString> realFileInside(const QString& path, const QStringList& folders) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return std::nullopt;
    const QString real = info.canonicalFilePath();
    for (const QString& folder : folders) {
        // The file's path has its links resolved, so the folder's must be too, or a folder reached
        // through a link would never match. A folder that does not exist gives an empty path and
        // is skipped.
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        if (!realFolder.isEmpty() && liesInside(real, realFolder)) return real;
    }
    return std::nullopt;
}

}  // namespace

const Pod<WordPictureFolders> wordPictureFoldersPod([] { return std::make_shared<WordPicturesFolder>(); });

namespace WordPictureSource {

Choice choose(const QString& reference, const QStringList& folders) {
    const QString ref = reference.trimmed();
    if (ref.isEmpty()) return {};
    if (WordPictureFiles::isNetworkAddress(ref)) {
        const QUrl url(ref);
        if (!url.isValid() || url.host().isEmpty()) return {};
        return {WordPictureFiles::isOwnPictureUrl(ref) ? Kind::cachedNetwork : Kind::network, url};
    }
    QString path;
    if (ref.startsWith(QLatin1String("file:"))) {
        path = QUrl(ref).toLocalFile();
    } else if (QDir::isAbsolutePath(ref) && !ref.contains(QLatin1Char(':'))) {
        path = ref;
    } else if (WordPictureFiles::isBareFileName(ref) && !ref.contains(QLatin1Char(':')) && !folders.isEmpty()) {
        // Only the first folder is tried: with /a and /b, cat.png becomes /a/cat.png, and a copy
        // in /b is not found.
        path = folders.front() + QLatin1Char('/') + ref;
    }
    if (path.isEmpty()) return {};
    const auto real = realFileInside(QDir::cleanPath(path), folders);
    if (!real) return {};
    return {Kind::file, QUrl::fromLocalFile(*real)};
}

}  // namespace WordPictureSource

void WordPictureSourceModel::setSource(const QString& source) {
    if (source == source_) return;
    source_ = source;
    // The choice is stored before the signal, because bindings read url and kind as soon as it
    // fires.
    choice_ = WordPictureSource::choose(source_, wordPictureFoldersPod().folders());
    emit changed();
}

QString WordPictureSourceModel::kind() const {
    switch (choice_.kind) {
        case WordPictureSource::Kind::file: return QStringLiteral("file");
        case WordPictureSource::Kind::cachedNetwork: return QStringLiteral("cachedNetwork");
        case WordPictureSource::Kind::network: return QStringLiteral("network");
        case WordPictureSource::Kind::none: break;
    }
    return QStringLiteral("none");
}

}  // namespace tavirol
