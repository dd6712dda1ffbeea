#pragma once
// The media controls of the desktop: an MPRIS player ("org.mpris.MediaPlayer2.tavirol") on a
// D-Bus bus, by default the session bus, at "/org/mpris/MediaPlayer2". Desktop shells,
// media keys and `dbus-send` reach the player through it.
//
// - Published: PlaybackStatus ("Playing", "Paused", "Stopped" for a completed or idle
//   state), Position (microseconds), Rate, and Metadata: "mpris:trackid" (an object path
//   made of the item's id), "xesam:title", "xesam:album", "xesam:artist" (a list of one),
//   "mpris:length" (microseconds) and "mpris:artUrl". Changes are announced with
//   PropertiesChanged; Position, as MPRIS asks, only on request and with Seeked on a jump.
// - Commands: Play, Pause, PlayPause, Stop; Seek (an offset from the published position)
//   and SetPosition (for the current track only) arrive as seekRequested; Next and
//   Previous arrive as a skip of the configured interval ahead or back.
//
// When the bus is missing or the name is taken, `start` throws MediaControlsError; the
// composition root then falls back to NoMediaControls.
#include "base/errors/app_error.h"
#include "platform/media_controls.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace tavirol {

class MediaControlsError : public AppError {
public:
    using AppError::AppError;
};

class MprisMediaControls;

// org.mpris.MediaPlayer2: the application itself.
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisMediaControls* parent);
    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Tavirol"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }
public slots:
    void Raise() {}
    void Quit() {}
};

// org.mpris.MediaPlayer2.Player: the recording and its commands.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canControl)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisMediaControls* parent);
    QString playbackStatus() const;
    double rate() const;
    double minimumRate() const { return 0.5; }
    double maximumRate() const { return 2.0; }
    QVariantMap metadata() const;
    double volume() const { return 1.0; }
    qlonglong position() const;
    bool canControl() const { return true; }
public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs);
    void OpenUri(const QString&) {}
signals:
    void Seeked(qlonglong positionUs);

private:
    MprisMediaControls* controls_;
};

class MprisMediaControls final : public MediaControls {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.mpris.MediaPlayer2.tavirol");
    static inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");

    explicit MprisMediaControls(QDBusConnection bus = QDBusConnection::sessionBus());
    ~MprisMediaControls() override;

    void start(const MediaControlsConfiguration& configuration) override;
    void publishState(const MediaPlaybackState& state) override;
    void publishItem(const MediaItem& item) override;

    const MediaPlaybackState& state() const { return state_; }
    const MediaItem& item() const { return item_; }
    const MediaControlsConfiguration& configuration() const { return configuration_; }
    // "Playing", "Paused" or "Stopped".
    static QString statusOf(const MediaPlaybackState& state);
    // The MPRIS metadata of an item; empty for an item without an id.
    static QVariantMap metadataOf(const MediaItem& item);
    // The track path of an item id: "/org/mpris/MediaPlayer2/Track/<id, letters and digits>".
    static QDBusObjectPath trackIdOf(const QString& itemId);

private:
    void announce(const QVariantMap& changed);

    QDBusConnection bus_;
    MprisPlayerAdaptor* player_ = nullptr;
    MediaControlsConfiguration configuration_;
    MediaPlaybackState state_;
    MediaItem item_;
    bool started_ = false;
};

}  // namespace tavirol
