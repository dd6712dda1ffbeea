/*
 * Converts the parsed spans of a lightly marked text into styled text for QML, and passes the
 * shine colour on from its look helper.
 */
#include "features/term_view/term_views_qml.h"

#include "features/term_view/speaking_shine.h"
#include "shared/helpers/styled_text.h"

namespace tavirol {

QString TermViewsQml::inlineRich(const QString& text) const {
    QString out;
    for (const auto& span : InlineFormattedTextParser::parse(text, false)) {
        // Escaped before the tags are added, so an angle bracket in the text shows as a character
        // while the tags below take effect.
        const QString escaped = span.text.toHtmlEscaped();
        switch (span.style) {
            case InlineFormattedTextParser::SpanStyle::bold: out += QStringLiteral("<b>") + escaped + QStringLiteral("</b>"); break;
            case InlineFormattedTextParser::SpanStyle::italic: out += QStringLiteral("<i>") + escaped + QStringLiteral("</i>"); break;
            // Marked and base spans have no colour here and come out bold.
            case InlineFormattedTextParser::SpanStyle::primary:
            case InlineFormattedTextParser::SpanStyle::base: out += QStringLiteral("<b>") + escaped + QStringLiteral("</b>"); break;
            case InlineFormattedTextParser::SpanStyle::inherit: out += escaped; break;
        }
    }
    return out;
}

QColor TermViewsQml::shineBandColor(const QColor& primary) const { return SpeakingShineLook::bandColor(primary); }

}  // namespace tavirol
