/*
 * Joins a map, a pan-and-zoom controller and a layout size into a shape, a progress and a camera.
 * A new map passes through readView to setMap, which builds the shape, then the progress, then
 * tells the listeners. Map and controller may come in either order, but both must be there at the
 * first valid layout for the opening flight to run. Taps arrive in scene coordinates, are sorted
 * by tapAt and end in an egg, a word, a region or a cleared selection. Work that touches the model
 * after a wait holds a copy of alive_ and tests it first.
 */
#include "word_lands_map_model.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/asset_paths.h"
#include "features/easter_eggs/easter_eggs_view_model.h"
#include "features/explore/explore_collections.h"
#include "features/explore/explore_sense_details.h"
#include "features/languages/language_pair_actions.h"
#include "features/word_map/widgets/word_map_view_model.h"
#include "services/firebase/analytics_service.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/profile_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

#include <QTimer>

namespace tavirol {

namespace {

const DevLogger& wordLandsMapLog() {
    static const DevLogger log(QStringLiteral("word_map"));
    return log;
}

LocaleCode wordLandsMapUiLocale() {
    const UiLocale& ui = i18nServicePod().currentLocale();
    return LocaleCode::fromSubtags(ui.languageCode, ui.scriptCode, ui.countryCode);
}

// These strings are what the region sheet's QML receives as its status. Unexplored leaves the
// switch and shares the final return, so a value outside the enum also gets a name.
QString wordLandsMapStatusName(WordMapRegionStatus s) {
    switch (s) {
    case WordMapRegionStatus::complete: return QStringLiteral("complete");
    case WordMapRegionStatus::exploring: return QStringLiteral("exploring");
    case WordMapRegionStatus::unexplored: break;
    }
    return QStringLiteral("unexplored");
}

// The default actions, built by the factory of wordMapActionsPod. The model reaches them through
// the base class alone, so another implementation can take their place.
class ServicesWordMapActions final : public WordMapActions {
public:
    QCoro::Task<bool> openRegionSheet(WordMapRegionSheetData data) override {
        PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/word_map/widgets/WordMapRegionSheet.qml")),
                          {{QStringLiteral("isNextStop"), data.isNextStop},
                           {QStringLiteral("landName"), data.landName},
                           {QStringLiteral("level"), data.level},
                           {QStringLiteral("regionName"), data.regionName},
                           {QStringLiteral("known"), QVariant::fromValue<qint64>(data.progress.known)},
                           {QStringLiteral("total"), QVariant::fromValue<qint64>(data.progress.total)},
                           {QStringLiteral("status"), wordLandsMapStatusName(data.progress.status())}}};
        auto opening = appNavigationPod().openDynamicHeightModal(std::move(screen), ModalRouteName::wordMapRegion);
        const QVariant result = co_await std::move(opening);
        // Any result other than the text "open", an empty one included, counts as a plain close.
        co_return result.toString() == QStringLiteral("open");
    }
    void openWord(const WordMapWord& word, const LanguagePair& pair,
                  std::function<void(const WordIsar&)> onTermAdded) override {
        ExploreCollectionWordViewData shown;
        shown.senseId = word.senseId;
        shown.text = word.text;
        shown.translation = word.translation;
        // The word carries its part of speech as text, while the details sheet takes a category.
        shown.lexicalCategory = TermLexicalCategories::fromString(word.pos);
        ExploreSenseDetailsSheet::openModal(shown, pair, word.senseId, std::move(onTermAdded));
    }
    std::optional<DictionaryCollection> collection(const QString& id) override {
        return collectionProvider().collectionById(id);
    }
    QCoro::Task<void> loadCatalog(LanguagePair pair) override {
        // A failed load is logged and goes no further, so openList can carry on after its wait and
        // look the collection up again.
        try {
            auto fetching = collectionProvider().fetchCatalogForPair(pair, false, wordLandsMapUiLocale());
            co_await std::move(fetching);
        } catch (const std::exception& e) {
            wordLandsMapLog().warning(QStringLiteral("Could not load the catalogue"), LogError(e));
        }
    }
    void openCollection(const DictionaryCollection& collection) override { openExploreCollection(collection); }
    QCoro::Task<void> addToList(WordIsar term, QString listName, WordListSource source,
                                std::optional<QString> sourceId) override {
        std::vector<WordIsar> terms{std::move(term)};
        auto adding = wordListsServicePod().addTermsToWordListByName(std::move(terms), std::move(listName), source,
                                                                     std::move(sourceId));
        co_await std::move(adding);
    }
    void showInfoToast(const QString& key) override { toastServicePod().showInfoToast(i18nServicePod().translate(key)); }
    void logSearch(const QString& query) override {
        // The report runs detached: the search does not wait for it, and a failure goes to the log
        // with this message.
        runDetached(analyticsServicePod().logSearch(QStringLiteral("word_map"), query), wordLandsMapLog(),
                    "reporting a map search failed");
    }
    void logSearchResult(bool exact, const QString& result, const QString& query) override {
        runDetached(analyticsServicePod().logSearchResult(exact, QStringLiteral("word_map"), result, query),
                    wordLandsMapLog(), "reporting a map search result failed");
    }
    void logSelectContent(const QString& type, const QString& id) override {
        runDetached(analyticsServicePod().logSelectContent(type, id), wordLandsMapLog(),
                    "reporting a map selection failed");
    }
    void addEasterEgg() override { easterEggsViewModelPod().addEggToQueue(); }
    QString collectionTitle(std::int64_t collectionId) override {
        const auto found = collectionProvider().collectionById(QString::number(collectionId));
        // An unknown collection and a title of spaces alone both give an empty string, which
        // regionName takes as the sign to use the region's own title.
        return found ? found->getLocaleTitle(wordLandsMapUiLocale()).trimmed() : QString();
    }
};

}  // namespace

const Pod<WordMapActions> wordMapActionsPod(
    []() -> std::shared_ptr<WordMapActions> { return std::make_shared<ServicesWordMapActions>(); });

WordLandsMapModel::WordLandsMapModel(QObject* parent) : QObject(parent) {
    // A failure here is logged instead of leaving the constructor, so the object still comes into
    // being; the steps after the failing one are skipped.
    try {
        palette_ = WordMapPalette::ofTheme();
        logo_ = QImage(assetFile(webp(AssetImagePath::appFullLogo)));
        connect(wordsServicePod.get().get(), &WordsService::changed, this, [this] { recomputeProgress(); });
        // New collections may change region titles, but those are looked up when asked for, so a
        // repaint is enough and nothing is recomputed.
        connect(collectionProvider.get().get(), &CollectionNotifier::changed, this, &WordLandsMapModel::frameChanged);
    } catch (const std::exception& e) {
        wordLandsMapLog().error(QStringLiteral("Could not follow the deck"), LogError(e));
    }
}

// The flag is shared with pending callbacks and coroutines. Clearing it tells them that their
// pointer to this model must no longer be used.
WordLandsMapModel::~WordLandsMapModel() {
    *alive_ = false;
    cache_.dispose();
}

void WordLandsMapModel::setView(WordMapViewModel* view) {
    if (view_ == view) return;
    // Without this the former view would go on calling readView on a model that no longer shows
    // it.
    if (view_) disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_) connect(view_, &WordMapViewModel::changed, this, &WordLandsMapModel::readView);
    emit viewChanged();
    // The view may already hold a map, in which case no later signal need come, so it is read at
    // once.
    readView();
}

void WordLandsMapModel::readView() {
    // The view can signal a change while its map stays the same. Stopping here avoids building the
    // shape again and loading the catalogue once more.
    if (!view_ || !view_->map() || view_->map() == map_) return;
    try {
        setMap(view_->map(), currentLanguagePairProvider().value());
    } catch (const std::exception& e) {
        wordLandsMapLog().error(QStringLiteral("Could not show the map"), LogError(e));
    }
}

void WordLandsMapModel::setMap(WordMapDataRef map, LanguagePair pair) {
    // Another map starts afresh: its camera is placed again and nothing stays selected.
    if (map != map_) {
        // Forgetting the size makes the next placeOnFirstLayout count as the first one. Until then
        // flyTo does nothing.
        layoutSize_.reset();
        selectedWord_.reset();
        selectedRegion_.reset();
        emit changed();
    }
    map_ = std::move(map);
    pair_ = std::move(pair);
    // A null map leaves no shape, which makes hasMap false and turns taps, searches and layouts
    // into no-ops.
    shape_ = map_ ? std::make_shared<const WordMapShape>(WordMapShape::of(*map_)) : nullptr;
    // setController holds the same steps for a controller that comes after the map. With radius
    // 1000 the content is 2400 wide and high, with margins of 2400 on each side.
    if (controller_ && shape_) {
        controller_->setContentWidth(sceneSize());
        controller_->setContentHeight(sceneSize());
        const double margin = sceneSize();
        controller_->setMargins(QMarginsF(margin, margin, margin, margin));
    }
    // Progress is computed before mapChanged goes out, so listeners find it matching the new
    // shape.
    recomputeProgress();
    emit mapChanged();
    // Ask for the catalogue, so that regions get their names.
    if (shape_) {
        std::shared_ptr<bool> alive = alive_;
        // The pair is a parameter, not a capture: parameters live in the coroutine frame, while
        // captures would die with this temporary lambda at the first suspension.
        [](LanguagePair languages) -> QCoro::Task<void> {
            auto loading = wordMapActionsPod().loadCatalog(std::move(languages));
            co_await std::move(loading);
        }(pair_);
    }
}

// Sets a progress from outside. It lasts until the next recomputeProgress, which a deck change or
// another setMap brings about.
void WordLandsMapModel::setProgress(std::shared_ptr<const WordMapProgress> progress) {
    progress_ = std::move(progress);
    emit frameChanged();
}

void WordLandsMapModel::recomputeProgress() {
    // A shape exists only when map_ does, so this test also covers the uses of *map_ below.
    if (!shape_) return;
    try {
        std::vector<const WordIsar*> deck;
        for (const auto& w : wordsServicePod().currentDeck())
            if (w) deck.push_back(w.get());
        progress_ = std::make_shared<const WordMapProgress>(
            WordMapProgress::compute(*map_, WordMapProgress::summariesOf(deck)));
    } catch (const std::exception& e) {
        wordLandsMapLog().error(QStringLiteral("Could not read the deck for the map"), LogError(e));
        // After a failure the earlier progress stays. If there is none, one is computed from an
        // empty deck, because tapScene ignores taps while progress_ is null.
        if (!progress_) progress_ = std::make_shared<const WordMapProgress>(WordMapProgress::compute(*map_, {}));
    }
    emit frameChanged();
}

void WordLandsMapModel::setController(PanZoomController* controller) {
    if (controller_ == controller) return;
    // Dropping the former controller's connections keeps its taps and movements from reaching this
    // model.
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_) {
        controller_->setMinScale(WordMapViewRules::kMinScale);
        controller_->setMaxScale(WordMapViewRules::kMaxScale);
        if (shape_) {
            controller_->setContentWidth(sceneSize());
            controller_->setContentHeight(sceneSize());
            const double margin = sceneSize();
            controller_->setMargins(QMarginsF(margin, margin, margin, margin));
        }
        // The controller reports taps in content coordinates, which are scene coordinates here
        // because the content is the scene square.
        connect(controller_, &PanZoomController::tapped, this,
                [this](const PanZoomTap& tap) { tapScene(tap.contentPosition); });
        connect(controller_, &PanZoomController::matrixChanged, this, &WordLandsMapModel::frameChanged);
    }
    emit controllerChanged();
}

// The value is read when the opening flight starts, so a change after that does not alter a flight
// under way.
void WordLandsMapModel::setIntroDurationMs(int ms) {
    if (introDurationMs_ == ms) return;
    introDurationMs_ = ms;
    emit controllerChanged();
}

QPointF WordLandsMapModel::origin() const {
    const double r = shape_ ? shape_->data.radius() : 0;
    return {1.2 * r, 1.2 * r};
}

// The camera is not stored but read from the controller's matrix on each call, so it follows
// gestures and flights alike. Without a controller it is the identity: scale 1, no translation.
WordMapCamera WordLandsMapModel::camera() const {
    if (!controller_) return {};
    return {panZoomMath::scaleOf(controller_->matrix()), panZoomMath::translationOf(controller_->matrix())};
}

QString WordLandsMapModel::regionName(const WordMapRegion& region) const {
    const QString title = wordMapActionsPod().collectionTitle(region.collectionId);
    return title.isEmpty() ? region.title : title;
}

// Tries the translation of a known code, then the name the map gives the land, then the fallback.
// A code added to the list needs a text under "word_map.lands.".
QString WordLandsMapModel::landName(const QString& code, const QString& fallback) const {
    static const QStringList kKnown = {"everyday", "people", "society", "politics", "business", "technology",
                                       "science", "arts", "fun", "sports", "health", "animals", "nature",
                                       "travel", "city", "food", "home"};
    if (kKnown.contains(code)) return i18nServicePod().translate(QStringLiteral("word_map.lands.") + code);
    if (shape_)
        if (const WordMapLand* land = shape_->data.landByCode(code)) return land->name;
    return fallback;
}

void WordLandsMapModel::placeOnFirstLayout(double width, double height) {
    // Writing !(width > 0) instead of width <= 0 also turns away NaN, for which both comparisons
    // are false.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !shape_) return;
    const bool first = !layoutSize_;
    // The size is kept on later calls too, so that flights after a resize aim at the new focus
    // point. The camera itself is placed on the first call alone.
    layoutSize_ = QSizeF(width, height);
    if (!first || !controller_) return;
    const double start = WordMapViewRules::startScale(*layoutSize_, shape_->data.radius());
    const WordMapCamera camera = WordMapViewRules::cameraFor({0, 0}, *layoutSize_, start, origin());
    controller_->setMatrix(panZoomMath::matrixOf(camera.scale, camera.translation));
    std::shared_ptr<bool> alive = alive_;
    // A zero timer lets the current event finish, so the flight starts from the matrix just set.
    // With this as its context, the timer does not fire once the model is destroyed.
    QTimer::singleShot(0, this, [this, alive] {
        if (!*alive) return;
        flyTo({0, 0}, WordMapViewRules::kIntroScale, introDurationMs_, PanZoomCurve::EaseInOutQuint);
    });
}

void WordLandsMapModel::flyTo(QPointF mapPoint, double zoom, int durationMs, PanZoomCurve curve) {
    if (!layoutSize_ || !controller_) return;
    const WordMapCamera now = camera();
    const QSizeF size = *layoutSize_;
    const QPointF o = origin();
    // The flight starts from whatever lies at the focus point now, so its first step does not
    // jump, even when another flight was under way.
    const QPointF from = WordMapViewRules::mapPointAtFocus(now, size, o);
    const double s0 = now.scale;
    // The lambda outlives this call, so it copies its values. Each step is computed from the start
    // and t, not from the step before, so no rounding error builds up.
    controller_->flyAlong(durationMs, curve, [=](double t) {
        const WordMapCamera c = WordMapViewRules::flightAt(from, s0, mapPoint, zoom, t, size, o);
        return panZoomMath::matrixOf(c.scale, c.translation);
    });
}

void WordLandsMapModel::tapScene(QPointF scenePosition) {
    if (!shape_ || !progress_) return;
    try {
        // The label rectangles come from the paint cache, so the tap is tested against the labels
        // recorded there.
        const auto tap = WordMapViewRules::tapAt(*shape_, *progress_, camera(), scenePosition, origin(), cache_.labelHits);
        using Kind = WordMapViewRules::Tap::Kind;
        switch (tap.kind) {
        case Kind::logo: wordMapActionsPod().addEasterEgg(); return;
        case Kind::word: openWord(shape_->data.words()[tap.wordIndex]); return;
        case Kind::region:
            // The flight is started and not awaited, so the sheet is asked for while the map may
            // still be moving.
            if (tap.fly) flyTo({tap.region->centerX, tap.region->centerY}, WordMapViewRules::kRegionFlightScale);
            // The model and the region are passed as parameters to keep them in the coroutine
            // frame; the region is a copy, since tap ends with this function.
            [](WordLandsMapModel* self, WordMapRegion region) -> QCoro::Task<void> {
                auto opening = self->openRegion(std::move(region));
                co_await std::move(opening);
            }(this, *tap.region);
            return;
        case Kind::clear:
            selectedWord_.reset();
            selectedRegion_.reset();
            emit changed();
            emit frameChanged();
            return;
        }
    } catch (const std::exception& e) {
        wordLandsMapLog().error(QStringLiteral("Could not handle a tap on the map"), LogError(e));
    }
}

void WordLandsMapModel::openWord(const WordMapWord& word) {
    selectedWord_ = word.senseId;
    // A word and a region are never selected together: setting one clears the other, here as in
    // openRegion and search.
    selectedRegion_.reset();
    emit changed();
    emit frameChanged();
    wordMapActionsPod().logSelectContent(QStringLiteral("word_map_word"), QString::number(word.senseId));
    std::shared_ptr<bool> alive = alive_;
    // Copied now because the word is a reference that may be gone when the user saves the term.
    const std::int64_t collectionId = word.collectionId;
    wordMapActionsPod().openWord(word, pair_, [this, alive, collectionId](const WordIsar& saved) {
        // The term may be saved long after the tap, when the map screen is already closed.
        if (!*alive) return;
        // The saved term is copied into the coroutine, as the callback's reference need not
        // outlast the callback.
        [](WordLandsMapModel* self, std::int64_t id, WordIsar term) -> QCoro::Task<void> {
            auto adding = self->addToList(id, std::move(term));
            co_await std::move(adding);
        }(this, collectionId, saved);
    });
}

// Files the term under the title of its collection or, when the collection is unknown, under one
// common list without a source id. After the waits nothing of this model is read, so alive_ is not
// needed.
QCoro::Task<void> WordLandsMapModel::addToList(std::int64_t collectionId, WordIsar term) {
    try {
        const auto collection = wordMapActionsPod().collection(QString::number(collectionId));
        if (!collection) {
            auto adding = wordMapActionsPod().addToList(std::move(term), QStringLiteral("Highlighted words"),
                                                        WordListSource::createdByApp, std::nullopt);
            co_await std::move(adding);
        } else {
            auto adding = wordMapActionsPod().addToList(std::move(term), collection->title, WordListSource::collection,
                                                        collection->id);
            co_await std::move(adding);
        }
    } catch (const std::exception& e) {
        wordLandsMapLog().error(QStringLiteral("Could not add a map word to its list"), LogError(e));
    }
}

// The region is taken by value because it is used again after the sheet closes, when a reference
// could be stale.
QCoro::Task<void> WordLandsMapModel::openRegion(WordMapRegion region) {
    std::shared_ptr<bool> alive = alive_;
    try {
        selectedRegion_ = region.collectionId;
        selectedWord_.reset();
        emit changed();
        emit frameChanged();
        wordMapActionsPod().logSelectContent(QStringLiteral("word_map_region"), QString::number(region.collectionId));
        WordMapRegionSheetData data;
        data.regionName = regionName(region);
        data.landName = landName(region.land, region.land);
        data.level = region.level;
        // Without progress the sheet shows none of the region's words as known: 0 of wordCount.
        data.progress = progress_ ? progress_->regionOf(region) : WordMapRegionProgress{0, region.wordCount};
        if (progress_ && map_) {
            const auto stop = progress_->nextStop(*map_);
            data.isNextStop = stop && stop->collectionId == region.collectionId;
        }
        auto opening = wordMapActionsPod().openRegionSheet(std::move(data));
        const bool openList = co_await std::move(opening);
        // The sheet can stay open for any length of time, so the members below are touched only if
        // the model still exists.
        if (!*alive) co_return;
        // The region is deselected as soon as the sheet closes, whether or not its list is opened
        // next.
        selectedRegion_.reset();
        emit changed();
        emit frameChanged();
        if (openList) {
            auto listing = this->openList(std::move(region));
            co_await std::move(listing);
        }
    } catch (const std::exception& e) {
        if (*alive) wordLandsMapLog().error(QStringLiteral("Could not open a region"), LogError(e));
    }
}

// Looks for the collection, loads the catalogue once if it is missing and looks again. If it is
// still not there, the user gets a toast instead of a page.
QCoro::Task<void> WordLandsMapModel::openList(WordMapRegion region) {
    std::shared_ptr<bool> alive = alive_;
    const QString id = QString::number(region.collectionId);
    auto found = wordMapActionsPod().collection(id);
    if (!found) {
        auto loading = wordMapActionsPod().loadCatalog(pair_);
        co_await std::move(loading);
        // Once the model is gone, neither the list nor the toast should appear over another
        // screen.
        if (!*alive) co_return;
        found = wordMapActionsPod().collection(id);
    }
    if (!found) {
        wordMapActionsPod().showInfoToast(QStringLiteral("word_map.region.list_unavailable"));
        co_return;
    }
    wordMapActionsPod().openCollection(*found);
}

void WordLandsMapModel::search(const QString& text) {
    const QString query = text.trimmed();
    // A blank query is dropped before the log, so it does not count as a search.
    if (query.isEmpty() || !shape_) return;
    wordMapActionsPod().logSearch(query);
    const auto hit = findWordMapWord(shape_->data.words(), query);
    // A miss is reported too, as not exact and with "Not found" in place of the word.
    wordMapActionsPod().logSearchResult(hit ? hit->exact : false,
                                        hit ? shape_->data.words()[hit->index].text : QStringLiteral("Not found"), query);
    // A miss leaves the selection and the camera as they were.
    if (!hit) return;
    const WordMapWord& word = shape_->data.words()[hit->index];
    emit wordFound();
    selectedWord_ = word.senseId;
    selectedRegion_.reset();
    emit changed();
    emit frameChanged();
    // The search flight ends at scale 3, above the 1.5 from which tapAt accepts words not yet
    // added, so the found word can be tapped either way.
    flyTo({word.x, word.y}, WordMapViewRules::kSearchFlightScale);
}

void WordLandsMapModel::toggleTranslations() {
    showTranslations_ = !showTranslations_;
    // Two signals for two listeners: changed updates the bound property, frameChanged has the map
    // painted again.
    emit changed();
    emit frameChanged();
}

}  // namespace tavirol
