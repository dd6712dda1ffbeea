#pragma once
// The bought sheet's share: renders the picture of the new item at 3x, builds the treats
// share card around it and shares it. One share at a time; the picture is released on
// every path.
#include "services/logger/logger_service.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class TreatsBoughtShare : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    explicit TreatsBoughtShare(QObject* parent = nullptr);
    ~TreatsBoughtShare() override;
    bool running() const { return running_; }
    // Shares the picture with the item's name; nothing when a share runs or the picture is
    // not laid out yet.
    Q_INVOKABLE void share(QQuickItem* picture, const QString& itemName);

signals:
    void runningChanged();

private:
    QCoro::Task<void> run(QPointer<QQuickItem> picture, QString itemName);
    void setRunning(bool running);

    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("treats")};
};

}  // namespace tavirol
