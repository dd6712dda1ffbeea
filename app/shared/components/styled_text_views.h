#pragma once
// The views of styled text as markup for a Text item (the sentence as StyledText, the
// story as RichText):
// - TextHighlightModel: an example sentence with its term (and every word overlapping it)
//   in bold and every other word underlined; a long press on an underlined word speaks
//   it, looks it up and opens the term sheet, whose add puts the saved term on the list
//   "Highlighted words".
// - StoryTextModel: an audio story's text, the learner's terms highlighted and the sentence
//   being spoken darker; a long press on a word reports it without special characters.
// Words are links "w:<n>"; the view finds the pressed one with Text.linkAt.
#include "shared/helpers/styled_text.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tavirol {

class TextHighlightModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString term READ term WRITE setTerm NOTIFY changed)
    Q_PROPERTY(QString sentence READ sentence WRITE setSentence NOTIFY changed)
    Q_PROPERTY(QColor textColor MEMBER textColor_ NOTIFY changed)
    Q_PROPERTY(QString markup READ markup NOTIFY changed)
    Q_PROPERTY(QVariantList underlinedRanges READ underlinedRanges NOTIFY changed)
public:
    static inline const QString kListName = QStringLiteral("Highlighted words");
    using QObject::QObject;
    QString term() const { return term_; }
    void setTerm(const QString& t);
    QString sentence() const { return sentence_; }
    void setSentence(const QString& s);
    // Rich text whose characters sit at the sentence's own positions (white space kept), the
    // links without an underline: the view draws its own under `underlinedRanges`.
    QString markup() const;
    // [start, end) of every underlined word, as {start, end} maps, in sentence positions.
    QVariantList underlinedRanges() const;
    // The spans as computed (for tests and tools).
    std::vector<TextHighlight::Span> spans() const;
    // The word behind a link, or empty.
    Q_INVOKABLE QString wordOf(const QString& link) const;
    // A long press on the link's word.
    Q_INVOKABLE void longPress(const QString& link);

signals:
    void changed();

private:
    QString term_, sentence_;
    QColor textColor_ = QColor(0x16, 0x16, 0x13);
};

class StoryTextModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString currentSegment READ currentSegment WRITE setCurrentSegment NOTIFY changed)
    Q_PROPERTY(QColor plainColor MEMBER plainColor_ NOTIFY changed)
    Q_PROPERTY(QColor highlightColor MEMBER highlightColor_ NOTIFY changed)
    Q_PROPERTY(QColor currentColor MEMBER currentColor_ NOTIFY changed)
    Q_PROPERTY(QString markup READ markup NOTIFY changed)
public:
    using QObject::QObject;
    QString text() const { return text_; }
    void setText(const QString& t);
    QString currentSegment() const { return segment_; }
    void setCurrentSegment(const QString& s);
    QString markup() const;
    // A long press on the link's word: a light haptic and `wordPressed`.
    Q_INVOKABLE void longPress(const QString& link);

signals:
    void changed();
    void wordPressed(const QString& word, bool highlighted);

private:
    std::vector<StyledTextHelper::Span> spans() const;
    QString text_, segment_;
    QColor plainColor_, highlightColor_, currentColor_;
};

}  // namespace tavirol
