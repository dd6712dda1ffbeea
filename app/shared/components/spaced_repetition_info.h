#pragma once
// The spaced-repetition sheet's switch: on follows the saved lesson filling mode; turning it
// on saves the mode in the background (the sheet gives the click and the toast).
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class SpacedRepetitionInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
public:
    explicit SpacedRepetitionInfoModel(QObject* parent = nullptr);
    bool enabled() const;
    Q_INVOKABLE void turnOn();

signals:
    void changed();
};

}  // namespace tavirol
