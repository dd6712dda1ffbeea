/*
 * Loads the add-term, manual, success, edit and report screens in a harness, works them as a user
 * would, and checks visible items, models and stored terms. Typing starts a lookup once the fake
 * timers are moved on, and the test then plays the dictionary by sending an update through the
 * latest watch. The add-term and manual screens and their models share one state notifier, so a
 * test can write a field before a screen is loaded or while it is open. Saving leads on to the
 * success screen, from which "Add more" returns to that same state. The last tests call plain
 * functions and need no screen.
 */
#include "features/term_addition/term_addition_screen_model.h"
#include "features/term_addition/term_addition_test_base.h"
#include "features/term_addition/term_photo_form.h"
#include "features/term_addition/term_photo_words.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/app_theme.h"
#include "shared/services/word_pictures/word_picture_files.h"
#include "features/term_update/term_update_model.h"
#include "features/word_report/word_report_sheet_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/feature_reveal_service.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTest>

#include <functional>

namespace tavirol::test {
namespace {

using S = AsynchorousActionStatus;

// The user backs out of the picker.
QCoro::Task<std::optional<QByteArray>> nothingPicked() { co_return std::nullopt; }

// Gives the term both a result id and a sense id, which together make a dictionary card key: sense
// 7 becomes "sense-1-7". Entries with different senses therefore expand as separate cards.
TermInformation entry(const QString& text, const QString& translation, std::int64_t sense) {
    auto i = TermInformation::create("en-US", text, translation, "es-ES");
    i.dictionaryResultId = 1;
    i.dictionarySenseId = sense;
    i.definition = "An organisation that keeps money";
    return i;
}

// A JPEG photo of an object.
QByteArray objectPhoto() {
    // A plain coloured picture is enough here, because the reader is replaced and nothing looks at
    // the content.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor("#D9A441"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A PNG picture as the dictionary serves one.
std::string dictionaryPicture() {
    // Returned as a standard string because the scripted backend takes its body in that form.
    QImage image(300, 180, QImage::Format_RGB32);
    image.fill(QColor("#5B8DB8"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Adds the English texts and a few helpers for looking inside one card to the shared fixture,
// which brings the fake timers, the lookup streams and the backend.
class TermAdditionScreenTest : public TermAdditionTestBase {
protected:
    void SetUp() override {
        TermAdditionTestBase::SetUp();
        uiTranslatorPod.overrideWith(i18nServicePod.get());  // as the host binds it: English texts
    }
    // True when the harness finds an item of that name, and so also the test for an item having
    // gone.
    bool visible(ScreenHarness& h, const char* name) { return h.find(QString::fromUtf8(name)) != nullptr; }
    // The alternative cards have items of the same names, so read the one inside a card.
    static QQuickItem* inCard(QQuickItem* card, const char* name) {
        // Accepting null lets calls be nested: a card that is not on the screen simply yields no
        // item instead of crashing the helper.
        if (!card) return nullptr;
        // Searches depth first through the visual children, so an item counts as part of the card
        // wherever it is nested, and the first match wins.
        for (auto* child : card->childItems()) {
            if (child->objectName() == QString::fromUtf8(name)) return child;
            if (auto* found = inCard(child, name)) return found;
        }
        return nullptr;
    }
    // A missing item, a hidden one and an empty text all read as an empty string. Comparing with
    // an expected text therefore also proves that the text is on show.
    static QString textIn(QQuickItem* card, const char* name) {
        auto* item = inCard(card, name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    // Finds the main card afresh on each call, so it can be polled while the screen replaces or
    // updates the card.
    static QString headingOfMainCard(ScreenHarness& h) { return textIn(h.find("termAdditionMainCard"), "termTitle"); }
    // The add-term screen's shared state, while the screen holds it.
    std::shared_ptr<TermAdditionStateNotifier> addState() { return termAdditionStateProvider().acquire(); }
    void deliver(S status, std::optional<DictionaryTermInformationBundle> bundle,
                 std::optional<DictionaryValidationError> error = std::nullopt) {
        // Takes the newest watch, so a lookup must have been started first: on an empty list
        // back() has no valid result. After further typing the update goes to the later request.
        const auto& w = streams->watches.back();
        // The request's own lookup key goes back with the update, so the receiver can match the
        // answer to the text that asked for it.
        w.forward(TermLookupUpdate{std::move(bundle), status, std::move(error)}, w.request.lookupKey);
    }

};

TEST_F(TermAdditionScreenTest, TypingShowsTheResultAsATermViewCardOrTheRefusal) {
    // The picture is scripted before the screen exists, so that it is ready when the result's
    // address is set and the image starts to load.
    backend.script("GET", "/pictures/swim.png", ScriptedAnswer{200, dictionaryPicture(), "image/png"});
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    EXPECT_FALSE(visible(h, "termAdditionMainCard"));
    EXPECT_FALSE(visible(h, "termAdditionAddOwn"));
    h.savePng("add_term_empty");

    // While the lookup runs, the card shows the typed text, loading, with nothing to add yet.
    h.type("swim", "termAdditionField");
    // Typing alone asks for nothing: the lookup waits on a timer, and these are fake. Moving them
    // on by 1000 ms makes the request appear without real waiting.
    timers->advance(1000);
    ASSERT_EQ(streams->watches.size(), 1u);
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "termAdditionMainCard"); }));
    auto* card = h.find("termAdditionMainCard");
    // While loading, the heading is the typed word with a capital. Once a result is in, the
    // translation takes the heading and the word moves to the footer.
    EXPECT_EQ(headingOfMainCard(h), "Swim");
    EXPECT_TRUE(inCard(card, "termAdditionCardProgress")->isVisible());
    EXPECT_EQ(inCard(card, "termAdditionCardAdd"), nullptr);

    // A result: heading, prefix, transcription, picture and a speaker for the word, with the
    // primary add button beside them.
    auto swim = entry("swim", "nadar", 7);
    swim.prefix = "to";
    swim.lexicalCategory = TermLexicalCategory::verb;
    swim.transcription = "swɪm";
    swim.definition = "To move through water by moving the body";
    swim.translationAlternatives = {"bañarse"};
    swim.publicImageFullUrl = backend.baseUrl() + "/pictures/swim.png";
    // One main meaning and two others. The others have senses 8 and 9, so they appear as two cards
    // below the main one.
    deliver(S::completed, DictionaryTermInformationBundle{swim, {entry("swim", "nado", 8), entry("swim", "baño", 9)}});
    EXPECT_TRUE(h.waitFor([&] { return h.findAll("termAdditionAlternativeCard").size() == 2; }));
    // "Swim" was already a heading, so waiting for some heading would pass too early. Waiting for
    // "Nadar" proves that the result has reached the card.
    ASSERT_TRUE(h.waitFor([&] { return headingOfMainCard(h) == "Nadar"; }));
    // Looked up again, so that the checks below read the card as it stands with the result.
    card = h.find("termAdditionMainCard");
    EXPECT_EQ(textIn(card, "termSubtitle"), QString::fromUtf8("Bañarse"));  // the other translation
    EXPECT_EQ(textIn(card, "termFooter"), "(to) Swim");
    EXPECT_EQ(textIn(card, "termTranscription"), QString::fromUtf8("/swɪm/"));
    auto* speaker = inCard(card, "termPlayAudioButton");
    ASSERT_TRUE(speaker && speaker->isVisible());
    // The speaker gets the bare word: neither the capital nor the "(to)" shown in the footer is
    // spoken.
    EXPECT_EQ(speaker->property("text").toString(), "swim");
    EXPECT_EQ(speaker->property("locale").toString(), "en-US");
    EXPECT_TRUE(h.waitFor([&] {
        // The image loads on its own time, and the card is looked up on every poll so that no
        // stale item is asked for its status.
        auto* picture = inCard(h.find("termAdditionMainCard"), "wordPictureImageContent");
        return picture && picture->property("status").toInt() == 1;  // Image.Ready
    }));
    auto* add = inCard(card, "termAdditionCardAdd");
    ASSERT_NE(add, nullptr);
    // The button settles after the stored terms have been checked for this one, so its resting
    // state is waited for.
    EXPECT_TRUE(h.waitFor([&] { return add->property("resting").toString() == "notInDeckPrimary"; }));
    EXPECT_FALSE(inCard(card, "termAdditionCardProgress")->isVisible());
    EXPECT_TRUE(visible(h, "termAdditionDisclaimer"));
    EXPECT_TRUE(visible(h, "termAdditionAddOwn"));
    h.waitForAnimations();
    h.savePng("add_term_result");

    h.type("x", "termAdditionField");
    timers->advance(1000);
    // No bundle comes with the refusal, so the earlier result has nothing to stand on: the error
    // appears and the main card must go.
    deliver(S::validationError, std::nullopt, DictionaryValidationError{"word_not_found", "nope", {}, {}});
    EXPECT_TRUE(h.waitFor([&] { return visible(h, "termAdditionValidationError"); }));
    EXPECT_TRUE(h.waitFor([&] { return !visible(h, "termAdditionMainCard"); }));
    EXPECT_FALSE(visible(h, "termAdditionMainCard"));
    h.savePng("add_term_validation_error");
}

TEST_F(TermAdditionScreenTest, SkeletonsShowOnlyOnceAFirstResultIsThereAndTheLookupGoesOn) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    const auto skeletons = [&] {
        // A missing item and a hidden one both count as no skeletons, so the test does not depend
        // on which of the two the screen uses.
        auto* item = qobject_cast<QQuickItem*>(h.find("termAdditionSkeletons"));
        return item && item->isVisible();
    };
    h.type("bank", "termAdditionField");
    timers->advance(1000);
    ASSERT_EQ(streams->watches.size(), 1u);
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "termAdditionMainCard"); }));
    // Three stages are told apart: loading without a result, a first result while the lookup goes
    // on, and the finished lookup. Only the middle one shows skeletons.
    EXPECT_FALSE(skeletons()) << "the first lookup shows no skeletons";
    // The partial status says that more may come, and the empty list says that no other meaning is
    // there yet. Both are needed for the skeletons.
    deliver(S::partialCompleted, DictionaryTermInformationBundle{entry("bank", "banco", 7), {}});
    EXPECT_TRUE(h.waitFor(skeletons)) << "a first result without other meanings, still looking";
    h.savePng("add_term_skeletons");
    // The finished answer brings the second meaning, so the skeletons give way to one real card.
    deliver(S::completed, DictionaryTermInformationBundle{entry("bank", "banco", 7), {entry("bank", "orilla", 8)}});
    EXPECT_TRUE(h.waitFor([&] { return !skeletons() && h.findAll("termAdditionAlternativeCard").size() == 1; }));
}

TEST_F(TermAdditionScreenTest, TheTypingTipShowsUnderTheFieldUntilTheFieldIsFocused) {
    // A new account whose first three features are revealed: typing a word is next.
    currentUserPod().signIn(SignedInUser{.uid = "u1",
                                         .createdAt = Instant::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime)),
                                         .idTokens = identity});
    // The tips come in an order, so the earlier features have to be revealed first; otherwise the
    // typing tip would not be the next one due.
    for (auto code : {FeatureRevealCode::publicDeckCreateWithoutReward, FeatureRevealCode::wordOfTheDay,
                      FeatureRevealCode::exploreGroups})
        run(featureRevealServicePod().revealFeature(code));
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    // A longer wait than usual, as the tip appears only after the account and its revealed
    // features have been read.
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "termAdditionFeatureTooltip"); }, 5000));
    auto* tip = h.find("termAdditionFeatureTooltip");
    auto* field = h.find("termAdditionField");
    // Both positions are mapped to the root item, because the field and the tip may have different
    // parents and their own coordinates would not compare.
    const QPointF fieldTop = field->mapToItem(h.root(), QPointF(0, 0));
    // The tip starts where the field ends, but at least 48 below the field's top: a field 40 high
    // still gives 48, one 60 high gives 60. One unit of rounding is allowed.
    EXPECT_NEAR(tip->mapToItem(h.root(), QPointF(0, 0)).y(), fieldTop.y() + std::max(48.0, field->height()), 1.0);
    EXPECT_EQ(h.text("tooltipText"), "Type the word you need, or say it or take a photo of it.");
    h.waitForAnimations();  // the tip has faded in
    h.savePng("add_term_feature_tip");

    // Focusing the field reveals the feature once; the tip goes.
    field->forceActiveFocus();
    EXPECT_TRUE(h.waitFor([&] { return !visible(h, "termAdditionFeatureTooltip"); }, 5000));
    // The tip going away could also be a mere change of visibility, so the stored flag is read
    // back as well.
    EXPECT_TRUE(run(featureRevealServicePod().isFeatureRevealed(FeatureRevealCode::typeNecessaryWord)));
}

TEST_F(TermAdditionScreenTest, TheFieldSpeaksItsTextHoldsUpToFourLinesAndReturnIsDone) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    auto* field = h.find("termAdditionField");
    ASSERT_NE(field, nullptr);
    // Measured while the field is empty, as the yardstick for the growth and the return to one
    // line further down.
    const qreal oneLine = field->height();
    EXPECT_EQ(h.find("termAdditionFieldAudio"), nullptr);  // nothing to speak yet
    EXPECT_NE(h.find("termAdditionLanguageSwitcherArrow"), nullptr);

    // The button speaks the field's text in the typing language; a new text or language
    // gives a new button.
    struct Step {
        // One way of changing the text, with the text and the locale that the new speaker button
        // must carry afterwards.
        const char* name;
        std::function<void()> act;
        const char* text;
        const char* locale;
    };
    // The screen's own notifier, so that the language and the text can be changed without going
    // through the keys.
    auto* state = h.root()->property("addState").value<TermAdditionStateNotifier*>();
    ASSERT_NE(state, nullptr);
    // The steps build on one another: the second adds an "s" to the "bank" of the first, and the
    // third switches the language before it sets the text, so that "banco" is spoken as Spanish.
    const Step steps[] = {
        {"typed", [&] { h.type("bank", "termAdditionField"); }, "bank", "en-US"},
        {"typed on", [&] { h.type("s"); }, "banks", "en-US"},
        {"typing the translation", [&] { state->toggleLanguageField(); state->setFieldText("banco"); }, "banco", "es-ES"},
    };
    // A guarded pointer turns null when its item is deleted. That is how the loop learns that the
    // previous button is really gone and not just hidden.
    QPointer<QQuickItem> last;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Waits for the text and not just for a button, as the old button may still be there when
        // the text changes.
        ASSERT_TRUE(h.waitFor([&] {
            auto* b = h.find("termAdditionFieldAudio");
            return b && b->property("text").toString() == step.text;
        }));
        auto* button = h.find("termAdditionFieldAudio");
        EXPECT_EQ(button->property("locale").toString(), step.locale);
        EXPECT_EQ(button->width(), 40);
        EXPECT_EQ(button->property("colorStyle").toString(), "transparent");
        // During the swap two buttons can exist for a moment. This waits until one is left and the
        // earlier one has been deleted; in the first round there was none, so the pointer is null
        // from the start.
        EXPECT_TRUE(h.waitFor([&] { return h.findAll("termAdditionFieldAudio").size() == 1 && last.isNull(); }));
        last = button;
    }
    // The speaker is drawn inside the field's end.
    auto* speaker = last->findChild<QQuickItem*>("termPlayAudioAnimation");
    ASSERT_NE(speaker, nullptr);
    EXPECT_TRUE(h.waitFor([&] { return speaker->property("status").toInt() == 2; }));  // LottieAnimation.Ready
    // Field and button are compared in the root's coordinates, which makes containment and the
    // distance of the right edges meaningful.
    const QRectF fieldBox = field->mapRectToItem(h.root(), QRectF(0, 0, field->width(), field->height()));
    const QRectF buttonBox = last->mapRectToItem(h.root(), QRectF(0, 0, last->width(), last->height()));
    EXPECT_TRUE(fieldBox.contains(buttonBox));
    EXPECT_NEAR(buttonBox.right(), fieldBox.right(), 8);
    h.waitForAnimations();
    h.savePng("add_term_field_audio");

    // Return closes the keyboard and breaks no line.
    field->forceActiveFocus();
    ASSERT_TRUE(h.waitFor([&] { return field->hasActiveFocus(); }));
    // The key goes to the window, which passes it to the focused item; hence the wait for the
    // focus just before.
    QTest::keyClick(&h.view(), Qt::Key_Return);
    EXPECT_TRUE(h.waitFor([&] { return !field->hasActiveFocus(); }));
    EXPECT_EQ(h.text("termAdditionField"), "banco");

    // A long text grows the field to four lines and no further.
    state->setFieldText(QStringLiteral("WWW ").repeated(20));
    h.settle();
    // The height includes padding, so growth is tested loosely, as more than two and a half times
    // the one-line height.
    EXPECT_GT(field->height(), 2.5 * oneLine);
    // The implicit height is what the whole text would need. Being shorter than that shows that
    // the field stopped growing and the rest has to be scrolled to.
    EXPECT_LT(field->height(), field->implicitHeight());
    // Emptied, it is one line again and speaks nothing.
    state->setFieldText("");
    EXPECT_TRUE(h.waitFor([&] { return h.find("termAdditionFieldAudio") == nullptr; }));
    EXPECT_EQ(field->height(), oneLine);
}

// The start word comes with the screen and must act once: a second picker call or a stolen focus
// would be noticed by the later look.
TEST_F(TermAdditionScreenTest, AQuickActionStartFocusesTheFieldOrOpensTheCameraOnce) {
    struct Case {
        const char* start;
        bool photoReading;  // whether photo reading is switched on
        bool focused;
        std::vector<PhotoSource> picks;
    };
    // With photo reading off, "camera" falls back to focusing the field. An unknown word and an
    // empty one behave like "normal": no focus and no picker.
    const Case cases[] = {
        {"keyboard", true, true, {}},
        {"camera", true, false, {PhotoSource::camera}},
        {"camera", false, true, {}},
        {"normal", true, false, {}},
        {"sideways", true, false, {}},
        {"", true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + (c.photoReading ? "" : ", photo reading off"));
        // Both overrides are set before the screen is loaded, since the start is acted on while it
        // opens.
        termPhotoWordsEnabledProvider.overrideWith(std::make_shared<TermPhotoWordsEnabled>(TermPhotoWordsEnabled{c.photoReading}));
        // Shared with the lambda, because the override stays in place after this round of the loop
        // has ended and must still own its list.
        auto picks = std::make_shared<std::vector<PhotoSource>>();
        photoPickerProvider.overrideWith(std::make_shared<PhotoPickerFunction>(PhotoPickerFunction{
            [picks](PhotoSource source) -> QCoro::Task<std::optional<QByteArray>> {
                // The call is noted at once, in a plain lambda that hands back another function's
                // task. The captured list is therefore not needed by a suspended coroutine.
                picks->push_back(source);
                return nothingPicked();
            }}));
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml", {{"start", QString::fromUtf8(c.start)}}))
            << h.lastErrors().toStdString();
        h.settle();
        // The value() call gives null for an empty list, so a missing field fails the next check
        // instead of reading past the end.
        auto* field = h.findAll("termAdditionField").value(0);
        ASSERT_NE(field, nullptr);
        // The expected event is waited for first; the exact comparison comes after the extra
        // turns, when a surplus one would show too.
        if (c.focused) EXPECT_TRUE(h.waitFor([&] { return field->hasActiveFocus(); }));
        if (!c.picks.empty()) EXPECT_TRUE(h.waitFor([&] { return !picks->empty(); }));
        // Let the start's turn and whatever it set off pass, then look again.
        h.settle();
        h.settle();
        EXPECT_EQ(field->hasActiveFocus(), c.focused);
        // Comparing the whole list checks the source and the number of calls at once: one entry
        // for the camera case, none for the others.
        EXPECT_EQ(*picks, c.picks);
    }
}

TEST_F(TermAdditionScreenTest, TheManualFormSavesOnlyWithATermAndATranslation) {
    // Taken before the screen is loaded and held through the test, so the screen and the separate
    // model below work on the same fields.
    auto state = addState();
    state->textFieldControl()->setValue("  bank ");
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionManualScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    EXPECT_FALSE(visible(h, "termAdditionManualSave"));
    state->translationFieldControl()->setValue("   ");
    h.settle();
    EXPECT_FALSE(visible(h, "termAdditionManualSave"));  // blanks are no translation
    state->translationFieldControl()->setValue(" banco ");
    EXPECT_TRUE(h.waitFor([&] { return visible(h, "termAdditionManualSave"); }));
    h.savePng("add_term_manual");

    // A second model beside the screen's own. It reads the same shared fields, so its draft holds
    // what was written above.
    TermAdditionManualModel model;
    std::vector<qint64> saved;
    QObject::connect(&model, &TermAdditionManualModel::saved, [&](qint64 id) { saved.push_back(id); });
    // The draft trims what the fields hold: "  bank " becomes "bank" and " banco " becomes
    // "banco", while the fields themselves are left alone.
    const auto draft = model.draft();
    EXPECT_EQ(draft.text, "bank");
    EXPECT_EQ(draft.translation, "banco");
    run(model.submit());
    // One signal for one submit. Its id is used to read the term back from storage, which proves
    // more than the signal does.
    ASSERT_EQ(saved.size(), 1u);
    const auto stored = run(wordsServicePod().getTerm(saved[0]));
    ASSERT_TRUE(stored);
    EXPECT_EQ(WordIsarX::displayText(*stored), "Bank");  // trimmed, shown with a capital

    // The success screen shows the stored term.
    ScreenHarness success;
    ASSERT_TRUE(success.loadModuleFile("features/term_addition/TermAdditionSuccessScreen.qml",
                                       {{"termId", QVariant::fromValue(int(saved[0]))}}))
        << success.lastErrors().toStdString();
    EXPECT_TRUE(success.waitFor([&] { return success.text("termFaceTitle") == "Bank"; }));
    // "Add more" is the primary filled button.
    auto* addMore = success.find("termAdditionSuccessAddMore");
    ASSERT_NE(addMore, nullptr);
    // The colour is compared with the theme's primary colour and not with a fixed value, so a
    // change of palette does not break the test.
    EXPECT_EQ(addMore->property("background").value<QQuickItem*>()->property("color").value<QColor>(),
              tavirolAppTheme().colorScheme.primary);
    success.waitForAnimations();
    success.savePng("add_term_success");
}

// Measures the boxes in lines of text, so the checks hold whatever the font's height is, and then
// watches one save for its spinner.
TEST_F(TermAdditionScreenTest, TheManualFieldsShowUpToEightLinesAndTheSaveShowsASpinner) {
    auto state = addState();
    state->textFieldControl()->setValue("kite");
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionManualScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    // Turns a box's height into a number of lines: with padding of 24 and lines of 20, a box 84
    // high shows 3. A missing item gives -1, which is not within half a line of any expected
    // count.
    const auto lines = [&](const char* field) {
        auto* box = h.find(QString::fromUtf8(field) + "Box");
        auto* area = h.find(QString::fromUtf8(field));
        if (!box || !area) return -1.0;
        const double line = box->property("lineHeight").toDouble();
        const double padding = area->property("topPadding").toDouble() + area->property("bottomPadding").toDouble();
        return (box->height() - padding) / line;
    };
    // Twenty lines of "line" joined by breaks, well over the eight that a box shows.
    const QString many = QStringList(QList<QString>(20, QStringLiteral("line"))).join('\n');
    struct Case {
        const char* field;
        FormControl* control;
        QString text;
        double shown;  // lines
    };
    // The term and translation boxes follow their text from one line up, while the example box is
    // four lines high even for one word. Cutting the long text at 80 characters leaves 16 words
    // and a closing break, which is still more than eight lines.
    const std::vector<Case> cases{{"manualTermField", state->textFieldControl(), "kite", 1},
                                  {"manualTranslationField", state->translationFieldControl(), "a\nb\nc", 3},
                                  {"manualTranslationField", state->translationFieldControl(), many.left(80), 8},
                                  {"manualExampleField", state->exampleFieldControl(), "short", 4},
                                  {"manualExampleField", state->exampleFieldControl(), many, 8},
                                  {"manualDefinitionField", state->definitionFieldControl(), many, 8}};
    for (const auto& c : cases) {
        c.control->setValue(c.text);
        // Half a line of slack absorbs rounding and margins without letting a neighbouring count
        // pass.
        EXPECT_TRUE(h.waitFor([&] { return std::abs(lines(c.field) - c.shown) < 0.5; }))
            << c.field << ": " << lines(c.field) << " lines shown for " << c.text.count('\n') + 1;
        EXPECT_EQ(h.text(c.field), c.text);  // what is past the lines shown stays, to scroll to
    }
    state->translationFieldControl()->setValue("cometa");
    state->exampleFieldControl()->setValue("The kite rose");
    // An empty definition does not keep the save button away: a term and a translation are enough.
    state->definitionFieldControl()->setValue("");
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "termAdditionManualSave"); }));
    h.waitForAnimations();
    h.savePng("add_term_manual_lines");

    // While the save runs, a 24-point spinner stands in place of the button's text.
    auto* vm = h.root()->findChild<TermAdditionManualModel*>();
    // The screen's own model is needed this time, since its change signal must fire while its
    // button is on the screen.
    ASSERT_NE(vm, nullptr);
    std::vector<QSizeF> spinnerWhileSaving;
    // The save can be over before a polling wait would look, so the spinner is measured inside the
    // change signal. A missing spinner is noted as an invalid size, which then fails the
    // comparison.
    QObject::connect(vm, &TermAdditionManualModel::changed, [&] {
        if (!vm->saving()) return;
        auto* spinner = h.find("termAdditionManualSaving");
        spinnerWhileSaving.push_back(spinner ? spinner->size() : QSizeF());
    });
    ASSERT_TRUE(h.click("termAdditionManualSave"));
    // Waits for at least one measurement and for the end of the save, so that the spinner can then
    // be checked to be gone.
    ASSERT_TRUE(h.waitFor([&] { return !spinnerWhileSaving.empty() && !vm->saving(); }));
    EXPECT_EQ(spinnerWhileSaving.front(), QSizeF(24, 24));
    EXPECT_FALSE(visible(h, "termAdditionManualSaving"));
}

TEST_F(TermAdditionScreenTest, OtherMeaningsAreCollapsedUnderAFadeAndATapExpandsOne) {
    struct Case {
        bool typingTranslation;
        std::vector<QString> headings;  // of the three other meanings
    };
    const Case cases[] = {{false, {"Orilla", "Banca", "Banca"}}, {true, {"Bank", "Bank", "Bank"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typingTranslation ? "typing the translation" : "typing the word");
        // A tall window keeps the three other cards in reach of the clicks, even with one of them
        // expanded.
        ScreenHarness h(QSize(390, 1400));
        ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
        auto state = addState();
        // The language is switched before typing, so that the lookup is made from the
        // translation's side and the headings show the word instead.
        if (c.typingTranslation) state->toggleLanguageField();
        h.type(c.typingTranslation ? "banco" : "bank", "termAdditionField");
        timers->advance(1000);
        ASSERT_FALSE(streams->watches.empty());
        auto shore = entry("bank", "orilla", 8);
        // A long definition and an example give this card more content than its collapsed height
        // can hold, so expanding it is measurable.
        shore.definition = "Sloping land beside a body of water, such as a river or a lake";
        shore.example = "They sat on the bank of the river.";
        // Two records without dictionary ids, not stored yet: both are "term-<unsaved id>".
        auto bench = TermInformation::create("en-US", "bank", "banca", "es-ES");
        // Shares the unsaved id of the record above and therefore its card key. This pair is what
        // shows that expansion goes by key and not by position.
        auto row = TermInformation::create("en-US", "bank", "banca", "es-ES");
        row.definition = "A row of similar things";
        deliver(S::completed, DictionaryTermInformationBundle{entry("bank", "banco", 7), {shore, bench, row}});
        ASSERT_TRUE(h.waitFor([&] { return h.findAll("termAdditionAlternativeCard").size() == 3; }));
        h.waitForAnimations();
        h.waitForAnimations();  // the main card grows to its grid once that is laid out
        const auto cards = h.findAll("termAdditionAlternativeCard");
        std::vector<QString> headings;
        for (auto* card : cards) {
            headings.push_back(textIn(card, "termTitle"));
            EXPECT_FALSE(card->property("expanded").toBool());
            // Collapsed cards have one fixed height, whatever they hold: the long entry and the
            // bare one both measure 130.
            EXPECT_EQ(card->height(), 130);
            auto* add = inCard(card, "termAdditionCardAdd");
            ASSERT_NE(add, nullptr);
            // The other meanings get the tertiary button, which leaves the primary one to the main
            // card.
            EXPECT_TRUE(h.waitFor([&] { return add->property("resting").toString() == "notInDeckTertiary"; }));
        }
        EXPECT_EQ(headings, c.headings);
        EXPECT_EQ(h.text("termAdditionAlternativesCaption"), "More meanings");
        if (!c.typingTranslation) h.savePng("add_term_more_meanings");

        // A tap expands that card to its content and collapses the rest; cards of one key
        // open together.
        ASSERT_TRUE(h.click(cards[0]));
        EXPECT_TRUE(h.waitFor([&] { return cards[0]->property("expanded").toBool(); }));
        h.waitForAnimations();
        EXPECT_GT(cards[0]->height(), 130);
        EXPECT_FALSE(cards[1]->property("expanded").toBool());
        // The third card has the same key as the second, so this tap opens both and closes the
        // first.
        ASSERT_TRUE(h.click(cards[2]));
        EXPECT_TRUE(h.waitFor([&] { return !cards[0]->property("expanded").toBool(); }));
        EXPECT_TRUE(cards[1]->property("expanded").toBool());
        EXPECT_TRUE(cards[2]->property("expanded").toBool());
        h.waitForAnimations();
        // The height is checked after the animation has run, because the expanded flag changes at
        // once while the card is still shrinking.
        EXPECT_EQ(cards[0]->height(), 130);
        if (!c.typingTranslation) h.savePng("add_term_more_meanings_expanded");
    }
}

// The things of an object photo: the field takes the first, whose main card shows and
// saves the photo as the term's own picture, with the switch inside the card. A save from
// another meaning keeps the photo for the main card; the main card's save uses it up. Each
// save opens the success screen, whose "Close" goes back to where the add-term screen was
// opened from.
TEST_F(TermAdditionScreenTest, AnObjectPhotoIsTheMainCardsOwnPictureAndGoesWithItsSave) {
    // A navigation of its own, with no transition time, lets the test read the route stack
    // straight after each step.
    appNavigationPod.overrideWith(std::make_shared<AppNavigation>(nullptr));
    appNavigationPod().setTransitionScale(0);
    ASSERT_TRUE(appNavigationPod().go("/home"));
    // The stack as it was before the add-term screen was pushed. "Close" must bring back exactly
    // this.
    const QStringList opener = appNavigationPod().rootStackNames();
    // Own pictures go into the test's directory. The store is initialised before its folder is
    // asked for, and the folder is created before the keeper writes into it.
    auto files = std::make_shared<WordPictureFiles>([this] { return path("docs"); });
    runTask(files->init());
    wordPictureFilesPod.overrideWith(files);
    ASSERT_TRUE(QDir().mkpath(*files->folder()));
    // Writes under a fixed name, so that the card's picture and the stored term can be compared
    // with it. A file that cannot be opened or is written short gives no name, which means no
    // photo was kept.
    photoKeeperPod.overrideWith(std::make_shared<PhotoKeeper>(PhotoKeeper{[files](const QByteArray& jpeg) {
        QFile out(*files->pathOf("lamp-photo.jpg"));
        if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size()) return std::optional<QString>();
        return std::optional<QString>(QStringLiteral("lamp-photo.jpg"));
    }}));
    photoPickerProvider.overrideWith(std::make_shared<PhotoPickerFunction>(
        PhotoPickerFunction{[](PhotoSource) -> QCoro::Task<std::optional<QByteArray>> { co_return objectPhoto(); }}));
    // The answer is of the object kind and holds two things. The first, "lamp", goes into the
    // field; the second is there to show that it does not.
    photoReaderProvider.overrideWith(std::make_shared<PhotoReaderFunction>(
        PhotoReaderFunction{[](QByteArray, QString, std::optional<QString>, QString) -> QCoro::Task<PhotoWordsAnswer> {
            co_return PhotoWordsAnswer{PhotoWordsKind::object,
                                       {{"lamp", QString::fromUtf8("lámpara"), "", false, {}}, {"chair", "silla", "", false, {}}},
                                       std::nullopt};
        }}));
    std::vector<std::int64_t> reported;  // what the opener's callback was given
    // The route is pushed for the stack's sake, while the harness loads the screen itself. The two
    // meet in the shared navigation.
    ASSERT_TRUE(appNavigationPod().pushNamed("termAddition"));

    ScreenHarness h(QSize(390, 1200));
    // The callback arrives as the route's extra value, the way an opener hands it over. Its list
    // is declared before the harness and so outlives the screen.
    const auto callback = QVariant::fromValue(TermSavedCallback{[&](const WordRef& term) { reported.push_back(term->id); }});
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml", {{"routeExtra", callback}}))
        << h.lastErrors().toStdString();
    auto* form = qobject_cast<TermAdditionPhotoFormModel*>(h.root()->property("photoInput").value<QObject*>());
    ASSERT_NE(form, nullptr);
    // Run to its end: after this the photo is kept, the reader has answered and the field is
    // filled, but the lookup still waits for its timer.
    runTask(form->start(PhotoSource::camera));
    ASSERT_EQ(h.text("termAdditionField"), "lamp");
    timers->advance(1000);
    ASSERT_FALSE(streams->watches.empty());
    auto standing = entry("lamp", QString::fromUtf8("lámpara"), 7);
    standing.definition = "A device that gives light";
    auto oil = entry("lamp", "candil", 8);
    oil.definition = "An oil lamp";
    deliver(S::completed, DictionaryTermInformationBundle{standing, {oil}});
    ASSERT_TRUE(h.waitFor([&] { return h.findAll("termAdditionAlternativeCard").size() == 1; }));

    // The main card shows the photo with its label, and the switch inside it.
    auto* main = h.find("termAdditionMainCard");
    // The path may be resolved on the way to the image, for instance where the temporary directory
    // is a link, so the canonical and the plain form are both accepted.
    const QString ownPath = QFileInfo(*files->pathOf("lamp-photo.jpg")).canonicalFilePath();
    // An empty string means that no picture is shown, even if the item still has a source set.
    const auto mainPicture = [&] {
        auto* image = inCard(h.find("termAdditionMainCard"), "termViewGridPicture");
        return image && image->property("shown").toBool() ? image->property("source").toString() : QString();
    };
    ASSERT_TRUE(h.waitFor([&] { return mainPicture() == ownPath || mainPicture() == *files->pathOf("lamp-photo.jpg"); }));
    EXPECT_EQ(textIn(main, "termViewGridImageLabel"), "Your photo");
    auto* toggle = inCard(main, "termAdditionOwnPhotoToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->property("value").toBool());
    EXPECT_TRUE(inCard(main, "termAdditionOwnPhotoSwitch")->isVisible());
    // The other card contains the switch too, but hidden; that is why visibility is tested and not
    // presence.
    EXPECT_FALSE(inCard(h.find("termAdditionAlternativeCard"), "termAdditionOwnPhotoSwitch")->isVisible());
    h.waitForAnimations();
    h.savePng("add_term_own_photo");

    // Switched off, the card shows no picture and would save none; on again, it shows it.
    ASSERT_TRUE(h.click(toggle));
    ASSERT_TRUE(h.waitFor([&] { return mainPicture().isEmpty(); }));
    EXPECT_TRUE(textIn(h.find("termAdditionMainCard"), "termViewGridImageLabel").isEmpty());
    // Fetched again, as the card may have been laid out anew when its picture went away.
    toggle = inCard(h.find("termAdditionMainCard"), "termAdditionOwnPhotoToggle");
    ASSERT_TRUE(toggle && h.click(toggle));
    ASSERT_TRUE(h.waitFor([&] { return !mainPicture().isEmpty(); }));

    // Reads the id from the top route's query and gives an empty string while another screen is on
    // top. Waiting for a non-empty value thus waits for the success screen as well.
    const auto successTermId = [] {
        const auto& top = appNavigationPod().rootStack().back();
        return top.name == "termAdditionSuccess" ? QUrlQuery(top.location).queryItemValue("termId") : QString();
    };
    // A save from the other meaning: reported, the success screen opened for it, the photo kept.
    auto* other = h.find("termAdditionAlternativeCard");
    auto* otherAdd = inCard(other, "termAdditionCardAdd");
    ASSERT_TRUE(otherAdd && h.waitFor([&] { return otherAdd->property("resting").toString() == "notInDeckTertiary"; }));
    ASSERT_TRUE(h.click(otherAdd));
    // Two things follow a save, the screen and the callback, and their order is left open by
    // waiting for both.
    ASSERT_TRUE(h.waitFor([&] { return !successTermId().isEmpty() && reported.size() == 1; }));
    const auto otherTerm = run(wordsServicePod().getTerm(successTermId().toLongLong()));
    ASSERT_TRUE(otherTerm && otherTerm->information);
    EXPECT_EQ(reported.back(), otherTerm->id);
    EXPECT_EQ(otherTerm->information->translation, "candil");
    EXPECT_FALSE(otherTerm->information->hasOwnPicture());
    // The photo belongs to the main meaning, so saving "candil" neither stores it nor uses it up.
    EXPECT_TRUE(form->photoThings());
    // A fresh model is enough to leave the success screen, because the way back goes through the
    // shared navigation and not through the model's own state.
    TermAdditionSuccessModel().addMore();
    ASSERT_EQ(appNavigationPod().rootStack().back().name, "termAddition");

    // The main card's save carries the photo, and the form lets the photo go.
    auto* mainAdd = inCard(h.find("termAdditionMainCard"), "termAdditionCardAdd");
    ASSERT_TRUE(mainAdd && h.waitFor([&] { return mainAdd->property("resting").toString() == "notInDeckPrimary"; }));
    ASSERT_TRUE(h.click(mainAdd));
    // The first save left one report, so the count must reach two; otherwise the earlier success
    // could be taken for this one.
    ASSERT_TRUE(h.waitFor([&] { return !successTermId().isEmpty() && reported.size() == 2; }));
    const auto mainTerm = run(wordsServicePod().getTerm(successTermId().toLongLong()));
    ASSERT_TRUE(mainTerm && mainTerm->information);
    EXPECT_EQ(reported.back(), mainTerm->id);
    EXPECT_EQ(mainTerm->information->ownPictureFile.value_or(QString()), "lamp-photo.jpg");
    // Letting the photo go may come a turn after the callback, hence the wait. The switch must
    // then be hidden, as there is no photo left to choose.
    EXPECT_TRUE(h.waitFor([&] { return !form->photoThings(); }));
    EXPECT_FALSE(inCard(h.find("termAdditionMainCard"), "termAdditionOwnPhotoSwitch")->isVisible());

    // "Close" leaves both the success screen and the add-term screen.
    TermAdditionSuccessModel().close();
    // The whole stack is compared, not just its top, so a leftover add-term screen beneath would
    // be noticed.
    EXPECT_EQ(appNavigationPod().rootStackNames(), opener);
    EXPECT_EQ(appNavigationPod().currentLocation(), "/home");
}

TEST_F(TermAdditionScreenTest, TextPastTheCapIsDroppedWhereItWasEntered) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    // Exactly the cap of 80 characters, so the very next key is one too many.
    const QString digits = QString(80, QLatin1Char('0'));
    // Keys typed at the cap are ignored: the text is not reordered and the cursor stays.
    h.type(digits, "termAdditionField");
    h.type("ABCDEFGHIJ");
    // Had the keys gone in before the cut, letters would have pushed digits out. The text is
    // unchanged in the field and in the shared state alike.
    EXPECT_EQ(h.text("termAdditionField"), digits);
    EXPECT_EQ(addState()->fieldText(), digits);

    // Pasted text is cut at the cap; what was typed before it stays in front.
    auto* field = h.find("termAdditionField");
    QMetaObject::invokeMethod(field, "clear");
    h.type("abc", "termAdditionField");
    // Three typed letters leave room for 77 of these 100: 3 + 77 = 80.
    QGuiApplication::clipboard()->setText(QString(100, QLatin1Char('x')));
    QMetaObject::invokeMethod(field, "paste");
    h.settle();
    EXPECT_EQ(h.text("termAdditionField"), "abc" + QString(77, QLatin1Char('x')));
    // After the cut paste the field is full again, so further keys are ignored just as they were
    // with typed text.
    h.type("yz");
    EXPECT_EQ(h.text("termAdditionField"), "abc" + QString(77, QLatin1Char('x')));
}

// The draft is tied to the term it was written for. Each case writes one, may save it, changes the
// term field and opens the manual screen again.
TEST_F(TermAdditionScreenTest, TheManualDraftStaysWithItsTermAndStartsEmptyForAnother) {
    struct Case {
        const char* written;  // the term field while the draft was written
        bool savedThenAddMore;  // the draft was saved and the success screen left with "Add more"
        const char* reopened;  // the term field when the manual screen opens again
        bool kept;
    };
    // Case and outer blanks do not make another term: "kite", "  KITE " and " Kite" are one.
    // "kites" and an empty field are others, and so is "lamp" after a save.
    const std::vector<Case> cases{
        {"kite", false, "kite", true},       {"kite", false, "  KITE ", true}, {" Kite", true, "kite", true},
        {"kite", false, "kites", false},     {"kite", true, "lamp", false},    {"kite", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.written) + (c.savedThenAddMore ? " saved" : "") + " -> '" + c.reopened + "'");
        // The notifier lives only while someone holds it. If the previous case had left a holder
        // behind, its fields would leak into this one.
        ASSERT_FALSE(termAdditionStateProvider().isAlive());  // every case starts a new add-term screen
        auto state = addState();
        TermAdditionScreenModel screen;
        state->textFieldControl()->setValue(c.written);
        {
            // The model's lifetime stands for the screen's: leaving the block closes the manual
            // screen while the fields stay in the shared state.
            TermAdditionManualModel manual;  // the manual screen, shown until the end of this block
            state->translationFieldControl()->setValue("cometa");
            state->definitionFieldControl()->setValue("A toy that flies");
            state->exampleFieldControl()->setValue("The kite rose");
            if (c.savedThenAddMore) {
                std::vector<qint64> saved;
                QObject::connect(&manual, &TermAdditionManualModel::saved, [&](qint64 id) { saved.push_back(id); });
                run(manual.submit());
                ASSERT_EQ(saved.size(), 1u);
            }
        }
        if (c.savedThenAddMore) {
            TermAdditionSuccessModel success;
            success.addMore();
            EXPECT_EQ(state->getFieldValue("textField"), c.written);  // the field is as it was
        }
        // Leaving and opening the manual screen again with the same term changes nothing.
        { TermAdditionManualModel again; }
        // The term is changed before the next model is made, because opening the manual screen is
        // the moment at which the draft is kept or cleared.
        state->textFieldControl()->setValue(c.reopened);
        TermAdditionManualModel reopened;
        // The term field itself is left exactly as typed, blanks and capitals included; only the
        // other three fields depend on the comparison.
        EXPECT_EQ(state->getFieldValue("textField"), c.reopened);
        EXPECT_EQ(state->getFieldValue("translationField"), c.kept ? "cometa" : "");
        EXPECT_EQ(state->getFieldValue("definitionField"), c.kept ? "A toy that flies" : "");
        EXPECT_EQ(state->getFieldValue("exampleField"), c.kept ? "The kite rose" : "");
        // With the translation cleared there is nothing to save, which is why this follows the
        // same flag.
        EXPECT_EQ(reopened.canSave(), c.kept);  // another term's translation is never saved under it
    }
}

// Returning from the success screen must find the result, its cards and the tick as they were,
// without a new lookup.
TEST_F(TermAdditionScreenTest, AddMoreComesBackToTheWordWithItsCardsAndTheSavedMeaningTicked) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    auto* screen = qobject_cast<TermAdditionScreenModel*>(h.root()->property("model").value<QObject*>());
    ASSERT_NE(screen, nullptr);
    h.type("bank", "termAdditionField");
    timers->advance(1000);
    ASSERT_EQ(streams->watches.size(), 1u);
    deliver(S::completed, DictionaryTermInformationBundle{entry("bank", "banco", 7), {entry("bank", "orilla", 8)}});
    ASSERT_TRUE(h.waitFor([&] { return h.findAll("termAdditionAlternativeCard").size() == 1; }));
    auto* main = qobject_cast<TermAdditionCardModel*>(screen->mainCard());
    ASSERT_TRUE(main && main->addButton());
    // Runs the tap to its end through the card's own button, so the term is stored before the
    // state is looked at.
    run(main->addButton()->tapAsync());
    // The card model is read from the screen on every poll, since the save may have replaced the
    // one that was tapped.
    ASSERT_TRUE(h.waitFor([&] {
        auto* card = qobject_cast<TermAdditionCardModel*>(screen->mainCard());
        return card && card->addButton() && card->addButton()->inDeck();
    }));

    TermAdditionSuccessModel success;
    success.addMore();
    h.settle();
    EXPECT_EQ(h.text("termAdditionField"), "bank");
    // Sense 7 is the main meaning delivered above, so the result itself has survived and not just
    // the typed text.
    EXPECT_EQ(addState()->state().termInformation->dictionarySenseId, 7);
    EXPECT_EQ(h.findAll("termAdditionAlternativeCard").size(), 1u);
    auto* card = qobject_cast<TermAdditionCardModel*>(screen->mainCard());
    ASSERT_TRUE(card && card->addButton());
    EXPECT_TRUE(card->addButton()->inDeck());
    // The number of watches is taken first and compared after the timers have passed the typing
    // delay; a lookup still waiting would show up here.
    const auto lookups = streams->watches.size();
    timers->advance(1000);
    EXPECT_EQ(streams->watches.size(), lookups);  // nothing is looked up again
    h.waitForAnimations();
    h.savePng("add_term_back_from_success");
}

TEST_F(TermAdditionScreenTest, EditingIgnoresCaseAndBlanksAndStoresTheTrimmedTranslation) {
    const auto course = storeCourse("en-US_es-ES", "u1");
    auto term = storeTerm(course, "bank", "banco");
    TermUpdateModel model;
    run(model.load(term.id));
    ASSERT_TRUE(model.termInfo());
    struct Case {
        const char* translation;
        const char* example;
        bool valid;
    };
    // A change counts only after trimming and ignoring case, so " BANCO " is none. An empty
    // translation is refused even with a new example, while an example alone is enough if the
    // translation stands.
    const std::vector<Case> cases{
        {"banco", "", false}, {" BANCO ", "", false}, {"", "new", false}, {"banca", "", true}, {"banco", "new", true}};
    for (const auto& c : cases) {
        model.translationControl()->setValue(c.translation);
        model.exampleControl()->setValue(c.example);
        EXPECT_EQ(model.isFormValid(), c.valid) << c.translation << "/" << c.example;
    }

    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_update/TermUpdateScreen.qml", {{"termId", QVariant::fromValue(int(term.id))}}))
        << h.lastErrors().toStdString();
    EXPECT_TRUE(h.waitFor([&] { return h.text("manualTermField") == "bank"; }));  // the stored term has loaded
    h.waitForAnimations();
    h.savePng("term_update");

    // These edits go to the test's own model, loaded with the same term before; the screen above
    // was opened for its picture and its loading.
    model.translationControl()->setValue("  orilla ");
    model.exampleControl()->setValue("On the bank.");
    EXPECT_TRUE(run(model.submit()));
    const auto stored = run(wordsServicePod().getTerm(term.id));
    ASSERT_TRUE(stored && stored->information);
    EXPECT_EQ(stored->information->translation, "orilla");
    EXPECT_EQ(stored->information->example, "On the bank.");
    // The stored term has a new example, and no translation of it may be left beside it.
    EXPECT_FALSE(stored->information->exampleTranslation);
}

TEST_F(TermAdditionScreenTest, AReportIsSentWithItsIssuesAndThanked) {
    // Two answers are scripted in turn: a refusal for too many requests, then an empty success.
    // One sheet thus goes through the error and the thanks.
    auto refusal = ScriptedAnswer::errorBody(429, "x", "slow");
    refusal.delayMs = 500;  // the send button is seen while it waits
    backend.script("POST", "/api/v1/public/word-reports", {refusal, ScriptedAnswer::empty(204)});
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/word_report/WordReportSheet.qml",
                                 {{"word", "bank"}, {"language", "en-US"}, {"translation", ""},
                                  {"translationLanguage", "es-ES"}, {"senseId", 7}}))
        << h.lastErrors().toStdString();
    auto* vm = qvariant_cast<WordReportSheetModel*>(QQmlProperty::read(h.root(), "model"));
    ASSERT_TRUE(vm);
    // A report needs at least one issue, so sending is closed until something is ticked.
    EXPECT_FALSE(vm->canSend());
    ASSERT_TRUE(h.click("wordReportIssue_example"));
    ASSERT_TRUE(h.click("wordReportIssue_translation"));
    EXPECT_TRUE(h.waitFor([&] { return vm->canSend(); }));
    h.savePng("word_report_sheet");

    vm->send();
    // While sending, the button shows a progress indicator in place of its text.
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "wordReportSending"); }));
    EXPECT_TRUE(vm->sending());
    // The wait is generous because the first answer is delayed on purpose. Both conditions are
    // needed: the error key is empty before the first answer, and sending must have ended.
    ASSERT_TRUE(h.waitFor([&] { return !vm->sending() && !vm->errorKey().isEmpty(); }, 20000));
    EXPECT_FALSE(visible(h, "wordReportSending"));
    EXPECT_EQ(vm->errorKey(), "wordReport.sheet.tooMany");
    // Sent again without ticking anything, so the chosen issues must have survived the refusal.
    vm->send();
    ASSERT_TRUE(h.waitFor([&] { return vm->sent(); }));
    const auto body = backend.lastRequest().jsonBody();
    // The example was ticked first, yet the translation leads in the request: the order does not
    // follow the clicks.
    EXPECT_EQ(body["issues"], Json::array({"translation", "example"}));
    // The sheet was opened with an empty translation, which is left out of the request instead of
    // being sent as an empty string.
    EXPECT_FALSE(body.contains("translation"));
    EXPECT_EQ(body["sense_id"], 7);
    EXPECT_TRUE(h.waitFor([&] { return visible(h, "wordReportThanks"); }));
    h.savePng("word_report_thanks");
}

TEST(TermAdditionScreenModelTest, TheShownTranslationComesFromTheResultElseTheFirstAlternativeWithOne) {
    // The translation is set after creation, so that blanks such as the one in " Dog" reach the
    // function untouched.
    const auto record = [](const char* translation, std::vector<QString> more = {}) {
        auto i = TermInformation::create("en-US", "dog", "", "es-ES");
        i.translation = QString::fromUtf8(translation);  // as the dictionary gave it
        i.translationAlternatives = std::move(more);
        return i;
    };
    struct Case {
        const char* name;
        TermInformation main;
        std::vector<TermInformation> alternatives;
        ResolvedTranslations expected;
    };
    // In the first case " Dog" is trimmed, "dog" is the same word in another case, and the blank
    // entry drops out, which leaves "hound". The alternative's "can" is not used, because the
    // result has a translation. In the second, the first alternative is empty too, so the next one
    // supplies both its translation and its further ones.
    const std::vector<Case> cases{
        {"the result's own, trimmed and once in any case", record(" Dog", {"dog", "hound", " "}), {record("can")},
         {"Dog", {"hound"}}},
        {"none of its own: the first alternative that has some", record(""), {record(""), record("perro", {"can"})},
         {"perro", {"can"}}},
        {"none anywhere", record(""), {record("")}, {std::nullopt, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(resolveTranslations(c.alternatives, c.main), c.expected) << c.name;
}

TEST(TermAdditionScreenModelTest, ACardIsKeyedByItsSenseElseByItsLocalId) {
    auto sense = TermInformation::create("en-US", "bank", "banco", "es-ES");
    sense.dictionaryResultId = 3;
    sense.dictionarySenseId = 7;
    auto stored = TermInformation::create("en-US", "bank", "banco", "es-ES");
    stored.id = 42;
    // Without a result id the sense is ignored and the key falls back to the record's own id,
    // giving "term-42".
    stored.dictionarySenseId = 7;  // a sense without its result is no dictionary key
    const auto unsaved = TermInformation::create("en-US", "bank", "orilla", "es-ES");
    EXPECT_EQ(termAdditionCardKey(sense), "sense-3-7");
    EXPECT_EQ(termAdditionCardKey(stored), "term-42");
    // Records that are not stored yet share one id, so they also share one key.
    EXPECT_EQ(termAdditionCardKey(unsaved), "term-" + QString::number(kUnsavedRecordId));
}

}  // namespace
}  // namespace tavirol::test
