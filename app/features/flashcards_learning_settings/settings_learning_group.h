#pragma once
// The learning group of the settings: the lesson size as the preferences hold it (unlimited,
// or the words limit after clamping), card types and card display.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class SettingsLearningGroupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool unlimited READ unlimited NOTIFY changed)
    Q_PROPERTY(int wordsLimit READ wordsLimit NOTIFY changed)
public:
    explicit SettingsLearningGroupModel(QObject* parent = nullptr);
    bool unlimited() const;
    int wordsLimit() const;

signals:
    void changed();
};

}  // namespace tavirol
