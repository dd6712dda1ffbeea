/*
 * Lets the user pick a file on a page of the application and returns its path, or nothing. The
 * choosing functions show the page and wait for its result, while the model lists one folder at a
 * time, filtered by suffix. Each move between folders and each new filter goes through setFolder,
 * which rebuilds the whole list.
 */
#include "features/term_addition/photo_file_chooser.h"

#include "core/navigation/app_navigation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavirol {

QCoro::Task<std::optional<QString>> chooseImageFile() {
    auto choosing = chooseFile(PhotoFileChooserModel::imageSuffixes(), QStringLiteral("termAddition.photo.gallery"));
    co_return co_await choosing;
}

QCoro::Task<std::optional<QString>> chooseFile(QStringList suffixes, QString titleKey) {
    auto navigation = appNavigationPod.get();
    auto showing = navigation->showPage(
        QStringLiteral("photoFileChooser"),
        PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/features/term_addition/PhotoFileChooserPage.qml")),
                   {{QStringLiteral("suffixes"), suffixes},
                    {QStringLiteral("titleKey"), titleKey}}},
        transitionStyle(AppPageTransition::slideUp));
    const QVariant chosen = co_await showing;
    const QString path = chosen.toString();
    // A page closed without a choice gives an empty string. The file is checked again because it
    // may have been removed since the folder was listed.
    if (path.isEmpty() || !QFileInfo(path).isFile()) co_return std::nullopt;
    co_return path;
}

const QStringList& PhotoFileChooserModel::imageSuffixes() {
    // Entries must be lower case and without the dot, because setFolder compares them with the
    // lower-cased suffix: IMG_1.JPG is looked up as jpg.
    static const QStringList suffixes{"jpg", "jpeg", "png", "webp", "bmp", "gif", "heic", "tif", "tiff"};
    return suffixes;
}

PhotoFileChooserModel::PhotoFileChooserModel(QObject* parent) : QObject(parent) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
    setFolder(start);
}

void PhotoFileChooserModel::setFolder(const QString& folder) {
    const QFileInfo info(folder);
    // A folder that cannot be opened leaves the current folder and its entries as they were, and
    // no change is signalled.
    if (!info.isDir() || !info.isReadable()) return;
    folder_ = info.absoluteFilePath();
    entries_.clear();
    const QDir dir(folder_);
    // Folders come before files, each group sorted by name without regard to case.
    for (const auto& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name | QDir::IgnoreCase))
        entries_.push_back(QVariantMap{{"name", sub.fileName()}, {"path", sub.absoluteFilePath()}, {"isFolder", true}});
    for (const auto& file : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase))
        if (suffixes_.contains(file.suffix().toLower()))
            entries_.push_back(QVariantMap{{"name", file.fileName()}, {"path", file.absoluteFilePath()}, {"isFolder", false}});
    emit changed();
}

void PhotoFileChooserModel::setSuffixes(const QStringList& suffixes) {
    if (suffixes == suffixes_) return;
    suffixes_ = suffixes;
    // Lists the same folder again under the new filter. The argument is folder_ itself, so
    // setFolder must not read its parameter after assigning that member.
    setFolder(folder_);
}

bool PhotoFileChooserModel::canGoUp() const { return !QDir(folder_).isRoot(); }

void PhotoFileChooserModel::up() {
    QDir dir(folder_);
    // cdUp fails at the root, and the view then stays where it is.
    if (dir.cdUp()) setFolder(dir.absolutePath());
}

}  // namespace tavirol
