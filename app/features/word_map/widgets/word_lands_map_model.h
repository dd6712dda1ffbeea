#pragma once
// The word-lands map screen's state and decisions: the shape of the map, the user's
// progress (recomputed whenever the deck changes), the camera through a PanZoomController
// (the opening flight, flights to a region or a found word), taps, search, the region sheet
// and adding a word saved from the map to the list of its collection.
//
// The scene is a square of side 2.4 R with the map centre at origin (1.2 R, 1.2 R); a map
// point p is at origin + p in the scene and at translation + s × (origin + p) on screen.
#include "features/word_map/models/word_map_paint_cache.h"
#include "features/word_map/models/word_map_view_rules.h"
#include "features/word_map/widgets/word_map_view_model.h"
#include "shared/components/pan_zoom.h"
#include "shared/models/language_pair.h"
#include "shared/models/dictionary_collection.h"
#include "shared/models/word_list.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {


struct WordIsar;

// What the region sheet shows.
struct WordMapRegionSheetData {
    bool isNextStop = false;
    QString landName;
    QString level;
    QString regionName;
    WordMapRegionProgress progress;
};

// What the map does outside itself; defaults to the application's services and sheets.
class WordMapActions {
public:
    virtual ~WordMapActions() = default;
    // Completes with true when the user asked to open the collection.
    virtual QCoro::Task<bool> openRegionSheet(WordMapRegionSheetData data) = 0;
    virtual void openWord(const WordMapWord& word, const LanguagePair& pair,
                          std::function<void(const WordIsar&)> onTermAdded) = 0;
    virtual std::optional<DictionaryCollection> collection(const QString& id) = 0;
    // Loads the catalogue of the pair (a failure is ignored).
    virtual QCoro::Task<void> loadCatalog(LanguagePair pair) = 0;
    virtual void openCollection(const DictionaryCollection& collection) = 0;
    virtual QCoro::Task<void> addToList(WordIsar term, QString listName, WordListSource source,
                                        std::optional<QString> sourceId) = 0;
    virtual void showInfoToast(const QString& key) = 0;
    virtual void logSearch(const QString& query) = 0;
    virtual void logSearchResult(bool exact, const QString& result, const QString& query) = 0;
    virtual void logSelectContent(const QString& type, const QString& id) = 0;
    virtual void addEasterEgg() = 0;
    virtual QString collectionTitle(std::int64_t collectionId) = 0;  // "" when unknown
};
extern const Pod<WordMapActions> wordMapActionsPod;

class WordLandsMapModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavirol::WordMapViewModel* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(tavirol::PanZoomController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(int introDurationMs READ introDurationMs WRITE setIntroDurationMs NOTIFY controllerChanged)
    Q_PROPERTY(double sceneSize READ sceneSize NOTIFY mapChanged)
    Q_PROPERTY(bool hasMap READ hasMap NOTIFY mapChanged)
    Q_PROPERTY(bool showTranslations READ showTranslations NOTIFY changed)
    Q_PROPERTY(qint64 selectedWord READ selectedWordOrZero NOTIFY changed)
    Q_PROPERTY(qint64 selectedRegion READ selectedRegionOrZero NOTIFY changed)
public:
    explicit WordLandsMapModel(QObject* parent = nullptr);
    ~WordLandsMapModel() override;

    WordMapViewModel* view() const { return view_; }
    void setView(WordMapViewModel* view);
    PanZoomController* controller() const { return controller_; }
    void setController(PanZoomController* controller);
    int introDurationMs() const { return introDurationMs_; }
    void setIntroDurationMs(int ms);

    // The map shown (tests give one directly).
    void setMap(WordMapDataRef map, LanguagePair pair);
    bool hasMap() const { return shape_ != nullptr; }
    double sceneSize() const { return shape_ ? 2.4 * shape_->data.radius() : 0; }
    QPointF origin() const;

    const std::shared_ptr<const WordMapShape>& shape() const { return shape_; }
    const std::shared_ptr<const WordMapProgress>& progress() const { return progress_; }
    void setProgress(std::shared_ptr<const WordMapProgress> progress);
    WordMapPaintCache& cache() { return cache_; }
    const WordMapPalette& palette() const { return palette_; }
    const QImage& logo() const { return logo_; }
    WordMapCamera camera() const;

    bool showTranslations() const { return showTranslations_; }
    std::optional<std::int64_t> selectedWord() const { return selectedWord_; }
    std::optional<std::int64_t> selectedRegion() const { return selectedRegion_; }
    qint64 selectedWordOrZero() const { return selectedWord_.value_or(0); }
    qint64 selectedRegionOrZero() const { return selectedRegion_.value_or(0); }

    QString regionName(const WordMapRegion& region) const;
    QString landName(const QString& code, const QString& fallback) const;

    Q_INVOKABLE void placeOnFirstLayout(double width, double height);
    // A tap at a scene position.
    Q_INVOKABLE void tapScene(QPointF scenePosition);
    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void toggleTranslations();
    // A flight to a map point (600 ms, ease-in-out cubic unless told).
    void flyTo(QPointF mapPoint, double zoom, int durationMs = 600, PanZoomCurve curve = PanZoomCurve::EaseInOutCubic);

    // The work of a region and a word tap (tests await them).
    QCoro::Task<void> openRegion(WordMapRegion region);
    void openWord(const WordMapWord& word);
    QCoro::Task<void> addToList(std::int64_t collectionId, WordIsar term);
    QCoro::Task<void> openList(WordMapRegion region);

signals:
    void viewChanged();
    void controllerChanged();
    void mapChanged();
    void changed();
    // Something the painter draws changed (selection, progress, translations, map).
    void frameChanged();
    // A found word: the view dismisses the keyboard.
    void wordFound();

private:
    void readView();
    void recomputeProgress();

    QPointer<WordMapViewModel> view_;
    QPointer<PanZoomController> controller_;
    int introDurationMs_ = 2000;
    WordMapDataRef map_;
    LanguagePair pair_;
    std::shared_ptr<const WordMapShape> shape_;
    std::shared_ptr<const WordMapProgress> progress_;
    WordMapPaintCache cache_;
    WordMapPalette palette_;
    QImage logo_;
    std::optional<QSizeF> layoutSize_;
    bool showTranslations_ = false;
    std::optional<std::int64_t> selectedWord_;
    std::optional<std::int64_t> selectedRegion_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavirol
