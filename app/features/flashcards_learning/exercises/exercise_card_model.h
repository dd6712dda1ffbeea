#pragma once
// The common part of the exercise cards' view models: the card they show, found in the
// lesson stack by its key, and whether it is the top card. A change of card resets the
// exercise; the engine gets the answer through lessonEnginePod.
#include "shared/managers/repetition_word_card.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class FlashcardsStackModel;

class ExerciseCardModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString cardKey READ cardKey WRITE setCardKey NOTIFY cardChanged)
    Q_PROPERTY(QObject* stack READ stack WRITE setStack NOTIFY cardChanged)
    Q_PROPERTY(bool isTop READ isTop WRITE setTop NOTIFY topChanged)
public:
    using QObject::QObject;
    QString cardKey() const { return key_; }
    void setCardKey(const QString& key);
    QObject* stack() const;
    void setStack(QObject* stack);
    bool isTop() const { return top_; }
    void setTop(bool top);
    const CardRef& card() const { return card_; }
    // Shows this card (tests, or the stack lookup).
    void setCard(CardRef card);

signals:
    void cardChanged();
    void topChanged();

protected:
    virtual void cardReplaced() = 0;
    virtual void topReplaced() {}

private:
    void lookUp();
    QString key_;
    QPointer<FlashcardsStackModel> stack_;
    CardRef card_;
    bool top_ = false;
};

}  // namespace tavirol
