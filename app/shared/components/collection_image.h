#pragma once
// The picture of a dictionary collection: the network picture first (the thumbnail
// address, else the full one), the copy kept on disk when there is no address or once the
// network picture has failed (for the rest of the view's life), and the caller's fallback
// when no picture can be had. Blank addresses make no request.
#include "base/di/pod.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

// The stored picture of a collection by its key: the path of the file, downloaded first
// when missing, or none when it cannot be had.
class CollectionImageFiles {
public:
    virtual ~CollectionImageFiles() = default;
    virtual QCoro::Task<std::optional<QString>> getCollectionImageFilePath(QString imageKey) = 0;
};

// Bound where the local files manager is composed.
extern const Pod<CollectionImageFiles> collectionImageFilesPod;

namespace CollectionImage {

struct Config {
    QString imageKey;
    QString thumbnailUrl;
    QString imageUrl;
    bool operator==(const Config&) const = default;
};

// The thumbnail address trimmed when not empty, else the image address trimmed when not
// empty, else none.
std::optional<QString> remoteUrl(const Config& c);

enum class LocalLookup { idle, pending, found, missing };
enum class Shows { network, placeholder, local, fallback };

// The view's decisions without timing: what it shows, when the local lookup starts, and
// the switch to the local picture after a network failure.
class State {
public:
    // A new configuration: true when it starts over (then the lookup restarts when local).
    bool configure(const Config& c);
    bool useLocal() const { return useLocal_; }
    LocalLookup lookup() const { return lookup_; }
    // The network picture failed: shown as local at once; true when the switch must be
    // scheduled (only the first failure schedules).
    bool networkFailed();
    // The scheduled switch: true when the lookup must start now.
    bool switchToLocal();
    // Starts the lookup when it has not started: true when it did.
    bool startLookup();
    void lookupFinished(const std::optional<QString>& path);
    void localDecodeFailed() { decodeFailed_ = true; }
    Shows shows() const;
    const QString& localPath() const { return path_; }
    const Config& config() const { return config_; }

private:
    Config config_;
    bool configured_ = false;
    bool useLocal_ = false;
    bool networkFailedNow_ = false;
    bool switchScheduled_ = false;
    bool decodeFailed_ = false;
    LocalLookup lookup_ = LocalLookup::idle;
    QString path_;
};

}  // namespace CollectionImage

class CollectionImageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString imageKey READ imageKey WRITE setImageKey NOTIFY configChanged)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl WRITE setThumbnailUrl NOTIFY configChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY configChanged)
    Q_PROPERTY(QUrl remoteUrl READ remoteUrl NOTIFY changed)
    Q_PROPERTY(QUrl localUrl READ localUrl NOTIFY changed)
    Q_PROPERTY(QString shows READ shows NOTIFY changed)
    Q_PROPERTY(bool useLocal READ useLocal NOTIFY useLocalChanged)
    Q_PROPERTY(int lookups READ lookups NOTIFY changed)
public:
    explicit CollectionImageModel(QObject* parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

    QString imageKey() const { return pending_.imageKey; }
    void setImageKey(const QString& v);
    QString thumbnailUrl() const { return pending_.thumbnailUrl; }
    void setThumbnailUrl(const QString& v);
    QString imageUrl() const { return pending_.imageUrl; }
    void setImageUrl(const QString& v);

    QUrl remoteUrl() const;
    QUrl localUrl() const;
    QString shows() const;
    bool useLocal() const { return state_.useLocal(); }
    // How many local lookups this view has started.
    int lookups() const { return lookups_; }

    Q_INVOKABLE void networkFailed();
    Q_INVOKABLE void localDecodeFailed();

signals:
    void configChanged();
    void changed();
    void useLocalChanged();

private:
    void apply();
    void startLookup();
    QCoro::Task<void> lookUp(QString key, int generation);

    CollectionImage::Config pending_;
    CollectionImage::State state_;
    bool complete_ = false;
    int generation_ = 0;
    int lookups_ = 0;
};

}  // namespace tavirol
