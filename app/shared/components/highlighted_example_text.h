#pragma once
// The example sentence with every occurrence of its term standing out: the sentence cut
// into plain and highlighted spans (the occurrences found by ExampleWordMatcher), and the
// spans as StyledText markup for a Text item.
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tavirol {

namespace HighlightedExample {

struct Span {
    QString text;
    bool highlighted = false;
    bool operator==(const Span&) const = default;
};

// The text cut at the term's occurrences; empty pieces are left out.
std::vector<Span> spans(const QString& text, const QString& term);
// The spans as StyledText: the text escaped, each highlighted span in <font color> and <b>
// when `bold`.
QString markup(const QString& text, const QString& term, const QColor& highlightColor, bool bold);

}  // namespace HighlightedExample

class HighlightedExampleQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HighlightedExample)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString markup(const QString& text, const QString& term, const QColor& highlightColor,
                               bool bold = true) const {
        return HighlightedExample::markup(text, term, highlightColor, bold);
    }
};

}  // namespace tavirol
