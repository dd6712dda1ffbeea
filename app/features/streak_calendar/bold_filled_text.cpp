/*
 * Cuts a template at its "{}" marks, puts the value between the pieces, and renders the result as
 * rich text with the value bold and coloured.
 */
#include "features/streak_calendar/bold_filled_text.h"

namespace tavirol {

std::vector<BoldFilledPart> boldFilledParts(const QString& templateText, const QString& value) {
    // "{} days" splits into an empty piece and " days"; the empty one is skipped, leaving the bold
    // value and " days".
    const QStringList pieces = templateText.split(QStringLiteral("{}"));
    std::vector<BoldFilledPart> parts;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].isEmpty()) parts.push_back({pieces[i], false});
        if (i + 1 < pieces.size()) parts.push_back({value, true});
    }
    return parts;
}

QString boldFilledSpan(const QString& templateText, const QString& value, const QColor& valueColor) {
    QString out;
    // Includes the alpha channel, as in "#ff161613".
    const QString color = valueColor.name(QColor::HexArgb);
    for (const auto& part : boldFilledParts(templateText, value)) {
        if (part.bold) {
            out += QStringLiteral("<b><font color=\"") + color + QStringLiteral("\">") + part.text.toHtmlEscaped() +
                   QStringLiteral("</font></b>");
        } else {
            out += part.text.toHtmlEscaped();
        }
    }
    return out;
}

}  // namespace tavirol
