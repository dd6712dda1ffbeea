#pragma once
// A template text with its value in bold: every "{}" of the template is replaced by the
// value at weight 700 in the value colour, the rest keeps the surrounding style. Templates
// meant for it are translated with the single argument "{}", so the placeholder survives.
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <utility>
#include <vector>

namespace tavirol {

// The parts in order; the bold ones are the value.
struct BoldFilledPart {
    QString text;
    bool bold = false;
    bool operator==(const BoldFilledPart&) const = default;
};
std::vector<BoldFilledPart> boldFilledParts(const QString& templateText, const QString& value);

// The parts as styled text for a Text item (escaped, the value bold in its colour).
QString boldFilledSpan(const QString& templateText, const QString& value,
                       const QColor& valueColor = QColor::fromRgba(0xFF161613));

class BoldFilledQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BoldFilled)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString span(const QString& templateText, const QString& value, const QColor& valueColor) const {
        return boldFilledSpan(templateText, value, valueColor);
    }
};

}  // namespace tavirol
