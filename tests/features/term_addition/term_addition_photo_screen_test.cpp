// The screens of reading words from a photo: the source sheet, the reading box on the
// add-term screen, the photo word list and its target sheet.
#include "features/term_addition/photo_list_screen.h"
#include "features/term_addition/term_addition_test_base.h"
#include "features/term_addition/term_photo_form.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/services/word_lists_service.h"
#include "support/fake_photo_picker.h"
#include "support/fake_text_to_speech.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTimer>

namespace tavirol::test {
namespace {

// A small photo of a printed page, as JPEG bytes.
QByteArray pagePhoto() {
    // The page is pale with thick dark strokes in place of print. A row runs from x = 40 to 40 +
    // (y * 7) % 200 + 40: at y = 60 that is 100, at y = 140 it is 260, so the lengths vary and
    // stay inside the 300 pixels of width.
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(QColor("#F4EFE4"));
    QPainter p(&image);
    p.setPen(QPen(QColor("#3A3A3A"), 6));
    for (int y = 60; y < 360; y += 40) p.drawLine(40, y, 40 + (y * 7) % 200 + 40, y);
    // Painting has to be finished before the image is read out and encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Completes without suspending, so a form that awaits the photo moves straight on to the reading
// step.
QCoro::Task<std::optional<QByteArray>> photoNow() { co_return pagePhoto(); }

// One word, once the gate opens.
QCoro::Task<PhotoWordsAnswer> answerAfter(std::shared_ptr<QTimer> gate) {
    // The timer comes in by value as a shared pointer, so the suspended coroutine keeps it alive.
    // Nothing here starts it: until the test does, the reading stays pending.
    co_await qCoro(gate.get(), &QTimer::timeout);
    co_return PhotoWordsAnswer{PhotoWordsKind::text, {{"dog", "perro", "", false, {}}}, std::nullopt};
}

// Stands in for a real save: returns as many blank records as it was asked to store, because the
// list screen's test looks at what was passed in and not at the stored terms.
QCoro::Task<std::vector<WordRef>> photoScreenSavedNow(std::size_t count) {
    std::vector<WordRef> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(std::make_shared<WordIsar>());
    co_return out;
}

// One fixture serves the three aliases below, which share its setup but are reported as separate
// suites.
class PhotoScreensTest : public TermAdditionTestBase {
protected:
    void SetUp() override {
        TermAdditionTestBase::SetUp();
    }
};

using TermAdditionPhotoSourceSheetScreenTest = PhotoScreensTest;
using TermAdditionPhotoReadingBoxScreenTest = PhotoScreensTest;
using TermAdditionPhotoListScreenTest = PhotoScreensTest;

TEST_F(TermAdditionPhotoSourceSheetScreenTest, OffersTheCameraAndThePictures) {
    ScreenHarness h(QSize(390, 340));
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionPhotoSourceSheet.qml")) << h.lastErrors().toStdString();
    EXPECT_TRUE(h.waitFor([&] { return h.text("termAdditionPhotoChooserTitle") == "Find words in a photo"; }));
    EXPECT_NE(h.find("termAdditionPhotoCamera"), nullptr);
    EXPECT_NE(h.find("termAdditionPhotoGallery"), nullptr);
    h.savePng("add_term_photo_source");
    // The gallery button's choice travels as "library", not "gallery". An invalid variant gives no
    // source at all, so it cannot be mistaken for a choice.
    EXPECT_EQ(photoSourceFrom("camera"), PhotoSource::camera);
    EXPECT_EQ(photoSourceFrom("library"), PhotoSource::library);
    EXPECT_EQ(photoSourceFrom(QVariant()), std::nullopt);
}

TEST_F(TermAdditionPhotoReadingBoxScreenTest, TheReadingBoxTakesThePlaceOfTheFieldUntilCancelled) {
    auto picker = std::make_shared<FakePhotoPicker>();
    photoPickerPod.overrideWith(picker);
    photoPickerProvider.overrideWith(std::make_shared<PhotoPickerFunction>(
        PhotoPickerFunction{[](PhotoSource) -> QCoro::Task<std::optional<QByteArray>> { return photoNow(); }}));
    // The timer is created but not started, which holds the reader's answer back for as long as
    // the test needs to look at the reading box.
    auto gate = std::make_shared<QTimer>();
    gate->setSingleShot(true);
    photoReaderProvider.overrideWith(std::make_shared<PhotoReaderFunction>(PhotoReaderFunction{
        [gate](QByteArray, QString, std::optional<QString>, QString) { return answerAfter(gate); }}));

    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionScreen.qml")) << h.lastErrors().toStdString();
    h.settle();
    EXPECT_NE(h.find("termAdditionPhotoButton"), nullptr);
    auto* form = qobject_cast<TermAdditionPhotoFormModel*>(h.root()->property("photoInput").value<QObject*>());
    ASSERT_NE(form, nullptr);
    // The task is kept instead of being run to its end here: it cannot finish while the gate is
    // closed, and waiting for it would block the test. It is finished after the cancel.
    auto taking = form->start(PhotoSource::camera);
    ASSERT_TRUE(h.waitFor([&] { return h.find("termAdditionPhotoReadingBox") != nullptr; }));
    // The reading box replaces the field and the photo button, so both must be gone from the
    // screen, not merely covered.
    EXPECT_EQ(h.find("termAdditionField"), nullptr);
    EXPECT_EQ(h.find("termAdditionPhotoButton"), nullptr);
    EXPECT_EQ(h.text("termAdditionPhotoReadingText"), QString::fromUtf8("Reading the photo\u2026"));
    h.waitForAnimations();
    h.savePng("add_term_photo_reading");
    ASSERT_TRUE(h.click("termAdditionPhotoReadingCancel"));
    EXPECT_TRUE(h.waitFor([&] { return h.find("termAdditionField") != nullptr; }));
    // The gate opens after the cancel, so the word "dog" arrives late. Running the task to its end
    // lets that answer through, and the last check shows that it does not bring the reading box
    // back.
    gate->start(0);
    runTask(std::move(taking));
    EXPECT_EQ(h.find("termAdditionPhotoReadingBox"), nullptr);
}

TEST_F(TermAdditionPhotoListScreenTest, ShowsTheRowsAndSavesTheTickedOnes) {
    // Notes the number of records and the target list of each save. It is declared before the
    // harness, so it outlives the screen whose saver writes into it.
    std::vector<std::pair<std::size_t, std::optional<std::int64_t>>> saves;
    photoListSaverProvider.overrideWith(std::make_shared<PhotoListSaver>(PhotoListSaver{
        [&saves](std::vector<PhotoListSaveRecord> records, std::optional<std::int64_t> listId) {
            saves.emplace_back(records.size(), listId);
            return photoScreenSavedNow(records.size());
        }}));
    PhotoListPageParams params;
    // Five words are found, four can be ticked and three are ticked at first. The odd ones are
    // "quiet", which has no translation, and "plaese", the one entry with its flag set.
    params.words = {{"library", "biblioteca", "", false, {}},
                    {"reading", "lectura", "lectura", false, {}},
                    {"quiet", "", "", false, {}},
                    {"plaese", "por favor", "", true, {}},
                    {"book", "libro", "", false, {}}};
    params.photo = pagePhoto();
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionPhotoListScreen.qml",
                                 {{"params", QVariant::fromValue(params)}}))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.findAll("photoListRow").size() == 5; }));
    auto* page = qobject_cast<TermAdditionPhotoListScreenModel*>(h.root()->property("model").value<QObject*>());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(h.waitFor([&] { return h.text("photoListFound") == "5 words found"; }));
    EXPECT_EQ(h.text("photoListTicked"), "3 of 4 ticked");
    EXPECT_EQ(h.text("photoListTargetName"), "All words");
    h.savePng("photo_word_list");

    // Ticking everything raises the count from 3 to 4, not to 5, since one of the rows cannot be
    // ticked.
    ASSERT_TRUE(h.click("photoListTickAll"));
    EXPECT_EQ(page->tickedCount(), 4);
    ASSERT_TRUE(h.click("photoListSave"));
    ASSERT_TRUE(h.waitFor([&] { return !saves.empty(); }));
    // The save receives the four ticked rows. The target still reads "All words", which is passed
    // on as no list id.
    EXPECT_EQ(saves[0].first, 4u);
    EXPECT_EQ(saves[0].second, std::nullopt);
}

TEST_F(TermAdditionPhotoListScreenTest, TheStoredWordsAreCountedInASuccessToast) {
    QStringList toasts;
    // Declared after the toast list, so it is destroyed first. That cuts the connection before the
    // list captured by the lambda goes away.
    QObject context;
    QObject::connect(&toastServicePod(), &ToastService::currentChanged, &context, [&] {
        // The signal can also come when no toast is up, so the text is noted only while one is
        // showing.
        if (toastServicePod().showing()) toasts << toastServicePod().kind() + ": " + toastServicePod().text();
    });
    std::vector<PhotoListSaveRecord> records;
    for (const auto& [text, translation] : {std::pair{"library", "biblioteca"}, std::pair{"book", "libro"}})
        records.push_back({std::nullopt, std::nullopt, TermInformation::create("en-US", text, translation, "es-ES")});
    auto speech = std::make_shared<FakeTextToSpeech>();
    textToSpeechPod.overrideWith(speech);
    // The saver is not overridden in this test, so the call goes through the provided one, with no
    // list as the target.
    const auto saved = run(photoListSaverProvider().call(std::move(records), std::nullopt));
    ASSERT_EQ(saved.size(), 2u);
    // Two words are stored, yet the sound plays once for the batch, and one toast covers both.
    EXPECT_EQ(speech->wordAddedSounds, 1);
    ASSERT_EQ(toasts.size(), 1);
    // The count goes in twice: the number 2 picks the plural form and the string "2" fills the
    // placeholder in the text.
    EXPECT_EQ(toasts[0], "success: " + i18nServicePod().translatePlural(
                                          "explore_pages.collection.feedback.successfullyAdded", 2, {"2"}));
}

TEST_F(TermAdditionPhotoListScreenTest, TheTargetSheetOffersAllWordsAndTheUsersLists) {
    ASSERT_TRUE(runTask(wordListsServicePod().saveWordList("Animals")));
    ASSERT_TRUE(runTask(wordListsServicePod().saveWordList("Kitchen")));
    ScreenHarness h(QSize(390, 420));
    ASSERT_TRUE(h.loadModuleFile("features/term_addition/TermAdditionPhotoListTargetSheet.qml", {{"currentId", -1}}))
        << h.lastErrors().toStdString();
    // At least two rows are expected, for the two lists stored above; the row for "All words" has
    // its own name and is checked separately.
    ASSERT_TRUE(h.waitFor([&] { return h.findAll("photoListTargetList").size() >= 2; }));
    EXPECT_NE(h.find("photoListTargetAll"), nullptr);
    h.waitForAnimations();
    h.savePng("photo_word_list_target");
}

TEST_F(TermAdditionPhotoListScreenTest, TheTargetChoicesLeaveOutDecksAndBuiltInGroupsButFavorites) {
    auto list = [](std::int64_t id, const QString& name, WordListSource source = WordListSource::createdByUser) {
        WordList l;
        l.id = id;
        l.wordListName = name;
        l.source = source;
        return l;
    };
    // Of the five lists, "All words" drops out with its unsaved id and "Deck" with its public
    // source. The other three come through in the order they were given.
    std::vector<WordList> lists{list(kUnsavedRecordId, "All words"), list(1, "Animals"), list(2, "Deck", WordListSource::publicDeck),
                                list(3, "Favorites"), list(4, "Kitchen")};
    QStringList names;
    for (const auto& l : photoListTargetChoices(lists)) names << l.wordListName;
    EXPECT_EQ(names, QStringList({"Animals", "Favorites", "Kitchen"}));
}

}  // namespace
}  // namespace tavirol::test
