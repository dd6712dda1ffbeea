#pragma once
// WordPictureFiles: the folder "word_pictures" in the documents folder that holds the user's
// own term pictures waiting for upload, and the paths of its files. A record keeps only a
// file's bare name; every reader makes the path here, so a name that came from sync or an
// import can never point outside the folder. The folder is known once init() has run (at
// start-up) and never changes after that.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <optional>

namespace tavirol {

class WordPictureFiles {
public:
    // `documentsFolder` is asked once, by init(); by default the file-system service's.
    explicit WordPictureFiles(std::function<QString()> documentsFolder = {});

    // Sets the folder to "<documents>/word_pictures" unless it is set already. Does not create it.
    QCoro::Task<void> init();
    std::optional<QString> folder() const { return folder_; }

    // "<folder>/<name>" for a bare file name (no separator, not "." or "..", no leading
    // dot); none for any other name or while the folder is unknown.
    std::optional<QString> pathOf(const QString& name) const;
    std::optional<QFileInfo> fileOf(const QString& name) const;

    // A picture reference that is a network address ("http://", "https://") is not local;
    // any other is local only when it names a file inside the pictures folder (a bare name,
    // or a path whose real location, links followed, lies in the folder).
    bool isLocal(const QString& reference) const;
    // The file path to read for a local reference; none for anything isLocal refuses.
    std::optional<QString> localPathOf(const QString& reference) const;

    static bool isNetworkAddress(const QString& reference);
    // The address of an uploaded own picture: it contains "/user-pictures/".
    static bool isOwnPictureUrl(const QString& address);
    // A name that can only name a file directly inside one folder.
    static bool isBareFileName(const QString& name);

private:
    std::function<QString()> documentsFolder_;
    std::optional<QString> folder_;
};

extern const Pod<WordPictureFiles> wordPictureFilesPod;

}  // namespace tavirol
