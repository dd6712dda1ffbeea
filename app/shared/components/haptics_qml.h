#pragma once
// QML's haptics: `AppHaptics.selectionClick()` and the other impacts, each honouring the
// user's vibration switch.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class AppHapticsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppHaptics)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void lightImpact() const;
    Q_INVOKABLE void mediumImpact() const;
    Q_INVOKABLE void heavyImpact() const;
    Q_INVOKABLE void selectionClick() const;
    Q_INVOKABLE void error() const;
};

}  // namespace tavirol
