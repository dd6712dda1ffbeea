#pragma once
// What the widget window takes from the desktop: its colour scheme, and the opening of a
// link with the desktop's URL handler (as the phone's system opens the application on a
// tap on the widget).
#include <QDBusVariant>
#include <QObject>
#include <QUrl>
#include <optional>

namespace tavirol::widget {

// The desktop's colour scheme: dark or light, and when it changes.
class ColorScheme : public QObject {
    Q_OBJECT
public:
    ~ColorScheme() override = default;
    virtual bool dark() const = 0;
signals:
    void changed();
};

// The freedesktop settings portal's "org.freedesktop.appearance" "color-scheme" (1 dark,
// 2 light) and its changes; with no portal or no preference (0), the application palette:
// a dark window colour is a dark scheme.
class DesktopColorScheme final : public ColorScheme {
    Q_OBJECT
public:
    DesktopColorScheme();
    bool dark() const override;
    // The portal's value read as a scheme: true dark, false light, none for no preference.
    static std::optional<bool> fromPortalValue(uint value);
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setPortal(std::optional<bool> portal);
    std::optional<bool> portal_;
    bool last_ = false;
};

// Opens links with the desktop's handler.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

}  // namespace tavirol::widget
