#pragma once
// The small picture of a deck term, looked up by the slug of its English equivalent: the
// file when the kept lookup found one, else "" (nothing is drawn).
#include "base/di/pod_family.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class PublicDeckTermPicture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString english READ english WRITE setEnglish NOTIFY changed)
    Q_PROPERTY(QUrl file READ file NOTIFY changed)
public:
    explicit PublicDeckTermPicture(QObject* parent = nullptr) : QObject(parent) {}
    QString english() const { return english_; }
    void setEnglish(const QString& english);
    QUrl file() const { return file_; }

signals:
    void changed();

private:
    void read();
    QString english_;
    QString slug_;
    QUrl file_;
    FamilySubscription subscription_;
    DevLogger log_{QStringLiteral("public_deck_term_picture")};
};

}  // namespace tavirol
