#pragma once
// Small helpers the term views call from QML.
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class TermViewsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TermViews)
    QML_SINGLETON
public:
    using QObject::QObject;
    // The light markup of a translated text (**bold**, _italic_, [[marked]]) as styled text,
    // the rest escaped.
    Q_INVOKABLE QString inlineRich(const QString& text) const;
    // The colour of the speaking glow's band over a text.
    Q_INVOKABLE QColor shineBandColor(const QColor& primary) const;
};

}  // namespace tavirol
