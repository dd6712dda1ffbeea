#pragma once
// Turns a stored example sentence that may be serialised or decorated (a code fence, a
// JSON array of candidates, quoted candidates separated by commas, outer quotes or
// brackets) into the one sentence to show; the empty text when nothing is left.
#include <QString>
#include <optional>

namespace tavirol::ExampleTextNormalizer {

QString normalizeForDisplay(const std::optional<QString>& text);

}  // namespace tavirol::ExampleTextNormalizer
