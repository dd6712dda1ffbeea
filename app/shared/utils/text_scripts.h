#pragma once
// Which writing systems a text uses, for the rules that depend on the script rather than on
// a language code: scripts written without spaces between words (Han, Hiragana, Katakana,
// Thai, Lao, Khmer, Myanmar) and scripts that attach short words to the next word (Arabic,
// Hebrew). The character sets are built once from ICU's script property and kept.
#include <QString>

namespace tavirol::TextScripts {

// The text holds at least one character of a script written without spaces.
bool hasUnspacedScript(const QString& text);
// The text holds at least one Arabic or Hebrew character.
bool hasPrefixAttachingScript(const QString& text);
// The code point is a Hiragana character.
bool isHiragana(char32_t codePoint);

}  // namespace tavirol::TextScripts
