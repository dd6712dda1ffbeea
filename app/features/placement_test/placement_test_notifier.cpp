/*
 * Runs a swipe test over words of one language pair and publishes its progress as a state value.
 * initialize() loads the words, spreads them over levels in remaining_ and deals the first cards.
 * Each swipe stores the card's word as known or unknown, then draws further words of the same
 * level from remaining_ into a new stack. State changes after construction pass through setState,
 * which is what makes QML read the properties again. A disposed notifier starts nothing new, and
 * initialize() checks this again after its wait.
 */
#include "features/placement_test/placement_test_notifier.h"

#include "shared/managers/learning_manager_ports.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"

#include <QStringList>
#include <stdexcept>

namespace tavirol {

const Pod<PlacementWordsCatalogue> placementWordsCataloguePod([] { return std::make_shared<NoPlacementWordsCatalogue>(); });

const PlacementTestPodFamily placementTestPod{
    PodFamily<QString, std::shared_ptr<PlacementTestNotifier>>([](const QString& text) {
        // The family is keyed by text, so the pair is parsed back from its key here. stringValue
        // and fromCanonicalString must stay inverse, or the notifier would test another pair than
        // the one asked for.
        return std::make_shared<PlacementTestNotifier>(LanguagePair::fromCanonicalString(text));
    })};

std::shared_ptr<PlacementTestNotifier> PlacementTestPodFamily::operator()(const LanguagePair& pair) const {
    return byText(LanguagePairX::stringValue(pair));
}

std::optional<QString> PlacementDictionaryWord::getTranslation(const QString& languageCode) const {
    const auto it = translations.find(languageCode);
    if (it == translations.end()) return std::nullopt;
    return it->second;
}

std::optional<QString> PlacementDictionaryWord::getExampleOfUse(const QString& languageCode) const {
    const auto it = examples.find(languageCode);
    if (it == examples.end()) return std::nullopt;
    return it->second;
}

// An unset field keeps its old value, while a set but empty vector clears the list. The language
// pair is not among the changes, so it carries over.
PlacementTestState PlacementTestState::copyWith(const Changes& c) const {
    PlacementTestState s = *this;
    if (c.unknownTerms) s.unknownTerms = *c.unknownTerms;
    if (c.knownTerms) s.knownTerms = *c.knownTerms;
    if (c.currentStackCards) s.currentStackCards = *c.currentStackCards;
    if (c.isInitialized) s.isInitialized = *c.isInitialized;
    if (c.isFetchingTermsFailed) s.isFetchingTermsFailed = *c.isFetchingTermsFailed;
    return s;
}

QString PlacementTestState::toString() const {
    return QStringLiteral("PlacementTestState(unknownTerms: %1, knownTerms: %2, currentStackCards: %3, "
                          "isInitialized: %4, isFetchingTermsFailed: %5, languagePair: %6)")
        .arg(unknownTerms.size())
        .arg(knownTerms.size())
        .arg(currentStackCards.size())
        .arg(isInitialized ? "true" : "false")
        .arg(isFetchingTermsFailed ? "true" : "false")
        .arg(LanguagePairX::stringValue(languagePair));
}

PlacementTestNotifier::PlacementTestNotifier(LanguagePair pair) : pair_(std::move(pair)) {
    state_.languagePair = pair_;
}

// The signal is sent even when the new state equals the old one, and after the assignment, so
// listeners read the new values.
void PlacementTestNotifier::setState(PlacementTestState state) {
    state_ = std::move(state);
    emit stateChanged();
}

// Throws for a card of another type or one without a word. The reference points into the card, so
// the swipe methods copy the term before they replace the state.
const OnboardingTerm& PlacementTestNotifier::termOf(const CardRef& card) {
    const auto* origin = dynamic_cast<const OriginFirstCard*>(card.get());
    if (!origin || !origin->onboardingTerm()) throw std::logic_error("a placement card carries its word");
    return *origin->onboardingTerm();
}

QCoro::Task<void> PlacementTestNotifier::initialize() {
    if (disposed_) co_return;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> ensuring = placementWordsCataloguePod().ensureWordsForLocales(
            {pair_.originLanguage, pair_.translationLanguage});
        co_await ensuring;
        // dispose() may have been called while the load was suspended.
        if (disposed_) co_return;
        std::vector<PlacementDictionaryWord> words = placementWordsCataloguePod().loadedWords();
        // Shuffling comes before the cut, so the kept 50 are a random sample of all loaded words
        // rather than the first ones.
        randomSourcePod().shuffle(words);
        if (words.size() > kKeptWords) words.resize(kKeptWords);
        const QString learned = pair_.originLanguage.languageCode;
        const QString own = pair_.translationLanguage.languageCode;
        remaining_.clear();
        const auto& levels = TermProficiencies::kOnboardingProficiency;
        // A word's level follows from its place in the shuffled list: index 23 gives 23 / 10 = 2,
        // the third level. With 14 words the first level gets 10 and the second 4.
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::size_t level = i / kWordsPerLevel;
            if (level >= levels.size()) break;
            const PlacementDictionaryWord& w = words[i];
            // Without a translation into the learned language the word's own text is shown; a
            // missing own-language translation or example becomes an empty string.
            remaining_[levels[level]].push_back(OnboardingTerm{levels[level], w.getTranslation(learned).value_or(w.text),
                                                               w.getTranslation(own).value_or(QString()),
                                                               w.getExampleOfUse(learned).value_or(QString())});
        }
        log_.debug(QStringLiteral("Placement test: using %1 terms for testing").arg(words.size()));
        // With no words loaded this logs a warning and leaves the stack empty, and the test still
        // counts as initialized.
        updateCurrentStackWith(TermProficiency::a1, 3);
        if (!disposed_) setState(state_.copyWith({.isInitialized = true}));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Error initializing placement test"), LogError(e));
        } catch (...) {
            log_.error(QStringLiteral("Error initializing placement test"));
        }
        if (!disposed_) setState(state_.copyWith({.isFetchingTermsFailed = true}));
    }
}

void PlacementTestNotifier::updateCurrentStackWith(TermProficiency level, int count) {
    if (disposed_) return;
    // operator[] adds an empty list for a level that has none, so such a level takes the same path
    // as one used up: a warning and an unchanged stack.
    std::vector<OnboardingTerm>& left = remaining_[level];
    if (left.empty()) {
        log_.warning(QStringLiteral("No terms available for level %1, requested %2")
                         .arg(TermProficiencies::name(level))
                         .arg(count));
        return;
    }
    // A negative count draws nothing, and a request for 2 with 1 word left draws 1.
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, count)), left.size());
    std::vector<CardRef> stack;
    // The bottom card is all that stays of the old stack: [A, B, C] with D and E drawn becomes [A,
    // D, E], with E on top.
    if (!state_.currentStackCards.empty()) stack.push_back(state_.currentStackCards.front());
    for (std::size_t i = 0; i < take; ++i) {
        const OnboardingTerm& term = left[i];
        auto word = std::make_shared<WordIsar>(WordIsar::temporary(pair_));
        TermInformation::Details details;
        details.example = term.example;
        word->information = TermInformation::create(pair_.originLanguage.languageCode, term.text, term.translation,
                                                    pair_.translationLanguage.languageCode, details);
        stack.push_back(std::make_shared<OriginFirstCard>(word, term));
    }
    // Drawn words leave the level's list, so a later draw cannot deal them again.
    left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(take));
    setState(state_.copyWith({.currentStackCards = std::move(stack)}));
}

void PlacementTestNotifier::swipeAsKnownTerm(const CardRef& card) {
    if (disposed_) return;
    const OnboardingTerm term = termOf(card);
    std::vector<OnboardingTerm> known = state_.knownTerms;
    known.push_back(term);
    // The answer is stored before the refill, because updateCurrentStackWith builds its new state
    // from state_ and would otherwise carry the old list on.
    setState(state_.copyWith({.knownTerms = std::move(known)}));
    updateCurrentStackWith(term.proficiency, 2);
}

void PlacementTestNotifier::swipeAsUnknownTerm(const CardRef& card) {
    if (disposed_) return;
    const OnboardingTerm term = termOf(card);
    std::vector<OnboardingTerm> unknown = state_.unknownTerms;
    unknown.push_back(term);
    setState(state_.copyWith({.unknownTerms = std::move(unknown)}));
    // Checked after the new answer is stored: with 2 known and 2 unknown before it, this one makes
    // 5 and the stack is emptied. Below 5 the level is refilled.
    if (state_.isPlacementCompleted()) {
        setState(state_.copyWith({.currentStackCards = std::vector<CardRef>{}}));
    } else {
        updateCurrentStackWith(term.proficiency, 2);
    }
}

// Returns null where termOf would throw, so QML reads empty texts and swipes do nothing. The
// pointer is valid only while the card lives.
const OnboardingTerm* PlacementTestNotifier::topTerm() const {
    if (state_.currentStackCards.empty()) return nullptr;
    const auto* origin = dynamic_cast<const OriginFirstCard*>(state_.currentStackCards.back().get());
    return origin && origin->onboardingTerm() ? &*origin->onboardingTerm() : nullptr;
}

QString PlacementTestNotifier::topText() const {
    const OnboardingTerm* term = topTerm();
    return term ? term->text : QString();
}

QString PlacementTestNotifier::topTranslation() const {
    const OnboardingTerm* term = topTerm();
    return term ? term->translation : QString();
}

QString PlacementTestNotifier::topExample() const {
    const OnboardingTerm* term = topTerm();
    return term ? term->example : QString();
}

void PlacementTestNotifier::swipeTopAsKnown() {
    if (!topTerm()) return;
    // A copy of the shared pointer keeps the card alive while the swipe replaces the state whose
    // vector held it.
    const CardRef top = state_.currentStackCards.back();
    swipeAsKnownTerm(top);
}

void PlacementTestNotifier::swipeTopAsUnknown() {
    if (!topTerm()) return;
    const CardRef top = state_.currentStackCards.back();
    swipeAsUnknownTerm(top);
}

void PlacementTestNotifier::start() {
    // A QCoro task begins running when called, and dropping the Task object does not cancel it.
    [[maybe_unused]] QCoro::Task<void> running = initialize();
}

}  // namespace tavirol
