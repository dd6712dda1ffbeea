#pragma once
// The desktop's native end of "com.tavirol.application/app_shortcuts": the quick actions of
// the application icon as the desktop's launcher shows them.
//
//   setMenu         writes "<data home>/applications/tavirol.desktop" with one desktop
//                   action per item (Exec: this host with "--shortcut TYPE"); the entry
//                   handles "x-scheme-handler/tavirol" ("--open-link %u") and is made the
//                   default handler of that scheme once per run
//   take            answers the host's own "--shortcut TYPE" once (source "launch"), else
//                   one that a second "tavirol --shortcut TYPE" handed over (source
//                   "running"; the receiver calls "changed" first); null when none waits
//   noteLessonDone  nothing to do on the desktop
//
// One host runs per data folder. A second host hands what it was started with to the
// running one over a local socket (handOver) and ends: a quick action ("--shortcut TYPE"),
// a link ("--open-link URL"), a notification tap ("--open-notification ID[:ACTION]"), or
// nothing (the running window is raised). The socket is named after the application's data
// folder, so only hosts of the same user and data meet. Each hand-over is one line: the
// bare TYPE, "link URL", "notification ID[:ACTION]" or "raise"; a link is data, checked to
// parse as a URL and handed to the application as it is.
#include "platform/method_channel.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;

namespace tavirol::host {

class AppShortcutsReceiver final : public QObject, public NativeChannelEnd {
    Q_OBJECT
public:
    static inline const QString kChannel = QStringLiteral("com.tavirol.application/app_shortcuts");

    // `program` is the host's path for the Exec lines; `dataHome` the folder that holds
    // "applications/"; `launchShortcut` the type the host was started with.
    AppShortcutsReceiver(QString program, QString dataHome, std::optional<QString> launchShortcut,
                         QString serverName = defaultServerName());
    ~AppShortcutsReceiver() override;

    // What a later start hands to the running host.
    struct HandOver {
        enum class Kind { raise, shortcut, link, notification };
        Kind kind = Kind::raise;
        QString value;
        // The line sent over the socket.
        QString line() const;
        // A received line; none when it is not a hand-over.
        static std::optional<HandOver> parse(const QString& line);
    };

    static bool isKnownType(const QString& type);
    static QString defaultServerName();
    // Gives the type to the running host; false when none listens.
    static bool handOver(const QString& type, const QString& serverName = defaultServerName());
    static bool handOver(const HandOver& handOver, const QString& serverName = defaultServerName());
    // Called for every hand-over (after a handed-over type is kept for "take"): the running
    // host raises its window, hands a link to the link data and a tap to the notifications.
    void setHandOverSink(std::function<void(const HandOver&)> sink) { sink_ = std::move(sink); }
    // Makes the written entry (its file name given) the default handler of tavirol:// links;
    // nothing is set without one (tests). setDefaultHandlerWithXdgMime runs "xdg-mime default".
    void setDefaultHandlerSetter(std::function<void(const QString&)> set) { setDefaultHandler_ = std::move(set); }
    static void setDefaultHandlerWithXdgMime(const QString& desktopFileName);
    // Starts listening for hand-overs; false when the name is taken by a live host.
    bool listen();

    QCoro::Task<QVariant> onMethodCall(QString method, QVariant arguments) override;
    void attach(MethodChannel::Handler callApplication) override { callApplication_ = std::move(callApplication); }

    QString desktopFile() const;
    void writeMenu(const QVariantList& items);
    QVariant take();

private:
    void receive(const QString& line);

    QString program_;
    QString dataHome_;
    std::optional<QString> launch_;
    std::optional<QString> running_;
    QString serverName_;
    QLocalServer* server_ = nullptr;
    MethodChannel::Handler callApplication_;
    std::function<void(const HandOver&)> sink_;
    std::function<void(const QString&)> setDefaultHandler_;
    bool defaultHandlerSet_ = false;
};

}  // namespace tavirol::host
