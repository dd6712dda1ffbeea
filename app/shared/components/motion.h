#pragma once
// QML's view of the platform's reduced-motion request: `Motion.reduced`. Illustrations
// stop their clocks and count-ups show their end values while it is true.
#include "platform/reduced_motion.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class MotionQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)
public:
    explicit MotionQml(QObject* parent = nullptr);
    bool reduced() const;

signals:
    void reducedChanged();

private:
    std::shared_ptr<ReducedMotion> source_;
};

}  // namespace tavirol
