#pragma once
// Parsing and comparing the typing exercise's answer. Answer and input are NFC-normalised and
// cut into code points, so an accent typed as a combining mark and a letter outside the basic
// plane each fill one cell. Hint characters (spaces and punctuation) are shown, never typed.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavirol {

enum class TypingModeState { input, checking, resultCorrect, resultPartial, resultIncorrect };
enum class TypingModeCellState { empty, filled, correct, partial, incorrect };
enum class TypingModeCharType { letter, hint };

struct TypingModeChar {
    QString character;  // one code point
    TypingModeCharType type = TypingModeCharType::letter;
    bool operator==(const TypingModeChar&) const = default;
};

struct TypingModeComparisonResult {
    std::vector<TypingModeCellState> cellStates;
    bool isCorrect = false;
    bool isPartial = false;
    bool operator==(const TypingModeComparisonResult&) const = default;
};

namespace TypingModeHelper {
// The 23 characters given in advance.
const QString& hintCharacters();
// The text in NFC, one entry per code point.
QStringList codePoints(const QString& text);
std::vector<TypingModeChar> parseWord(const QString& text);
int getLetterCount(const QString& text);
bool isHintCharacter(const QString& character);
// The table's unaccented form ("ß" gives "ss"), or none.
std::optional<QString> normalizeChar(const QString& character);
TypingModeCellState compareChar(const QString& expected, const QString& typed);
// Correct without partial or wrong cells; partial with one or two of them unless every cell
// is wrong; a wrong number of letters makes every typed cell incorrect.
TypingModeComparisonResult compareAnswer(const QString& expected, const QStringList& typed);
}  // namespace TypingModeHelper

}  // namespace tavirol
