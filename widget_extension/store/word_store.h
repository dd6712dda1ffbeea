#pragma once
// The widget's only access to the app-group storage: the payload the application stores
// under "home_widget_json", the word offset "home_widget_offset" that only this program
// writes, and the picture and sound folders. Every call reads afresh; nothing is kept.
#include "store/word.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tavirol::widget {

class AppGroup;

class WordStore {
public:
    struct Payload {
        struct Settings {
            std::optional<qint64> intervalSeconds;
            bool operator==(const Settings&) const = default;
        };
        QList<Word> words;
        std::optional<Settings> settings;
        bool operator==(const Payload&) const = default;
    };

    static inline const QString kPayloadKey = QStringLiteral("home_widget_json");
    static inline const QString kOffsetKey = QStringLiteral("home_widget_offset");
    static inline const QString kPictureFolder = QStringLiteral("home_widget_pictures");
    static inline const QString kSoundFolder = QStringLiteral("home_widget_sounds");

    explicit WordStore(AppGroup& group);

    // The stored payload; none when there is none or it does not decode.
    std::optional<Payload> payload() const;
    // The payload's JSON text decoded; none on any breach of the format.
    static std::optional<Payload> decode(const QByteArray& json);

    // The word shown at `moment` among `words` with the stored offset (read on every call).
    std::optional<Word> wordAt(const QDateTime& moment, const QList<Word>& words, qint64 intervalSeconds) const;
    // The index rule alone: the non-negative remainder of offset + slot modulo count.
    static qint64 indexOf(qint64 offset, qint64 slot, qint64 count);
    // The stored offset; 0 when missing or unreadable.
    qint64 offset() const;
    // Adds `by` to the stored offset; the read, the addition and the write hold the
    // defaults' lock, so steps of several processes never interleave.
    void step(qint64 by);

    // `name`'s last path component in the container's folder `folder`; none without a
    // name, without a container, or when nothing names a file (".", "..", "").
    std::optional<QString> containerFile(const std::optional<QString>& name, const QString& folder) const;
    std::optional<QString> soundFile(const QString& name) const;
    // The picture's file when it is a regular file (not a link).
    std::optional<QString> existingPictureFile(const Word& word) const;
    // The file name of the word's sound when that is a regular file (not a link).
    std::optional<QString> existingSoundName(const Word& word) const;
    // True for a regular file that is not a link.
    static bool isRegularFile(const QString& path);

private:
    AppGroup& group_;
};

}  // namespace tavirol::widget
