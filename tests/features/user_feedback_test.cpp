// The feedback form: its log preparation, validation, sending, the five taps that open it,
// and the form with its topic selector on screen.
#include "features/user_feedback/user_feedback_view_model.h"
#include "features/user_feedback/version_tap_detector.h"

#include "base/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "core/theme/styles.h"
#include "platform/cloud_functions.h"
#include "services/i18n/i18n_service.h"
#include "support/failing_clock.h"
#include "support/fake_cloud.h"
#include "support/fake_share_sheet.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

#include <QQmlProperty>
#include <QQuickItem>

namespace tavirol {
namespace {

// Undoes the encoding of a prepared log, so the tests count lines and characters of the text and
// not of its base64 form, which is about a third longer.
QString decoded(const QByteArray& base64) { return QString::fromUtf8(QByteArray::fromBase64(base64)); }

TEST(PrepareFeedbackLogTest, KeepsTheLastLinesAndCharacters) {
    // Without any log there is nothing to attach, which is told apart from an attached empty text.
    EXPECT_FALSE(prepareFeedbackLog(QString()).has_value());

    QStringList lines;
    for (int i = 0; i < 1500; ++i) lines << QStringLiteral("line %1").arg(i);
    const QString sent = decoded(*prepareFeedbackLog(lines.join('\n')));
    EXPECT_EQ(sent.split('\n').size(), 1000);
    EXPECT_TRUE(sent.startsWith(QStringLiteral("line 500\n")));
    EXPECT_TRUE(sent.endsWith(QStringLiteral("line 1499")));

    QStringList wordy;
    // The number is padded to four places, so each line has 74 characters. 900 lines with their
    // breaks make 67,499 and "\nEND" brings them to 67,503: below the limit of lines but above
    // that of characters, so the second limit is tried alone.
    for (int i = 0; i < 900; ++i) wordy << QStringLiteral("entry %1 of a rather long and chatty log line that keeps going on and on").arg(i, 4);
    const QString big = wordy.join('\n') + QStringLiteral("\nEND");
    const QString cut = decoded(*prepareFeedbackLog(big));
    // The cut takes characters from the front, 17,503 here, and may fall in the middle of a line;
    // the end is kept whole.
    EXPECT_EQ(cut.size(), 50000);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("END")));
}

class UserFeedbackViewModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // `functions` has its initializer at the declaration, so it already exists when `SetUp`
        // runs. From here on nothing a test submits leaves the process.
        cloudFunctionsPod.overrideWith(functions);
    }
    std::shared_ptr<test::FakeCloudFunctions> functions = std::make_shared<test::FakeCloudFunctions>();
    // Asks the pod each time instead of holding a copy, so a test works on the same view model as
    // the form on screen.
    UserFeedbackViewModel& vm() { return userFeedbackPod(); }
};

TEST_F(UserFeedbackViewModelTest, MessagesAreCheckedOnSubmit) {
    // The text is trimmed before it is measured: " ab " has four characters but counts as two and
    // is refused, and blanks with a line break count as empty. Three characters are the shortest
    // message accepted.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases = {
        {"", QStringLiteral("Please describe your feedback")},
        {"   \n ", QStringLiteral("Please describe your feedback")},
        {"ab", QStringLiteral("Please write at least 3 characters")},
        {" ab ", QStringLiteral("Please write at least 3 characters")},
        {"abc", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(UserFeedbackViewModel::validateMessage(text), expected) << text;
}

TEST_F(UserFeedbackViewModelTest, ASuccessSendsThePayloadAndResets) {
    // Written before the submission so that the attached log has a known line to look for.
    DevLogger(QStringLiteral("test")).info(QStringLiteral("something happened"));
    vm().setTopicIndex(int(FeedbackTopic::performance));
    vm().setMessage(QStringLiteral("  Slow start  "));
    vm().setAttachLogs(true);
    EXPECT_TRUE(test::runTask(vm().submitFeedback()));

    // Exactly one call, checked with ASSERT because the next lines read the first element.
    ASSERT_EQ(functions->calls.size(), 1u);
    EXPECT_EQ(functions->calls[0].first, QStringLiteral("receiveUserFeedback"));
    const Json& data = functions->calls[0].second;
    // The topic travels as its English name, not as the index it was chosen by.
    EXPECT_EQ(data["topic"], "Performance");
    // The blanks around the message are removed in what is sent, not just for the check of its
    // length.
    EXPECT_EQ(data["message"], "Slow start");
    EXPECT_EQ(data["platform"], "iOS");
    // Must stop the test when the key is missing, since the next line reads it from a constant
    // object, which cannot add it.
    ASSERT_TRUE(data.contains("logs"));
    EXPECT_TRUE(decoded(QByteArray::fromStdString(data["logs"].get<std::string>())).contains(QStringLiteral("something happened")));
    // Comparing with a default state covers the topic, the message, the log switch, the loading
    // flag and the error at once.
    EXPECT_EQ(vm().state(), UserFeedbackViewModelState{});
}

TEST_F(UserFeedbackViewModelTest, AFailureKeepsTheInputWithTheUnknownErrorAndLoadingRefuses) {
    // Makes the fake answer this function with a failure code. The user sees the general text
    // further down, not the code.
    functions->failCodes.insert(QStringLiteral("receiveUserFeedback"), QStringLiteral("unavailable"));
    vm().setMessage(QStringLiteral("It broke"));
    EXPECT_FALSE(test::runTask(vm().submitFeedback()));
    // The message survives a failure, so the user can send it again without typing it anew.
    EXPECT_EQ(vm().state().message, QStringLiteral("It broke"));
    EXPECT_FALSE(vm().state().isLoading);
    EXPECT_EQ(vm().state().error, std::optional<QString>(QStringLiteral("Something went wrong. Please try again.")));
    EXPECT_FALSE(vm().state().attachLogs);
    vm().setAttachLogs(true);
    EXPECT_FALSE(vm().state().error.has_value()) << "every change clears the error";

    // While one is being sent, another is refused.
    UserFeedbackViewModelState loading;
    // The message is long enough to pass the check, so the loading flag alone is the reason for
    // the refusal.
    loading.isLoading = true;
    loading.message = QStringLiteral("again");
    vm().setStateForTest(loading);
    // Emptied so that a call from the failed attempt above cannot be mistaken for one made now.
    functions->calls.clear();
    EXPECT_FALSE(test::runTask(vm().submitFeedback()));
    EXPECT_TRUE(functions->calls.empty());
    EXPECT_TRUE(test::logText().contains(QStringLiteral("Cannot submit feedback - form not valid or already loading")));
}

// A form that cannot open (here: a view following the navigation fails) is logged and said
// in a toast with the failure's key.
TEST_F(UserFeedbackViewModelTest, AFormThatCannotOpenIsLoggedAndToasted) {
    const QString key = QStringLiteral("feedback.errors.open_form");
    auto toasts = std::make_shared<test::FakeToastPresenter>();
    toastPresenterPod.overrideWith(toasts);
    // A directly connected slot runs inside the emission, so its exception comes up through the
    // navigation into `openForm`, which has to catch it. The key is captured by value because the
    // connection may outlive this test's locals.
    QObject::connect(&appNavigationPod(), &AppNavigation::changed,
                     [key] { throw AppError("a view cannot follow the navigation", key); });
    ASSERT_NO_THROW(UserFeedbackViewModel::openForm());
    // The key carried by the exception reaches the toast, and the same key appears in brackets in
    // the log, so both can be traced to one failure.
    EXPECT_EQ(toasts->translatedErrors, QStringList{key});
    EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
}

class VersionTapDetectorTest : public test::TempDirTest {};

// The times are handed to `tapAt`, so gaps of several seconds are tried without waiting. The first
// tap has no gap before it; a case therefore has one tap more than it has gaps.
TEST_F(VersionTapDetectorTest, FiveQuickTapsOpen) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> gapsMs;  // before each tap after the first
        std::vector<int> opensAt;          // tap numbers (1-based) that open
    };
    // A gap of 5000 ms still counts and 5001 ms does not. In the third case taps 1 and 2 are
    // dropped at the long gap, tap 3 becomes the first of a new run and tap 7 is its fifth. In the
    // last case the count starts again after opening, so taps 5 and 10 open and taps 6 to 9 do
    // not.
    const std::vector<Case> cases = {
        {"five quick taps", {1000, 1000, 1000, 1000}, {5}},
        {"gaps of exactly 5 s count", {5000, 5000, 5000, 5000}, {5}},
        {"a longer gap restarts at that tap", {1000, 5001, 100, 100, 100, 100}, {7}},
        {"ten quick taps open twice", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {5, 10}},
    };
    for (const auto& c : cases) {
        VersionTapDetector d;
        Instant t = Instant::fromMillis(1'000'000);
        std::vector<int> opened;
        if (d.tapAt(t)) opened.push_back(1);
        for (std::size_t i = 0; i < c.gapsMs.size(); ++i) {
            t = t.addMicros(c.gapsMs[i] * 1000);
            // Gap 0 lies before tap 2, hence the shift by two from the index to the tap's number.
            if (d.tapAt(t)) opened.push_back(int(i) + 2);
        }
        EXPECT_EQ(opened, c.opensAt) << c.what;
    }
}

// Taps with a clock that cannot be read count on the system's time, and the failure is logged.
TEST_F(VersionTapDetectorTest, AnUnreadableClockIsLoggedAndTheTapsStillCount) {
    const QString key = QStringLiteral("feedback.errors.clock");
    clockPod.overrideWith(std::make_shared<test::FailingClock>(key));
    VersionTapDetector d;
    // The taps follow each other at once, far inside the 5 seconds, so the system's time gives one
    // unbroken run.
    for (int i = 0; i < 5; ++i) ASSERT_NO_THROW(d.tap());
    // The form's route on the root stack shows that the fifth tap opened it even though every
    // reading of the replaced clock failed.
    EXPECT_TRUE(appNavigationPod().rootStackNames().contains(ModalRouteNames::name(ModalRouteName::userFeedbackForm)));
    EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
}

// Inherits the fake cloud functions, so pressing the form's button can be checked by the calls it
// makes.
class FeedbackModalScreenTest : public UserFeedbackViewModelTest {};

TEST_F(FeedbackModalScreenTest, FormStatesAndTheTopicSelector) {
    appNavigationPod().setTransitionScale(0);
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    ASSERT_TRUE(h.pauseWelcomeStory());
    UserFeedbackViewModel::openForm();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("feedbackSubmit")) != nullptr; }));
    // A fresh form starts on the bug topic, which is option 0 in the sheet further down.
    EXPECT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("modalSelectorLabel")) == QStringLiteral("Bug report"); }));
    h.waitForAnimations();
    EXPECT_FALSE(h.savePng(QStringLiteral("feedback_form")).isEmpty());

    // The message field is the outlined field: filled, corners of 16, a border in the
    // outline variant.
    QQuickItem* message = h.find(QStringLiteral("feedbackMessage"));
    ASSERT_TRUE(message);
    // Searched for inside the message field and not in the whole window, so the border of another
    // text area cannot be taken for it.
    QQuickItem* frame = message->findChild<QQuickItem*>(QStringLiteral("appTextAreaBorder"));
    ASSERT_TRUE(frame);
    // Read anew at each call because the colour changes with validation. QQmlProperty is needed
    // since "border.color" is a grouped property, which `QObject::property` does not resolve.
    // Comparing `rgba()` leaves out how the colour was specified.
    const auto borderColour = [&] { return QQmlProperty::read(frame, QStringLiteral("border.color")).value<QColor>().rgba(); };
    EXPECT_EQ(frame->property("radius").toReal(), 16);
    EXPECT_EQ(frame->property("color").value<QColor>().rgba(), ThemeX::colors().surfaceContainerHighestOrSurface().rgba());
    EXPECT_EQ(borderColour(), ThemeX::colors().outlineVariantOrOnBackground().rgba());
    EXPECT_EQ(message->property("placeholderText").toString(),
              i18nServicePod().translate(QStringLiteral("userFeedback.modal.descriptionPlaceholder")));

    // Submitting a blank message shows the check's text in the error border, sends nothing.
    ASSERT_TRUE(h.click(QStringLiteral("feedbackSubmit")));
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("feedbackValidationError")) != nullptr; }));
    EXPECT_TRUE(functions->calls.empty());
    EXPECT_EQ(borderColour(), ThemeX::colors().error.rgba());

    // The topic sheet: the current option closes it without a change, another one changes it.
    ASSERT_TRUE(h.click(QStringLiteral("modalSelectorTapArea")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("modalSelectorOption_0")) != nullptr; }));
    h.waitForAnimations();  // the sheet is in place
    EXPECT_FALSE(h.savePng(QStringLiteral("modal_selector_sheet")).isEmpty());
    // Picks the option that is already selected: the sheet has to close all the same and the topic
    // stays.
    ASSERT_TRUE(h.click(QStringLiteral("modalSelectorOption_0")));
    // The old sheet must be gone before the selector is tapped again, or the next wait could find
    // the options of the sheet that is closing.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("modalSelectorSheet")) == nullptr; }));
    EXPECT_EQ(vm().state().topic, FeedbackTopic::bug);
    ASSERT_TRUE(h.click(QStringLiteral("modalSelectorTapArea")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("modalSelectorOption_1")) != nullptr; }));
    h.waitForAnimations();  // the sheet is in place
    ASSERT_TRUE(h.click(QStringLiteral("modalSelectorOption_1")));
    // The choice reaches the view model through the running event loop, so the topic is waited for
    // instead of read straight after the click.
    ASSERT_TRUE(h.waitFor([&] { return vm().state().topic == FeedbackTopic::feature; }));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("modalSelectorSheet")) == nullptr; }));

    UserFeedbackViewModelState failed;
    failed.topic = FeedbackTopic::content;
    failed.message = QStringLiteral("It broke");
    failed.error = QStringLiteral("Something went wrong. Please try again.");
    // Puts the error on screen by setting the state, with no submission behind it; the form
    // follows the view model however the state came about.
    vm().setStateForTest(failed);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("feedbackError")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_FALSE(h.savePng(QStringLiteral("feedback_form_error")).isEmpty());

    // The error is taken out first, so the loading picture shows that state alone, with the same
    // topic and message as before.
    failed.error.reset();
    failed.isLoading = true;
    vm().setStateForTest(failed);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("loading")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_FALSE(h.savePng(QStringLiteral("feedback_form_loading")).isEmpty());
}

}  // namespace
}  // namespace tavirol
