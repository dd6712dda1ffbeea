#pragma once
// The learning group of the settings: the lesson size (its value text), card types and card
// display. The value is "Unlimited" when unlimited lessons are on or the stored limit is 0,
// else the stored limit in words.
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <cstdint>

namespace tavirol {

class SettingsLearningGroupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool unlimited READ unlimited NOTIFY changed)
    Q_PROPERTY(int wordsLimit READ wordsLimit NOTIFY changed)
    Q_PROPERTY(QString lessonsValue READ lessonsValue NOTIFY changed)
public:
    explicit SettingsLearningGroupModel(QObject* parent = nullptr);
    // Unlimited lessons, or a stored limit of 0.
    bool unlimited() const;
    int wordsLimit() const;
    QString lessonsValue() const;
    static QString lessonsValueFor(bool unlimitedSession, std::int64_t storedLimit);

    // A tap on a row: the selection haptic, then the page of the route.
    Q_INVOKABLE void open(const QString& route);

signals:
    void changed();

private:
    bool unlimitedSession_ = true;
    std::int64_t limit_ = 25;
    void take();
};

}  // namespace tavirol
