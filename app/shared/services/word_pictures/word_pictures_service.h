#pragma once
// WordPicturesService: the user's own pictures for terms. A chosen picture is shrunk to a
// JPEG of at most 1280 pixels a side, kept in the pictures folder and shown at once; with an
// account user it is uploaded, and the term then refers to the uploaded copy. Waiting
// pictures are uploaded one by one before each push of term changes; the user can go back
// to the dictionary picture; unused picture files older than an hour are cleaned up.
//
// The five own-picture fields of TermInformation move between the states none, waiting
// (a file is set), uploaded (id and addresses, no file) and reset (nothing, or the empty id
// after an upload). Every change runs in a write transaction on the stored record; uploads
// and drops apply only while the stored file is still the one they worked on, so a late
// answer never overwrites a picture chosen meanwhile.
#include "api/user_term_pictures/user_term_pictures_api.h"
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "platform/photo_picker.h"
#include "services/logger/logger_service.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/services/word_pictures/word_picture_outcome.h"
#include "shared/services/word_pictures/word_pictures_store.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace tavirol {

class WordPicturesService {
public:
    static constexpr int kMaxSide = 1280;
    static constexpr int kJpegQuality = 85;
    static constexpr std::int64_t kDailyLimitPauseSeconds = 3600;
    static constexpr std::int64_t kUnusedFileAgeSeconds = 3600;

    // The replaceable operations; any left empty takes its default: the platform photo
    // picker (photoPickerPod; it throws PhotoPickerError), shrinkInBackground, the application's network-image cache and
    // the clock of clockPod.
    struct Operations {
        std::function<QCoro::Task<std::optional<QString>>(PhotoSource, int)> pick;
        std::function<QCoro::Task<QByteArray>(QByteArray)> shrink;
        std::function<void(const UserTermPicture&, const QByteArray&)> keepInImageCache;
        std::function<Instant()> now;
    };

    WordPicturesService(std::shared_ptr<WordPicturesStore> store, std::shared_ptr<UserTermPicturesApi> api,
                        Operations operations = {});

    // Lets the user choose a picture for the term (its details loaded) from the source,
    // keeps it and, with a user id, uploads it at once.
    QCoro::Task<WordPictureOutcome> pickFor(WordRef term, PhotoSource source, std::optional<QString> userId);

    // Makes a file already kept in the pictures folder (keepOnPhone) the term's own picture,
    // changed at `changedAt` (now when none), and with a user id uploads it at once. The
    // term's details must be loaded: otherwise `cancelled`. Used by pickFor, and by the
    // add-term flow for an object photo of a term that is saved already.
    QCoro::Task<WordPictureOutcome> useKeptFile(WordRef term, QString fileName, std::optional<QString> userId,
                                                std::optional<Instant> changedAt = std::nullopt);

    // Drops the term's own picture so that the dictionary picture shows again; nothing when
    // the term has none.
    QCoro::Task<void> useTavirolPicture(WordRef term);

    // Uploads the user's waiting pictures one by one; stops at the first that must wait.
    // True when at least one was uploaded, dropped or found unreadable.
    QCoro::Task<bool> uploadWaiting(QString userId);

    // Deletes the files of the pictures folder that no record uses and that are older than
    // an hour. Only regular files directly in the folder; links are never followed or removed.
    QCoro::Task<void> removeUnusedFiles();

    // Writes JPEG bytes to a new file "<uuid>.jpg" in the pictures folder (made when
    // missing), flushed to storage; its name, or none when the folder is not known or the
    // file could not be written.
    static std::optional<QString> keepOnPhone(const QByteArray& jpeg);
    // shrinkPicture in a background worker, on a copy of the bytes.
    static QCoro::Task<QByteArray> shrinkInBackground(QByteArray bytes);
    // Decodes any common format (FormatException "Not a picture" when it cannot), turns the
    // pixels upright as the orientation tag says, scales a picture over 1280 pixels a side
    // (taller than wide to a height of 1280, else to a width of 1280) and encodes it as a
    // JPEG of quality 85 with no metadata.
    static QByteArray shrinkPicture(const QByteArray& bytes);

    // The pause before which no upload is tried (after a daily-limit refusal).
    std::optional<Instant> pausedUntil() const { return pausedUntil_; }

private:
    QCoro::Task<WordPictureOutcome> upload(QString userId, std::int64_t termId, QString fileName);
    QCoro::Task<void> dropWaiting(QString userId, std::int64_t termId, QString fileName);
    QCoro::Task<void> change(WordRef term, std::function<void(TermInformation&)> edit);
    void keepInImageCache(const UserTermPicture& picture, const QByteArray& bytes);
    Instant now() const;

    std::shared_ptr<WordPicturesStore> store_;
    std::shared_ptr<UserTermPicturesApi> api_;
    Operations ops_;
    std::set<QString> uploading_;
    std::optional<Instant> pausedUntil_;
    DevLogger log_{QStringLiteral("word-pictures")};
};

// Created on first use and kept for the life of the application; its creation starts one
// clean-up of unused picture files.
extern const Pod<WordPicturesService> wordPicturesServicePod;

}  // namespace tavirol
