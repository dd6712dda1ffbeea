/*
 * Works out what a term's heading shows, from plain input values and without keeping state.
 * lines() is the centre: it picks title, subtitle, category line and footer for the mode, using
 * the splitting and collecting helpers. It expects a transcription that has already been through
 * normalizeTranscriptionForDisplay(). fitLongestWord() stands apart and sizes a text to a given
 * width.
 */
#include "features/term_view/term_heading.h"

#include "shared/extensions/string_ext.h"
#include "shared/models/language_rules.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tavirol {

namespace {

bool isEdgeCharacter(QChar c) {
    static const QString edge = QStringLiteral("/[](){}'\"\u2018\u2019\u201C\u201D`\u00AB\u00BB");
    return c.isSpace() || edge.contains(c);
}

}  // namespace

QString TermHeading::normalizeTranscriptionForDisplay(const QString& transcription,
                                                      const std::optional<QString>& languageCode) {
    QString t = transcription.trimmed();
    if (t.isEmpty()) return {};
    // Done before the edge cut, which recognises just the plain "/" among the slashes.
    for (QChar slash : {QChar(u'\\'), QChar(u'\uFF0F'), QChar(u'\u2044'), QChar(u'\u2215')}) t.replace(slash, u'/');
    // Moves both ends inward past edge characters: "/[kat]/" becomes "kat", to which the
    // language's own marks can then be added. For "[/]" the ends meet and the result is empty.
    qsizetype from = 0, to = t.size();
    while (from < to && isEdgeCharacter(t.at(from))) ++from;
    while (to > from && isEdgeCharacter(t.at(to - 1))) --to;
    t = t.mid(from, to - from).trimmed();
    if (t.isEmpty()) return {};
    if (!languageCode || languageCode->trimmed().isEmpty()) return t;
    // When the formatter gives no value, the result is empty rather than the bare text.
    return LanguageTranscriptionConfig::formatTranscription(t, *languageCode).value_or(QString());
}

QStringList TermHeading::transcriptionEntries(const QString& displayTranscription) {
    static const QRegularExpression separator(QStringLiteral("\\s*[\u2022\u00B7]\\s*"));
    QStringList out;
    if (displayTranscription.isEmpty()) return out;
    for (const auto& part : displayTranscription.split(separator)) {
        const auto entry = part.trimmed();
        if (!entry.isEmpty()) out << entry;
    }
    return out;
}

QStringList TermHeading::collectTranslations(const QString& translation, const QStringList& alternatives) {
    QStringList out;
    QSet<QString> seen;
    // An entry is left out when it, or every comma-separated part of it, is listed already
    // (ignoring case): after "gato, minino" an alternative "gato" adds nothing.
    const auto add = [&](const QString& raw) {
        const auto t = raw.trimmed();
        if (t.isEmpty()) return;
        QStringList parts;
        for (const auto& part : t.split(QLatin1Char(',')))
            if (const auto p = part.trimmed().toLower(); !p.isEmpty()) parts << p;
        // After "gato, minino", the entry "gato, felino" is kept whole because "felino" is new. An
        // entry of commas alone has no parts, which std::all_of counts as listed, so it is
        // dropped.
        const bool listed = seen.contains(t.toLower()) ||
                            std::all_of(parts.cbegin(), parts.cend(), [&](const QString& p) { return seen.contains(p); });
        if (listed) return;
        seen.insert(t.toLower());
        for (const auto& p : parts) seen.insert(p);
        out << t;
    };
    // Goes first, so its spelling wins over a repeat among the alternatives.
    add(translation);
    for (const auto& a : alternatives) add(a);
    return out;
}

// Unlike collectTranslations(), this keeps repeats.
QString TermHeading::collectAlternativeTranslations(const QStringList& alternatives) {
    QStringList out;
    for (const auto& a : alternatives)
        if (!a.trimmed().isEmpty()) out << a.trimmed();
    return out.join(QStringLiteral(", "));
}

qreal TermHeading::fitLongestWord(const QString& text, const QFont& font, qreal availableWidth) {
    // A font sized in points reports a pixel size of -1. The result is in whichever unit the font
    // uses.
    const bool pixels = font.pixelSize() > 0;
    const qreal size = pixels ? font.pixelSize() : font.pointSizeF();
    if (size <= 0 || std::isnan(availableWidth) || std::isinf(availableWidth)) return size;
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    // -1 means that no word is open; otherwise it is the index where the current word began.
    qsizetype start = -1;
    const auto measure = [&](qsizetype end) {
        if (start >= 0) widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end - start)));
        start = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            measure(i);
        } else if (start < 0) {
            start = i;
        }
    }
    // Closes a last word that has no blank after it.
    measure(text.size());
    if (availableWidth >= widest) return size;
    // At size 40 with a widest word of 200, a width of 150 gives 40 x 0.75 x 0.98 = 29.4. A width
    // of 80 would give 15.68, so the floor of 24 applies and the word remains wider than the
    // space.
    return std::max(size * availableWidth / widest * 0.98, size * 0.6);
}

TermHeading::Lines TermHeading::lines(const Input& in) {
    Lines l;
    const bool translationMode = in.mode == TermViewHeadingMode::translation;
    // In translation mode the term stands in for a missing translation just while loading, since
    // titleExists looks at the translation alone. Once loading ends, the title line goes away.
    const QString titleSource = translationMode ? (in.translation.isEmpty() ? in.text : in.translation) : in.text;
    const bool titleExists = translationMode ? !in.translation.isEmpty() : !in.text.isEmpty();
    l.title = titleExists || in.isLoading;
    if (l.title) {
        l.titleText = StringExt::capitalizeFirstLetter(titleSource);
        // A placeholder title gets no prefix. In translation mode the prefix belongs to the term,
        // so it goes into the footer.
        if (!translationMode && !in.prefix.isEmpty() && !l.titleText.isEmpty())
            l.titlePrefix = QStringLiteral("(") + in.prefix + QStringLiteral(") ");
    }
    if (translationMode) l.subtitle = StringExt::capitalizeFirstLetter(collectAlternativeTranslations(in.translationAlternatives));

    l.category = in.lexicalCategoryLabel.trimmed();
    const QStringList entries = transcriptionEntries(in.transcription);
    l.categoryLine = !l.category.isEmpty() || !in.transcription.isEmpty() || in.isLoading;
    if (l.categoryLine) {
        l.transcription = entries.join(QStringLiteral(" \u00B7 "));
        l.categoryBesideTranscription = !l.category.isEmpty() && entries.size() == 1;
        l.transcriptionPlaceholder = entries.isEmpty() && in.isLoading;
    }

    if (translationMode) {
        const bool exists = !in.text.isEmpty();
        l.footer = exists || in.isLoading;
        // While the term is still loading, the translation takes its place in the footer.
        const QString term = in.text.isEmpty() ? in.translation : in.text;
        if (!term.isEmpty())
            l.footerText = (in.prefix.isEmpty() ? QString() : QStringLiteral("(") + in.prefix + QStringLiteral(") ")) +
                           StringExt::capitalizeFirstLetter(term);
    } else {
        const QStringList all = collectTranslations(in.translation, in.translationAlternatives);
        l.footer = !in.translation.isEmpty() || !in.translationAlternatives.isEmpty() || in.isLoading;
        l.footerText = StringExt::capitalizeFirstLetter(all.join(QStringLiteral(", ")));
        l.footerBold = true;
    }
    // The checks above look at raw input, so alternatives made of blanks alone turn the footer on
    // with no text. It is turned off here, unless loading, when the empty text stands for the
    // placeholder.
    if (l.footer && l.footerText.isEmpty() && !in.isLoading) l.footer = false;
    return l;
}

}  // namespace tavirol
