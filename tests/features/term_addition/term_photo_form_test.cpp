// The photo part of the add-term form with the fake photo picker and the photo-words client
// on the loopback fake backend: one written word fills the field, several open the photo
// word list (which saves its ticked rows to the chosen list), an object photo offers its
// own-photo switch, and a cancel while reading reports "cancelled".
#include "features/term_addition/photo_list_screen.h"
#include "features/term_addition/term_addition_test_base.h"
#include "features/term_addition/term_photo_form.h"
#include "shared/services/words_service.h"
#include "support/fake_cloud.h"
#include "support/fake_photo_picker.h"
#include "support/temp_dir_fixture.h"

#include <QImage>

namespace tavirol::test {
namespace {

const std::string kPhotoWords = "/api/v1/public/photo-words";

// One entry of the reader's "items". Without sense ids the word has no dictionary entry to look
// up, and the photo word list then saves the text and translation given here.
Json item(const char* text, const char* translation, std::vector<std::int64_t> ids = {}) {
    return Json{{"text", text}, {"translation", translation}, {"sense_ids", ids}};
}

// Answers a save of `count` records with as many terms, numbered from 1.
QCoro::Task<std::vector<WordRef>> savedNow(std::size_t count) {
    std::vector<WordRef> out;
    for (std::size_t i = 0; i < count; ++i) {
        auto term = std::make_shared<WordIsar>();
        term->id = static_cast<std::int64_t>(i) + 1;
        out.push_back(term);
    }
    co_return out;
}

// Dictionary details for sense 7 only.
QCoro::Task<std::map<std::int64_t, TermInformation>> detailsNow(std::vector<std::int64_t> ids) {
    std::map<std::int64_t, TermInformation> out;
    for (const auto id : ids) {
        // An id without details is left out of the map and raises no error, so a caller has to
        // cope with missing keys.
        if (id != 7) continue;
        // The translation differs on purpose from the reader's plain "perro": a saved record shows
        // by it which of the two sources was used.
        auto info = TermInformation::create("en", "dog", "perro (dictionary)", "es");
        info.dictionaryResultId = 70;
        info.dictionarySenseId = 7;
        out.emplace(id, info);
    }
    co_return out;
}

// The library the first time, a dismissed sheet after.
QCoro::Task<std::optional<PhotoSource>> sourceNow2(int asked) {
    // The count comes in as a parameter, which is copied into the coroutine frame. The lambda that
    // calls this increments its counter first, so the first call sees 1.
    if (asked == 1) co_return PhotoSource::library;
    co_return std::nullopt;
}

// Joins the real screen model and photo form, with the outside replaced: picker, source sheet,
// word list page, photo store and analytics. A test scripts the reader's answer, runs `start` to
// its end, then checks the field, the form, the recorded page parameters and the reported events.
class TermAdditionPhotoFormModelTest : public TermAdditionTestBase {
protected:
    void SetUp() override {
        TermAdditionTestBase::SetUp();
        analytics = std::make_shared<FakeProductAnalyticsSink>();
        productAnalyticsSinkPod.overrideWith(analytics);
        picker = std::make_shared<FakePhotoPicker>();
        // The picker hands over a path, so a real picture has to lie there. It is a PNG, while the
        // upload is expected as "image/jpeg".
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(path("picked.png")));
        picker->path = path("picked.png");
        photoPickerPod.overrideWith(picker);
        // Records the bytes to be kept and answers with a fixed name, which the tests find again
        // as `pictureFile` and as the screen's own photo.
        photoKeeperPod.overrideWith(std::make_shared<PhotoKeeper>(PhotoKeeper{[this](const QByteArray& jpeg) {
            kept = jpeg;
            return std::optional<QString>(QStringLiteral("kept.jpg"));
        }}));
        // Both models are made after the overrides above, so that they meet the fakes from the
        // start. The form then gets a plain pointer to the screen, which the fixture owns.
        screen = std::make_unique<TermAdditionScreenModel>();
        form = std::make_unique<TermAdditionPhotoFormModel>();
        form->setScreen(screen.get());
        // Consulted when `start` is given no source; here it picks the library without showing a
        // sheet.
        form->askSource = [] { return sourceNow(PhotoSource::library); };
        form->openList = [this](PhotoListPageParams params) { return listNow(this, std::move(params)); };
    }
    void TearDown() override {
        // The form goes first because it points at the screen. The opposite order has its own test
        // below.
        form.reset();
        screen.reset();
        // The client goes before the backend, so that no open connection holds its stop.
        photoWordsApiPod.overrideWith(nullptr);
        TermAdditionTestBase::TearDown();
    }
    // These coroutines are static and take what they need as parameters, which live in the
    // coroutine frame. A capturing lambda that was itself a coroutine would reach its captures
    // through the closure, which may be gone when it resumes.
    static QCoro::Task<std::optional<PhotoSource>> sourceNow(PhotoSource source) { co_return source; }
    static QCoro::Task<std::optional<TermAdditionPhotoListOutcome>> listNow(TermAdditionPhotoFormModelTest* t,
                                                                           PhotoListPageParams params) {
        t->opened.push_back(params);
        co_return std::as_const(t->listOutcome);
    }
    TermAdditionStateNotifier& addState() { return *screen->state(); }
    // Turns each photo event into "result:count", such as "words:1", and skips other events. A
    // missing count shows as -1, so it cannot be mistaken for a reported 0.
    QStringList photoEvents() const {
        QStringList out;
        for (const auto& [name, p] : analytics->events)
            if (name == "add_term_photo")
                out << QString::fromStdString(p.value("result", "")) + ":" + QString::number(p.value("count", -1));
        return out;
    }
    // The answer is scripted before the start because the request goes out while the task runs. On
    // return the whole flow has ended, including a word list page opened on the way.
    void photoOf(Json answer) {
        backend.script("POST", kPhotoWords, ScriptedAnswer::json(answer));
        runTask(form->start(std::nullopt));
    }

    std::shared_ptr<FakeProductAnalyticsSink> analytics;
    std::shared_ptr<FakePhotoPicker> picker;
    std::unique_ptr<TermAdditionScreenModel> screen;
    std::unique_ptr<TermAdditionPhotoFormModel> form;
    std::vector<PhotoListPageParams> opened;
    // `closed` ends the flow after the page. With `newPhoto` the form asks for a source again, so
    // a test that sets it needs an `askSource` that gives up at some point.
    std::optional<TermAdditionPhotoListOutcome> listOutcome = TermAdditionPhotoListOutcome::closed;
    QByteArray kept;
};

TEST_F(TermAdditionPhotoFormModelTest, OneWrittenWordFillsTheField) {
    photoOf({{"kind", "text"}, {"items", Json::array({item("dog", "perro", {7})})}});
    EXPECT_EQ(addState().fieldText(), "dog");
    EXPECT_TRUE(opened.empty());
    // Once the word is in the field the controller is idle again: the form has used up the result.
    EXPECT_EQ(form->photo()->state().status, TermPhotoWordsStatus::idle);
    ASSERT_EQ(picker->calls.size(), 1u);
    EXPECT_EQ(picker->calls[0].source, PhotoSource::library);
    EXPECT_EQ(picker->calls[0].maxWidth, 2560);
    // From here on `form` is this map and hides the fixture's photo form. The picture's part is
    // stored by content type, as its bytes are of no use in a comparison.
    std::map<std::string, std::string> form;
    for (const auto& p : backend.lastRequest().parts) form[p.name] = p.name == "file" ? p.contentType : p.content;
    // The field being typed sets "language" and the other side sets "reader_language". This
    // profile learns English from Spanish.
    EXPECT_EQ(form["language"], "en-US");
    EXPECT_EQ(form["reader_language"], "es-ES");
    EXPECT_EQ(form["learning_language"], "en-US");
    EXPECT_EQ(form["file"], "image/jpeg");
    EXPECT_EQ(photoEvents(), QStringList{"words:1"});
}

TEST_F(TermAdditionPhotoFormModelTest, APhotoTakenWhileTypingTheTranslationReadsThatLanguage) {
    addState().toggleLanguageField();
    photoOf({{"kind", "text"}, {"items", Json::array({item("perro", "dog")})}});
    std::map<std::string, std::string> sent;
    for (const auto& p : backend.lastRequest().parts) sent[p.name] = p.content;
    // After the switch the first two languages trade places while "learning_language" stays: it
    // follows the profile and not the field.
    EXPECT_EQ(sent["language"], "es-ES");
    EXPECT_EQ(sent["reader_language"], "en-US");
    EXPECT_EQ(sent["learning_language"], "en-US");
    EXPECT_TRUE(addState().typingTranslation());
    EXPECT_EQ(addState().fieldText(), "perro");
}

TEST_F(TermAdditionPhotoFormModelTest, ThreeWordsOpenTheListWhichSavesTheTickedRowsToTheChosenList) {
    // Only "dog" carries a sense id, so one row can be matched with the dictionary and two cannot.
    photoOf({{"kind", "text"}, {"items", Json::array({item("dog", "perro", {7}), item("cat", "gato"), item("sun", "sol")})}});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].words.size(), 3u);
    EXPECT_TRUE(opened[0].photo.has_value());
    EXPECT_FALSE(opened[0].reversed);
    EXPECT_TRUE(addState().fieldText().isEmpty());

    // The page of those words: untick "sun", choose a list, save.
    std::vector<std::pair<std::vector<PhotoListSaveRecord>, std::optional<std::int64_t>>> saves;
    // Saver and dictionary are replaced before the page model is made. The saver copies its
    // records into `saves`, which is a local and has to outlive the page's `add`.
    photoListSaverProvider.overrideWith(std::make_shared<PhotoListSaver>(PhotoListSaver{
        [&saves](std::vector<PhotoListSaveRecord> records, std::optional<std::int64_t> listId) {
            saves.emplace_back(records, listId);
            return savedNow(records.size());
        }}));
    photoListDictionaryWordsProvider.overrideWith(std::make_shared<PhotoListDictionaryWords>(
        PhotoListDictionaryWords{[](std::vector<std::int64_t> ids, LanguagePair) { return detailsNow(ids); }}));
    // The fixture's `openList` only recorded the parameters; the page is now run by hand with
    // those same parameters.
    TermAdditionPhotoListScreenModel page;
    QStringList closings;
    QObject::connect(&page, &TermAdditionPhotoListScreenModel::closing, [&](const QString& o) { closings << o; });
    runTask(page.start(opened[0]));
    ASSERT_TRUE(page.controller());
    // Rows start out ticked, so saving without any further touch would take them all.
    EXPECT_EQ(page.tickedCount(), 3);
    // Rows count from 0: 0 is "dog", 1 is "cat" and 2 is "sun".
    page.toggle(2);
    WordList animals;
    animals.id = 31;
    animals.wordListName = "Animals";
    page.setTargetList(animals);
    runTask(page.add());
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].second, 31);
    const auto& records = saves[0].first;
    ASSERT_EQ(records.size(), 2u);
    // "dog" was matched through sense 7, so it is saved with the dictionary's ids 7 and 70 and the
    // dictionary's translation in place of the reader's.
    EXPECT_EQ(records[0].remoteSenseId, 7);
    EXPECT_EQ(records[0].remoteLexemeId, 70);
    EXPECT_EQ(records[0].termInfo.translation, "perro (dictionary)");
    // "cat" has no sense, so it carries no remote id and keeps the reader's own text and
    // translation.
    EXPECT_FALSE(records[1].remoteSenseId);
    EXPECT_EQ(records[1].termInfo.text, "cat");
    EXPECT_EQ(records[1].termInfo.translation, "gato");
    // The saved term has the bare language code, although the photo was read as "en-US".
    EXPECT_EQ(records[1].termInfo.language, "en");
    EXPECT_EQ(closings, QStringList{"added"});
}

TEST_F(TermAdditionPhotoFormModelTest, TheListsNewPhotoOutcomeAsksForAnotherPhoto) {
    // The outcome stays `newPhoto` for every opening, so the round can end only at the source
    // sheet: asked = 1 gives the library and opens the page, asked = 2 gives nothing and stops.
    listOutcome = TermAdditionPhotoListOutcome::newPhoto;
    int asked = 0;
    form->askSource = [&asked] {
        ++asked;
        return sourceNow2(asked);
    };
    photoOf({{"kind", "text"}, {"items", Json::array({item("dog", "perro"), item("cat", "gato")})}});
    EXPECT_EQ(asked, 2);  // the second time the sheet is dismissed
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(TermAdditionPhotoFormModelTest, AnObjectPhotoOffersItsOtherThingsAndTheOwnPhotoSwitchOn) {
    photoOf({{"kind", "object"},
             {"items", Json::array({item("lamp", "lámpara"), item("chair", "silla"), item("table", "mesa")})}});
    // Of an object photo the first thing goes into the field and the others are offered beside it
    // in the order of the answer.
    EXPECT_EQ(addState().fieldText(), "lamp");
    EXPECT_EQ(form->alsoWords(), QStringList({"chair", "table"}));
    EXPECT_FALSE(kept.isEmpty());
    ASSERT_TRUE(form->photoThings());
    EXPECT_EQ(form->photoThings()->pictureFile, "kept.jpg");
    EXPECT_TRUE(form->showOwnPhotoSwitch());
    // The switch starts on for the word the photo first filled in, and the screen model gets the
    // file at once.
    EXPECT_TRUE(form->ownPhotoOn());
    ASSERT_TRUE(screen->ownPhoto());
    EXPECT_EQ(screen->ownPhoto()->file, "kept.jpg");
    // The report counts all the things on the photo, including the one in the field: 1 + 2 = 3.
    EXPECT_EQ(photoEvents(), QStringList{"things:3"});

    // Picking "chair" puts "lamp" back among the offers at its place in the photo's order. The
    // picture was in use for "lamp", so the switch is still shown but off, and the screen loses
    // its own photo until the switch is set again.
    form->pickAlso("chair");
    EXPECT_EQ(addState().fieldText(), "chair");
    EXPECT_EQ(form->alsoWords(), QStringList({"lamp", "table"}));
    EXPECT_TRUE(form->showOwnPhotoSwitch());
    EXPECT_FALSE(form->ownPhotoOn());
    EXPECT_FALSE(screen->ownPhoto());
    form->setOwnPhoto(true);
    EXPECT_TRUE(form->ownPhotoOn());
    // `usedFor` ties the picture to one word, here the one in the field when the switch was set.
    EXPECT_EQ(form->photoThings()->usedFor, "chair");

    addState().replaceText("sofa");  // a word not on the photo: no switch, no offer
    EXPECT_FALSE(form->showOwnPhotoSwitch());
    EXPECT_TRUE(form->alsoWords().isEmpty());

    // dictated words drop the photo: a dictated "table" offers neither the switch nor the rest
    form->dropPhotoThings();
    addState().replaceText("table");
    EXPECT_FALSE(form->photoThings());
    EXPECT_FALSE(form->showOwnPhotoSwitch());
    EXPECT_TRUE(form->alsoWords().isEmpty());
    EXPECT_FALSE(screen->ownPhoto());
}

// The screen model and the form are siblings in one QML component and go in either order.
TEST_F(TermAdditionPhotoFormModelTest, AScreenDestroyedFirstIsNoLongerReached) {
    photoOf({{"kind", "object"}, {"items", Json::array({item("lamp", "lámpara"), item("chair", "silla")})}});
    ASSERT_TRUE(screen->ownPhoto());
    const auto otherScreensState = termAdditionStateProvider().acquire();  // another add-term screen is shown
    // From here the form must treat its screen as gone. The state held above lives on and goes on
    // sending changes to the form.
    screen.reset();
    if (form->screen()) {
        (void)form.release();  // destroying it would reach into the freed screen
        FAIL() << "the form still holds the destroyed screen";
    }
    otherScreensState->replaceText("chair");  // the shared state still tells the form
    // "chair" is on the photo, yet nothing is offered, because without a screen there is nowhere
    // to put it. The calls that follow must likewise do without one.
    EXPECT_TRUE(form->noticeKey().isEmpty());
    EXPECT_TRUE(form->alsoWords().isEmpty());
    EXPECT_FALSE(form->showOwnPhotoSwitch());
    form->setOwnPhoto(true);
    form->dropPhotoThings();
    form.reset();
}

TEST_F(TermAdditionPhotoFormModelTest, ACancelWhileReadingReportsCancelled) {
    // The delayed answer keeps the reading open long enough for the cancel to come first.
    backend.script("POST", kPhotoWords, ScriptedAnswer::slow(300, Json{{"kind", "text"}, {"items", Json::array({item("dog", "perro")})}}));
    auto starting = form->start(PhotoSource::camera);
    ASSERT_TRUE(waitUntil([&] { return form->photo()->reading(); }));
    form->cancel();
    EXPECT_EQ(form->photo()->state().status, TermPhotoWordsStatus::idle);
    // The started task is still run to its end, so whatever remains of the request is dealt with
    // while form and backend exist. Only then does the empty field show that no late word came in.
    runTask(std::move(starting));
    EXPECT_TRUE(addState().fieldText().isEmpty());
    EXPECT_EQ(photoEvents(), QStringList{"cancelled:0"});
}

TEST_F(TermAdditionPhotoFormModelTest, EndsWithoutWordsShowTheirNoticeUntilTyping) {
    struct Case {
        ScriptedAnswer answer;
        const char* notice;
    };
    // The same form goes through all the cases, so each notice must also replace the one before. A
    // switched-off reader answers with ordinary JSON and "enabled" false; 429 is the daily limit,
    // and 413 is a plain failure.
    const std::vector<Case> cases{
        {ScriptedAnswer::json(Json{{"kind", "text"}, {"items", Json::array()}}), "termAddition.photo.nothing"},
        {ScriptedAnswer::errorBody(429, "limit", "limit"), "termAddition.photo.dailyLimit"},
        {ScriptedAnswer::errorBody(413, "big", "big"), "termAddition.photo.failed"},
        {ScriptedAnswer::json(Json{{"enabled", false}}), "termAddition.photo.switchedOff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        backend.script("POST", kPhotoWords, c.answer);
        runTask(form->start(PhotoSource::camera));
        EXPECT_EQ(form->noticeKey(), c.notice);
    }
    // The picker now fails before anything is sent. This code counts as a refused permission,
    // which is what makes the notice lead to the settings.
    picker->failWithCode = "camera_access_denied";
    runTask(form->start(PhotoSource::camera));
    EXPECT_EQ(form->noticeKey(), "termAddition.photo.permission.title");
    EXPECT_TRUE(form->noticeOpensSettings());
    // A single typed letter is enough to clear the notice and to set the controller back to idle.
    addState().setFieldText("d");
    EXPECT_EQ(form->noticeKey(), "");
    EXPECT_EQ(form->photo()->state().status, TermPhotoWordsStatus::idle);
}

}  // namespace
}  // namespace tavirol::test
