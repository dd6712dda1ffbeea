#pragma once
// BaseRepository<T>: the generic repository over one collection of the local database.
// A repository holds no state but the database owner it took at construction; every
// operation first awaits the published handle (which throws when the database failed to
// open, so no operation waits for ever) and then works on T's collection.
#include "services/isar/isar_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

template <class T>
class BaseRepository {
public:
    BaseRepository() : service_(isarServicePod.get()) {}
    explicit BaseRepository(std::shared_ptr<IsarService> service) : service_(std::move(service)) {}
    virtual ~BaseRepository() = default;

    // The published handle (throws isar::IsarError when the open failed).
    QCoro::Task<std::shared_ptr<isar::Isar>> database() const { co_return co_await service_->isar(); }

    // Puts the record (inserted when unsaved, else replacing the stored one) in one write
    // transaction; gives its id.
    QCoro::Task<std::int64_t> save(T record) const {
        auto db = co_await database();
        co_return db->writeTxn([&] { return db->template collection<T>().put(record); });
    }
    // All records in one write transaction; ids in the order given.
    QCoro::Task<std::vector<std::int64_t>> saveList(std::vector<T> records) const {
        if (records.empty()) co_return std::vector<std::int64_t>{};
        auto db = co_await database();
        co_return db->writeTxn([&] { return db->template collection<T>().putAll(records); });
    }
    // Every record of the collection, of every user, soft-deleted ones included, by id.
    QCoro::Task<std::vector<T>> getAll() const {
        auto db = co_await database();
        co_return db->template collection<T>().findAll();
    }
    QCoro::Task<std::optional<T>> getById(std::int64_t id) const {
        auto db = co_await database();
        co_return db->template collection<T>().get(id);
    }
    // Calls `onValue` with the current record (or none) once the handle is there, then
    // again after every committed write or deletion of that record, for as long as
    // `context` lives.
    QCoro::Task<void> listenById(std::int64_t id, QObject* context,
                                 std::function<void(std::optional<T>)> onValue) const {
        auto db = co_await database();
        auto collection = db->template collection<T>();
        QPointer<QObject> guard(context);
        if (!guard) co_return;
        onValue(collection.get(id));
        collection.listenById(id, context, [collection, id, onValue] { onValue(collection.get(id)); });
    }
    // Deletes the records with these ids in one write transaction; gives how many existed.
    QCoro::Task<std::int64_t> deleteList(std::vector<std::int64_t> ids) const {
        if (ids.empty()) co_return 0;
        auto db = co_await database();
        co_return db->writeTxn([&] { return db->template collection<T>().removeAll(ids); });
    }

protected:
    std::shared_ptr<IsarService> service_;
};

}  // namespace tavirol
