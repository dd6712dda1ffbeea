#pragma once
// Which text of a saved term is spoken: the term itself, its translation or its example.
#include <QString>

namespace tavirol {

enum class TtsTarget { origin, translation, example };

namespace TtsTargets {
// "TtsTarget.origin", "TtsTarget.translation", "TtsTarget.example"
QString toString(TtsTarget target);
}  // namespace TtsTargets

}  // namespace tavirol
