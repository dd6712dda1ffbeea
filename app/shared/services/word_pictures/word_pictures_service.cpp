/*
 * Takes a chosen picture through picking, shrinking to JPEG, keeping as a file, noting in the term
 * and uploading. The term's ownPictureFile marks a picture as waiting: it is written before the
 * upload and cleared when the upload succeeds or is refused for good. uploadWaiting() later tries
 * the pictures that are still marked. Late answers are applied only if the record still names the
 * same file, so a newer choice stays. Files are not deleted on these paths; removeUnusedFiles()
 * collects those that no record uses and that are old enough.
 */
#include "shared/services/word_pictures/word_pictures_service.h"

#include "api/api_json.h"
#include "base/async/in_background.h"
#include "base/time/clock.h"
#include "platform/image_cache.h"
#include "shared/services/word_pictures/word_picture_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QUuid>

namespace tavirol {

QString toString(WordPictureOutcome outcome) {
    switch (outcome) {
        case WordPictureOutcome::saved: return QStringLiteral("saved");
        case WordPictureOutcome::savedForLater: return QStringLiteral("savedForLater");
        case WordPictureOutcome::cancelled: return QStringLiteral("cancelled");
        case WordPictureOutcome::dailyLimit: return QStringLiteral("dailyLimit");
        case WordPictureOutcome::totalLimit: return QStringLiteral("totalLimit");
        case WordPictureOutcome::unreadable: return QStringLiteral("unreadable");
    }
    return {};
}

namespace {

// Removes a name from the set of uploads under way when the upload ends, however it ends.
class UploadMark {
public:
    // Holds a reference to the set, which must outlive the mark. Copying is ruled out because the
    // copy's destructor would remove the name while the upload is still running.
    UploadMark(std::set<QString>& set, QString name) : set_(set), name_(std::move(name)) {}
    ~UploadMark() { set_.erase(name_); }
    UploadMark(const UploadMark&) = delete;
    UploadMark& operator=(const UploadMark&) = delete;

private:
    std::set<QString>& set_;
    QString name_;
};

bool textSet(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

WordPicturesService::WordPicturesService(std::shared_ptr<WordPicturesStore> store,
                                         std::shared_ptr<UserTermPicturesApi> api, Operations operations)
    : store_(std::move(store)), api_(std::move(api)), ops_(std::move(operations)) {
    // Operations given by the caller are kept; only the empty ones get the defaults below.
    if (!ops_.pick) {
        ops_.pick = [](PhotoSource source, int maxSide) -> QCoro::Task<std::optional<QString>> {
            auto picker = photoPickerPod.get();
            QCoro::Task<std::optional<QString>> picking = picker->pickImage(source, maxSide, maxSide);
            co_return co_await picking;
        };
    }
    if (!ops_.shrink) ops_.shrink = [](QByteArray bytes) { return shrinkInBackground(std::move(bytes)); };
    if (!ops_.keepInImageCache) {
        // The lambda is stored in this object's own ops_, so the captured pointer is used for as
        // long as the service itself exists.
        ops_.keepInImageCache = [this](const UserTermPicture& picture, const QByteArray& bytes) {
            keepInImageCache(picture, bytes);
        };
    }
    if (!ops_.now) ops_.now = [] { return clockPod().now(); };
}

Instant WordPicturesService::now() const { return ops_.now(); }

// ---- Shrinking ---------------------------------------------------------------------------

QByteArray WordPicturesService::shrinkPicture(const QByteArray& bytes) {
    QByteArray input = bytes;
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // The orientation stored in the photo is applied to the pixels now, because the written JPEG
    // no longer carries it.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // A failed read gives a null image, so damaged data and unknown formats end here as well.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw FormatException(QStringLiteral("Not a picture"));
    // The longer side is brought to kMaxSide and the other follows in proportion; smaller pictures
    // are not enlarged. A picture 2 * kMaxSide wide and kMaxSide high comes out kMaxSide wide and
    // half as high.
    if (image.width() > kMaxSide || image.height() > kMaxSide) {
        image = image.height() > image.width() ? image.scaledToHeight(kMaxSide, Qt::SmoothTransformation)
                                               : image.scaledToWidth(kMaxSide, Qt::SmoothTransformation);
    }
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: transparent parts become white rather than black.
        QImage flat(image.size(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the background must be filled before anything is
        // drawn over it.
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // The painter must let go of the image before it is moved away.
        painter.end();
        image = std::move(flat);
    }
    // The pixels alone, over the same buffer: no text, colour profile or resolution goes
    // into the file, so the result carries no metadata.
    const QImage bare(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    // The bare image only borrows the pixels, so the image that owns them must stay alive and
    // unchanged until this write is done.
    if (!writer.write(bare)) throw FormatException(QStringLiteral("Could not encode a picture: ") + writer.errorString());
    return out;
}

// Building the array from pointer and size makes a deep copy, whereas copying a QByteArray would
// share its buffer between the threads.
QCoro::Task<QByteArray> WordPicturesService::shrinkInBackground(QByteArray bytes) {
    // The worker gets its own copy; its failure is rethrown here.
    QCoro::Task<QByteArray> shrinking =
        inBackground([copy = QByteArray(bytes.constData(), bytes.size())] { return shrinkPicture(copy); });
    co_return co_await shrinking;
}

// ---- Files -------------------------------------------------------------------------------

std::optional<QString> WordPicturesService::keepOnPhone(const QByteArray& jpeg) {
    // A fresh UUID for each picture means that a new choice does not overwrite the file of an
    // earlier one that may still be uploading.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
    const auto file = wordPictureFilesPod().fileOf(name);
    // No file means that the pictures folder is not known yet.
    if (!file) return std::nullopt;
    // WordPictureFiles names the folder without creating it, so the first picture creates it here.
    // mkpath() also succeeds when the folder exists.
    if (!QDir().mkpath(file->absolutePath())) return std::nullopt;
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never finds a
    // half-written picture under the final name.
    QSaveFile out(file->filePath());
    if (!out.open(QIODevice::WriteOnly)) return std::nullopt;
    // A short write, for instance on a full disk, is given up as a whole rather than kept cut off.
    if (out.write(jpeg) != jpeg.size()) {
        out.cancelWriting();
        return std::nullopt;
    }
    // commit() flushes the data to the storage before the file takes its name.
    if (!out.commit()) return std::nullopt;
    return name;
}

QCoro::Task<void> WordPicturesService::removeUnusedFiles() {
    try {
        const auto folder = wordPictureFilesPod().folder();
        if (!folder || !QFileInfo(*folder).isDir()) co_return;
        QCoro::Task<std::set<QString>> reading = store_->filesInUse();
        const std::set<QString> inUse = co_await reading;
        // A file must be both unreferenced and old to be removed. The age matters because
        // pickFor() writes the file before the record names it: without the limit, a clean-up
        // running between the two steps would delete a picture just chosen.
        const qint64 cutOffMs = now().addSeconds(-kUnusedFileAgeSeconds).millis();
        const QDir dir(*folder);
        // Only what lies directly in the folder; a link is never followed nor removed.
        const auto entries =
            dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo& entry : entries) {
            if (entry.isSymLink() || !entry.isFile()) continue;
            const QString name = entry.fileName();
            if (inUse.contains(name)) continue;
            if (entry.lastModified().toMSecsSinceEpoch() > cutOffMs) continue;
            // A file that cannot be deleted ends this pass; the entries after it are left for a
            // later one.
            if (!QFile::remove(entry.filePath())) throw AppError(QStringLiteral("could not delete ") + name);
        }
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Could not clean up word picture files"), LogError(e));
    }
}

void WordPicturesService::keepInImageCache(const UserTermPicture& picture, const QByteArray& bytes) {
    const ImageCacheOptions cache{defaultImageCacheFolder()};
    QString error;
    // The uploaded bytes are stored under the full address and, if it differs, under the thumbnail
    // address too, so both can be shown without a download. The second copy is not tried when the
    // first fails.
    bool kept = putInImageCache(cache, QUrl(picture.fullUrl), bytes, &error);
    if (kept && picture.thumbUrl != picture.fullUrl) kept = putInImageCache(cache, QUrl(picture.thumbUrl), bytes, &error);
    if (!kept) log_.warning(QStringLiteral("Could not keep a copy of a word picture"), LogError(error));
}

// ---- Choosing ----------------------------------------------------------------------------

QCoro::Task<WordPictureOutcome> WordPicturesService::pickFor(WordRef term, PhotoSource source,
                                                             std::optional<QString> userId) {
    // The details are required because change() dereferences them without a check of its own.
    if (!term || !term->information) co_return WordPictureOutcome::cancelled;
    std::optional<QString> path;
    try {
        // The picker may return up to twice the final side, which leaves the last scaling to the
        // shrink step.
        QCoro::Task<std::optional<QString>> picking = ops_.pick(source, 2 * kMaxSide);
        path = co_await picking;
    } catch (const PhotoPickerError& e) {
        log_.warning(QStringLiteral("Could not pick a word picture"), LogError(e.code() + QStringLiteral(": ") + e.detail()));
        co_return WordPictureOutcome::cancelled;
    }
    // No path and no error means that the picker was closed without a choice.
    if (!path) co_return WordPictureOutcome::cancelled;

    QByteArray jpeg;
    try {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("cannot open ") + *path);
        QByteArray bytes = file.readAll();
        QCoro::Task<QByteArray> shrinking = ops_.shrink(std::move(bytes));
        // Opening, reading and decoding share one handler, so each of these failures gives the
        // same outcome and leaves the term untouched.
        jpeg = co_await shrinking;
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Could not read a word picture"), LogError(e));
        co_return WordPictureOutcome::unreadable;
    }
    // The file must be complete on the phone before the term refers to it.
    const auto name = keepOnPhone(jpeg);
    if (!name) co_return WordPictureOutcome::unreadable;
    QCoro::Task<WordPictureOutcome> using_ = useKeptFile(term, *name, userId);
    co_return co_await using_;
}

QCoro::Task<WordPictureOutcome> WordPicturesService::useKeptFile(WordRef term, QString fileName,
                                                                 std::optional<QString> userId,
                                                                 std::optional<Instant> changedAt) {
    if (!term || !term->information) co_return WordPictureOutcome::cancelled;
    // A caller can pass the time of an earlier choice; otherwise the present moment counts. The
    // time is fixed once, so the term in memory and the stored record get the same value.
    const Instant at = changedAt.value_or(now());
    QCoro::Task<void> changing = change(term, [fileName, at](TermInformation& i) {
        // An earlier id and addresses stay until an upload replaces them.
        i.ownPictureFile = fileName;
        i.ownPictureChangedAt = at;
    });
    // The record must name the file before the upload starts, since upload() stores its result
    // only if ownPictureFile still equals the file name.
    co_await changing;
    // Without a signed-in user the picture stays marked as waiting, and uploadWaiting() can take
    // it up later.
    if (!userId) co_return WordPictureOutcome::savedForLater;
    QCoro::Task<WordPictureOutcome> uploading = upload(*userId, term->id, fileName);
    co_return co_await uploading;
}

QCoro::Task<void> WordPicturesService::useTavirolPicture(WordRef term) {
    // With no own picture there is nothing to drop, so the change time stays as it is.
    if (!term || !term->information || !term->information->hasOwnPicture()) co_return;
    const Instant at = now();
    QCoro::Task<void> changing = change(term, [at](TermInformation& i) {
        // After an upload the empty id tells the backend that the picture was dropped.
        if (i.ownPictureId) i.ownPictureId = QString();
        i.ownPictureFullUrl.reset();
        i.ownPictureThumbUrl.reset();
        i.ownPictureFile.reset();
        i.ownPictureChangedAt = at;
    });
    co_await changing;
}

// Runs the edit twice, first on the term in memory and then on the stored record, which may differ
// from it. The edit must therefore suit both and take values such as the time from outside. The
// caller has to make sure that the term and its information exist.
QCoro::Task<void> WordPicturesService::change(WordRef term, std::function<void(TermInformation&)> edit) {
    // Screens holding the term see the change at once.
    TermInformation shown = *term->information;
    edit(shown);
    term->information = std::move(shown);
    QCoro::Task<bool> writing = store_->updateInformation(
        term->userId, term->id,
        [edit](TermInformation& stored) {
            edit(stored);
            return true;
        },
        true);
    co_await writing;
}

// ---- Uploading ---------------------------------------------------------------------------

QCoro::Task<WordPictureOutcome> WordPicturesService::upload(QString userId, std::int64_t termId, QString fileName) {
    // insert() reports false when this file is already being uploaded. The second call leaves the
    // work to the first and changes nothing.
    if (!uploading_.insert(fileName).second) co_return WordPictureOutcome::savedForLater;
    // Created only after the insert succeeded; placed earlier, it would let the refused second
    // call erase the name of the running upload.
    UploadMark mark(uploading_, fileName);

    const auto file = wordPictureFilesPod().fileOf(fileName);
    QByteArray bytes;
    {
        // The inner block closes the file before the network call begins.
        QFile in(file ? file->filePath() : QString());
        if (!file || !file->isFile() || !in.open(QIODevice::ReadOnly)) {
            log_.warning(QStringLiteral("A waiting word picture file is gone"), LogError(fileName));
            // Clearing the name keeps later runs of uploadWaiting() from trying a file that cannot
            // be read.
            QCoro::Task<void> dropping = dropWaiting(userId, termId, fileName);
            co_await dropping;
            co_return WordPictureOutcome::unreadable;
        }
        bytes = in.readAll();
    }

    WordPictureUploadResult result;
    try {
        QCoro::Task<WordPictureUploadResult> call = api_->upload(bytes);
        // HttpException and FormatException leave the record as it is, so the picture goes on
        // waiting. Another exception reaches the caller, and the mark still removes the name.
        result = co_await call;
    } catch (const HttpException&) {
        co_return WordPictureOutcome::savedForLater;  // passing: it keeps waiting
    } catch (const FormatException&) {
        co_return WordPictureOutcome::savedForLater;
    }

    if (result.picture) {
        const UserTermPicture picture = *result.picture;
        // The cache is filled before the record receives the new addresses, so a screen that
        // switches to them can find the picture locally.
        ops_.keepInImageCache(picture, bytes);
        const Instant at = now();
        QCoro::Task<bool> storing = store_->updateInformation(
            userId, termId,
            [fileName, picture, at](TermInformation& i) {
                // A picture chosen meanwhile wins over this late answer.
                if (i.ownPictureFile != fileName) return false;
                i.ownPictureId = picture.id;
                i.ownPictureFullUrl = picture.fullUrl;
                i.ownPictureThumbUrl = picture.thumbUrl;
                // With the name cleared the file counts as unused, and removeUnusedFiles() may
                // delete it once it is old enough.
                i.ownPictureFile.reset();
                i.ownPictureChangedAt = at;
                return true;
            },
            true);
        co_await storing;
        co_return WordPictureOutcome::saved;
    }
    // An answer with neither picture nor refusal is treated like switchedOff: the picture keeps
    // waiting.
    switch (result.refusal.value_or(WordPictureRefusal::switchedOff)) {
        case WordPictureRefusal::switchedOff: co_return WordPictureOutcome::savedForLater;
        case WordPictureRefusal::dailyLimit:
            // The pause holds back uploadWaiting() only; a picture chosen during it is still
            // offered to the server by useKeptFile().
            pausedUntil_ = now().addSeconds(kDailyLimitPauseSeconds);
            co_return WordPictureOutcome::dailyLimit;
        case WordPictureRefusal::totalLimit: {
            // This refusal is final, so the name is cleared; otherwise each later run would send
            // the same file again.
            QCoro::Task<void> dropping = dropWaiting(userId, termId, fileName);
            co_await dropping;
            co_return WordPictureOutcome::totalLimit;
        }
        case WordPictureRefusal::invalid: {
            QCoro::Task<void> dropping = dropWaiting(userId, termId, fileName);
            co_await dropping;
            co_return WordPictureOutcome::unreadable;
        }
    }
    co_return WordPictureOutcome::savedForLater;
}

QCoro::Task<void> WordPicturesService::dropWaiting(QString userId, std::int64_t termId, QString fileName) {
    const Instant at = now();
    // The id and addresses of an earlier upload stay; the file is left to the clean-up.
    QCoro::Task<bool> dropping = store_->updateInformation(userId, termId, [fileName, at](TermInformation& i) {
        // If the term names another file by now, returning false leaves that newer picture
        // waiting.
        if (i.ownPictureFile != fileName) return false;
        i.ownPictureFile.reset();
        i.ownPictureChangedAt = at;
        return true;
    });
    co_await dropping;
}

QCoro::Task<bool> WordPicturesService::uploadWaiting(QString userId) {
    // During the pause after a daily limit the store is not even read.
    if (pausedUntil_ && now() < *pausedUntil_) co_return false;
    QCoro::Task<std::vector<WordIsar>> reading = store_->wordsWithWaitingPictures(userId);
    const std::vector<WordIsar> terms = co_await reading;
    bool any = false;
    for (const WordIsar& term : terms) {
        const QString name = term.information ? term.information->ownPictureFile.value_or(QString()) : QString();
        if (name.isEmpty()) continue;
        QCoro::Task<WordPictureOutcome> uploading = upload(userId, term.id, name);
        const WordPictureOutcome outcome = co_await uploading;
        // Both outcomes concern uploading as a whole rather than this one picture, so trying the
        // next would most likely end the same way. The remaining terms wait for a later run.
        if (outcome == WordPictureOutcome::savedForLater || outcome == WordPictureOutcome::dailyLimit) break;
        // Set after refusals for good and missing files too, since those also settle a waiting
        // entry. Outcomes saved, unreadable, savedForLater give true, and a fourth term is not
        // tried.
        any = true;
    }
    co_return any;
}

const Pod<WordPicturesService> wordPicturesServicePod([] {
    auto service =
        std::make_shared<WordPicturesService>(std::make_shared<IsarWordPicturesStore>(), userTermPicturesApiPod.get());
    // One clean-up per run, not awaited.
    [](std::shared_ptr<WordPicturesService> s) -> QCoro::Task<void> {
        // The service comes in as a parameter, not as a capture: the parameter is copied into the
        // coroutine's frame and keeps the service alive, while the temporary lambda is gone after
        // the first suspension.
        QCoro::Task<void> cleaning = s->removeUnusedFiles();
        co_await cleaning;
    }(service);
    return service;
});

}  // namespace tavirol
