#pragma once
// The desktop's native end of "com.tavirol.application/app_shortcuts": the quick actions of
// the application icon as the desktop's launcher shows them.
//
//   setMenu         writes "<data home>/applications/tavirol.desktop" with one desktop
//                   action per item (Exec: this host with "--shortcut TYPE")
//   take            answers the host's own "--shortcut TYPE" once (source "launch"), else
//                   one that a second "tavirol --shortcut TYPE" handed over (source
//                   "running"; the receiver calls "changed" first); null when none waits
//   noteLessonDone  nothing to do on the desktop
//
// A second host started with "--shortcut TYPE" hands the type to the running one over a
// local socket (handOver) and ends; the socket is named after the application's data
// folder, so only hosts of the same user and data meet.
#include "platform/method_channel.h"

#include <QObject>
#include <QString>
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

    static bool isKnownType(const QString& type);
    static QString defaultServerName();
    // Gives the type to the running host; false when none listens.
    static bool handOver(const QString& type, const QString& serverName = defaultServerName());
    // Starts listening for hand-overs; false when the name is taken by a live host.
    bool listen();

    QCoro::Task<QVariant> onMethodCall(QString method, QVariant arguments) override;
    void attach(MethodChannel::Handler callApplication) override { callApplication_ = std::move(callApplication); }

    QString desktopFile() const;
    void writeMenu(const QVariantList& items);
    QVariant take();

private:
    void receive(const QString& type);

    QString program_;
    QString dataHome_;
    std::optional<QString> launch_;
    std::optional<QString> running_;
    QString serverName_;
    QLocalServer* server_ = nullptr;
    MethodChannel::Handler callApplication_;
};

}  // namespace tavirol::host
