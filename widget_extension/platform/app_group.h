#pragma once
// The app-group storage that the widget program shares with the application: a folder
// with the defaults file and the picture and sound folders.
//
//   <group>/defaults.json          one JSON object of keys ("home_widget_json" from the
//                                  application, "home_widget_offset" from this program)
//   <group>/defaults.lock          the QLockFile every writer of defaults.json holds
//   <group>/home_widget_pictures/  <group>/home_widget_sounds/
//
// The group folder is $TAVIROL_APP_GROUP_DIR, else "<generic data>/<app group id>".
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

namespace tavirol::widget {

class AppGroup {
public:
    virtual ~AppGroup() = default;

    // The container folder, or none when the group has none.
    virtual std::optional<QString> containerFolder() const = 0;
    // Every key of the shared defaults; none when they cannot be opened (no container, an
    // unreadable file).
    virtual std::optional<QJsonObject> readDefaults() const = 0;
    // Reads the defaults, lets `change` edit them and writes them back, while no other
    // writer of any process can come between. False, with nothing written, when the
    // defaults cannot be opened or written.
    virtual bool changeDefaults(const std::function<void(QJsonObject&)>& change) = 0;
};

// The app group in a folder of the file system.
class FolderAppGroup final : public AppGroup {
public:
    explicit FolderAppGroup(QString folder);

    // $TAVIROL_APP_GROUP_DIR, else "<generic data location>/<app group id>".
    static QString folderFromEnvironment();

    std::optional<QString> containerFolder() const override;
    std::optional<QJsonObject> readDefaults() const override;
    bool changeDefaults(const std::function<void(QJsonObject&)>& change) override;

    const QString& folder() const { return folder_; }

private:
    QString folder_;
};

}  // namespace tavirol::widget
