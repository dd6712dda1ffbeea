// The photo reading controller: how a picture from the picker and the reader's answer end,
// what each end reports, and how a cancel or a second photo supersedes a reading.
#include "features/term_addition/term_photo_words.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using PhotoStatus = TermPhotoWordsStatus;

// A wait that ends when open() is called.
class Gate {
public:
    // The wait has to be under way before the timer fires: a signal that nobody awaits is lost,
    // and a later wait would then not end.
    QCoro::Task<void> wait() {
        timer_.setSingleShot(true);
        co_await qCoro(&timer_, &QTimer::timeout);
    }
    // Resumes the waiting coroutine on a later turn of the event loop and not inside this call,
    // which is why the tests run the held task after opening its gate.
    void open() { timer_.start(0); }

private:
    QTimer timer_;
};

// The second text is derived from the first, "dog" giving "t-dog", so words with different texts
// differ in both when compared.
PhotoWord word(const QString& text) { return PhotoWord{text, "t-" + text, {}, false, {1}}; }

// Feeds the controller its two steps, getting a picture and reading it, from plain members that a
// test sets before the call. What the steps were asked goes into `sources` and `readCalls`, and
// what the controller reports goes into `reports`.
class TermPhotoWordsControllerTest : public TempDirTest {
protected:
    // A controller whose picker answers `picked` (or throws `pickFailure`) and whose reader
    // answers `answer` (or throws), each after its gate when `hold` is set.
    std::unique_ptr<TermPhotoWordsController> make() {
        // The lambdas only forward to static coroutines and are not coroutines themselves, so a
        // suspended step depends on the fixture and its parameters and not on a closure.
        auto pick = [this](PhotoSource source) -> QCoro::Task<std::optional<QByteArray>> {
            return pickNow(this, source);
        };
        auto read = [this](QByteArray photo, QString language, std::optional<QString> learning, QString reader) {
            return readNow(this, std::move(photo), std::move(language), std::move(learning), std::move(reader));
        };
        // A report is kept as "result:count", for example "words:2", so order and number of
        // reports are checked in one comparison.
        return std::make_unique<TermPhotoWordsController>(
            pick, read, [this](const QString& result, int count) { reports << result + ":" + QString::number(count); });
    }
    static QCoro::Task<std::optional<QByteArray>> pickNow(TermPhotoWordsControllerTest* t, PhotoSource source) {
        t->sources.push_back(source);
        if (t->holdPick) {
            auto waiting = t->pickGate.wait();
            co_await waiting;
        }
        // Thrown inside the coroutine, after any wait, so the failure reaches the controller where
        // it awaits the picker.
        if (t->pickFailure) t->pickFailure();
        co_return std::optional<QByteArray>(t->picked);
    }
    static QCoro::Task<PhotoWordsAnswer> readNow(TermPhotoWordsControllerTest* t, QByteArray photo, QString language,
                                                 std::optional<QString> learning, QString reader) {
        // One line per call, with "-" for a missing learning language: "jpeg|en-US|-|es-ES".
        t->readCalls << QStringList{QString::fromLatin1(photo), language, learning.value_or("-"), reader}.join("|");
        // Answers are handed out in call order and taken before the wait. Two overlapping readings
        // thus keep their own answers whichever gate opens first. With none left, the default
        // answer is used, which ends as "nothing".
        const auto answer = t->answers.empty() ? PhotoWordsAnswer{} : t->answers.front();
        if (!t->answers.empty()) t->answers.erase(t->answers.begin());
        if (t->holdRead) {
            // Each held reading adds its own gate, so `readGates[n]` belongs to the call numbered
            // n, counting from 0.
            auto waiting = t->readGates.emplace_back(std::make_unique<Gate>())->wait();
            co_await waiting;
        }
        if (t->readFailure) t->readFailure();
        co_return answer;
    }
    // Runs one photo to its end, so it suits tests without held steps; a held one would need its
    // gate opened while this waits.
    void take(TermPhotoWordsController& c) { runTask(c.takePhoto(PhotoSource::library, "en-US", QStringLiteral("en-US"), "es-ES")); }

    std::optional<QByteArray> picked = QByteArray("jpeg");
    std::function<void()> pickFailure;
    std::function<void()> readFailure;
    std::vector<PhotoWordsAnswer> answers;
    bool holdPick = false;
    bool holdRead = false;
    Gate pickGate;
    // Held by pointer because a QTimer can be neither copied nor moved, while the vector may have
    // to move its elements as it grows.
    std::vector<std::unique_ptr<Gate>> readGates;
    std::vector<PhotoSource> sources;
    QStringList readCalls;
    QStringList reports;
};

TEST_F(TermPhotoWordsControllerTest, TheAnswerDecidesTheEndAndItsReport) {
    struct Case {
        const char* name;
        PhotoWordsAnswer answer;
        PhotoStatus status;
        const char* report;
    };
    // Words decide over the kind: an answer of kind `none` that has words is still found and
    // reported as words. An empty answer without a refusal is "nothing", and an unreadable photo
    // is a failure.
    const std::vector<Case> cases{
        {"written words", {PhotoWordsKind::text, {word("dog"), word("cat")}, {}}, PhotoStatus::found, "words:2"},
        {"words of kind none", {PhotoWordsKind::none, {word("dog")}, {}}, PhotoStatus::found, "words:1"},
        {"things", {PhotoWordsKind::object, {word("lamp")}, {}}, PhotoStatus::found, "things:1"},
        {"nothing", {}, PhotoStatus::nothing, "nothing:0"},
        {"unreadable", PhotoWordsAnswer::refused(PhotoWordsRefusal::unreadable), PhotoStatus::failed, "failed:0"},
        {"daily limit", PhotoWordsAnswer::refused(PhotoWordsRefusal::dailyLimit), PhotoStatus::dailyLimit, "daily_limit:0"},
        {"switched off", PhotoWordsAnswer::refused(PhotoWordsRefusal::switchedOff), PhotoStatus::switchedOff, "switched_off:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        // Exactly one answer is queued and a new controller made for each case, so no state
        // carries over. `readCalls` is not cleared, which is why its front after the loop is the
        // first case's call.
        answers = {c.answer};
        auto controller = make();
        take(*controller);
        EXPECT_EQ(controller->state().status, c.status);
        EXPECT_EQ(reports, QStringList{c.report});
        if (c.status == PhotoStatus::found) {
            EXPECT_EQ(controller->state().words, c.answer.words);
            EXPECT_EQ(controller->state().kind, c.answer.kind);
            EXPECT_EQ(controller->state().photo, QByteArray("jpeg"));
        } else {
            EXPECT_TRUE(controller->state().words.empty());
            // Only a found result keeps the picture; the other ends let go of it.
            EXPECT_FALSE(controller->state().photo);
        }
    }
    EXPECT_EQ(readCalls.front(), "jpeg|en-US|en-US|es-ES");
}

TEST_F(TermPhotoWordsControllerTest, PickerFailuresAndBackingOut) {
    struct Case {
        const char* name;
        std::function<void()> failure;
        std::optional<QByteArray> picked;
        PhotoStatus status;
        QStringList reports;
    };
    // The error code separates a refused permission from other failures, and an exception of
    // another type is a failure too. Backing out of the picker is no failure: the controller
    // returns to idle and reports nothing.
    const std::vector<Case> cases{
        {"camera refused", [] { throw PhotoPickerError("camera_access_denied", "no"); }, {}, PhotoStatus::permissionDenied,
         {"permission_denied:0"}},
        {"no camera", [] { throw PhotoPickerError("camera_unavailable", "no"); }, {}, PhotoStatus::failed, {"failed:0"}},
        {"not a picture", [] { throw std::runtime_error("broken file"); }, {}, PhotoStatus::failed, {"failed:0"}},
        {"backed out", {}, std::nullopt, PhotoStatus::idle, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        readCalls.clear();
        // An empty function is skipped by the picker step, so "backed out" returns its missing
        // picture. In the other cases the throw comes first and `picked` is not reached.
        pickFailure = c.failure;
        picked = c.picked;
        auto controller = make();
        take(*controller);
        EXPECT_EQ(controller->state().status, c.status);
        EXPECT_EQ(reports, c.reports);
        // Without a picture the reader must not be called at all.
        EXPECT_TRUE(readCalls.isEmpty());
    }
    EXPECT_TRUE(logText().contains("Could not get a photo"));
    EXPECT_TRUE(isPhotoPermissionRefusal("photo_access_denied"));
    // Containing "access_denied" is not enough for a code to count as a refusal.
    EXPECT_FALSE(isPhotoPermissionRefusal("access_denied_camera"));
}

TEST_F(TermPhotoWordsControllerTest, AReaderFailureEndsFailed) {
    // The exception must end as a status: if it left `takePhoto`, it would come out of `runTask`
    // and fail the test.
    readFailure = [] { throw std::runtime_error("connection reset"); };
    auto controller = make();
    take(*controller);
    EXPECT_EQ(controller->state().status, PhotoStatus::failed);
    EXPECT_EQ(reports, QStringList{"failed:0"});
    EXPECT_TRUE(logText().contains("Could not read a photo"));
}

TEST_F(TermPhotoWordsControllerTest, ACancelWhileReadingReportsCancelledAndDropsTheLateAnswer) {
    holdRead = true;
    answers = {{PhotoWordsKind::text, {word("dog")}, {}}};
    auto controller = make();
    // The task starts running at the call and goes on until the reader's gate, so the state is
    // already `reading` on the next line without a turn of the event loop.
    auto taking = controller->takePhoto(PhotoSource::camera, "en-US", std::nullopt, "es-ES");
    ASSERT_EQ(controller->state().status, PhotoStatus::reading);
    EXPECT_EQ(controller->state().photo, QByteArray("jpeg"));
    controller->reset();  // a reset leaves a running reading alone
    EXPECT_EQ(controller->state().status, PhotoStatus::reading);
    // A cancel clears the state at once and does not wait for the reader.
    controller->cancel();
    EXPECT_EQ(controller->state(), TermPhotoWordsState{});
    // The answer arrives only now, after the cancel. It must neither bring the words back nor add
    // a second report.
    readGates.front()->open();
    runTask(std::move(taking));
    EXPECT_EQ(controller->state(), TermPhotoWordsState{});
    EXPECT_EQ(reports, QStringList{"cancelled:0"});
    EXPECT_EQ(readCalls.front(), "jpeg|en-US|-|es-ES");
}

TEST_F(TermPhotoWordsControllerTest, OnlyTheSecondOfTwoQuickPhotosIsShownAndReported) {
    holdRead = true;
    answers = {{PhotoWordsKind::text, {word("first")}, {}}, {PhotoWordsKind::text, {word("second"), word("third")}, {}}};
    auto controller = make();
    auto first = controller->takePhoto(PhotoSource::camera, "en-US", std::nullopt, "es-ES");
    // The second photo takes over while the first is still being read, so two gates are open to
    // choose from.
    auto second = controller->takePhoto(PhotoSource::library, "en-US", std::nullopt, "es-ES");
    ASSERT_EQ(readGates.size(), 2u);
    readGates[1]->open();
    runTask(std::move(second));
    // The older reading ends last, the order in which it could overwrite the newer words. It is
    // dropped without any report, not even "cancelled".
    readGates[0]->open();
    runTask(std::move(first));
    ASSERT_EQ(controller->state().words.size(), 2u);
    EXPECT_EQ(controller->state().words.front().text, "second");
    EXPECT_EQ(reports, QStringList{"words:2"});
}

TEST_F(TermPhotoWordsControllerTest, DisposalWhileReadingReportsCancelledAndEndsSilently) {
    holdRead = true;
    answers = {{PhotoWordsKind::text, {word("dog")}, {}}};
    auto controller = make();
    auto taking = controller->takePhoto(PhotoSource::camera, "en-US", std::nullopt, "es-ES");
    controller->dispose();
    readGates.front()->open();
    runTask(std::move(taking));
    EXPECT_EQ(reports, QStringList{"cancelled:0"});
    // Disposal reports the cancel but does not touch the state, and the late answer does not
    // either, so `reading` stays as it was.
    EXPECT_EQ(controller->state().status, PhotoStatus::reading);
}

}  // namespace
}  // namespace tavirol::test
