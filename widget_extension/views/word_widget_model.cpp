/*
 * Turns one timeline entry into the values the QML view binds to. The show method stores the entry
 * and its surroundings, looks up the picture and sound, and then announces everything with one
 * signal; the getters compute their answers from that state when asked. The word line is the
 * costly part: its width follows from the layout, and trial layouts find the scale that fits. User
 * actions change nothing here and leave as signals.
 */
#include "word_widget_model.h"

#include "store/word_store.h"
#include "texts/widget_texts.h"
#include "views/symbol_images.h"

#include <QFont>
#include <cmath>
#include <QGuiApplication>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace tavirol::widget {

namespace {

// The colour table: light and dark values.
QColor byStyle(bool dark, const char* light, const char* darkValue) { return QColor(QLatin1String(dark ? darkValue : light)); }

struct LineMeasure {
    int lines = 0;
    // The height of the first `most` lines.
    qreal height = 0;
};

// Lays the text out in a throwaway document and counts all its lines, while the height stops
// growing after the first `most`. The count can therefore exceed `most`, which is how callers
// detect text that doesn't fit.
LineMeasure measureLines(const QString& html, qreal width, int most) {
    QTextDocument document;
    document.setDefaultFont(QGuiApplication::font());
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(width);
    (void)document.size();  // lays the text out
    LineMeasure measure;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout) continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            // A line's rectangle is relative to its block, so the block's position is added to get
            // the distance from the top.
            if (measure.lines < most) measure.height = layout->position().y() + layout->lineAt(i).rect().bottom();
            ++measure.lines;
        }
    }
    return measure;
}

}  // namespace

// Both arguments are kept as references and must outlive the model.
WordWidgetModel::WordWidgetModel(const WordStore& store, const WidgetTexts& texts, QObject* parent)
    : QObject(parent), store_(store), texts_(texts) {}

void WordWidgetModel::show(const WordEntry& entry, WidgetFamily family, int osVersion, bool dark) {
    entry_ = entry;
    family_ = family;
    osVersion_ = osVersion;
    dark_ = dark;
    // Cleared first, so an entry without a word, picture or sound doesn't keep those of the entry
    // before.
    pictureUrl_ = QUrl();
    soundName_.clear();
    if (entry_.word) {
        // Files are looked up at every build: one added or removed since is seen now.
        if (const auto picture = store_.existingPictureFile(*entry_.word); picture && QImageReader(*picture).canRead())
            pictureUrl_ = QUrl(RoundedPictures::sourceFor(*picture));
        soundName_ = store_.existingSoundName(*entry_.word).value_or(QString());
    }
    // Emitted after all fields are set, since bindings read the getters again at once and would
    // otherwise mix old and new values.
    emit changed();
}

bool WordWidgetModel::showButtons() const { return hasWord() && osVersion_ >= WordWidget::kButtonsVersion && !accessory(); }

int WordWidgetModel::margin() const { return containerBackground() || accessory() ? 0 : kOldMargin; }

// For a small widget, version 16 gives 14 and version 17 gives 16.
int WordWidgetModel::padding() const {
    if (accessory()) return 0;
    return containerBackground() ? kContentMargin : margin();
}

void WordWidgetModel::setRounded(bool rounded) {
    // The signal makes every binding on the model evaluate again, so an unchanged value stays
    // silent.
    if (rounded_ == rounded) return;
    rounded_ = rounded;
    emit changed();
}

// A medium widget on version 17 with picture and sound has 360 - 32 - 124 - 34 = 170 left. The
// floor of 1 keeps the width positive for the layout.
qreal WordWidgetModel::wordLineWidth() const {
    qreal width = WidgetFamilies::pointSize(family_).width() - 2 * padding();
    if (family_ == WidgetFamily::SystemMedium && !pictureUrl_.isEmpty()) width -= kPictureSide + kPictureGap;
    if (showListen()) width -= kButtonSide + kRowSpacing;
    return std::max<qreal>(width, 1);
}

QString WordWidgetModel::inlineText() const {
    return hasWord() ? entry_.word->text + QStringLiteral(" · ") + entry_.word->translation : texts_.name;
}

QString WordWidgetModel::emptyTitle() const { return texts_.emptyTitle; }
QString WordWidgetModel::emptyHint() const { return texts_.emptyHint; }
QString WordWidgetModel::previousLabel() const { return texts_.previous; }
QString WordWidgetModel::nextLabel() const { return texts_.next; }
QString WordWidgetModel::listenLabel() const { return texts_.listen; }

QColor WordWidgetModel::backgroundColor() const {
    if (accessory()) return Qt::transparent;
    return byStyle(dark_, "#FFFFFF", "#161C33");
}
// The accessories use the system's text colours.
QColor WordWidgetModel::primaryColor() const {
    if (accessory()) return dark_ ? QColor(Qt::white) : QColor(Qt::black);
    return byStyle(dark_, "#050C26", "#FFFFFF");
}
QColor WordWidgetModel::secondaryColor() const {
    if (accessory()) return dark_ ? QColor(0xEB, 0xEB, 0xF5, 0x99) : QColor(0x3C, 0x3C, 0x43, 0x99);
    return byStyle(dark_, "#4D5573", "#B9C2E8");
}
QColor WordWidgetModel::transcriptionColor() const {
    if (accessory()) return secondaryColor();
    return byStyle(dark_, "#7B83A3", "#8E97BD");
}
QColor WordWidgetModel::accentColor() const { return byStyle(dark_, "#2F54E2", "#8298EE"); }
QColor WordWidgetModel::buttonCircleColor() const { return byStyle(dark_, "#EBEEFD", "#26305A"); }

QString WordWidgetModel::wordLineAt(qreal scale) const {
    if (!entry_.word) return {};
    // Four significant digits keep rounding noise out of the markup: 22 at scale 0.95 is written
    // as 20.9.
    const auto size = [scale](qreal pixels) { return QString::number(pixels * scale, 'g', 4); };
    QString html;
    const QString prefix = entry_.word->prefix.value_or(QString());
    if (!prefix.isEmpty())
        html += QStringLiteral("<span style=\"font-size:%1px;font-weight:400\">(%2) </span>")
                    .arg(size(kPrefixPixels), prefix.toHtmlEscaped());
    // Escaping makes "<" or "&" in a word show as typed. Both values go into a single arg call, so
    // a "%1" inside the word is not taken for a placeholder.
    html += QStringLiteral("<span style=\"font-size:%1px;font-weight:600\">%2</span>")
                .arg(size(kTextPixels), entry_.word->text.toHtmlEscaped());
    return html;
}

// Tries 1.0, 0.95 and so on down to 0.65, at most eight layouts. The 1e-9 absorbs the error that
// repeated subtraction builds up, so 0.6 is not tried as a ninth step.
qreal WordWidgetModel::wordLineScale(qreal width) const {
    if (!entry_.word || width <= 0) return 1.0;
    // From the full size down in steps of 5 %, the first that fits in two lines.
    for (qreal scale = 1.0; scale > kSmallestScale + 1e-9; scale -= 0.05)
        if (measureLines(wordLineAt(scale), width, kWordLineMostLines).lines <= kWordLineMostLines) return scale;
    // Returned without measuring, so a very long word may still need more than two lines at this
    // scale.
    return kSmallestScale;
}

QString WordWidgetModel::wordLine(qreal width) const { return wordLineAt(wordLineScale(width)); }

qreal WordWidgetModel::wordLineHeight() const {
    if (!entry_.word) return 0;
    const qreal width = wordLineWidth();
    // Measures the same markup at the same width as wordLineText, so height and text agree. Lines
    // beyond the second add nothing, and rounding up avoids cutting off a fraction of a pixel.
    return std::ceil(measureLines(wordLine(width), width, kWordLineMostLines).height);
}

void WordWidgetModel::previous() { emit previousRequested(); }
void WordWidgetModel::next() { emit nextRequested(); }
void WordWidgetModel::speak() {
    // Without a sound file the call does nothing.
    if (!soundName_.isEmpty()) emit speakRequested(soundName_);
}
void WordWidgetModel::open() { emit openRequested(); }

}  // namespace tavirol::widget
