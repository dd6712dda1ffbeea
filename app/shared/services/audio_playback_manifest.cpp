/*
 * Turns a playback timeline into compact JSON and back, checks that its times agree and rewrites
 * the paths it holds. Writing nests the segments' own JSON inside the manifest's. Reading runs
 * from decode, which parses the text, to fromJson, which checks the outer object and hands its
 * object entries to the segment reader. The small readers at the top decide what a missing value
 * becomes and refuse one of the wrong type. Parsing and typing failures both leave as
 * JsonReadException, so a caller has one type to catch.
 */
#include "shared/services/audio_playback_manifest.h"

#include "shared/utils/compact_json.h"

namespace tavirol {

namespace {

// The fallback stands only for a key that json::present does not find; a value that is there but
// is not exactly an integer throws with the key and the type found.
std::int64_t manifestInt(const Json& object, const char* key, std::int64_t fallback) {
    const Json* value = json::present(object, key);
    if (value == nullptr) return fallback;
    const auto exact = json::exactInteger<std::int64_t>(*value);
    if (!exact)
        throw JsonReadException(QStringLiteral("\"") + QString::fromUtf8(key) + QStringLiteral("\" must be an integer, not ") +
                                json::typeName(*value));
    return *exact;
}

std::optional<std::int64_t> manifestOptionalInt(const Json& object, const char* key) {
    // Tested first so that absence stays distinct from zero: the 0 handed on below is then not
    // used.
    if (json::present(object, key) == nullptr) return std::nullopt;
    return manifestInt(object, key, 0);
}

std::optional<QString> manifestOptionalText(const Json& object, const char* key) {
    const Json* value = json::present(object, key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string())
        throw JsonReadException(QStringLiteral("\"") + QString::fromUtf8(key) + QStringLiteral("\" must be a text, not ") +
                                json::typeName(*value));
    return json::str(value->get<std::string>());
}

QString manifestText(const Json& object, const char* key, const QString& fallback) {
    return manifestOptionalText(object, key).value_or(fallback);
}

}  // namespace

QString AudioPlaybackSegment::toJson() const {
    compact_json::Object o;
    o.add(QStringLiteral("segmentId"), segmentId)
        .add(QStringLiteral("recordingItemId"), recordingItemId)
        .add(QStringLiteral("segmentType"), segmentType)
        .add(QStringLiteral("text"), text)
        .add(QStringLiteral("audioPath"), audioPath)
        .add(QStringLiteral("startMs"), startMs)
        .add(QStringLiteral("endMs"), endMs)
        .add(QStringLiteral("durationMs"), durationMs)
        .add(QStringLiteral("repetitionIndex"), repetitionIndex)
        .add(QStringLiteral("contentIndex"), contentIndex);
    return o.text();
}

AudioPlaybackSegment AudioPlaybackSegment::fromJson(const Json& j) {
    AudioPlaybackSegment s;
    s.segmentId = manifestText(j, "segmentId", {});
    s.recordingItemId = manifestInt(j, "recordingItemId", -1);
    s.segmentType = manifestText(j, "segmentType", {});
    s.text = manifestText(j, "text", {});
    s.audioPath = manifestOptionalText(j, "audioPath");
    s.startMs = manifestInt(j, "startMs", 0);
    s.endMs = manifestInt(j, "endMs", 0);
    s.durationMs = manifestInt(j, "durationMs", 0);
    s.repetitionIndex = manifestOptionalInt(j, "repetitionIndex");
    s.contentIndex = manifestOptionalInt(j, "contentIndex");
    return s;
}

QString AudioPlaybackManifest::toJson() const {
    compact_json::Array list;
    // A segment's text is finished JSON, so it is added raw; added as a text value it would become
    // a quoted string.
    for (const auto& s : segments) list.addRaw(s.toJson());
    compact_json::Object o;
    o.add(QStringLiteral("schemaVersion"), schemaVersion)
        .add(QStringLiteral("recordingId"), recordingId)
        .add(QStringLiteral("specHash"), specHash)
        .add(QStringLiteral("recordingType"), recordingType)
        .add(QStringLiteral("totalDurationMs"), totalDurationMs)
        .addRaw(QStringLiteral("segments"), list.text());
    return o.text();
}

AudioPlaybackManifest AudioPlaybackManifest::fromJson(const Json& j) {
    const Json& object = json::requireObject(j, "playback manifest");
    AudioPlaybackManifest m;
    m.schemaVersion = manifestInt(object, "schemaVersion", 1);
    m.recordingId = manifestInt(object, "recordingId", -1);
    m.specHash = manifestText(object, "specHash", {});
    m.recordingType = manifestText(object, "recordingType", QStringLiteral("list"));
    m.totalDurationMs = manifestInt(object, "totalDurationMs", 0);
    if (const Json* list = json::present(object, "segments")) {
        if (!list->is_array())
            throw JsonReadException(QStringLiteral("\"segments\" must be a list, not ") + json::typeName(*list));
        // Entries are tested here because the segment reader does not itself check that it got an
        // object.
        for (const Json& entry : *list)
            if (entry.is_object()) m.segments.push_back(AudioPlaybackSegment::fromJson(entry));
    }
    return m;
}

AudioPlaybackManifest AudioPlaybackManifest::decode(const QString& text) {
    // Named so that the bytes live until the parse is done: the parser reads straight from these
    // pointers.
    const QByteArray utf8 = text.toUtf8();
    Json j;
    try {
        j = Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const Json::exception& e) {
        throw JsonReadException(QStringLiteral("The playback manifest is no JSON: ") + QString::fromUtf8(e.what()));
    }
    return fromJson(j);
}

// Segments are not compared with one another, so gaps and overlaps pass. Segments 0 to 1200 and
// 1200 to 2000 need durations of 1200 and 800 and a total of 2000.
bool AudioPlaybackManifest::isConsistent() const {
    std::int64_t latestEnd = 0;
    for (const auto& s : segments) {
        if (s.endMs < s.startMs) return false;
        if (s.durationMs != s.endMs - s.startMs) return false;
        latestEnd = std::max(latestEnd, s.endMs);
    }
    return segments.empty() || totalDurationMs == latestEnd;
}

AudioPlaybackManifest AudioPlaybackManifest::withRewrittenPaths(const QString& from, const QString& to) const {
    AudioPlaybackManifest out = *this;
    for (auto& s : out.segments) {
        // An empty text is found at position 0, so without this skip `to` would be put in front of
        // the path.
        if (!s.audioPath || from.isEmpty()) continue;
        const qsizetype at = s.audioPath->indexOf(from);
        // With `from` "/old" and `to` "/new", "/old/a/old.mp3" becomes "/new/a/old.mp3".
        if (at >= 0) s.audioPath->replace(at, from.size(), to);
    }
    return out;
}

}  // namespace tavirol
