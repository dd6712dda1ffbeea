/*
 * Reads the application's words and the widget's offset from the group's defaults and works out
 * which word belongs to a moment. The payload is JSON text stored as one value inside the
 * defaults, so it is decoded separately, and a single breach refuses all of it. wordAt() turns
 * time into a slot number and adds the stored offset, which step() moves for the buttons. Picture
 * and sound names are cut to their last component and looked up in fixed folders of the container.
 * Since nothing is cached, two calls in a row may see different data.
 */
#include "word_store.h"

#include "platform/app_group.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace tavirol::widget {

namespace {

// A text key: absent or null give none; anything but a text breaks the payload.
bool readOptionalText(const QJsonObject& object, const QString& key, std::optional<QString>& into) {
    // The result tells whether the payload is still valid, not whether a text was found: null
    // gives true and leaves `into` as it was, while the number 5 gives false.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return true;
    if (!value.isString()) return false;
    into = value.toString();
    return true;
}

// A missing key reads as undefined, which isn't a string, so missing and null are both refused. An
// empty text passes.
bool readRequiredText(const QJsonObject& object, const QString& key, QString& into) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) return false;
    into = value.toString();
    return true;
}

// A JSON number that is a whole number of 64 bits (toInteger gives its default for any
// other number, so two defaults tell a real value from a refusal).
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    // For 3600 both calls give 3600; for 1.5 they give 0 and 1, which differ, so it is refused.
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1)) return std::nullopt;
    return first;
}

}  // namespace

// Keeps only a reference, so the group must outlive the store.
WordStore::WordStore(AppGroup& group) : group_(group) {}

std::optional<WordStore::Payload> WordStore::decode(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject top = document.object();
    const QJsonValue words = top.value(QStringLiteral("words"));
    // The "words" key is required, but an empty array is valid and gives a payload without words.
    if (!words.isArray()) return std::nullopt;
    Payload payload;
    // A bad item refuses the whole payload instead of being left out, so the words keep the
    // positions that the index rule counts on. Keys not read here are ignored.
    for (const QJsonValue& item : words.toArray()) {
        if (!item.isObject()) return std::nullopt;
        const QJsonObject object = item.toObject();
        Word word;
        if (!readRequiredText(object, QStringLiteral("text"), word.text)) return std::nullopt;
        if (!readRequiredText(object, QStringLiteral("translation"), word.translation)) return std::nullopt;
        if (!readOptionalText(object, QStringLiteral("prefix"), word.prefix)) return std::nullopt;
        if (!readOptionalText(object, QStringLiteral("transcription"), word.transcription)) return std::nullopt;
        if (!readOptionalText(object, QStringLiteral("picture"), word.picture)) return std::nullopt;
        if (!readOptionalText(object, QStringLiteral("sound"), word.sound)) return std::nullopt;
        payload.words.append(std::move(word));
    }
    // Missing or null settings leave payload.settings empty, whereas an empty object gives
    // settings without an interval.
    const QJsonValue settings = top.value(QStringLiteral("settings"));
    if (!settings.isUndefined() && !settings.isNull()) {
        if (!settings.isObject()) return std::nullopt;
        Payload::Settings decoded;
        const QJsonValue interval = settings.toObject().value(QStringLiteral("intervalSeconds"));
        if (!interval.isUndefined() && !interval.isNull()) {
            // The number 900 is accepted, the text "900" refuses the payload. Zero and negative
            // intervals pass here; wordAt() gives no word for them.
            decoded.intervalSeconds = wholeNumber(interval);
            if (!decoded.intervalSeconds) return std::nullopt;
        }
        payload.settings = decoded;
    }
    return payload;
}

// Missing defaults, a missing key, a value that isn't text and a failed decode all give the same
// empty result, so callers can't tell them apart.
std::optional<WordStore::Payload> WordStore::payload() const {
    const std::optional<QJsonObject> defaults = group_.readDefaults();
    if (!defaults) return std::nullopt;
    const QJsonValue text = defaults->value(kPayloadKey);
    if (!text.isString()) return std::nullopt;
    return decode(text.toString().toUtf8());
}

qint64 WordStore::offset() const {
    const std::optional<QJsonObject> defaults = group_.readDefaults();
    if (!defaults) return 0;
    return wholeNumber(defaults->value(kOffsetKey)).value_or(0);
}

void WordStore::step(qint64 by) {
    group_.changeDefaults([by](QJsonObject& defaults) {
        // Uses the same fallback as offset(), and inside the lock: from a missing or unreadable
        // value, a step of 1 stores 1.
        const qint64 current = wholeNumber(defaults.value(kOffsetKey)).value_or(0);
        // Signed overflow is undefined in C++, so the wrapped sum is computed unsigned:
        // 9223372036854775807 plus 1 becomes -9223372036854775808.
        qint64 sum = 0;
        // At the limits the offset wraps around, as an integer of 64 bits does.
        if (__builtin_add_overflow(current, by, &sum))
            sum = static_cast<qint64>(static_cast<quint64>(current) + static_cast<quint64>(by));
        // Stored as a 64-bit integer rather than a double, so wholeNumber() reads back large
        // offsets exactly.
        defaults.insert(kOffsetKey, QJsonValue(sum));
    });
}

qint64 WordStore::indexOf(qint64 offset, qint64 slot, qint64 count) {
    // Avoids a division by zero; the 0 returned is no valid index into an empty list, so callers
    // check for that first.
    if (count <= 0) return 0;
    // Both operands are reduced before the addition to keep the sum small. The remainder takes the
    // dividend's sign in C++, hence the second step: offset -3, slot 1 and count 5 give -2 here
    // and 3 below.
    const qint64 r = (offset % count + slot % count) % count;
    return (r + count) % count;
}

std::optional<Word> WordStore::wordAt(const QDateTime& moment, const QList<Word>& words, qint64 intervalSeconds) const {
    const qint64 n = words.size();
    if (n == 0 || intervalSeconds <= 0) return std::nullopt;
    // Seconds since 1970, truncated toward zero, and the slot likewise.
    const qint64 seconds = moment.toMSecsSinceEpoch() / 1000;
    // At 7300 seconds with an interval of 3600 the slot is 2; with offset 1 and three words the
    // index is (1 + 2) % 3 = 0, the first word.
    const qint64 slot = seconds / intervalSeconds;
    return words.at(indexOf(offset(), slot, n));
}

std::optional<QString> WordStore::containerFile(const std::optional<QString>& name, const QString& folder) const {
    if (!name) return std::nullopt;
    const std::optional<QString> container = group_.containerFolder();
    if (!container) return std::nullopt;
    // "a/b/cat.png" gives "cat.png", and "cats/" gives an empty component, which is refused.
    // Dropping the directories and refusing "." and ".." keeps the joined path directly inside
    // `folder`.
    const QString component = name->section(QLatin1Char('/'), -1);
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String("..")) return std::nullopt;
    return QDir(*container).filePath(folder + QLatin1Char('/') + component);
}

// Only builds the path; whether a file is there is left to the caller.
std::optional<QString> WordStore::soundFile(const QString& name) const { return containerFile(name, kSoundFolder); }

bool WordStore::isRegularFile(const QString& path) {
    // isFile() follows links and is true for a link to a regular file, so links need their own
    // test.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

std::optional<QString> WordStore::existingPictureFile(const Word& word) const {
    const std::optional<QString> file = containerFile(word.picture, kPictureFolder);
    if (!file || !isRegularFile(*file)) return std::nullopt;
    return file;
}

// Gives the bare name, not the path; soundFile() turns it back into the same path.
std::optional<QString> WordStore::existingSoundName(const Word& word) const {
    const std::optional<QString> file = containerFile(word.sound, kSoundFolder);
    if (!file || !isRegularFile(*file)) return std::nullopt;
    return QFileInfo(*file).fileName();
}

}  // namespace tavirol::widget
