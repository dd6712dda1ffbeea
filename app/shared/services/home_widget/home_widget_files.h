#pragma once
// The files of the shared folders the widget program reads: names made from a hash of
// their source, the removal of files no longer needed, and the check of the pictures
// folder the native side names (both shared folders are emptied and deleted whole, so a
// folder that is not plainly ours is refused).
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavirol {

namespace HomeWidgetFiles {
inline const QString kPicturesFolderName = QStringLiteral("home_widget_pictures");
inline const QString kSoundsFolderName = QStringLiteral("home_widget_sounds");

// 32-bit FNV-1a over the UTF-16 code units of the text, each unit taken whole.
std::uint32_t fnv1a32Utf16(const QString& text);
// "<prefix>_<8 lower-case hex digits of the hash>.<extension>"
QString nameOf(const QString& source, const QString& extension, const QString& prefix);
// Deletes every plain file directly in the folder whose name is not kept (sub-folders and
// links stay). A failure ends the removal and reaches the caller.
QCoro::Task<void> removeUnused(QString folder, QSet<QString> namesToKeep);
// Deletes the folder with everything in it, when it exists (links are removed, never
// followed).
QCoro::Task<void> clear(QString folder);
// The pictures folder when the path is absolute, canonical (no "." or "..", no link on the
// way), not itself a link, and named "home_widget_pictures"; none otherwise.
std::optional<QString> checkedPicturesFolder(const QString& path);
// The sibling "home_widget_sounds" of a checked pictures folder.
QString soundsFolderBeside(const QString& picturesFolder);
// Makes the folder with its parents when missing; throws FileSystemError when it cannot.
void ensureFolder(const QString& folder);
}  // namespace HomeWidgetFiles

}  // namespace tavirol
