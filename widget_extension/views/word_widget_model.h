#pragma once
// What WordWidgetView draws for one entry in one family: every decision (which layout,
// which lines, the buttons, the picture, the colours) is made here; the view lays it out.
#include "timeline/word_entry.h"
#include "views/word_widget.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavirol::widget {

class WordStore;
struct WidgetTexts;

class WordWidgetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the widget program")

    Q_PROPERTY(QString family READ family NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(bool hasWord READ hasWord NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString transcription READ transcription NOTIFY changed)
    Q_PROPERTY(QString translation READ translation NOTIFY changed)
    Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
    Q_PROPERTY(QString soundName READ soundName NOTIFY changed)
    Q_PROPERTY(bool showButtons READ showButtons NOTIFY changed)
    Q_PROPERTY(bool showListen READ showListen NOTIFY changed)
    Q_PROPERTY(bool containerBackground READ containerBackground NOTIFY changed)
    Q_PROPERTY(int margin READ margin NOTIFY changed)
    Q_PROPERTY(int padding READ padding NOTIFY changed)
    Q_PROPERTY(bool rounded READ rounded NOTIFY changed)
    Q_PROPERTY(QString wordLineText READ wordLineText NOTIFY changed)
    Q_PROPERTY(qreal wordLineWidth READ wordLineWidth NOTIFY changed)
    Q_PROPERTY(qreal wordLineHeight READ wordLineHeight NOTIFY changed)
    Q_PROPERTY(QString inlineText READ inlineText NOTIFY changed)
    Q_PROPERTY(QString brand READ brand CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)
    Q_PROPERTY(QString previousLabel READ previousLabel NOTIFY changed)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY changed)
    Q_PROPERTY(QString listenLabel READ listenLabel NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor NOTIFY changed)
    Q_PROPERTY(QColor transcriptionColor READ transcriptionColor NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)
    Q_PROPERTY(QColor buttonCircleColor READ buttonCircleColor NOTIFY changed)

public:
    // Sizes of the word line: the prefix and the text, and how far the line may shrink.
    static constexpr qreal kPrefixPixels = 14;
    static constexpr qreal kTextPixels = 22;
    static constexpr qreal kSmallestScale = 0.6;
    static constexpr int kWordLineMostLines = 2;
    // The layouts' measures: the framework's content margins, the round buttons, the
    // spacing in a row, the medium layout's picture and its gap.
    static constexpr int kContentMargin = 16;
    static constexpr int kOldMargin = 14;
    static constexpr int kButtonSide = 28;
    static constexpr int kRowSpacing = 6;
    static constexpr int kPictureSide = 110;
    static constexpr int kPictureGap = 14;

    WordWidgetModel(const WordStore& store, const WidgetTexts& texts, QObject* parent = nullptr);

    void show(const WordEntry& entry, WidgetFamily family, int osVersion, bool dark);

    const WordEntry& entry() const { return entry_; }
    WidgetFamily widgetFamily() const { return family_; }
    int osVersion() const { return osVersion_; }

    QString family() const { return WidgetFamilies::shortName(family_); }
    bool dark() const { return dark_; }
    bool hasWord() const { return entry_.word.has_value(); }
    QString text() const { return hasWord() ? entry_.word->text : QString(); }
    QString transcription() const { return hasWord() ? entry_.word->transcription.value_or(QString()) : QString(); }
    QString translation() const { return hasWord() ? entry_.word->translation : QString(); }
    QUrl pictureUrl() const { return pictureUrl_; }
    bool hasPicture() const { return !pictureUrl_.isEmpty(); }
    QString soundName() const { return soundName_; }
    bool showButtons() const;
    bool showListen() const { return osVersion_ >= WordWidget::kButtonsVersion && !soundName_.isEmpty(); }
    bool containerBackground() const { return osVersion_ >= WordWidget::kButtonsVersion; }
    // The inner margin of the small and medium layouts before the container background.
    int margin() const;
    // The room between the edge and the content: the framework's content margins with the
    // container background, else the margin; none for the accessories.
    int padding() const;
    // Whether the small and medium widgets draw their rounded corners (a picture does; a
    // window without transparency does not).
    bool rounded() const { return rounded_; }
    void setRounded(bool rounded);
    // The word line fitted to the width the layout leaves it.
    QString wordLineText() const { return wordLine(wordLineWidth()); }
    qreal wordLineWidth() const;
    // The height of the fitted word line (at most two lines).
    qreal wordLineHeight() const;
    QString inlineText() const;
    QString brand() const { return QStringLiteral("Tavirol"); }
    QString emptyTitle() const;
    QString emptyHint() const;
    QString previousLabel() const;
    QString nextLabel() const;
    QString listenLabel() const;
    QColor backgroundColor() const;
    QColor primaryColor() const;
    QColor secondaryColor() const;
    QColor transcriptionColor() const;
    QColor accentColor() const;
    QColor buttonCircleColor() const;

    // The word line as rich text ("(der) " in the prefix size, then the text), at the
    // largest scale down to 60 % at which it fits `width` in two lines.
    Q_INVOKABLE QString wordLine(qreal width) const;
    // The scale the word line takes at `width`.
    qreal wordLineScale(qreal width) const;

    // The buttons and a tap elsewhere, for the window that shows the widget.
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void speak();
    Q_INVOKABLE void open();

signals:
    void changed();
    void previousRequested();
    void nextRequested();
    void speakRequested(const QString& sound);
    void openRequested();

private:
    QString wordLineAt(qreal scale) const;
    bool accessory() const { return WidgetFamilies::isAccessory(family_); }

    const WordStore& store_;
    const WidgetTexts& texts_;
    WordEntry entry_;
    WidgetFamily family_ = WidgetFamily::SystemSmall;
    int osVersion_ = WordWidget::kButtonsVersion;
    bool dark_ = false;
    bool rounded_ = true;
    QUrl pictureUrl_;
    QString soundName_;
};

}  // namespace tavirol::widget
