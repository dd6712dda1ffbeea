/*
 * Cuts a term into letter and hint cells and grades typed letters against it. parseWord builds on
 * codePoints, and compareAnswer parses the expected term the same way, so its letters line up by
 * position with the entries collected for the letter cells. Each pair goes to compareChar, which
 * accepts case differences and uses the fold table to tell a missing accent from a wrong letter.
 * The only shared state is constant tables built on first use.
 */
#include "features/flashcards_learning/exercises/typing_mode_helper.h"

#include <QHash>

namespace tavirol::TypingModeHelper {

namespace {

// Keys are split by codePoints and thus are in NFC, the form normalizeChar looks up. A value may
// be longer than its key, as with "ß" to "ss".
const QHash<QString, QString>& foldTable() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        const auto add = [&t](const QString& from, const QString& to) {
            for (const QString& c : codePoints(from)) t.insert(c, to);
        };
        add(QStringLiteral("äàâáå"), QStringLiteral("a"));
        add(QStringLiteral("ÄÀÂÁÅ"), QStringLiteral("A"));
        add(QStringLiteral("éèêë"), QStringLiteral("e"));
        add(QStringLiteral("ÉÈÊË"), QStringLiteral("E"));
        add(QStringLiteral("îïíì"), QStringLiteral("i"));
        add(QStringLiteral("ÎÏÍÌ"), QStringLiteral("I"));
        add(QStringLiteral("öôóòø"), QStringLiteral("o"));
        add(QStringLiteral("ÖÔÓÒØ"), QStringLiteral("O"));
        add(QStringLiteral("üùûú"), QStringLiteral("u"));
        add(QStringLiteral("ÜÙÛÚ"), QStringLiteral("U"));
        add(QStringLiteral("ñ"), QStringLiteral("n"));
        add(QStringLiteral("Ñ"), QStringLiteral("N"));
        add(QStringLiteral("ç"), QStringLiteral("c"));
        add(QStringLiteral("Ç"), QStringLiteral("C"));
        add(QStringLiteral("ß"), QStringLiteral("ss"));
        add(QStringLiteral("æ"), QStringLiteral("ae"));
        add(QStringLiteral("Æ"), QStringLiteral("AE"));
        add(QStringLiteral("œ"), QStringLiteral("oe"));
        add(QStringLiteral("Œ"), QStringLiteral("OE"));
        return t;
    }();
    return table;
}

bool sameIgnoringCase(const QString& a, const QString& b) { return a.toLower() == b.toLower(); }

}  // namespace

const QString& hintCharacters() {
    static const QString hints = QStringLiteral(" -.,!?:;'\"()[]/\\\u2018\u2019\u201C\u201D`\u00AB\u00BB");
    return hints;
}

QStringList codePoints(const QString& text) {
    const QString nfc = text.normalized(QString::NormalizationForm_C);
    QStringList out;
    for (qsizetype i = 0; i < nfc.size(); ++i) {
        // A surrogate pair stays together as one entry of two UTF-16 units; a lone surrogate
        // becomes an entry of its own.
        if (nfc.at(i).isHighSurrogate() && i + 1 < nfc.size() && nfc.at(i + 1).isLowSurrogate()) {
            out << nfc.mid(i, 2);
            ++i;
        } else {
            out << QString(nfc.at(i));
        }
    }
    return out;
}

// The size test counts UTF-16 units, so a character outside the basic plane is a letter, and an
// empty string is no hint either.
bool isHintCharacter(const QString& character) {
    return character.size() == 1 && hintCharacters().contains(character.at(0));
}

std::vector<TypingModeChar> parseWord(const QString& text) {
    std::vector<TypingModeChar> out;
    for (const QString& c : codePoints(text))
        out.push_back({c, isHintCharacter(c) ? TypingModeCharType::hint : TypingModeCharType::letter});
    return out;
}

int getLetterCount(const QString& text) {
    int n = 0;
    for (const TypingModeChar& c : parseWord(text)) n += c.type == TypingModeCharType::letter ? 1 : 0;
    return n;
}

std::optional<QString> normalizeChar(const QString& character) {
    const auto it = foldTable().constFind(character.normalized(QString::NormalizationForm_C));
    if (it == foldTable().constEnd()) return std::nullopt;
    return *it;
}

// Tries the cheapest match first: equal apart from case, then the expected letter without its
// accent, then the typed one without its accent. Expected "é" and typed "E" is partial through the
// first fold; expected "e" and typed "é" is partial through the second. Two different accents, "é"
// and "è", are incorrect, because just one side is folded at a time.
TypingModeCellState compareChar(const QString& expectedRaw, const QString& typedRaw) {
    const QString e = expectedRaw.normalized(QString::NormalizationForm_C);
    const QString t = typedRaw.normalized(QString::NormalizationForm_C);
    if (e == t || sameIgnoringCase(e, t)) return TypingModeCellState::correct;
    if (const auto n = normalizeChar(e); n && (*n == t || sameIgnoringCase(*n, t))) return TypingModeCellState::partial;
    const auto m = normalizeChar(t);
    if (!m) return TypingModeCellState::incorrect;
    if (*m == e || sameIgnoringCase(*m, e)) return TypingModeCellState::partial;
    return TypingModeCellState::incorrect;
}

TypingModeComparisonResult compareAnswer(const QString& expected, const QStringList& typed) {
    QStringList letters;
    for (const TypingModeChar& c : parseWord(expected))
        if (c.type == TypingModeCharType::letter) letters << c.character;
    TypingModeComparisonResult r;
    // Without equal lengths the positions cannot be paired. Both flags stay false, which the
    // caller takes as a wrong answer.
    if (letters.size() != typed.size()) {
        r.cellStates.assign(static_cast<std::size_t>(typed.size()), TypingModeCellState::incorrect);
        return r;
    }
    int partial = 0;
    int wrong = 0;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        const TypingModeCellState s = compareChar(letters[i], typed[i]);
        partial += s == TypingModeCellState::partial ? 1 : 0;
        wrong += s == TypingModeCellState::incorrect ? 1 : 0;
        r.cellStates.push_back(s);
    }
    // For "café" typed as "cafe" there is one partial and no wrong cell, so the answer is almost
    // right. "cat" typed as "cut" has one wrong cell of three and is almost right too, while "at"
    // typed as "xy" has two wrong of two and is not.
    r.isCorrect = partial + wrong == 0;
    // "Almost" needs a cell that is not wrong: a fully wrong one- or two-letter answer is wrong,
    // a lone letter typed without its accent is still almost right.
    r.isPartial = !r.isCorrect && partial + wrong < 3 && wrong < letters.size();
    return r;
}

}  // namespace tavirol::TypingModeHelper
