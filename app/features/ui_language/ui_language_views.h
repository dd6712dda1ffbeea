#pragma once
// QML's side of the interface language: the language shown now (the chip), the offered
// languages (the selection screen) and a choice made by the user.
#include "features/ui_language/ui_language_policy.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class UiLanguageViews : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiLanguageViews)
    QML_SINGLETON
    // forLocale of the current interface locale, else English.
    Q_PROPERTY(QString currentTag READ currentTag NOTIFY changed)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    // Whether users may choose the interface language (the welcome screen shows the chip).
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // The offered languages in order: {tag, name, current}.
    Q_PROPERTY(QVariantList offered READ offered NOTIFY changed)
public:
    explicit UiLanguageViews(QObject* parent = nullptr);

    QString currentTag() const;
    QString currentName() const;
    bool enabled() const;
    QVariantList offered() const;

    // A row of the selection screen: haptic and sound, then select with the source `user`;
    // when `page` is still shown, the success toast and the page closes.
    Q_INVOKABLE void choose(const QString& tag, QObject* page);
    // The chip: haptic, then the selection screen.
    Q_INVOKABLE void openSelection();

signals:
    void changed();
};

}  // namespace tavirol
