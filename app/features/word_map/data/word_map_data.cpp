/*
 * Builds the word map from JSON and answers lookups of regions by collection id and of lands by
 * code. Reading is lenient: a missing or mistyped value becomes a default instead of an error, so
 * callers get a complete object even from poor input. Both the JSON path and the copy with new
 * places go through the one constructor, which builds the lookup tables from the stored lists.
 */
#include "word_map_data.h"

#include <cmath>
#include <numbers>

namespace tavirol {

namespace {

// Returns a reference into j, or to a shared null value when j is no object or lacks the key. The
// result must not outlive j, and the readers below turn the null into their defaults.
const Json& wordMapDataMember(const Json& j, const char* key) {
    static const Json kNull;
    if (!j.is_object()) return kNull;
    auto it = j.find(key);
    return it == j.end() ? kNull : *it;
}

QString wordMapDataText(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()).trimmed() : QString();
}

double wordMapDataReal(const Json& v, double fallback = 0) {
    return v.is_number() ? v.get<double>() : fallback;
}

// Gives 0 both for a non-number and when integerPart yields no value.
std::int64_t wordMapDataInteger(const Json& v) {
    if (!v.is_number()) return 0;
    return json::integerPart<std::int64_t>(v).value_or(0);
}

template <class T>
std::vector<T> wordMapDataRecords(const Json& v) {
    std::vector<T> out;
    if (!v.is_array()) return out;
    static const Json kEmpty = Json::object();
    out.reserve(v.size());
    // An element that is no object still yields a record, read from an empty object, so the result
    // has as many entries as the array and in the same order.
    for (const auto& e : v) out.push_back(T::fromJson(e.is_object() ? e : kEmpty));
    return out;
}

}  // namespace

WordMapLand WordMapLand::fromJson(const Json& j) {
    WordMapLand l;
    l.code = wordMapDataText(wordMapDataMember(j, "code"));
    l.name = wordMapDataText(wordMapDataMember(j, "name"));
    l.startAngle = wordMapDataReal(wordMapDataMember(j, "start_angle"));
    l.endAngle = wordMapDataReal(wordMapDataMember(j, "end_angle"));
    const Json& radii = wordMapDataMember(j, "level_radii");
    // An entry that is no number is stored as 0 rather than skipped, so later radii keep their
    // positions.
    if (radii.is_array())
        for (const auto& r : radii) l.levelRadii.push_back(wordMapDataReal(r));
    return l;
}

// A core region has no hole and spans a full circle in radians. The 0.001 tolerance absorbs
// rounding: from 0 to 6.2825 passes, since the limit is about 6.28219, while from 0 to 6.28 does
// not.
bool WordMapRegion::isCore() const {
    return innerRadius <= 0 && endAngle - startAngle >= 2 * std::numbers::pi - 0.001;
}

WordMapRegion WordMapRegion::fromJson(const Json& j) {
    WordMapRegion r;
    r.collectionId = wordMapDataInteger(wordMapDataMember(j, "collection_id"));
    r.slug = wordMapDataText(wordMapDataMember(j, "slug"));
    r.title = wordMapDataText(wordMapDataMember(j, "title"));
    r.level = wordMapDataText(wordMapDataMember(j, "level"));
    r.land = wordMapDataText(wordMapDataMember(j, "land"));
    r.startAngle = wordMapDataReal(wordMapDataMember(j, "start_angle"));
    r.endAngle = wordMapDataReal(wordMapDataMember(j, "end_angle"));
    r.innerRadius = wordMapDataReal(wordMapDataMember(j, "inner_radius"));
    r.outerRadius = wordMapDataReal(wordMapDataMember(j, "outer_radius"));
    r.centerX = wordMapDataReal(wordMapDataMember(j, "center_x"));
    r.centerY = wordMapDataReal(wordMapDataMember(j, "center_y"));
    r.wordCount = wordMapDataInteger(wordMapDataMember(j, "word_count"));
    return r;
}

WordMapWord WordMapWord::fromJson(const Json& j) {
    WordMapWord w;
    w.senseId = wordMapDataInteger(wordMapDataMember(j, "sense_id"));
    w.collectionId = wordMapDataInteger(wordMapDataMember(j, "collection_id"));
    w.text = wordMapDataText(wordMapDataMember(j, "text"));
    w.pos = wordMapDataText(wordMapDataMember(j, "pos"));
    w.translation = wordMapDataText(wordMapDataMember(j, "translation"));
    w.x = wordMapDataReal(wordMapDataMember(j, "x"));
    w.y = wordMapDataReal(wordMapDataMember(j, "y"));
    return w;
}

WordMapLink WordMapLink::fromJson(const Json& j) {
    WordMapLink l;
    l.sourceSenseId = wordMapDataInteger(wordMapDataMember(j, "source_sense_id"));
    l.targetSenseId = wordMapDataInteger(wordMapDataMember(j, "target_sense_id"));
    const Json& kind = wordMapDataMember(j, "kind");
    // The match is exact, without trimming or case folding; any other kind, or none, leaves the
    // link as not opposite.
    l.isOpposite = kind.is_string() && kind.get<std::string>() == "opposite";
    return l;
}

WordMapData::WordMapData(QString languageCode, double radius, double coreRadius, QStringList levels,
                         std::vector<WordMapLand> lands, std::vector<WordMapRegion> regions,
                         std::vector<WordMapWord> words, std::vector<WordMapLink> links)
    : languageCode_(std::move(languageCode)),
      radius_(radius),
      coreRadius_(coreRadius),
      levels_(std::move(levels)),
      lands_(std::move(lands)),
      regions_(std::move(regions)),
      words_(std::move(words)),
      links_(std::move(links)) {
    // Must run once the lists are in the members, because the parameters have been moved from by
    // then.
    index();
}

WordMapData WordMapData::fromJson(const Json& j) {
    QStringList levels;
    const Json& levelValues = wordMapDataMember(j, "levels");
    if (levelValues.is_array())
        for (const auto& l : levelValues) levels.push_back(wordMapDataText(l));
    // Without a numeric radius the map gets 1000, while the core radius falls back to 0.
    return WordMapData(wordMapDataText(wordMapDataMember(j, "language_code")),
                       wordMapDataReal(wordMapDataMember(j, "radius"), 1000),
                       wordMapDataReal(wordMapDataMember(j, "core_radius")), std::move(levels),
                       wordMapDataRecords<WordMapLand>(wordMapDataMember(j, "lands")),
                       wordMapDataRecords<WordMapRegion>(wordMapDataMember(j, "regions")),
                       wordMapDataRecords<WordMapWord>(wordMapDataMember(j, "words")),
                       wordMapDataRecords<WordMapLink>(wordMapDataMember(j, "links")));
}

// Stores positions in the vectors rather than pointers, so the tables stay right when the whole
// object is copied. A repeated key keeps its last position: collection ids 5, 7, 5 map 5 to
// position 2. Changing either list's order or size calls for a new run.
void WordMapData::index() {
    regionIndex_.clear();
    landIndex_.clear();
    for (std::size_t i = 0; i < regions_.size(); ++i) regionIndex_.insert(regions_[i].collectionId, i);
    for (std::size_t i = 0; i < lands_.size(); ++i) landIndex_.insert(lands_[i].code, i);
}

// The pointer refers into this map's own vector, so it must not be kept beyond the map's life; an
// unknown id gives null.
const WordMapRegion* WordMapData::regionById(std::int64_t collectionId) const {
    auto it = regionIndex_.constFind(collectionId);
    return it == regionIndex_.constEnd() ? nullptr : &regions_[*it];
}

const WordMapLand* WordMapData::landByCode(const QString& code) const {
    auto it = landIndex_.constFind(code);
    return it == landIndex_.constEnd() ? nullptr : &lands_[*it];
}

// Leaves this map untouched and returns one with the given regions and words, whose region table
// is rebuilt by the constructor. The links are copied as they are, without a check that the new
// words still contain their sense ids.
WordMapData WordMapData::withPlaces(std::vector<WordMapRegion> regions, std::vector<WordMapWord> words) const {
    return WordMapData(languageCode_, radius_, coreRadius_, levels_, lands_, std::move(regions), std::move(words),
                       links_);
}

}  // namespace tavirol
