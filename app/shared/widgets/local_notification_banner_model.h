#pragma once
// The in-window stand-in for the desktop notification server: the last notification that
// fell due shows as a banner atop the root view for 8 seconds; a click is the tap.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class LocalNotificationBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QUrl picture READ picture NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
public:
    explicit LocalNotificationBannerModel(QObject* parent = nullptr);
    bool isShown() const { return id_ >= 0; }
    const QString& title() const { return title_; }
    const QString& body() const { return body_; }
    const QUrl& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isEmpty(); }
    Q_INVOKABLE void tap();
    Q_INVOKABLE void dismiss();
    // What the banners ask for (also called by the screen test).
    void show(qint64 id, const QString& title, const QString& body, const QString& picture);
signals:
    void changed();

private:
    void hide(qint64 id);
    qint64 id_ = -1;
    QString title_;
    QString body_;
    QUrl picture_;
    QTimer timer_;
};

}  // namespace tavirol
