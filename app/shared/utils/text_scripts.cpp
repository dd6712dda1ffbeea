/*
 * Answers yes-or-no questions about scripts by testing text against ICU character sets. Each set
 * is compiled from a pattern when it is first needed and shared by later calls; the two text
 * queries scan through containsAny, while isHiragana looks up a single code point.
 */
#include "shared/utils/text_scripts.h"

#include <unicode/uniset.h>

#include <memory>

namespace tavirol::TextScripts {

namespace {

// A frozen set is safe to read from any thread.
std::unique_ptr<icu::UnicodeSet> compile(const char16_t* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto set = std::make_unique<icu::UnicodeSet>(icu::UnicodeString(pattern), status);
    // A pattern that ICU rejects gives an empty set, so its queries answer false instead of
    // failing.
    if (U_FAILURE(status)) set = std::make_unique<icu::UnicodeSet>();
    set->freeze();
    return set;
}

const icu::UnicodeSet& unspaced() {
    static const auto set = compile(
        u"[\\p{Script=Han}\\p{Script=Hiragana}\\p{Script=Katakana}\\p{Script=Thai}\\p{Script=Lao}"
        u"\\p{Script=Khmer}\\p{Script=Myanmar}]");
    return *set;
}

const icu::UnicodeSet& prefixAttaching() {
    static const auto set = compile(u"[\\p{Script=Arabic}\\p{Script=Hebrew}]");
    return *set;
}

const icu::UnicodeSet& hiragana() {
    static const auto set = compile(u"[\\p{Script=Hiragana}]");
    return *set;
}

bool containsAny(const QString& text, const icu::UnicodeSet& set) {
    // ICU and QString both count UTF-16 units here. For "ab漢" n is 3 and the span ends at 2, so
    // the answer is true; empty text gives 0 < 0, false.
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const int32_t n = static_cast<int32_t>(text.size());
    // span() stops at the first character of the set.
    return set.span(units, n, USET_SPAN_NOT_CONTAINED) < n;
}

}  // namespace

bool hasUnspacedScript(const QString& text) { return containsAny(text, unspaced()); }
bool hasPrefixAttachingScript(const QString& text) { return containsAny(text, prefixAttaching()); }
bool isHiragana(char32_t codePoint) { return hiragana().contains(static_cast<UChar32>(codePoint)); }

}  // namespace tavirol::TextScripts
