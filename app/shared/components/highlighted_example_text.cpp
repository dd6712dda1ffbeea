/*
 * Turns a sentence into a styled string in two passes: spans walks the ranges ExampleWordMatcher
 * finds and cuts the text at them, then markup escapes each span by itself and puts the tags round
 * the result.
 */
#include "shared/components/highlighted_example_text.h"

#include "shared/utils/example_word_matcher.h"

namespace tavirol::HighlightedExample {

std::vector<Span> spans(const QString& text, const QString& term) {
    std::vector<Span> out;
    int position = 0;
    for (const TextRange& range : ExampleWordMatcher::find(text, term)) {
        if (range.start > position) out.push_back({text.mid(position, range.start - position), false});
        if (range.end > range.start) out.push_back({text.mid(range.start, range.end - range.start), true});
        // The cursor never moves back. A range 3 to 6 in ten characters gives plain 0-3,
        // highlighted 3-6 and plain 6-10.
        position = std::max(position, range.end);
    }
    if (position < text.size()) out.push_back({text.mid(position), false});
    return out;
}

QString markup(const QString& text, const QString& term, const QColor& highlightColor, bool bold) {
    QString out;
    // StyledText keeps runs of spaces and line breaks only as entities and <br>.
    const auto escape = [](const QString& s) {
        // Escaping must come first; afterwards it would turn the line-break tags into visible
        // text.
        QString e = s.toHtmlEscaped();
        e.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        return e;
    };
    for (const Span& span : spans(text, term)) {
        if (!span.highlighted) {
            out += escape(span.text);
            continue;
        }
        QString piece = escape(span.text);
        if (bold) piece = QLatin1String("<b>") + piece + QLatin1String("</b>");
        // An invalid colour leaves the span without a font tag. Both values go into one arg call,
        // so a "%1" within the sentence stays as it is.
        if (highlightColor.isValid())
            piece = QStringLiteral("<font color=\"%1\">%2</font>").arg(highlightColor.name(QColor::HexArgb), piece);
        out += piece;
    }
    return out;
}

}  // namespace tavirol::HighlightedExample
