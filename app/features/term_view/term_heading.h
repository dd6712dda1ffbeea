#pragma once
// The decisions of a term's heading: which lines show, the title and footer texts, the
// transcription as shown, and the title's font size fitted to the longest word.
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavirol {

enum class TermViewHeadingMode { term, translation };

namespace TermHeading {

// Trimmed; "\", "／", "⁄", "∕" read as "/"; edge runs of blanks, slashes, brackets, quotes,
// backticks and guillemets cut; with a language code formatted for the language (IPA
// languages between slashes), without one left bare.
QString normalizeTranscriptionForDisplay(const QString& transcription, const std::optional<QString>& languageCode);
// Split at "•" or "·" with the blanks around them, trimmed, empty entries dropped.
QStringList transcriptionEntries(const QString& displayTranscription);
// The translation then the alternatives, trimmed, without empty ones or repeats in another
// letter case (the first form stays).
QStringList collectTranslations(const QString& translation, const QStringList& alternatives);
// The alternatives trimmed, empty ones dropped, joined with ", ".
QString collectAlternativeTranslations(const QStringList& alternatives);

// The font size that lets the widest word of `text` fit `availableWidth`: unchanged when it
// fits (or the width is unbounded), else size x width / widest x 0.98, never below 0.6 x size.
// The font is measured as given (pixel or point size).
qreal fitLongestWord(const QString& text, const QFont& font, qreal availableWidth);

struct Input {
    QString text;
    QString translation;
    QStringList translationAlternatives;
    QString prefix;
    QString lexicalCategoryLabel;  // the label, else the category's localized name; empty for none
    QString transcription;         // as shown (normalizeTranscriptionForDisplay)
    bool isLoading = false;
    TermViewHeadingMode mode = TermViewHeadingMode::term;
};

struct Lines {
    bool title = false;
    QString titleText;          // capitalised; empty: placeholder bar
    QString titlePrefix;        // "(der) " before the title, or empty
    QString subtitle;           // translation mode: the alternatives
    bool categoryLine = false;
    QString category;
    QString transcription;      // the entries joined with " · "
    bool categoryBesideTranscription = false;  // a category and exactly one entry
    bool transcriptionPlaceholder = false;
    bool footer = false;
    QString footerText;         // empty: placeholder bar (only while loading)
    bool footerBold = false;
};

Lines lines(const Input& in);

}  // namespace TermHeading

}  // namespace tavirol
