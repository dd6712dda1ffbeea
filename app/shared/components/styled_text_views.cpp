/*
 * Renders two kinds of text as markup for QML and finds the word behind a pressed link. A link
 * carries only the running number of its pressable span; the press handlers compute the spans
 * again and count to that number. Markup and lookup must therefore number the same spans in the
 * same order. The property setters share one change signal, on which the view reads the derived
 * values again. A press in the example sentence leads on to audio, dictionary and term sheet,
 * while the story model only reports the word.
 */
#include "shared/components/styled_text_views.h"

#include "services/logger/logger_service.h"
#include "shared/components/term_actions.h"
#include "shared/helpers/app_haptics.h"
#include "shared/utils/example_word_matcher.h"

#include <QPointer>
#include <QTimer>

namespace tavirol {

namespace {

const DevLogger& styledTextViewsLog() {
    static const DevLogger logger(QStringLiteral("styled_text"));
    return logger;
}

// `w:12` gives 12; another prefix or a tail that is not a number gives -1. Callers count from 0,
// so -1 matches no word.
int linkIndex(const QString& link) {
    if (!link.startsWith(QStringLiteral("w:"))) return -1;
    bool ok = false;
    const int n = link.mid(2).toInt(&ok);
    return ok ? n : -1;
}

QString link(int index, const QString& inner) {
    // The number goes in first because a chained arg() scans the earlier result again. The text
    // comes last, so a `%1` of its own is left alone.
    return QStringLiteral("<a href=\"w:%1\" style=\"text-decoration:none\">%2</a>").arg(index).arg(inner);
}

QString coloured(const QColor& c, const QString& inner) {
    return QStringLiteral("<font color=\"%1\">%2</font>").arg(c.name(QColor::HexArgb), inner);
}

}  // namespace

void TextHighlightModel::setTerm(const QString& t) {
    // Assigning the same value stays silent, which spares the bindings a needless rebuild of the
    // markup.
    if (t == term_) return;
    term_ = t;
    emit changed();
}

void TextHighlightModel::setSentence(const QString& s) {
    if (s == sentence_) return;
    sentence_ = s;
    emit changed();
}

// The matcher finds where the term occurs, and the helper then splits the sentence around those
// ranges into plain, bold and underlined spans.
std::vector<TextHighlight::Span> TextHighlightModel::spans() const {
    std::vector<TextHighlight::Range> ranges;
    for (const auto& r : ExampleWordMatcher::find(sentence_, term_)) ranges.emplace_back(r.start, r.end);
    return TextHighlight::spans(sentence_, ranges);
}

QString TextHighlightModel::markup() const {
    QString out;
    int n = 0;
    for (const auto& s : spans()) {
        const QString text = s.text.toHtmlEscaped();
        switch (s.look) {
        case TextHighlight::Look::plain: out += text; break;
        case TextHighlight::Look::bold: out += QStringLiteral("<b>") + text + QStringLiteral("</b>"); break;
        case TextHighlight::Look::underlined: out += link(n, coloured(textColor_, text)); break;
        }
        // Only underlined spans use up a number, as in wordOf(). Spans that are underlined, plain,
        // bold and underlined get the links `w:0` and `w:1`.
        if (s.look == TextHighlight::Look::underlined) ++n;
    }
    // Without pre-wrap, runs of spaces would collapse and the displayed characters would drift
    // from the positions in underlinedRanges().
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + out + QStringLiteral("</span>");
}

QVariantList TextHighlightModel::underlinedRanges() const {
    QVariantList out;
    // Advances over every span by its unescaped length, so an `&` counts as one character here
    // although the markup spells it with five. A plain span of 4 followed by an underlined one of
    // 3 gives start 4 and end 7.
    qsizetype at = 0;
    for (const auto& s : spans()) {
        if (s.look == TextHighlight::Look::underlined)
            out << QVariantMap{{QStringLiteral("start"), at}, {QStringLiteral("end"), at + s.text.size()}};
        at += s.text.size();
    }
    return out;
}

QString TextHighlightModel::wordOf(const QString& l) const {
    const int index = linkIndex(l);
    int n = 0;
    for (const auto& s : spans()) {
        if (s.look != TextHighlight::Look::underlined) continue;
        if (n++ == index) return s.text;
    }
    return {};
}

void TextHighlightModel::longPress(const QString& l) {
    const QString word = wordOf(l);
    if (word.isEmpty()) return;
    try {
        const auto course = currentSpeakingCoursePod().current();
        // With no course there is no language to speak or look up in, so the press ends before the
        // haptic.
        if (!course) return;
        appHapticsPod().selectionClick();
        learningAudioPod().textToSpeechCached(word, *course);
        // The result may be empty; it is passed on as it is, and the sheet then has only the text
        // to go by.
        const auto entry = dictionaryLookupPod().findTermByText(word, course->learningLanguage);
        QPointer<TextHighlightModel> self(this);
        // In a microtask, while the view still exists.
        QTimer::singleShot(0, this, [self, word, entry] {
            if (!self) return;
            // Both are captured by value in the callback below, which can run long after this
            // lambda has returned.
            const auto sheet = termViewSheetPod.get();
            const auto adder = wordListAdderPod.get();
            OpenTermViewSheetParams params;
            params.context = self.data();
            params.text = word;
            params.dictionaryWordId = entry;
            params.onSuccessAddition = [sheet, adder](const WordIsar& saved) {
                // A QCoro task starts at the call and runs on after its Task object is destroyed,
                // so dropping it here does not cancel the add.
                auto adding = adder->addTermsToWordListByName({saved}, kListName, WordListSource::createdByApp);
                Q_UNUSED(adding);  // not awaited: the sheet closes at once
                sheet->closeTermViewSheet();
            };
            sheet->openTermViewSheet(std::move(params));
        });
    } catch (const std::exception& e) {
        styledTextViewsLog().error(QStringLiteral("Long press on a word failed: ") + e.what());
    }
}

void StoryTextModel::setText(const QString& t) {
    if (t == text_) return;
    text_ = t;
    emit changed();
}

void StoryTextModel::setCurrentSegment(const QString& s) {
    if (s == segment_) return;
    segment_ = s;
    emit changed();
}

std::vector<StyledTextHelper::Span> StoryTextModel::spans() const {
    // An empty segment is passed on as none, not as an empty text to look for.
    return StyledTextHelper::highlightText(text_, segment_.isEmpty() ? std::nullopt : std::optional<QString>(segment_));
}

QString StoryTextModel::markup() const {
    QString out;
    int n = 0;
    for (const auto& s : spans()) {
        const QColor c = s.look == StyledTextHelper::Look::highlight ? highlightColor_
                         : s.look == StyledTextHelper::Look::current ? currentColor_
                                                                     : plainColor_;
        const QString text = coloured(c, s.text.toHtmlEscaped());
        // links without an underline: the story's words are pressable, not marked
        out += s.tappable ? QStringLiteral("<a href=\"w:%1\" style=\"text-decoration:none\">%2</a>").arg(n).arg(text)
                          : text;
        // Counts tappable spans only; longPress() repeats this count to find the word.
        if (s.tappable) ++n;
    }
    return out;
}

void StoryTextModel::longPress(const QString& l) {
    const int index = linkIndex(l);
    int n = 0;
    for (const auto& s : spans()) {
        if (!s.tappable) continue;
        // The increment sits inside the comparison so that spans passed over are counted too:
        // `w:2` reports the third tappable span. A malformed link matches none, and no signal is
        // sent.
        if (n++ != index) continue;
        appHapticsPod().lightImpact();
        // Sends the span's `word`, not the `text` shown in the markup.
        emit wordPressed(s.word, s.highlighted);
        return;
    }
}

}  // namespace tavirol
