#pragma once
// Where the picture of a term comes from: a web address is loaded from the network (the
// user's own uploaded pictures kept in the disk cache and shown without a fade); any other
// reference is read from disk only when its real location lies inside one of the
// application's picture folders. Everything else shows nothing.
#include "base/di/pod.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

// The folders whose files a term picture may show (the own pictures waiting for upload,
// the stored dictionary pictures, ...). By default the word pictures folder.
class WordPictureFolders {
public:
    virtual ~WordPictureFolders() = default;
    virtual QStringList folders() const = 0;
};

extern const Pod<WordPictureFolders> wordPictureFoldersPod;

namespace WordPictureSource {

enum class Kind { none, file, cachedNetwork, network };

struct Choice {
    Kind kind = Kind::none;
    QUrl url;
    bool operator==(const Choice&) const = default;
};

// The trimmed reference resolved against the picture folders: a web address as it is, a
// file reference ("file://" or an absolute path, or a bare name inside the first folder)
// as the file URL of its real path when that lies inside a folder; none otherwise.
Choice choose(const QString& reference, const QStringList& folders);

}  // namespace WordPictureSource

class WordPictureSourceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QUrl url READ url NOTIFY changed)
    // "none", "file", "cachedNetwork" or "network".
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
public:
    using QObject::QObject;
    QString source() const { return source_; }
    void setSource(const QString& source);
    QUrl url() const { return choice_.url; }
    QString kind() const;

signals:
    void changed();

private:
    QString source_;
    WordPictureSource::Choice choice_;
};

}  // namespace tavirol
