// What a reminder shows: its texts by kind and variant, the user's words, and the pictures
// with their per-notification copies.
#include "shared/services/reminders/reminder_content.h"

#include "support/run_task.h"
#include "services/i18n/i18n_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// <build>/screenshots: the build folder is the nearest parent of the program holding CMakeCache.txt.
QString reminderShotsDir() {
    QDir dir(QCoreApplication::applicationDirPath());
    // The program's own folder is looked at before any parent. cdUp() returns false at the root,
    // which ends the loop and leads to a screenshots folder beside the program.
    do {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt")))) return dir.filePath(QStringLiteral("screenshots"));
    } while (dir.cdUp());
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
}

// The parameters run from the most to the least often given, and the struct is filled in another
// order: streak comes before daysAway and variant there. All three are plain integers, so swapping
// them would still compile.
PlannedReminder plannedReminder(ReminderKind kind, std::int64_t daysAway = 1, std::int64_t variant = 0, std::int64_t streak = 0) {
    return {kind, QDateTime(QDate(2025, 6, 10), QTime(19, 0)), streak, daysAway, variant};
}

TEST(ReminderCopyTest, TextsByKindVariantAndWords) {
    const ReminderWords none;
    // Tough words only, to show what is chosen when there is no recent word.
    const ReminderWords toughOnly{{}, {QStringLiteral("gato")}};
    // Five recent words make the wrap-around visible. The index is daysAway - 1, taken modulo the
    // list's length: day 2 gives index 1, "b", and day 7 gives 6 mod 5 = 1, "b" again.
    const ReminderWords five{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                              QStringLiteral("e")},
                             {QStringLiteral("t")}};
    // Daily variants that lack their data fall back to v0: v1 without a recent word, and v3 with a
    // streak of 1. The streak alert takes its title from the streak and its body from the variant.
    // The freeze reminder ignores its variant. The comeback texts go by the day, and days 3 and 7
    // have a second form that names a word.
    struct Case {
        const char* name;
        PlannedReminder r;
        ReminderWords words;
        // A text is a key, its arguments and, for plural texts, the number that picks the form.
        // For v3 with streak 4 the arguments are "4" and "5", the streak now and after one more
        // day, and the form is chosen by 4.
        ReminderText title;
        ReminderText body;
    } cases[] = {
        {"v1 without recent words", plannedReminder(ReminderKind::daily, 1, 1), none, {"reminders.daily.v0.title"}, {"reminders.daily.v0.body"}},
        {"v1 names a recent word", plannedReminder(ReminderKind::daily, 2, 1), five, {"reminders.daily.v1.title", {"b"}}, {"reminders.daily.v1.body"}},
        {"v2", plannedReminder(ReminderKind::daily, 1, 2), none, {"reminders.daily.v2.title"}, {"reminders.daily.v2.body"}},
        {"v3 with streak 1", plannedReminder(ReminderKind::daily, 1, 3, 1), none, {"reminders.daily.v0.title"}, {"reminders.daily.v0.body"}},
        {"v3 with streak 4", plannedReminder(ReminderKind::daily, 1, 3, 4), none, {"reminders.daily.v3.title", {"4", "5"}, 4}, {"reminders.daily.v3.body"}},
        {"v4 names a tough word", plannedReminder(ReminderKind::daily, 1, 4), toughOnly, {"reminders.daily.v4.title", {"gato"}}, {"reminders.daily.v4.body"}},
        {"freeze", plannedReminder(ReminderKind::freezeKept, 2, 3), none, {"reminders.freeze.title"}, {"reminders.freeze.body"}},
        {"alert, odd variant", plannedReminder(ReminderKind::streakAlert, 1, 1, 9), none, {"reminders.streak_alert.title", {"9"}, 9}, {"reminders.streak_alert.v1.body"}},
        {"alert, even variant", plannedReminder(ReminderKind::streakAlert, 1, 0, 1), none, {"reminders.streak_alert.title", {"1"}, 1}, {"reminders.streak_alert.v0.body"}},
        {"last call", plannedReminder(ReminderKind::lastCall), none, {"reminders.last_call.title"}, {"reminders.last_call.body"}},
        {"comeback day 2", plannedReminder(ReminderKind::comeback, 2), five, {"reminders.comeback.day2.title"}, {"reminders.comeback.day2.body"}},
        {"comeback day 3 without words", plannedReminder(ReminderKind::comeback, 3), none, {"reminders.comeback.day3.title"}, {"reminders.comeback.day3.body"}},
        {"comeback day 3 with a tough word", plannedReminder(ReminderKind::comeback, 3), toughOnly, {"reminders.comeback.day3.word_title", {"gato"}}, {"reminders.comeback.day3.body"}},
        {"comeback day 5", plannedReminder(ReminderKind::comeback, 5), five, {"reminders.comeback.day5.title"}, {"reminders.comeback.day5.body"}},
        {"comeback day 7, word index 6", plannedReminder(ReminderKind::comeback, 7), five, {"reminders.comeback.day7.title"}, {"reminders.comeback.day7.word_body", {"b"}}},
        {"comeback day 7 without words", plannedReminder(ReminderKind::comeback, 7), none, {"reminders.comeback.day7.title"}, {"reminders.comeback.day7.body"}},
        {"final", plannedReminder(ReminderKind::comebackFinal, 14), five, {"reminders.comeback.final.title"}, {"reminders.comeback.final.body"}},
    };
    for (const auto& c : cases) {
        // textsOf() returns keys and arguments, not finished sentences, so this test needs no
        // translations loaded.
        const auto [title, body] = ReminderCopy::textsOf(c.r, c.words);
        EXPECT_EQ(title, c.title) << c.name << " " << title.key.toStdString();
        EXPECT_EQ(body, c.body) << c.name << " " << body.key.toStdString();
    }
}

TEST(ReminderCopyTest, EveryTextHasAnEnglishTranslation) {
    auto& i18n = i18nServicePod();
    // The translations have to be loaded before hasKey() can find anything.
    i18n.initSync();
    // The ampersand is deliberate: the title check below shows that a word reaches the text as
    // typed, not escaped.
    const ReminderWords words{{QStringLiteral("R&B")}, {QStringLiteral("gato")}};
    // Casting the counter back to ReminderKind relies on the values running from 0 without gaps
    // and on comebackFinal being the last. A kind added after it would need a new upper bound
    // here. Each kind is tried with 5 variants on 6 days, 30 combinations.
    for (int k = 0; k <= static_cast<int>(ReminderKind::comebackFinal); ++k)
        for (std::int64_t v = 0; v < 5; ++v)
            for (std::int64_t days : {1, 2, 3, 5, 7, 14}) {
                // A streak of 3 lets the daily v3 variant use its own texts; with 1 it would fall
                // back to v0 and its keys would go unchecked.
                const auto r = plannedReminder(static_cast<ReminderKind>(k), days, v, 3);
                const auto [title, body] = ReminderCopy::textsOf(r, words);
                EXPECT_TRUE(i18n.hasKey(title.key)) << title.key.toStdString();
                EXPECT_TRUE(i18n.hasKey(body.key)) << body.key.toStdString();
            }
    const auto texts = ReminderCopy::of(plannedReminder(ReminderKind::daily, 1, 1), words);
    EXPECT_TRUE(texts.title.contains(QStringLiteral("R&B"))) << texts.title.toStdString();
    // A streak of 1 has to go through the plural lookup with 1 as the number, while the "1" shown
    // in the text is passed separately as an argument.
    EXPECT_EQ(ReminderCopy::of(plannedReminder(ReminderKind::streakAlert, 1, 0, 1), words).title,
              i18n.translatePlural(QStringLiteral("reminders.streak_alert.title"), 1, {QStringLiteral("1")}));
}

WordIsar reminderTerm(std::int64_t id, QString text) {
    WordIsar w;
    w.id = id;
    w.text = std::move(text);
    return w;
}

WordFlashcardsSessionStats reminderEntry(std::int64_t id, LearningSessionWordOutcome outcome) {
    WordFlashcardsSessionStats s;
    s.wordIsarId = id;
    s.outcome = outcome;
    // Derived from the outcome, so that the two fields cannot contradict each other in a test
    // entry.
    s.wasRemembered = outcome != LearningSessionWordOutcome::dontRemember;
    return s;
}

TEST(ReminderWordsTest, TheLastAnsweredLessonsWordsThatMayBeShown) {
    // The newest session of all, at 3000, but without answers, so it must be passed over.
    FlashcardsSession empty;
    empty.sessionStartedAt = Instant::fromMillis(3000);
    FlashcardsSession older;
    older.sessionStartedAt = Instant::fromMillis(1000);
    older.wordStats = {reminderEntry(9, LearningSessionWordOutcome::remember)};
    FlashcardsSession last;
    last.sessionStartedAt = Instant::fromMillis(2000);
    last.wordStats = {reminderEntry(1, LearningSessionWordOutcome::remember), reminderEntry(2, LearningSessionWordOutcome::dontRemember),
                      reminderEntry(1, LearningSessionWordOutcome::remember), reminderEntry(3, LearningSessionWordOutcome::remember)};
    // The sessions are given out of order on purpose: the choice goes by start time among those
    // with answers, so 2000 wins over 1000 although 3000 is the latest.
    const auto found = ReminderWords::lastLesson({older, empty, last});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sessionStartedAt, last.sessionStartedAt);
    // When no session has an answer there is no last lesson, and the result is empty.
    EXPECT_FALSE(ReminderWords::lastLesson({empty}));

    const auto ids = ReminderWords::idsOf(last);
    // Forgotten words come first, then the others in the order they were first seen, each id once.
    // The answers 1, 2 (forgotten), 1, 3 become 2, 1, 3.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 1, 3}));

    // Of these only the first may be shown: the second, with 31 characters, is too long, and the
    // third is blank once trimmed.
    const std::vector<WordIsar> terms{reminderTerm(1, QStringLiteral("  hola  ")), reminderTerm(2, QString(31, QLatin1Char('x'))),
                                      reminderTerm(3, QStringLiteral("   "))};
    WordIsar tough = reminderTerm(7, QStringLiteral("difícil"));
    tough.repetitions = QStringLiteral("100");
    // Id 4 has no matching term and is skipped, as are 2 and 3 for their texts, which leaves one
    // recent word. The word "easy" has no repetitions set and does not count as tough.
    const auto words = ReminderWords::of({tough, reminderTerm(8, QStringLiteral("easy"))}, {4, 2, 1, 3}, terms);
    // The display text (with its first letter capitalised), trimmed.
    EXPECT_EQ(words.recent, (std::vector<QString>{QStringLiteral("Hola")}));
    EXPECT_EQ(words.tough, (std::vector<QString>{QStringLiteral("Difícil")}));
    // A negative index must still land inside the list; with a single word, each index leads to
    // that word.
    EXPECT_EQ(words.recentOn(-1), QStringLiteral("Hola"));
    WordIsar known = reminderTerm(9, QStringLiteral("known"));
    // Has repetitions like the tough word, yet its value does not make it a candidate, so having
    // been repeated is not enough.
    known.repetitions = QStringLiteral("0090");
    // The list may hold null pointers, and they are skipped. Only the word with repetitions "100"
    // remains.
    const auto candidates = ReminderWords::toughCandidates(
        {std::make_shared<WordIsar>(tough), std::make_shared<WordIsar>(reminderTerm(8, QStringLiteral("easy"))),
         std::make_shared<WordIsar>(known), nullptr});
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].id, 7);
    // With no words at all there is no length to wrap the index by, so the answer is nullopt.
    EXPECT_EQ(ReminderWords{}.anyOn(3), std::nullopt);
}

class ReminderPicturesTest : public ::testing::Test {
protected:
    QTemporaryDir support;
    QTemporaryDir temp;
    // Declared after the two folders because members are built in the order of declaration and
    // this one needs their paths. It is also destroyed first, before the folders are removed.
    ReminderPictures pictures{support.path(), temp.path()};
};

TEST_F(ReminderPicturesTest, EachPictureIsDrawnOnceAndOldVersionsGo) {
    // The folder is created by hand, since the old file has to be in place before any picture is
    // drawn.
    ASSERT_TRUE(QDir().mkpath(pictures.pictureFolder()));
    QFile old(pictures.pictureFolder() + QStringLiteral("/v1_waiting.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Closed before the drawing starts, as some platforms refuse to delete a file that is still
    // open. exists() below looks at the disk by name, so it works on the closed file.
    old.close();
    const auto path = runTask(pictures.fileFor(plannedReminder(ReminderKind::daily)));
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).fileName(), QStringLiteral("v2_waiting.png"));
    EXPECT_FALSE(old.exists());
    const QImage drawn(*path);
    EXPECT_EQ(drawn.size(), QSize(600, 600));
    // The second use finds the file: a changed file stays as it is.
    QFile marker(*path);
    ASSERT_TRUE(marker.open(QIODevice::Append));
    // One extra byte after the image data marks the file. Drawing the picture again would bring
    // back the old size, so an unchanged size proves that the file was reused.
    marker.write("x");
    marker.close();
    const qint64 size = QFileInfo(*path).size();
    // Day 4 instead of day 1: a daily reminder's picture does not depend on the day, so the path
    // is the same.
    EXPECT_EQ(runTask(pictures.fileFor(plannedReminder(ReminderKind::daily, 4))), path);
    EXPECT_EQ(QFileInfo(*path).size(), size);
}

TEST_F(ReminderPicturesTest, PicturesByKindAndTheirDrawings) {
    // Streak alert and last call share a picture. For a comeback the day decides: day 3 is still
    // happy and day 4 is sad.
    struct Case {
        PlannedReminder r;
        ReminderPicture picture;
    } cases[] = {{plannedReminder(ReminderKind::daily), ReminderPicture::waiting},
                 {plannedReminder(ReminderKind::freezeKept), ReminderPicture::freeze},
                 {plannedReminder(ReminderKind::streakAlert), ReminderPicture::worried},
                 {plannedReminder(ReminderKind::lastCall), ReminderPicture::worried},
                 {plannedReminder(ReminderKind::comeback, 3), ReminderPicture::happy},
                 {plannedReminder(ReminderKind::comeback, 4), ReminderPicture::sad},
                 {plannedReminder(ReminderKind::comebackFinal, 14), ReminderPicture::asleep}};
    const QString shots = reminderShotsDir();
    QDir().mkpath(shots);
    for (const auto& c : cases) {
        EXPECT_EQ(ReminderPictures::of(c.r), c.picture);
        // Drawn in memory by a static function, so no file from the picture folder is involved.
        // Decoding the bytes again also proves that they are a valid PNG.
        const QImage image = QImage::fromData(ReminderPictures::pngOf(c.picture), "PNG");
        // Stops here on a wrong size, because the pixels read below must lie inside the image.
        ASSERT_EQ(image.size(), QSize(600, 600));
        // The background fills the corners; the mascot keeps 44 points on either side.
        EXPECT_EQ(image.pixelColor(2, 2), ReminderPictures::backgroundOf(c.picture));
        // Half way down the left edge and 20 pixels in, where a mascot drawn too wide would cover
        // the background.
        EXPECT_EQ(image.pixelColor(20, 300), ReminderPictures::backgroundOf(c.picture));
        // Saved for a person to look at. The picture's name is part of the file name, so the two
        // rows that share a picture write the same file.
        image.save(shots + QStringLiteral("/reminder_picture_") + reminderPictureName(c.picture) + QStringLiteral(".png"));
    }
}

TEST_F(ReminderPicturesTest, EveryNotificationGetsItsOwnCopyAndClearingRemovesThem) {
    const auto path = runTask(pictures.fileFor(plannedReminder(ReminderKind::streakAlert)));
    ASSERT_TRUE(path);
    // The same picture and the same id twice: the id alone must not decide the file name, or the
    // second copy would collide with the first.
    const auto first = runTask(pictures.attachmentCopy(*path, 100));
    const auto second = runTask(pictures.attachmentCopy(*path, 100));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The id leads the name, so a copy can be matched to its notification.
    EXPECT_TRUE(QFileInfo(*first).fileName().startsWith(QStringLiteral("100_")));
    EXPECT_TRUE(QFileInfo::exists(*second));
    runTask(pictures.clearAttachmentCopies());
    // Clearing removes the folder itself and not just the files in it.
    EXPECT_FALSE(QFileInfo::exists(pictures.attachmentFolder()));
    // A source file that does not exist gives nullopt instead of an exception, so the caller has
    // to check the result before using the path.
    EXPECT_EQ(runTask(pictures.attachmentCopy(temp.filePath(QStringLiteral("missing.png")), 101)), std::nullopt);
}

}  // namespace
}  // namespace tavirol::test
