/*
 * Spells a TtsTarget as its qualified enumerator name; a value outside the enumerators falls past
 * the switch and reads as origin.
 */
#include "services/learning_audio/tts_target.h"

namespace tavirol {

QString TtsTargets::toString(TtsTarget target) {
    switch (target) {
        case TtsTarget::origin: return QStringLiteral("TtsTarget.origin");
        case TtsTarget::translation: return QStringLiteral("TtsTarget.translation");
        case TtsTarget::example: return QStringLiteral("TtsTarget.example");
    }
    return QStringLiteral("TtsTarget.origin");
}

}  // namespace tavirol
