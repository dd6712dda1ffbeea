#include "features/term_addition/term_addition_screen_model.h"
#include "features/term_addition/term_addition_test_base.h"
#include "features/term_addition/term_photo_words.h"
#include "features/term_update/term_update_model.h"
#include "features/word_report/word_report_sheet_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/feature_reveal_service.h"
#include "support/screen_harness.h"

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

TermInformation entry(const QString& text, const QString& translation, std::int64_t sense) {
    auto i = TermInformation::create("en-US", text, translation, "es-ES");
    i.dictionaryResultId = 1;
    i.dictionarySenseId = sense;
    i.definition = "An organisation that keeps money";
    return i;
}

class TermAdditionScreenTest : public TermAdditionTestBase {
protected:
    void SetUp() override {
        TermAdditionTestBase::SetUp();
        uiTranslatorPod.overrideWith(i18nServicePod.get());  // as the host binds it: English texts
    }
    bool visible(ScreenHarness& h, const char* name) { return h.find(QString::fromUtf8(name)) != nullptr; }
    // The alternative cards have headings of the same name, so read the one inside the main card.
    static QString headingOfMainCard(ScreenHarness& h) {
        auto* card = h.find("termAdditionMainCard");
        auto* heading = card ? card->findChild<QQuickItem*>("termAdditionCardHeading") : nullptr;
        return heading ? heading->property("text").toString() : QString();
    }
    // The add-term screen's shared state, while the screen holds it.
    std::shared_ptr<TermAdditionStateNotifier> addState() { return termAdditionStateProvider().acquire(); }
    void deliver(S status, std::optional<DictionaryTermInformationBundle> bundle,
                 std::optional<DictionaryValidationError> error = std::nullopt) {
        const auto& w = streams->watches.back();
        w.forward(TermLookupUpdate{std::move(bundle), status, std::move(error)}, w.request.lookupKey);
    }

};

TEST_F(TermAdditionScreenTest, TypingShowsTheResultCardsOrTheRefusal) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    EXPECT_FALSE(visible(h, "termAdditionMainCard"));
    EXPECT_FALSE(visible(h, "termAdditionAddOwn"));
    h.savePng("add_term_empty");

    h.type("bank", "termAdditionField");
    timers->advance(1000);
    ASSERT_EQ(streams->watches.size(), 1u);
    EXPECT_TRUE(h.waitFor([&] { return visible(h, "termAdditionMainCard"); }));
    deliver(S::completed,
            DictionaryTermInformationBundle{entry("bank", "banco", 7), {entry("bank", "orilla", 8), entry("bank", "banca", 9)}});
    EXPECT_TRUE(h.waitFor([&] { return h.findAll("termAdditionAlternativeCard").size() == 2; }));
    EXPECT_TRUE(h.waitFor([&] { return headingOfMainCard(h) == "banco"; }));
    EXPECT_TRUE(visible(h, "termAdditionDisclaimer"));
    EXPECT_TRUE(visible(h, "termAdditionAddOwn"));
    EXPECT_EQ(headingOfMainCard(h), "banco");
    h.savePng("add_term_result");

    h.type("x", "termAdditionField");
    timers->advance(1000);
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
        auto* item = qobject_cast<QQuickItem*>(h.find("termAdditionSkeletons"));
        return item && item->isVisible();
    };
    h.type("bank", "termAdditionField");
    timers->advance(1000);
    ASSERT_EQ(streams->watches.size(), 1u);
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "termAdditionMainCard"); }));
    EXPECT_FALSE(skeletons()) << "the first lookup shows no skeletons";
    deliver(S::partialCompleted, DictionaryTermInformationBundle{entry("bank", "banco", 7), {}});
    EXPECT_TRUE(h.waitFor(skeletons)) << "a first result without other meanings, still looking";
    h.savePng("add_term_skeletons");
    deliver(S::completed, DictionaryTermInformationBundle{entry("bank", "banco", 7), {entry("bank", "orilla", 8)}});
    EXPECT_TRUE(h.waitFor([&] { return !skeletons() && h.findAll("termAdditionAlternativeCard").size() == 1; }));
}

TEST_F(TermAdditionScreenTest, TheTypingTipShowsUnderTheFieldUntilTheFieldIsFocused) {
    // A new account whose first three features are revealed: typing a word is next.
    currentUserPod().signIn(SignedInUser{.uid = "u1",
                                         .createdAt = Instant::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime)),
                                         .idTokens = identity});
    for (auto code : {FeatureRevealCode::publicDeckCreateWithoutReward, FeatureRevealCode::wordOfTheDay,
                      FeatureRevealCode::exploreGroups})
        run(featureRevealServicePod().revealFeature(code));
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "termAdditionFeatureTooltip"); }, 5000));
    auto* tip = h.find("termAdditionFeatureTooltip");
    auto* field = h.find("termAdditionField");
    const QPointF fieldTop = field->mapToItem(h.root(), QPointF(0, 0));
    EXPECT_NEAR(tip->mapToItem(h.root(), QPointF(0, 0)).y(), fieldTop.y() + std::max(48.0, field->height()), 1.0);
    EXPECT_EQ(h.text("tooltipText"), "Type the word you need, or say it or take a photo of it.");
    h.waitForAnimations();  // the tip has faded in
    h.savePng("add_term_feature_tip");

    // Focusing the field reveals the feature once; the tip goes.
    field->forceActiveFocus();
    EXPECT_TRUE(h.waitFor([&] { return !visible(h, "termAdditionFeatureTooltip"); }, 5000));
    EXPECT_TRUE(run(featureRevealServicePod().isFeatureRevealed(FeatureRevealCode::typeNecessaryWord)));
}

TEST_F(TermAdditionScreenTest, TheFieldSpeaksItsTextHoldsUpToFourLinesAndReturnIsDone) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    auto* field = h.find("termAdditionField");
    ASSERT_NE(field, nullptr);
    const qreal oneLine = field->height();
    EXPECT_EQ(h.find("termAdditionFieldAudio"), nullptr);  // nothing to speak yet
    EXPECT_NE(h.find("termAdditionLanguageSwitcherArrow"), nullptr);

    // The button speaks the field's text in the typing language; a new text or language
    // gives a new button.
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* text;
        const char* locale;
    };
    auto* state = h.root()->property("addState").value<TermAdditionStateNotifier*>();
    ASSERT_NE(state, nullptr);
    const Step steps[] = {
        {"typed", [&] { h.type("bank", "termAdditionField"); }, "bank", "en-US"},
        {"typed on", [&] { h.type("s"); }, "banks", "en-US"},
        {"typing the translation", [&] { state->toggleLanguageField(); state->setFieldText("banco"); }, "banco", "es-ES"},
    };
    QPointer<QQuickItem> last;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        ASSERT_TRUE(h.waitFor([&] {
            auto* b = h.find("termAdditionFieldAudio");
            return b && b->property("text").toString() == step.text;
        }));
        auto* button = h.find("termAdditionFieldAudio");
        EXPECT_EQ(button->property("locale").toString(), step.locale);
        EXPECT_EQ(button->width(), 40);
        EXPECT_EQ(button->property("colorStyle").toString(), "transparent");
        EXPECT_TRUE(h.waitFor([&] { return h.findAll("termAdditionFieldAudio").size() == 1 && last.isNull(); }));
        last = button;
    }
    // The speaker is drawn inside the field's end.
    auto* speaker = last->findChild<QQuickItem*>("termPlayAudioAnimation");
    ASSERT_NE(speaker, nullptr);
    EXPECT_TRUE(h.waitFor([&] { return speaker->property("status").toInt() == 2; }));  // LottieAnimation.Ready
    const QRectF fieldBox = field->mapRectToItem(h.root(), QRectF(0, 0, field->width(), field->height()));
    const QRectF buttonBox = last->mapRectToItem(h.root(), QRectF(0, 0, last->width(), last->height()));
    EXPECT_TRUE(fieldBox.contains(buttonBox));
    EXPECT_NEAR(buttonBox.right(), fieldBox.right(), 8);
    h.waitForAnimations();
    h.savePng("add_term_field_audio");

    // Return closes the keyboard and breaks no line.
    field->forceActiveFocus();
    ASSERT_TRUE(h.waitFor([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(&h.view(), Qt::Key_Return);
    EXPECT_TRUE(h.waitFor([&] { return !field->hasActiveFocus(); }));
    EXPECT_EQ(h.text("termAdditionField"), "banco");

    // A long text grows the field to four lines and no further.
    state->setFieldText(QStringLiteral("WWW ").repeated(20));
    h.settle();
    EXPECT_GT(field->height(), 2.5 * oneLine);
    EXPECT_LT(field->height(), field->implicitHeight());
    // Emptied, it is one line again and speaks nothing.
    state->setFieldText("");
    EXPECT_TRUE(h.waitFor([&] { return h.find("termAdditionFieldAudio") == nullptr; }));
    EXPECT_EQ(field->height(), oneLine);
}

TEST_F(TermAdditionScreenTest, AQuickActionStartFocusesTheFieldOrOpensTheCameraOnce) {
    struct Case {
        const char* start;
        bool photoReading;  // whether photo reading is switched on
        bool focused;
        std::vector<PhotoSource> picks;
    };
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
        termPhotoWordsEnabledProvider.overrideWith(std::make_shared<TermPhotoWordsEnabled>(TermPhotoWordsEnabled{c.photoReading}));
        auto picks = std::make_shared<std::vector<PhotoSource>>();
        photoPickerProvider.overrideWith(std::make_shared<PhotoPickerFunction>(PhotoPickerFunction{
            [picks](PhotoSource source) -> QCoro::Task<std::optional<QByteArray>> {
                picks->push_back(source);
                return nothingPicked();
            }}));
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml", {{"start", QString::fromUtf8(c.start)}}))
            << h.lastErrors().toStdString();
        h.settle();
        auto* field = h.findAll("termAdditionField").value(0);
        ASSERT_NE(field, nullptr);
        if (c.focused) EXPECT_TRUE(h.waitFor([&] { return field->hasActiveFocus(); }));
        if (!c.picks.empty()) EXPECT_TRUE(h.waitFor([&] { return !picks->empty(); }));
        // Let the start's turn and whatever it set off pass, then look again.
        h.settle();
        h.settle();
        EXPECT_EQ(field->hasActiveFocus(), c.focused);
        EXPECT_EQ(*picks, c.picks);
    }
}

TEST_F(TermAdditionScreenTest, TheManualFormSavesOnlyWithATermAndATranslation) {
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

    TermAdditionManualModel model;
    std::vector<qint64> saved;
    QObject::connect(&model, &TermAdditionManualModel::saved, [&](qint64 id) { saved.push_back(id); });
    const auto draft = model.draft();
    EXPECT_EQ(draft.text, "bank");
    EXPECT_EQ(draft.translation, "banco");
    run(model.submit());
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
    success.waitForAnimations();
    success.savePng("add_term_success");
}

TEST_F(TermAdditionScreenTest, TheManualFieldsShowUpToEightLinesAndTheSaveShowsASpinner) {
    auto state = addState();
    state->textFieldControl()->setValue("kite");
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionManualScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    const auto lines = [&](const char* field) {
        auto* box = h.find(QString::fromUtf8(field) + "Box");
        auto* area = h.find(QString::fromUtf8(field));
        if (!box || !area) return -1.0;
        const double line = box->property("lineHeight").toDouble();
        const double padding = area->property("topPadding").toDouble() + area->property("bottomPadding").toDouble();
        return (box->height() - padding) / line;
    };
    const QString many = QStringList(QList<QString>(20, QStringLiteral("line"))).join('\n');
    struct Case {
        const char* field;
        FormControl* control;
        QString text;
        double shown;  // lines
    };
    const std::vector<Case> cases{{"manualTermField", state->textFieldControl(), "kite", 1},
                                  {"manualTranslationField", state->translationFieldControl(), "a\nb\nc", 3},
                                  {"manualTranslationField", state->translationFieldControl(), many.left(80), 8},
                                  {"manualExampleField", state->exampleFieldControl(), "short", 4},
                                  {"manualExampleField", state->exampleFieldControl(), many, 8},
                                  {"manualDefinitionField", state->definitionFieldControl(), many, 8}};
    for (const auto& c : cases) {
        c.control->setValue(c.text);
        EXPECT_TRUE(h.waitFor([&] { return std::abs(lines(c.field) - c.shown) < 0.5; }))
            << c.field << ": " << lines(c.field) << " lines shown for " << c.text.count('\n') + 1;
        EXPECT_EQ(h.text(c.field), c.text);  // what is past the lines shown stays, to scroll to
    }
    state->translationFieldControl()->setValue("cometa");
    state->exampleFieldControl()->setValue("The kite rose");
    state->definitionFieldControl()->setValue("");
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "termAdditionManualSave"); }));
    h.waitForAnimations();
    h.savePng("add_term_manual_lines");

    // While the save runs, a 24-point spinner stands in place of the button's text.
    auto* vm = h.root()->findChild<TermAdditionManualModel*>();
    ASSERT_NE(vm, nullptr);
    std::vector<QSizeF> spinnerWhileSaving;
    QObject::connect(vm, &TermAdditionManualModel::changed, [&] {
        if (!vm->saving()) return;
        auto* spinner = h.find("termAdditionManualSaving");
        spinnerWhileSaving.push_back(spinner ? spinner->size() : QSizeF());
    });
    ASSERT_TRUE(h.click("termAdditionManualSave"));
    ASSERT_TRUE(h.waitFor([&] { return !spinnerWhileSaving.empty() && !vm->saving(); }));
    EXPECT_EQ(spinnerWhileSaving.front(), QSizeF(24, 24));
    EXPECT_FALSE(visible(h, "termAdditionManualSaving"));
}

TEST_F(TermAdditionScreenTest, ACollapsedMeaningShowsTheWholeFirstLineOfItsDefinition) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.type("bank", "termAdditionField");
    timers->advance(1000);
    ASSERT_EQ(streams->watches.size(), 1u);
    auto other = entry("bank", "orilla", 8);
    other.definition = "Sloping land beside a body of water, such as a river or a lake";
    deliver(S::completed, DictionaryTermInformationBundle{entry("bank", "banco", 7), {other, entry("bank", "banca", 9)}});
    ASSERT_TRUE(h.waitFor([&] { return h.findAll("termAdditionAlternativeCard").size() == 2; }));
    h.waitForAnimations();
    for (QQuickItem* card : h.findAll("termAdditionAlternativeCard")) {
        ASSERT_FALSE(card->property("expanded").toBool());
        auto* definition = card->findChild<QQuickItem*>("termAdditionCardDefinition");
        ASSERT_NE(definition, nullptr);
        const double lineBottom = definition->mapToItem(card, QPointF(0, 0)).y() +
                                  definition->property("firstLineHeight").toDouble();
        EXPECT_LE(lineBottom, card->height()) << "the definition's first line is cut";
        EXPECT_GE(card->height(), 130);
    }
    h.savePng("add_term_more_meanings");
}

TEST_F(TermAdditionScreenTest, TextPastTheCapIsDroppedWhereItWasEntered) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    const QString digits = QString(80, QLatin1Char('0'));
    // Keys typed at the cap are ignored: the text is not reordered and the cursor stays.
    h.type(digits, "termAdditionField");
    h.type("ABCDEFGHIJ");
    EXPECT_EQ(h.text("termAdditionField"), digits);
    EXPECT_EQ(addState()->fieldText(), digits);

    // Pasted text is cut at the cap; what was typed before it stays in front.
    auto* field = h.find("termAdditionField");
    QMetaObject::invokeMethod(field, "clear");
    h.type("abc", "termAdditionField");
    QGuiApplication::clipboard()->setText(QString(100, QLatin1Char('x')));
    QMetaObject::invokeMethod(field, "paste");
    h.settle();
    EXPECT_EQ(h.text("termAdditionField"), "abc" + QString(77, QLatin1Char('x')));
    h.type("yz");
    EXPECT_EQ(h.text("termAdditionField"), "abc" + QString(77, QLatin1Char('x')));
}

TEST_F(TermAdditionScreenTest, TheManualDraftStaysWithItsTermAndStartsEmptyForAnother) {
    struct Case {
        const char* written;  // the term field while the draft was written
        bool savedThenAddMore;  // the draft was saved and the success screen left with "Add more"
        const char* reopened;  // the term field when the manual screen opens again
        bool kept;
    };
    const std::vector<Case> cases{
        {"kite", false, "kite", true},       {"kite", false, "  KITE ", true}, {" Kite", true, "kite", true},
        {"kite", false, "kites", false},     {"kite", true, "lamp", false},    {"kite", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.written) + (c.savedThenAddMore ? " saved" : "") + " -> '" + c.reopened + "'");
        ASSERT_FALSE(termAdditionStateProvider().isAlive());  // every case starts a new add-term screen
        auto state = addState();
        TermAdditionScreenModel screen;
        state->textFieldControl()->setValue(c.written);
        {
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
        state->textFieldControl()->setValue(c.reopened);
        TermAdditionManualModel reopened;
        EXPECT_EQ(state->getFieldValue("textField"), c.reopened);
        EXPECT_EQ(state->getFieldValue("translationField"), c.kept ? "cometa" : "");
        EXPECT_EQ(state->getFieldValue("definitionField"), c.kept ? "A toy that flies" : "");
        EXPECT_EQ(state->getFieldValue("exampleField"), c.kept ? "The kite rose" : "");
        EXPECT_EQ(reopened.canSave(), c.kept);  // another term's translation is never saved under it
    }
}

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
    run(main->addButton()->tapAsync());
    ASSERT_TRUE(h.waitFor([&] {
        auto* card = qobject_cast<TermAdditionCardModel*>(screen->mainCard());
        return card && card->addButton() && card->addButton()->inDeck();
    }));

    TermAdditionSuccessModel success;
    success.addMore();
    h.settle();
    EXPECT_EQ(h.text("termAdditionField"), "bank");
    EXPECT_EQ(addState()->state().termInformation->dictionarySenseId, 7);
    EXPECT_EQ(h.findAll("termAdditionAlternativeCard").size(), 1u);
    auto* card = qobject_cast<TermAdditionCardModel*>(screen->mainCard());
    ASSERT_TRUE(card && card->addButton());
    EXPECT_TRUE(card->addButton()->inDeck());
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

    model.translationControl()->setValue("  orilla ");
    model.exampleControl()->setValue("On the bank.");
    EXPECT_TRUE(run(model.submit()));
    const auto stored = run(wordsServicePod().getTerm(term.id));
    ASSERT_TRUE(stored && stored->information);
    EXPECT_EQ(stored->information->translation, "orilla");
    EXPECT_EQ(stored->information->example, "On the bank.");
    EXPECT_FALSE(stored->information->exampleTranslation);
}

TEST_F(TermAdditionScreenTest, AReportIsSentWithItsIssuesAndThanked) {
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
    EXPECT_FALSE(vm->canSend());
    ASSERT_TRUE(h.click("wordReportIssue_example"));
    ASSERT_TRUE(h.click("wordReportIssue_translation"));
    EXPECT_TRUE(h.waitFor([&] { return vm->canSend(); }));
    h.savePng("word_report_sheet");

    vm->send();
    // While sending, the button shows a progress indicator in place of its text.
    ASSERT_TRUE(h.waitFor([&] { return visible(h, "wordReportSending"); }));
    EXPECT_TRUE(vm->sending());
    ASSERT_TRUE(h.waitFor([&] { return !vm->sending() && !vm->errorKey().isEmpty(); }, 20000));
    EXPECT_FALSE(visible(h, "wordReportSending"));
    EXPECT_EQ(vm->errorKey(), "wordReport.sheet.tooMany");
    vm->send();
    ASSERT_TRUE(h.waitFor([&] { return vm->sent(); }));
    const auto body = backend.lastRequest().jsonBody();
    EXPECT_EQ(body["issues"], Json::array({"translation", "example"}));
    EXPECT_FALSE(body.contains("translation"));
    EXPECT_EQ(body["sense_id"], 7);
    EXPECT_TRUE(h.waitFor([&] { return visible(h, "wordReportThanks"); }));
    h.savePng("word_report_thanks");
}

}  // namespace
}  // namespace tavirol::test
