#pragma once
// What the QML singleton `I18n` (I18n.qml) reads: the current locale and the translation
// of a key. The singleton reads `locale` inside every translation, so a binding that
// translates re-evaluates when the interface language changes.
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class I18nBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
public:
    explicit I18nBackend(QObject* parent = nullptr);

    QString locale() const;
    Q_INVOKABLE QString translate(const QString& key) const;
    // The text of the key in sentence case: first letter upper, the rest lower.
    Q_INVOKABLE QString translateCapitalized(const QString& key) const;
    Q_INVOKABLE QString translateWith(const QString& key, const QStringList& args) const;
    Q_INVOKABLE QString translatePlural(const QString& key, double count, const QStringList& args) const;

signals:
    void localeChanged();
};

}  // namespace tavirol
