#pragma once
// The cards of a lesson stack. Cards refer to the term objects of the deck (shared, so a
// card never outlives its terms) and have no equality of their own: two cards are the same
// card only when they are the same object.
#include "shared/managers/repetition_word_card_type.h"
#include "shared/models/onboarding_term.h"
#include "shared/models/word_isar.h"

#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

using WordRef = std::shared_ptr<WordIsar>;

class RepetitionWordCard;
using CardRef = std::shared_ptr<const RepetitionWordCard>;

class RepetitionWordCard {
public:
    virtual ~RepetitionWordCard() = default;
    RepetitionWordCard(const RepetitionWordCard&) = delete;
    RepetitionWordCard& operator=(const RepetitionWordCard&) = delete;

    virtual RepetitionWordCardType type() const = 0;
    // The card's single term (the question term of a one-of-four card), or none.
    virtual WordRef word() const = 0;
    // The card's terms (one-of-four and match pairs), or none.
    virtual std::optional<std::vector<WordRef>> words() const { return std::nullopt; }

    bool isMatchPairs() const { return type() == RepetitionWordCardType::matchPairs; }
    bool isOneOfFour() const { return RepetitionWordCardTypes::isOneOfFour(type()); }

    // Rebuilds a card from what an answer action recorded. The swipe and typing cards other
    // than origin-first need their term; its absence is a programming error
    // (std::invalid_argument).
    static CardRef fromData(RepetitionWordCardType type, const WordRef& word,
                            const std::optional<std::vector<WordRef>>& words);

protected:
    RepetitionWordCard() = default;
};

// One term behind a swipe or typing card.
class SingleWordCard : public RepetitionWordCard {
public:
    WordRef word() const override { return word_; }

protected:
    explicit SingleWordCard(WordRef word) : word_(std::move(word)) {}
    WordRef word_;
};

class OriginFirstCard final : public SingleWordCard {
public:
    explicit OriginFirstCard(WordRef word, std::optional<OnboardingTerm> onboardingTerm = std::nullopt)
        : SingleWordCard(std::move(word)), onboardingTerm_(std::move(onboardingTerm)) {}
    RepetitionWordCardType type() const override { return RepetitionWordCardType::originFirst; }
    // Set only by the placement test.
    const std::optional<OnboardingTerm>& onboardingTerm() const { return onboardingTerm_; }

private:
    std::optional<OnboardingTerm> onboardingTerm_;
};

class TranslationFirstCard final : public SingleWordCard {
public:
    explicit TranslationFirstCard(WordRef word) : SingleWordCard(std::move(word)) {}
    RepetitionWordCardType type() const override { return RepetitionWordCardType::translationFirst; }
};

class SoundOnlyCard final : public SingleWordCard {
public:
    explicit SoundOnlyCard(WordRef word) : SingleWordCard(std::move(word)) {}
    RepetitionWordCardType type() const override { return RepetitionWordCardType::soundOnly; }
};

class TypingModeCard final : public SingleWordCard {
public:
    explicit TypingModeCard(WordRef word) : SingleWordCard(std::move(word)) {}
    RepetitionWordCardType type() const override { return RepetitionWordCardType::typingMode; }
};

// Several terms; for one-of-four the question term comes first.
class MultiWordCard : public RepetitionWordCard {
public:
    std::optional<std::vector<WordRef>> words() const override { return words_; }
    const std::vector<WordRef>& wordList() const { return words_; }

protected:
    explicit MultiWordCard(std::vector<WordRef> words) : words_(std::move(words)) {}
    std::vector<WordRef> words_;
};

class OneOfFourTranslationCard final : public MultiWordCard {
public:
    explicit OneOfFourTranslationCard(std::vector<WordRef> words) : MultiWordCard(std::move(words)) {}
    RepetitionWordCardType type() const override { return RepetitionWordCardType::oneOfFourTranslation; }
    WordRef word() const override { return words_.empty() ? nullptr : words_.front(); }
};

class OneOfFourTermCard final : public MultiWordCard {
public:
    explicit OneOfFourTermCard(std::vector<WordRef> words) : MultiWordCard(std::move(words)) {}
    RepetitionWordCardType type() const override { return RepetitionWordCardType::oneOfFourTerm; }
    WordRef word() const override { return words_.empty() ? nullptr : words_.front(); }
};

class MatchPairsCard final : public MultiWordCard {
public:
    explicit MatchPairsCard(std::vector<WordRef> words) : MultiWordCard(std::move(words)) {}
    RepetitionWordCardType type() const override { return RepetitionWordCardType::matchPairs; }
    WordRef word() const override { return nullptr; }
};

}  // namespace tavirol
