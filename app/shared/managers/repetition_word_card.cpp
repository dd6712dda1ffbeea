/*
 * Rebuilds a lesson card from its stored type and terms, choosing the concrete class by type.
 * Single-term cards take word, list cards take words, and the argument a type does not use is
 * ignored.
 */
#include "shared/managers/repetition_word_card.h"

#include <stdexcept>

namespace tavirol {

namespace {
// Returns the caller's own reference, so it is valid only as long as that argument; the card
// constructors copy it at once.
const WordRef& required(const WordRef& word, RepetitionWordCardType type) {
    if (!word) {
        throw std::invalid_argument("RepetitionWordCard.fromData: a " +
                                    RepetitionWordCardTypes::toStored(type).toStdString() + " card needs its term");
    }
    return word;
}
}  // namespace

CardRef RepetitionWordCard::fromData(RepetitionWordCardType type, const WordRef& word,
                                     const std::optional<std::vector<WordRef>>& words) {
    // A missing list becomes an empty one, so list cards are still built; a one-of-four card then
    // has a null word().
    const std::vector<WordRef> list = words.value_or(std::vector<WordRef>{});
    switch (type) {
        case RepetitionWordCardType::matchPairs: return std::make_shared<MatchPairsCard>(list);
        case RepetitionWordCardType::soundOnly: return std::make_shared<SoundOnlyCard>(required(word, type));
        case RepetitionWordCardType::translationFirst:
            return std::make_shared<TranslationFirstCard>(required(word, type));
        // The one single-term type that accepts a null term, so users of the card must check
        // word().
        case RepetitionWordCardType::originFirst: return std::make_shared<OriginFirstCard>(word);
        case RepetitionWordCardType::oneOfFourTranslation: return std::make_shared<OneOfFourTranslationCard>(list);
        case RepetitionWordCardType::oneOfFourTerm: return std::make_shared<OneOfFourTermCard>(list);
        case RepetitionWordCardType::typingMode: return std::make_shared<TypingModeCard>(required(word, type));
    }
    throw std::invalid_argument("RepetitionWordCard.fromData: unknown card type");
}

}  // namespace tavirol
