#pragma once
// The universe map's state: the words and their quadtree, the pan-and-zoom transform, the
// opening flight, taps (zoom in from far away, else open the tapped word's term sheet),
// the search flight and the switch between the pair's two languages.
//
// WordUniverseMap.qml shows it: WordUniversePainter under a PanZoomViewer, the top fade and
// the search row. Everything it decides is here.
#include "base/di/pod.h"
#include "features/universe_map/models/universe_map_rules.h"
#include "features/universe_map/models/universe_map_term.h"
#include "services/logger/logger_service.h"
#include "shared/components/pan_zoom.h"
#include "shared/models/language_pair.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// What the map reads of the rest of the application: the current pair and the local
// dictionary rows, each with its change signal.
class UniverseMapSources : public QObject {
    Q_OBJECT
public:
    virtual LanguagePair currentPair() const = 0;
    virtual DictionaryTermRef rowByKey(const QString& key) const = 0;

signals:
    void pairChanged();
    void dictionaryChanged();
};

class AppUniverseMapSources final : public UniverseMapSources {
    Q_OBJECT
public:
    AppUniverseMapSources();
    LanguagePair currentPair() const override;
    DictionaryTermRef rowByKey(const QString& key) const override;
};
// Defaults to the current course's pair and the local dictionaries.
extern const Pod<UniverseMapSources> universeMapSourcesPod;

class WordUniverseMapState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavirol::PanZoomController* controller READ controller CONSTANT)
    Q_PROPERTY(bool hasWords READ hasWords NOTIFY wordsChanged)
    Q_PROPERTY(bool introFinished READ isIntroFinished NOTIFY introFinishedChanged)
    Q_PROPERTY(int introDurationMs READ introDurationMs WRITE setIntroDurationMs NOTIFY introDurationMsChanged)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(QString mapLanguage READ mapLanguageCode NOTIFY wordsChanged)
public:
    explicit WordUniverseMapState(QObject* parent = nullptr);
    ~WordUniverseMapState() override;

    PanZoomController* controller() { return &controller_; }
    const PanZoomController* controller() const { return &controller_; }
    bool hasWords() const { return !words_.empty(); }
    const std::vector<UniverseMapTerm>& words() const { return words_; }
    const UniverseMapQuadtree* quadtree() const { return quadtree_.get(); }
    bool isIntroFinished() const { return introFinished_; }
    int introDurationMs() const { return introDurationMs_; }
    void setIntroDurationMs(int ms);
    double scale() const { return scale_; }
    const LocaleCode& mapLanguage() const { return mapLanguage_; }
    QString mapLanguageCode() const { return mapLanguage_.languageCode; }

    // Mounting: the map language becomes the pair's learned language, the words load, the
    // changes of pair, dictionary and deck are followed.
    Q_INVOKABLE void mount();
    // The opening flight; waits for the view's first layout.
    Q_INVOKABLE void setInitialTransformation();
    // Search: flies to the first word that matches; nothing when none does.
    Q_INVOKABLE void findFirstMatchedWordAndNavigate(const QString& query);
    // Switches the texts between the pair's two languages.
    Q_INVOKABLE void toggleMapLocale();

    // What a release counts as (the view's tap layer calls it through the controller).
    void handleTapUp(const PanZoomTap& tap);

signals:
    void wordsChanged();
    void introFinishedChanged();
    void introDurationMsChanged();
    void scaleChanged();

private:
    void loadWords();
    void loadWordTexts(const LocaleCode& locale);
    void loadWordLearningProgress();
    void showWordDetails(const UniverseMapTerm& word);
    void onAddWordSuccess(const WordIsar& term);
    void setWords(std::vector<UniverseMapTerm> words);
    void onTransformationChanged();
    void finishIntro();

    PanZoomController controller_;
    std::vector<UniverseMapTerm> words_;
    std::unique_ptr<UniverseMapQuadtree> quadtree_;
    double scale_ = 1.0;
    LocaleCode mapLanguage_;
    bool introFinished_ = false;
    bool introStarted_ = false;
    bool mounted_ = false;
    int introDurationMs_ = 2000;
    std::vector<QMetaObject::Connection> listening_;
    DevLogger log_{QStringLiteral("WordUniverseMap")};
};

}  // namespace tavirol
