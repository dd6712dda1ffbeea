/*
 * Turns changes of the language pair, the dictionary and the deck into a fresh list of map words,
 * and turns taps and searches into flights, term sheets or list additions. mount() picks the
 * language, starts following the sources and loads the coordinates; setInitialTransformation()
 * plays the opening flight once the view has a size. Text and learning-state updates replace the
 * whole list and end in wordsChanged. The quadtree is built once per load and yields positions in
 * that list, so a replacement must keep the words' number and order. Analytics and list additions
 * run detached and may outlive the map.
 */
#include "features/universe_map/widgets/word_universe_map.h"

#include "base/time/clock.h"
#include "features/easter_eggs/easter_eggs_view_model.h"
#include "services/firebase/analytics_service.h"
#include "shared/components/open_term_view_sheet.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/profile_service.h"
#include "shared/services/word_lists_service.h"

#include <QPointer>
#include <QTimer>

namespace tavirol {

namespace {

const QString kUniverseMapResource = QStringLiteral("universe_map");
// The list is addressed by this text, so changing it sends later words to a list of another name.
const QString kUniverseMapHighlightedWords = QStringLiteral("Highlighted words");

// The logger of the work that outlives a map (analytics events, the list addition).
const DevLogger& universeMapLog() {
    static const DevLogger log(QStringLiteral("WordUniverseMap"));
    return log;
}

// Starts the coroutine and drops its task, so the caller never waits. The lambda captures nothing
// and takes the query as a parameter, which puts the text in the coroutine's own frame, where it
// outlives this call. Nobody awaits the task, so a failure has to be caught inside.
void universeMapLogSearch(QString query) {
    [](QString query) -> QCoro::Task<void> {
        try {
            auto logging = analyticsServicePod().logSearch(kUniverseMapResource, query);
            co_await logging;
        } catch (const std::exception& e) {
            universeMapLog().warning(QStringLiteral("The search event failed"), LogError(e));
        }
    }(std::move(query));
}

void universeMapLogSearchResult(bool exact, QString result, QString query) {
    [](bool exact, QString result, QString query) -> QCoro::Task<void> {
        try {
            auto logging = analyticsServicePod().logSearchResult(exact, kUniverseMapResource, result, query);
            co_await logging;
        } catch (const std::exception& e) {
            universeMapLog().warning(QStringLiteral("The search result event failed"), LogError(e));
        }
    }(exact, std::move(result), std::move(query));
}

}  // namespace

AppUniverseMapSources::AppUniverseMapSources() {
    // Signal-to-signal connections: the application's notifications are passed on unchanged, so
    // the map depends on UniverseMapSources alone.
    connect(&currentLanguagePairProvider(), &CurrentLanguagePair::changed, this, &UniverseMapSources::pairChanged);
    connect(&collectionProvider(), &CollectionNotifier::changed, this, &UniverseMapSources::dictionaryChanged);
}

LanguagePair AppUniverseMapSources::currentPair() const { return currentLanguagePairProvider().value(); }

DictionaryTermRef AppUniverseMapSources::rowByKey(const QString& key) const {
    return collectionProvider().getWordById(key);
}

const Pod<UniverseMapSources> universeMapSourcesPod([] { return std::make_shared<AppUniverseMapSources>(); });

WordUniverseMapState::WordUniverseMapState(QObject* parent) : QObject(parent) {
    controller_.setMinScale(UniverseMapRules::kMinScale);
    controller_.setMaxScale(UniverseMapRules::kMaxScale);
    controller_.setMargins(QMarginsF(UniverseMapRules::kMarginLeft, UniverseMapRules::kMarginTop,
                                     UniverseMapRules::kMarginRight, UniverseMapRules::kMarginBottom));
    // The content is the view itself: map units are content units.
    connect(&controller_, &PanZoomController::viewportChanged, this, [this] {
        controller_.setContentWidth(controller_.viewportWidth());
        controller_.setContentHeight(controller_.viewportHeight());
    });
    connect(&controller_, &PanZoomController::matrixChanged, this, &WordUniverseMapState::onTransformationChanged);
    connect(&controller_, &PanZoomController::tapped, this, &WordUniverseMapState::handleTapUp);
    // The opening is over when its flight ends, or when a gesture stops it.
    connect(&controller_, &PanZoomController::flyingChanged, this, [this] {
        // The signal also comes when a flight starts, hence the test. The end of one flight may be
        // reported here and by flightFinished; finishIntro() ignores the second call.
        if (!controller_.flying()) finishIntro();
    });
    connect(&controller_, &PanZoomController::flightFinished, this, &WordUniverseMapState::finishIntro);
}

WordUniverseMapState::~WordUniverseMapState() {
    // The QObject base would drop these connections too, but only after the members are gone.
    // Cutting them here keeps a late change from reaching a half-destroyed map.
    for (const auto& c : listening_) disconnect(c);
    controller_.stopFlight();
}

void WordUniverseMapState::setIntroDurationMs(int ms) {
    if (ms == introDurationMs_) return;
    introDurationMs_ = ms;
    emit introDurationMsChanged();
}

void WordUniverseMapState::mount() {
    if (mounted_) return;
    mounted_ = true;
    UniverseMapSources& sources = universeMapSourcesPod();
    // Set before loadWords(), which asks for texts in this language.
    mapLanguage_ = sources.currentPair().originLanguage;
    listening_.push_back(connect(&sources, &UniverseMapSources::pairChanged, this, [this] {
        loadWordTexts(universeMapSourcesPod().currentPair().originLanguage);
    }));
    // A dictionary change keeps the language on show, even one chosen with toggleMapLocale(),
    // while a pair change above goes back to the new pair's origin language.
    listening_.push_back(connect(&sources, &UniverseMapSources::dictionaryChanged, this,
                                 [this] { loadWordTexts(mapLanguage_); }));
    listening_.push_back(connect(&wordsLearningProgressProvider(), &WordsLearningProgressSource::changed, this,
                                 &WordUniverseMapState::loadWordLearningProgress));
    loadWords();
}

void WordUniverseMapState::loadWords() {
    std::vector<UniverseMapTerm> loaded;
    try {
        loaded = wordCoordinatesProvider().words();
    } catch (const std::exception& e) {
        // The map stays an empty box; the rest of the screen goes on.
        log_.error(QStringLiteral("The universe map's coordinates could not be loaded"), LogError(e));
        return;
    }
    // Must precede the move below, which empties `loaded`. The tree is not rebuilt when texts or
    // marks change, since those leave the coordinates alone.
    quadtree_ = std::make_unique<UniverseMapQuadtree>(UniverseMapRules::buildQuadtree(loaded));
    words_ = std::move(loaded);
    emit wordsChanged();
    // Texts go first because learning progress is matched by each word's shown text; before this
    // call the words have none to match.
    loadWordTexts(mapLanguage_);
    // The progress map that came before the words marks them now.
    loadWordLearningProgress();
}

void WordUniverseMapState::setWords(std::vector<UniverseMapTerm> words) {
    words_ = std::move(words);
    emit wordsChanged();
}

// Stores the language even when there are no words. Callers that only want the rows read again
// pass mapLanguage_ itself. Each run starts from the current words, so a word whose row is missing
// keeps its previous text.
void WordUniverseMapState::loadWordTexts(const LocaleCode& locale) {
    mapLanguage_ = locale;
    if (words_.empty()) return;
    const UniverseMapSources& sources = universeMapSourcesPod();
    setWords(UniverseMapWords::withTexts(
        words_, [&sources](const QString& key) { return sources.rowByKey(key); }, locale.languageCode));
}

void WordUniverseMapState::loadWordLearningProgress() {
    if (words_.empty()) return;
    // A map still being built by a worker marks the words when it arrives (`changed`).
    const WordsLearningProgress* progress = wordsLearningProgressProvider().builtValue();
    if (!progress) return;
    // Whether a term is due is judged against this moment. A word whose term falls due later keeps
    // its colour until this method runs again.
    setWords(UniverseMapWords::withLearningProgress(words_, *progress, clockPod().now()));
}

void WordUniverseMapState::onTransformationChanged() {
    const double s = controller_.scale();
    // Panning changes the matrix as well; only a different scale is announced, so scale bindings
    // stay quiet during a pure pan.
    if (s == scale_) return;
    scale_ = s;
    emit scaleChanged();
}

void WordUniverseMapState::setInitialTransformation() {
    const QSizeF view = controller_.viewportSize();
    if (!(view.width() > 0 && view.height() > 0)) {
        log_.debug(QStringLiteral("No render box found, rescheduling initial transformation..."));
        // Tries again about a frame later until layout gives the view a size. With `this` as the
        // timer's context, a pending retry is dropped when the map is destroyed.
        QTimer::singleShot(16, this, &WordUniverseMapState::setInitialTransformation);
        return;
    }
    // Raised before the flight because finishIntro() ignores calls made while it is false.
    introStarted_ = true;
    const QMatrix4x4 start = UniverseMapRules::introStart(view);
    const QMatrix4x4 end = UniverseMapRules::introEnd(view);
    controller_.setMatrix(start);
    // The matrices are captured by value, as the flight goes on after this function returns. The
    // path runs from `start` at t = 0 to `end` at t = 1.
    controller_.flyAlong(introDurationMs_, PanZoomCurve::EaseInOutQuint,
                         [start, end](double t) { return panZoomMath::lerp(start, end, t); });
}

void WordUniverseMapState::finishIntro() {
    if (!introStarted_ || introFinished_) return;
    introFinished_ = true;
    emit introFinishedChanged();
}

void WordUniverseMapState::handleTapUp(const PanZoomTap& tap) {
    if (!UniverseMapRules::isTap(tap)) return;
    // Far out, a tap only zooms in, even over the logo or a word. A scale of exactly kDetailScale
    // already counts as close up.
    if (scale_ < UniverseMapRules::kDetailScale) {
        finishIntro();
        controller_.flyTo(UniverseMapRules::zoomInTarget(controller_.matrix(), tap.position),
                          UniverseMapRules::kZoomFlightMs, PanZoomCurve::EaseInOut);
        return;
    }
    const QPointF p = controller_.toContent(tap.position);
    // Tested before the words, so the logo wins over a word under the same point, and it works
    // without a quadtree.
    if (UniverseMapRules::isLogoHit(p)) {
        easterEggsViewModelPod().addEggToQueue();
        return;
    }
    if (!quadtree_) return;
    const auto hit = UniverseMapRules::hitWord(*quadtree_, p);
    if (!hit || *hit < 0 || *hit >= static_cast<int>(words_.size())) return;
    showWordDetails(words_[static_cast<std::size_t>(*hit)]);
}

void WordUniverseMapState::showWordDetails(const UniverseMapTerm& word) {
    if (word.isProductWord()) return;
    OpenTermViewSheetParams params;
    params.context = this;
    params.text = word.text.value_or(QString());
    params.dictionaryWordId = word.dictionaryKey;
    params.termId = word.deckTermId;
    // The sheet may report an addition after the map is gone; the guarded pointer is null by then
    // and the addition is skipped.
    QPointer<WordUniverseMapState> self(this);
    params.onSuccessAddition = [self](const WordIsar& term) {
        if (self) self->onAddWordSuccess(term);
    };
    [](OpenTermViewSheetParams params) -> QCoro::Task<void> {
        auto opening = openTermViewSheetProvider(std::move(params));
        co_await std::move(opening);
    }(std::move(params));
}

// The coroutine gets its own copy of the term and does not touch `this`, so the addition can
// finish after the map is destroyed. A failure is only logged.
void WordUniverseMapState::onAddWordSuccess(const WordIsar& term) {
    [](WordIsar term) -> QCoro::Task<void> {
        try {
            std::vector<WordIsar> terms{std::move(term)};
            auto adding = wordListsServicePod().addTermsToWordListByName(std::move(terms), kUniverseMapHighlightedWords,
                                                                         WordListSource::createdByApp);
            co_await std::move(adding);
        } catch (const std::exception& e) {
            universeMapLog().warning(QStringLiteral("Could not add a map word to its list"), LogError(e));
        }
    }(term);
}

// The case-folded text is for analytics; matching gets the query as typed. The match supplies a
// text, which a second lookup turns into a position in words_. The outcome is logged before the
// view's size is checked, so a search made before layout is recorded but moves nothing.
void WordUniverseMapState::findFirstMatchedWordAndNavigate(const QString& query) {
    const QString q = query.toCaseFolded();
    universeMapLogSearch(q);
    const auto match = UniverseMapRules::findFirstMatchedWord(words_, query);
    if (!match) {
        universeMapLogSearchResult(false, QStringLiteral("Not found"), q);
        return;
    }
    universeMapLogSearchResult(match->exact, match->text, q);
    const QSizeF view = controller_.viewportSize();
    if (!(view.width() > 0 && view.height() > 0)) return;
    const auto at = UniverseMapRules::firstWordWithText(words_, match->text);
    if (!at) return;
    const UniverseMapTerm& word = words_[static_cast<std::size_t>(*at)];
    // Marks the opening as over before the new flight takes the controller, so level labels can
    // appear during the search flight.
    finishIntro();
    controller_.flyTo(UniverseMapRules::searchTarget(view, QPointF(word.x, word.y)), UniverseMapRules::kSearchFlightMs,
                      PanZoomCurve::EaseInOut);
}

void WordUniverseMapState::toggleMapLocale() {
    const LanguagePair pair = universeMapSourcesPod().currentPair();
    // With origin "es" and translation "en", a map in "en" goes to "es"; a map in "es", or in a
    // language outside the pair, goes to "en".
    loadWordTexts(mapLanguage_ == pair.translationLanguage ? pair.originLanguage : pair.translationLanguage);
}

}  // namespace tavirol
