#pragma once
// The cloud document store: documents (JSON objects) by collection and id. Timestamps are
// stored as {"$timestamp": "<ISO-8601 UTC>"} (documentTimestamp). The desktop keeps one
// JSON file per document under "cloud/firestore/<collection>/<id>.json" in the support
// folder; a collection name or document id is accepted only as one path segment.
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "shared/utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

// One change of an update: set a field, or add/remove values of an array field (added only
// when absent; every equal element removed).
struct FieldChange {
    enum class Kind { set, arrayUnion, arrayRemove };
    QString field;
    Kind kind = Kind::set;
    Json value;

    static FieldChange set(QString field, Json value) { return {std::move(field), Kind::set, std::move(value)}; }
    static FieldChange arrayUnion(QString field, Json values) { return {std::move(field), Kind::arrayUnion, std::move(values)}; }
    static FieldChange arrayRemove(QString field, Json values) { return {std::move(field), Kind::arrayRemove, std::move(values)}; }
};

class DocumentStore {
public:
    virtual ~DocumentStore() = default;
    // The document's data, or nothing when it does not exist.
    virtual QCoro::Task<std::optional<Json>> get(QString collection, QString id) = 0;
    // Writes the document: with `merge`, the given keys are set (objects merged key by key)
    // and the others kept; without, the document is replaced. Creates a missing document.
    virtual QCoro::Task<void> set(QString collection, QString id, Json data, bool merge) = 0;
    // Applies the changes in order; fails with CloudError("not-found") when the document
    // does not exist.
    virtual QCoro::Task<void> update(QString collection, QString id, std::vector<FieldChange> changes) = 0;
    // Deletes the document; a missing document is no failure.
    virtual QCoro::Task<void> remove(QString collection, QString id) = 0;
};

// {"$timestamp": ISO text}; and back (nothing for any other value).
Json documentTimestamp(Instant instant);
std::optional<Instant> timestampOf(const Json& value);

// The document operations on plain JSON, shared by the desktop store and the test fake.
namespace document_ops {
void mergeInto(Json& target, const Json& data);
void applyChanges(Json& document, const std::vector<FieldChange>& changes);
}  // namespace document_ops

class DesktopDocumentStore final : public DocumentStore {
public:
    // `root` gives the store's folder (by default "<support>/cloud/firestore").
    explicit DesktopDocumentStore(std::function<QString()> root = {});

    QCoro::Task<std::optional<Json>> get(QString collection, QString id) override;
    QCoro::Task<void> set(QString collection, QString id, Json data, bool merge) override;
    QCoro::Task<void> update(QString collection, QString id, std::vector<FieldChange> changes) override;
    QCoro::Task<void> remove(QString collection, QString id) override;

    // The file of a document; throws CloudError("invalid-argument") for an unsafe name.
    QString documentPath(const QString& collection, const QString& id) const;

private:
    std::optional<Json> read(const QString& path) const;
    void write(const QString& path, const Json& data) const;

    std::function<QString()> root_;
};

extern const Pod<DocumentStore> documentStorePod;

}  // namespace tavirol
