#pragma once
// The desktop's native end of the channel "com.tavirol.application/home_widget": it keeps
// the widget's data in the app-group folder that the widget program reads.
//
//   <group>/defaults.json          {"home_widget_json": "<payload>", "home_widget_offset": n, ...}
//                                  (0600; written whole under the lock "defaults.lock"; keys
//                                  of other writers are kept)
//   <group>/home_widget_pictures/  the pictures (the application writes them)
//   <group>/home_widget_sounds/    the sounds (the application writes them)
//   <group>/placed/<any>.lock      a widget window holds a live QLockFile here while it shows
//   <group>/opened                 the widget program creates it when a tap opens the app
//
// "requestPin" stands in for the home screen's placing: it starts the widget window
// ("TavirolWidgetExtension --show medium") and adds it to the autostart folder.
//
// The group folder is $TAVIROL_APP_GROUP_DIR, else "<generic data>/<app group id>" (the
// CMake setting TAVIROL_APP_GROUP_ID, "group.com.tavirol.application"); the widget program
// follows the same rule.
#include "platform/method_channel.h"

#include <QString>
#include <memory>
#include <optional>

class QObject;

namespace tavirol::host {

class StepsVideoWindow;
class AppShortcutsReceiver;

class HomeWidgetReceiver final : public NativeChannelEnd {
public:
    static inline const QString kChannel = QStringLiteral("com.tavirol.application/home_widget");
    static inline const QString kJsonKey = QStringLiteral("home_widget_json");

    // `groupFolder` as groupFolderFromEnvironment() gives it; `bundleFolder` is the folder
    // that holds the host's "assets/" (the steps video's asset path is relative to it) and
    // the host program, beside which the widget program is looked for; `autostartFolder`
    // holds the widget's autostart entry (default: "<config home>/autostart").
    HomeWidgetReceiver(QString groupFolder, QString bundleFolder, QString autostartFolder = {});
    ~HomeWidgetReceiver() override;

    static QString groupFolderFromEnvironment();

    QCoro::Task<QVariant> onMethodCall(QString method, QVariant arguments) override;

    // The methods, callable directly (tests, the host).
    void update(const QString& json);
    std::optional<QString> pictureFolder() const;
    bool isPlaced() const;
    bool takeOpened();
    // The widget program: "TavirolWidgetExtension" beside the host, else in the build
    // tree's "../widget_extension/"; none when neither is an executable file.
    std::optional<QString> widgetProgram() const;
    // Places the widget as the system would: starts "TavirolWidgetExtension --show medium"
    // (unless a widget window shows already) and adds it to the session's autostart, so it
    // comes back at the next login. False without the widget program or when it does not
    // start.
    bool requestPin();
    QString autostartEntry() const;
    // True when the video window shows; otherwise the reason.
    QVariant startStepsVideo(const QString& asset);
    void stopStepsVideo();
    bool stepsVideoSupported() const;

    const QString& groupFolder() const { return group_; }

private:
    QString group_;
    QString bundle_;
    QString autostart_;
    std::unique_ptr<QObject> video_;
};

// The host's channel ends by name.
class HostChannelEnds final : public MethodChannelEnds {
public:
    // `launchShortcut`: the quick action the host was started with ("--shortcut TYPE").
    explicit HostChannelEnds(QString bundleFolder, std::optional<QString> launchShortcut = std::nullopt);
    std::shared_ptr<NativeChannelEnd> endOf(const QString& channel) const override;
    AppShortcutsReceiver& appShortcuts() const { return *appShortcuts_; }

private:
    std::shared_ptr<HomeWidgetReceiver> homeWidget_;
    std::shared_ptr<AppShortcutsReceiver> appShortcuts_;
};

}  // namespace tavirol::host
