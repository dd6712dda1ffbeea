/*
 * Answers whether the desktop is dark and signals when that changes. The constructor asks the
 * settings portal once and subscribes to its changes. Later portal signals and the application's
 * palette events both end in setPortal, which emits only when the result differs from last_. The
 * palette decides as long as the portal gives no preference.
 */
#include "desktop_look.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace tavirol::widget {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants.
uint unwrap(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A value that is no number becomes 0, which is then read as no preference.
    return value.toUInt();
}

bool paletteIsDark() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so 127 still counts as dark and 128 as light.
    return window.lightness() < 128;
}

}  // namespace

DesktopColorScheme::DesktopColorScheme() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettings, QStringLiteral("Read"));
        read << kAppearance << kColorScheme;
        // Blocks for two seconds at most; after an error or a timeout portal_ stays empty and the
        // palette decides.
        const QDBusMessage answer = bus.call(read, QDBus::Block, 2000);
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
            portal_ = fromPortalValue(unwrap(answer.arguments().first()));
        bus.connect(kPortalService, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }
    if (qApp) qApp->installEventFilter(this);
    // Set after the portal has answered, so that the first later notice is compared with the real
    // starting scheme.
    last_ = dark();
}

std::optional<bool> DesktopColorScheme::fromPortalValue(uint value) {
    if (value == 1) return true;
    if (value == 2) return false;
    return std::nullopt;
}

bool DesktopColorScheme::dark() const { return portal_ ? *portal_ : paletteIsDark(); }

void DesktopColorScheme::setPortal(std::optional<bool> portal) {
    portal_ = portal;
    const bool now = dark();
    if (now == last_) return;
    last_ = now;
    emit changed();
}

void DesktopColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != kAppearance || key != kColorScheme) return;
    setPortal(fromPortalValue(unwrap(value.variant())));
}

bool DesktopColorScheme::eventFilter(QObject* watched, QEvent* event) {
    // Passing portal_ back unchanged just works the scheme out again: a portal preference still
    // wins, and without one the new palette can flip the result.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) setPortal(portal_);
    return QObject::eventFilter(watched, event);
}

bool DesktopUrlOpener::open(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace tavirol::widget
