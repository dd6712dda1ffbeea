/*
 * Keeps documents as JSON files and changes them by reading, editing in memory and writing back
 * whole. Each store operation first turns collection and id into a path, which also checks the
 * names; set() and update() then pass the data through the plain functions in document_ops before
 * write() replaces the file. Nothing here awaits, so an operation's file work is done in one go.
 * Failures are thrown as CloudError with a code.
 */
#include "platform/document_store.h"

#include "platform/cloud_common.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

namespace tavirol {

const Pod<DocumentStore> documentStorePod;

Json documentTimestamp(Instant instant) {
    Json out = Json::object();
    out["$timestamp"] = cloud_files::isoUtc(instant).toStdString();
    return out;
}

// Accepts exactly three or six fractional digits and a final Z. "T10:20:30.123456Z" is split into
// .123 for QDateTime and 456 microseconds added after; text with no fraction gives nothing.
std::optional<Instant> timestampOf(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto it = value.find("$timestamp");
    if (it == value.end() || !it->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>());
    // Milliseconds through QDateTime, then the further microsecond digits.
    static const QRegularExpression form(QStringLiteral("^(.*T\\d\\d:\\d\\d:\\d\\d)\\.(\\d{3})(\\d{3})?Z$"));
    const auto m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QDateTime dt = QDateTime::fromString(m.captured(1) + QLatin1Char('.') + m.captured(2) + QLatin1Char('Z'), Qt::ISODateWithMs);
    if (!dt.isValid()) return std::nullopt;
    return Instant::fromDateTime(dt).addMicros(m.captured(3).isEmpty() ? 0 : m.captured(3).toLongLong());
}

namespace document_ops {

// Merging {"a":{"y":3}} into {"a":{"x":1,"y":2}} gives {"a":{"x":1,"y":3}}. Arrays and plain
// values are replaced whole, and null is stored as a value. A timestamp is an object too but
// counts as one value; merged by key, it would end up among the keys of the object it replaces.
void mergeInto(Json& target, const Json& data) {
    if (!target.is_object()) target = Json::object();
    for (const auto& [key, value] : data.items()) {
        auto it = target.find(key);
        const bool isTimestamp = value.is_object() && value.contains("$timestamp");
        if (value.is_object() && !isTimestamp && it != target.end() && it->is_object()) mergeInto(*it, value);
        else target[key] = value;
    }
}

// A field name is a key at the top level of the document; a dot in it has no special meaning.
void applyChanges(Json& document, const std::vector<FieldChange>& changes) {
    for (const auto& change : changes) {
        const std::string field = change.field.toStdString();
        switch (change.kind) {
        case FieldChange::Kind::set:
            document[field] = change.value;
            break;
        case FieldChange::Kind::arrayUnion: {
            // Indexing creates a missing field as null, which then becomes an empty array, as does
            // a value of another type. Each value is looked up in the growing list, so adding
            // [2,2] to [1] gives [1,2].
            Json& list = document[field];
            if (!list.is_array()) list = Json::array();
            for (const auto& v : change.value)
                if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
            break;
        }
        case FieldChange::Kind::arrayRemove: {
            Json& list = document[field];
            if (!list.is_array()) {
                list = Json::array();
                break;
            }
            Json kept = Json::array();
            for (const auto& e : list)
                if (std::find(change.value.begin(), change.value.end(), e) == change.value.end()) kept.push_back(e);
            list = std::move(kept);
            break;
        }
        }
    }
}

}  // namespace document_ops

DesktopDocumentStore::DesktopDocumentStore(std::function<QString()> root) : root_(std::move(root)) {
    // The function is called for every path, not once here, so a changed folder takes effect with
    // the next operation.
    if (!root_) root_ = [] { return cloud_files::cloudFolder() + QStringLiteral("/firestore"); };
}

QString DesktopDocumentStore::documentPath(const QString& collection, const QString& id) const {
    cloud_files::requireSinglePathSegment(collection, "a collection name");
    cloud_files::requireSinglePathSegment(id, "a document id");
    return root_() + QLatin1Char('/') + collection + QLatin1Char('/') + id + QStringLiteral(".json");
}

// A missing file is an ordinary empty result, but an unreadable or damaged one throws. If both
// looked alike, a merging set() would start from an empty object and overwrite the old data.
std::optional<Json> DesktopDocumentStore::read(const QString& path) const {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("cannot read a document"));
    const QByteArray bytes = file.readAll();
    // The last argument turns parse exceptions off; bad text, an empty file included, comes back
    // as a discarded value.
    Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw CloudError(QStringLiteral("data-loss"), QStringLiteral("a stored document is not a JSON object"));
    return doc;
}

void DesktopDocumentStore::write(const QString& path, const Json& data) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves the previous document as it was.
    QSaveFile file(path);
    const std::string text = data.dump(2);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.commit())
        throw CloudError(QStringLiteral("unavailable"), QStringLiteral("cannot write a document"));
}

QCoro::Task<std::optional<Json>> DesktopDocumentStore::get(QString collection, QString id) {
    co_return read(documentPath(collection, id));
}

QCoro::Task<void> DesktopDocumentStore::set(QString collection, QString id, Json data, bool merge) {
    if (!data.is_object()) throw CloudError(QStringLiteral("invalid-argument"), QStringLiteral("a document is a JSON object"));
    const QString path = documentPath(collection, id);
    // Without `merge` the old file is not read, so even a damaged document can be replaced.
    Json doc = merge ? read(path).value_or(Json::object()) : Json::object();
    document_ops::mergeInto(doc, data);
    write(path, doc);
    co_return;
}

QCoro::Task<void> DesktopDocumentStore::update(QString collection, QString id, std::vector<FieldChange> changes) {
    const QString path = documentPath(collection, id);
    auto doc = read(path);
    if (!doc) throw CloudError(QStringLiteral("not-found"), QStringLiteral("no document to update"));
    // All changes go into the copy in memory and are written once, so the file never holds only
    // some of them.
    document_ops::applyChanges(*doc, changes);
    write(path, *doc);
    co_return;
}

QCoro::Task<void> DesktopDocumentStore::remove(QString collection, QString id) {
    QFile::remove(documentPath(collection, id));
    co_return;
}

}  // namespace tavirol
