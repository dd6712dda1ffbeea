#pragma once
// What a reminder shows besides its time: the user's own words some texts name
// (ReminderWords), the title and body by kind and variant (ReminderCopy), and the mascot
// picture attached to the notification (ReminderPictures).
#include "services/logger/logger_service.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/word_isar.h"
#include "shared/services/reminders/reminder_planner.h"

#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// Two lists of word texts, each trimmed and 1 to 30 characters long.
struct ReminderWords {
    static constexpr qsizetype kMaxLength = 30;
    static constexpr std::size_t kMaxRecent = 5;
    static constexpr std::size_t kMaxIds = 10;

    std::vector<QString> recent;  // of the last lesson, at most 5
    std::vector<QString> tough;   // the toughest terms of the deck

    bool isEmpty() const { return recent.empty() && tough.empty(); }
    std::optional<QString> recentOn(std::int64_t index) const { return on(recent, index); }
    std::optional<QString> toughOn(std::int64_t index) const { return on(tough, index); }
    std::optional<QString> anyOn(std::int64_t index) const;

    // The lesson with answers that started last (the first of equals); none without one.
    static std::optional<FlashcardsSession> lastLesson(const std::vector<FlashcardsSession>& lessons);
    // The missed terms' ids, then the entries' ids: each once, at most 10.
    static std::vector<std::int64_t> idsOf(const FlashcardsSession& lesson);
    // Recent words: the terms read for `ids`, in the order of `ids`; tough words: the
    // toughest terms of the deck.
    static ReminderWords of(const std::vector<WordIsar>& deck, const std::vector<std::int64_t>& ids,
                            const std::vector<WordIsar>& terms);
    // The terms of a deck that toughestWords may pick (missed at least twice, not known),
    // copied; the others are left where they are.
    static std::vector<WordIsar> toughCandidates(const std::vector<std::shared_ptr<WordIsar>>& deck);
    // The trimmed text when it may be shown.
    static std::optional<QString> shownText(const QString& text);
    bool operator==(const ReminderWords&) const = default;

private:
    static std::optional<QString> on(const std::vector<QString>& list, std::int64_t index);
};

// One text of a reminder: a translation key, its positional arguments, and the count that
// picks a plural form when it is one.
struct ReminderText {
    QString key;
    QStringList args;
    std::optional<std::int64_t> pluralCount;
    bool operator==(const ReminderText&) const = default;
};

struct ReminderTexts {
    QString title;
    QString body;
};

class ReminderCopy {
public:
    ReminderCopy() = delete;
    // The word a reminder may name: days away less one, at least 0.
    static std::int64_t wordIndex(const PlannedReminder& r) { return std::max<std::int64_t>(r.daysAway - 1, 0); }
    // The title and body texts before translation.
    static std::pair<ReminderText, ReminderText> textsOf(const PlannedReminder& r, const ReminderWords& words);
    // Translated (the application's translation table).
    static ReminderTexts of(const PlannedReminder& r, const ReminderWords& words);
};

enum class ReminderPicture { waiting, freeze, worried, happy, sad, asleep };
QString reminderPictureName(ReminderPicture p);

// The pictures as PNG files in "<support>/reminder_pictures" (v2_<name>.png), and a copy
// per notification in "<temp>/reminder_attachments". Failures are logged
// ("reminder-pictures") and give none.
class ReminderPictures {
public:
    static constexpr int kSide = 600;
    static constexpr int kMargin = 44;
    static constexpr int kVersion = 2;

    // The folders default to the application-support and temporary folders.
    explicit ReminderPictures(QString supportFolder = {}, QString tempFolder = {});

    static ReminderPicture of(const PlannedReminder& r);
    // The mascot image (an asset key), the background colour and whether the mascot
    // stands on the bottom edge.
    static QString assetOf(ReminderPicture p);
    static QColor backgroundOf(ReminderPicture p);
    static bool onBottomEdge(ReminderPicture p);

    QString pictureFolder() const;
    QString attachmentFolder() const;
    QCoro::Task<std::optional<QString>> fileFor(PlannedReminder r);
    // The PNG bytes of a picture; throws when the mascot cannot be read.
    static QByteArray pngOf(ReminderPicture p);
    QCoro::Task<std::optional<QString>> attachmentCopy(QString pictureFile, std::int64_t id);
    QCoro::Task<void> clearAttachmentCopies();

private:
    QString support_;
    QString temp_;
    DevLogger log_{QStringLiteral("reminder-pictures")};
};

}  // namespace tavirol
