#pragma once
// The word-lands map of one language pair as the backend lays it out: lands (angular
// sectors), regions (one per collection, a ring sector inside a land, or the core disc) and
// one dot per dictionary sense, with the links between senses. Angles are radians of the
// usual polar angle (y grows downwards on screen); lengths are map units about (0, 0).
//
// The readers are lenient: a missing or ill-typed value gives the field's default (texts
// trimmed, "", reals 0 except "radius" 1000, integers truncated towards zero, lists empty,
// a list element that is no object reads as an empty object). They never throw on content;
// callers refuse a top level that is not an object first.
#include "shared/utils/json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavirol {

struct WordMapLand {
    QString code;
    QString name;
    double startAngle = 0;
    double endAngle = 0;
    std::vector<double> levelRadii;  // outer radius of each level ring, innermost first

    static WordMapLand fromJson(const Json& j);
    bool operator==(const WordMapLand&) const = default;
};

struct WordMapRegion {
    std::int64_t collectionId = 0;
    QString slug;
    QString title;
    QString level;
    QString land;
    double startAngle = 0;
    double endAngle = 0;
    double innerRadius = 0;
    double outerRadius = 0;
    double centerX = 0;
    double centerY = 0;
    std::int64_t wordCount = 0;

    // The full disc in the middle (no inner radius, a whole turn).
    bool isCore() const;
    static WordMapRegion fromJson(const Json& j);
    bool operator==(const WordMapRegion&) const = default;
};

struct WordMapWord {
    std::int64_t senseId = 0;
    std::int64_t collectionId = 0;
    QString text;
    QString pos;
    QString translation;
    double x = 0;
    double y = 0;

    static WordMapWord fromJson(const Json& j);
    bool operator==(const WordMapWord&) const = default;
};

struct WordMapLink {
    std::int64_t sourceSenseId = 0;
    std::int64_t targetSenseId = 0;
    bool isOpposite = false;  // "kind" is exactly "opposite"

    static WordMapLink fromJson(const Json& j);
    bool operator==(const WordMapLink&) const = default;
};

class WordMapData {
public:
    WordMapData() = default;
    WordMapData(QString languageCode, double radius, double coreRadius, QStringList levels,
                std::vector<WordMapLand> lands, std::vector<WordMapRegion> regions,
                std::vector<WordMapWord> words, std::vector<WordMapLink> links);

    static WordMapData fromJson(const Json& j);

    const QString& languageCode() const { return languageCode_; }
    double radius() const { return radius_; }
    double coreRadius() const { return coreRadius_; }
    const QStringList& levels() const { return levels_; }
    const std::vector<WordMapLand>& lands() const { return lands_; }
    const std::vector<WordMapRegion>& regions() const { return regions_; }
    const std::vector<WordMapWord>& words() const { return words_; }
    const std::vector<WordMapLink>& links() const { return links_; }
    bool isEmpty() const { return words_.empty(); }

    // The region of a collection (a later region with the same id wins), or nullptr.
    const WordMapRegion* regionById(std::int64_t collectionId) const;
    // The land of a code (later wins), or nullptr.
    const WordMapLand* landByCode(const QString& code) const;

    // The same map with other regions and words (placed positions).
    WordMapData withPlaces(std::vector<WordMapRegion> regions, std::vector<WordMapWord> words) const;

    bool operator==(const WordMapData& o) const {
        return languageCode_ == o.languageCode_ && radius_ == o.radius_ && coreRadius_ == o.coreRadius_ &&
               levels_ == o.levels_ && lands_ == o.lands_ && regions_ == o.regions_ && words_ == o.words_ &&
               links_ == o.links_;
    }

private:
    void index();

    QString languageCode_;
    double radius_ = 1000;
    double coreRadius_ = 0;
    QStringList levels_;
    std::vector<WordMapLand> lands_;
    std::vector<WordMapRegion> regions_;
    std::vector<WordMapWord> words_;
    std::vector<WordMapLink> links_;
    QHash<std::int64_t, std::size_t> regionIndex_;
    QHash<QString, std::size_t> landIndex_;
};

using WordMapDataRef = std::shared_ptr<const WordMapData>;

}  // namespace tavirol
