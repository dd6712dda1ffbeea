#pragma once
// A pass over many of the stored terms made by a deck worker, on a read-only handle of its
// own on the database file: it sees every commit made before it opens, and the interface
// thread's handle stays free meanwhile.
#include "base/async/in_background.h"
#include "services/isar/isar.h"
#include "shared/models/learning_course.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"

#include <QFileInfo>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace tavirol {

// The page cache of a handle opened for one pass: the pass reads each page of its table once,
// and what it looks up per row (the link tables' indexes, the courses) stays in this much.
inline constexpr int kTermsReaderPageCacheKiB = 256;

// A read-only handle on the file `name` in `folder` holding the terms, their courses and
// their information records. Throws when it cannot be opened.
inline std::shared_ptr<isar::Isar> openTermsReader(const QString& folder, const QString& name) {
    return isar::Isar::open(
        {.directory = folder,
         .name = name,
         .schemas = {&WordIsar::isarSchema(), &LearningCourse::isarSchema(), &TermInformation::isarSchema()},
         .readOnly = true,
         .pageCacheKiB = kTermsReaderPageCacheKiB});
}

// Runs `read(reader)` in one read transaction of such a handle on the file of `db`, on a deck
// worker. Nothing when the handle cannot be opened or the read fails (the caller then reads on
// its own handle).
template <class F>
QCoro::Task<std::optional<std::invoke_result_t<F&, isar::Isar&>>> readTermsOnDeckWorker(const isar::Isar& db, F read) {
    using Result = std::invoke_result_t<F&, isar::Isar&>;
    return inDeckWorker([folder = QFileInfo(db.path()).absolutePath(), name = db.name(),
                         read = std::move(read)]() mutable -> std::optional<Result> {
        try {
            auto reader = openTermsReader(folder, name);
            return reader->readTxn([&] { return read(*reader); });
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

}  // namespace tavirol
