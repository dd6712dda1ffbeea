// The details a lesson card's faces add under the lesson preferences, drawn on the lesson
// screen over a fake engine and the preference service on the test's database; how the
// content fits the card; and the example translation's lookup and cache.
#include "base/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "features/flashcards_learning_card/lesson_example_translation.h"
#include "features/sounds_like/sounds_like_service.h"
#include "features/term_view/term_translation.h"
#include "platform/key_value_store.h"
#include "shared/repository_test_base.h"
#include "shared/components/word_picture_image.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_key_value_store.h"
#include "support/fake_lesson_engine.h"
#include "support/screen_harness.h"
#include "support/test_environment.h"

#include <QFontMetricsF>
#include <QImage>
#include <QQuickItem>
#include <QTextDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using D = LessonCardDetail;

// Most tests here put one term through the lesson screen and read what the card draws. The record
// below is that term's content, with padded and blank entries the card has to trim or skip. The
// fixture swaps the services behind the screen; a test that needs other details saves them first,
// then opens the lesson with the term on top of the engine's stack, turned over if asked, and
// finds the drawn items by object name. The last test leaves the screen out and reads the example
// translation's pod and model against a scripted translator.
TermInformation houseInformation() {
    TermInformation info;
    info.id = 7;
    info.text = QStringLiteral("house");
    info.language = QStringLiteral("en");
    info.translation = QStringLiteral("Haus");
    info.translationLanguage = QStringLiteral("de");
    info.definition = QStringLiteral(" A building for living in ");
    info.example = QStringLiteral("The house is big.");
    info.exampleTranslation = QStringLiteral("Das Haus ist groß.");
    info.synonyms = {QStringLiteral(" home "), QStringLiteral(""), QStringLiteral("dwelling")};
    info.antonyms = {QStringLiteral("street")};
    info.collocations = {QStringLiteral("old house"), QStringLiteral(" big house "), QStringLiteral("  "),
                         QStringLiteral("house party"), QStringLiteral("safe house")};
    return info;
}

// Lesson screens over the preference service on a database of the test's own; sounds-like
// answers are "<text>!".
class LessonCardScreenFixture : public test::RepositoryTest {
protected:
    // The order matters: the stores and services are replaced before the sign-in, and the
    // preferences are awaited before anything navigates, so the screens start on loaded values
    // from the test's own parts. The lesson is later pushed on top of the home route set at the
    // end.
    void SetUp() override {
        RepositoryTest::SetUp();
        keyValueStorePod.overrideWith(std::make_shared<test::FakeKeyValueStore>());
        // Stands in for the respelling lookup, giving one answer for each item in the order asked,
        // so "house" comes back as "house!". The 5 ms batch and save delays keep the waits short.
        soundsLikeServicePod.overrideWith(std::make_shared<SoundsLikeService>(
            [](QString, QString, std::vector<RespellItem> items) -> QCoro::Task<std::vector<QString>> {
                std::vector<QString> out;
                for (const auto& i : items) out.push_back(i.text + QStringLiteral("!"));
                co_return out;
            },
            SoundsLikeSettings{.batchMs = 5, .saveMs = 5}));
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        engine->planned = 5;
        test::loadClosedLoopbackEnvironment();
        test::signIn(QStringLiteral("u-1"));
        run(userPreferencesPod().ready());
        // With a scale of zero the route changes take no time, so a test does not have to sit
        // through a page transition before it looks for the card.
        appNavigationPod().setTransitionScale(0);
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    }
    // Saves lesson preferences with these details toggled against their base.
    void toggle(std::vector<D> front, std::vector<D> back) {
        // Works on a copy of the current preferences and replaces both lists whole, so details
        // toggled by an earlier case do not linger. A toggle is a flip, not a switch to on: naming
        // a detail that is on by default turns it off, and two empty lists give the defaults back.
        FlashcardLearningPreferences p = userPreferencesPod().state().flashcardLearningPreferences;
        p.toggledFrontDetails = std::move(front);
        p.toggledBackDetails = std::move(back);
        run(userPreferencesPod().updateCurrentUserPreferences(
            userPreferencesPod().state().copyWith({.flashcardLearningPreferences = p})));
    }
    // The lesson with this term on top of one other card, on the side asked.
    bool openLesson(test::ScreenHarness& h, WordRef term, bool back) {
        // The last card pushed is the top one, so "tree" goes in first and the term second.
        // Clearing the stack lets a test with several cases open a lesson each time without the
        // cards of the case before.
        engine->stack.clear();
        engine->stack.push_back(std::make_shared<OriginFirstCard>(test::lessonTerm(90, "tree", "Baum")));
        engine->stack.push_back(std::make_shared<OriginFirstCard>(std::move(term)));
        if (!h.loadRootView()) return false;
        appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning"));
        // The card is origin first, so the word front is what appears even when the back is
        // wanted. Waiting for it makes sure there is a card to click.
        if (!h.waitFor([&] { return h.find(QStringLiteral("termFace_wordFront")) != nullptr; })) return false;
        if (!back) return true;
        auto* card = h.find(QStringLiteral("termCard_0"));
        // The click lands in the middle across and 24 below the card's top edge, and is mapped to
        // the scene because the mouse event is sent to the window, not to the item.
        QTest::mouseClick(&h.view(), Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() / 2, 24)).toPoint());
        // The back can be found while the card is still turning, so the animations are waited for
        // too; positions and pixels read before that would be those of a moving card.
        return h.waitFor([&] { return h.find(QStringLiteral("termFace_back")) != nullptr; }) && h.waitForAnimations();
    }
    static WordRef house(const QString& history = {}) {
        WordRef w = test::lessonTerm(1, "house", "Haus", "The house is big.");
        // A lesson term is handed out as pointer to const. The cast fills it in before any card
        // holds it, so no screen sees the change happen. An empty history means a term without
        // answers.
        std::const_pointer_cast<WordIsar>(w)->information = houseInformation();
        std::const_pointer_cast<WordIsar>(w)->repetitions = history;
        return w;
    }
    // The text an item shows: its own, a labelled block's text, or the sounds-like line's.
    static QString shownText(QQuickItem* item) {
        // Asks from the outside in: a labelled block keeps its text in a named child and so does
        // the sounds-like line. Only an item with neither is asked for its own text property, so
        // callers can pass any of the three kinds.
        if (auto* inner = item->findChild<QQuickItem*>(QStringLiteral("termCardBlockText"))) return inner->property("text").toString();
        if (auto* line = item->findChild<QQuickItem*>(QStringLiteral("sounds-like-line"))) return line->property("text").toString();
        return item->property("text").toString();
    }

    // Shared with the pod, so changing the stack here changes what the lesson screen is given.
    std::shared_ptr<test::FakeLessonEngine> engine;
};

class TermFlashcardDetailsTest : public LessonCardScreenFixture {};

// Each row saves its toggles, opens a new screen and looks for one item by name. The preferences
// outlive the row in the test's database, which is why every row sets both lists, even to empty.
TEST_F(TermFlashcardDetailsTest, EachDetailShowsOnTheFacesItIsSwitchedOnFor) {
    struct Case {
        const char* name;
        std::vector<D> front, back;
        QString history;
        bool onBack;
        const char* item;
        bool shown;
        QString text;  // when shown and not empty
    };
    // The example is on for the back by default, so the row listing it beside its translation
    // switches it off, and the translation must then go too. A definition toggled for the front
    // changes nothing there. Of the collocations the blank third entry is skipped before counting,
    // so "house party" still makes the three and "safe house" is left out.
    const Case cases[] = {
        {"memory bar on the front", {D::memoryBar}, {}, {}, false, "termFaceMemoryBar", true, {}},
        {"memory bar off", {}, {}, {}, false, "termFaceMemoryBar", false, {}},
        {"sounds-like on the front", {D::soundsLike}, {}, {}, false, "termFaceSoundsLike", true, "house!"},
        {"no definition on a front", {D::definition}, {}, {}, false, "termFaceDefinition", false, {}},
        {"definition on the back", {}, {D::definition}, {}, true, "termFaceDefinition", true, "A building for living in"},
        {"definition off", {}, {}, {}, true, "termFaceDefinition", false, {}},
        {"example translation", {}, {D::exampleTranslation}, {}, true, "termFaceExampleTranslation", true,
         "Das Haus ist groß."},
        {"example translation without the example", {}, {D::exampleTranslation, D::example}, {}, true,
         "termFaceExampleTranslation", false, {}},
        {"related words", {}, {D::synonymsAntonyms}, {}, true, "termFaceRelated", true, {}},
        {"collocations, the first three", {}, {D::collocations}, {}, true, "termFaceCollocations", true,
         "old house · big house · house party"},
        {"statistics of a term never practised", {}, {D::learningStats}, {}, true, "answerChip_notPractised", true, {}},
        {"no answers: the memory bar alone", {}, {D::learningStats, D::memoryBar}, {}, true, "termFaceStats", false, {}},
        {"answers beside the memory bar", {}, {D::learningStats, D::memoryBar}, "12", true, "answerChip_right", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toggle(c.front, c.back);
        test::ScreenHarness h;
        ASSERT_TRUE(openLesson(h, house(c.history), c.onBack)) << h.lastErrors().toStdString();
        const QString name = QString::fromLatin1(c.item);
        // Absence is checked once, without a wait: the lesson was opened only after the wanted
        // face was there.
        if (!c.shown) {
            EXPECT_EQ(h.find(name), nullptr);
            continue;
        }
        ASSERT_TRUE(h.waitFor([&] { return h.find(name) != nullptr; }));
        // The item may exist before its text does, as the sounds-like answer arrives later from a
        // task, so the text is waited for as well. Rows without a text check presence alone.
        if (!c.text.isEmpty()) EXPECT_TRUE(h.waitFor([&] { return shownText(h.find(name)) == c.text; })) << shownText(h.find(name)).toStdString();
    }
}

// From " home ", a blank and "dwelling" come two pills marked "=", then "street" marked "≠". The
// blank synonym must leave no empty pill, and the list comparison fixes the order as well as the
// labels.
TEST_F(TermFlashcardDetailsTest, RelatedWordsArePillsOfSynonymsThenAntonyms) {
    toggle({}, {D::synonymsAntonyms});
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h, house(), true)) << h.lastErrors().toStdString();
    QStringList labels;
    // Hidden pills may still be in the item tree, so only the visible ones are counted.
    for (QQuickItem* pill : h.findAll(QStringLiteral("termFaceRelatedPill")))
        if (pill->isVisible()) labels << pill->property("label").toString();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("= home"), QStringLiteral("= dwelling"), QStringLiteral("≠ street")}));
}

// Every detail on, with long texts, still fits inside the card: the content is shrunk evenly;
// short content keeps its size.
class TermFlashcardScreenTest : public LessonCardScreenFixture {};

TEST_F(TermFlashcardScreenTest, ContentShrinksToFitTheCardAndNeverGrows) {
    // The example is missing from this list on purpose: it is already on for the back, and naming
    // it would turn it off, taking its translation along.
    const std::vector<D> every{D::otherTranslations, D::definition, D::exampleTranslation, D::synonymsAntonyms,
                               D::collocations, D::memoryBar, D::learningStats};
    const QString longExample = QStringLiteral(
        "The house at the end of the street, with its blue door and its garden full of roses, is the oldest house in "
        "the whole town.");
    struct Case {
        const char* name;
        bool everything;
        bool longTexts;
        const char* picture;
        bool shrunk;
    };
    // The middle row is the only one expected to scale down. The first shows that all details with
    // ordinary texts still fit at full size, and the last that spare room does not enlarge the
    // content.
    const Case cases[] = {
        {"every detail on", true, false, "lesson_card_all_details", false},
        {"every detail on, long texts", true, true, "lesson_card_shrunk", true},
        {"short content", false, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toggle({}, c.everything ? every : std::vector<D>{});
        // The history gives the statistics some answers to draw, so they take up room in the rows
        // that switch them on.
        WordRef w = house(QStringLiteral("1213"));
        auto* term = const_cast<WordIsar*>(w.get());
        if (c.longTexts) {
            TermInformation info = *term->information;
            info.definition = longExample + QStringLiteral(" ") + longExample;
            // The definition and the example's translation are cut to three lines: the example
            // grows the card.
            info.example = QStringList(3, longExample).join(QLatin1Char(' '));
            info.exampleTranslation = longExample;
            info.translationAlternatives = {QStringLiteral("home"), QStringLiteral("building"), QStringLiteral("residence")};
            term->information = info;
            // The example is held both in the record and on the term itself, so both get the long
            // text and the two agree whichever one is read.
            term->exampleOfUse = info.example;
        }
        test::ScreenHarness h;
        ASSERT_TRUE(openLesson(h, w, true)) << h.lastErrors().toStdString();
        auto* face = h.find(QStringLiteral("termFace_back"));
        auto* content = h.find(QStringLiteral("termFaceContent"));
        auto* body = h.find(QStringLiteral("termFaceBody"));
        ASSERT_NE(face, nullptr);
        ASSERT_NE(content, nullptr);
        // The example's translation can join the layout after the face is found. Reading the scale
        // before it is there would measure a shorter card.
        if (c.everything) ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("termFaceExampleTranslation")) != nullptr; }));
        h.waitForAnimations();
        const double scale = face->property("contentScale").toDouble();
        if (c.shrunk) {
            EXPECT_LT(scale, 1.0);
        } else {
            EXPECT_DOUBLE_EQ(scale, 1.0);
        }
        // Mapping to the scene includes the item's scale, so this is the content's area as drawn,
        // not its unscaled layout size. The half pixel allowed below is for rounding.
        const QRectF shown = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
        const QRectF room = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
        EXPECT_GE(shown.top(), room.top() - 0.5);
        EXPECT_LE(shown.bottom(), room.bottom() + 0.5);
        if (c.picture) h.savePng(QString::fromLatin1(c.picture));
    }
}

// Gives the picture lookup the folders the test puts in the list, in place of the application's
// own.
struct PictureFolders final : WordPictureFolders {
    QStringList list;
    QStringList folders() const override { return list; }
};

// Keeps the first lesson's guide away by answering no to both questions and reporting lessons
// already started.
struct NoGuide final : FirstLessonGuideSettings {
    bool guideEnabled() const override { return false; }
    bool isOnboardingLesson() const override { return false; }
    std::int64_t startedLessons() const override { return 5; }
};

// The picture under the back's content has its corners rounded 24 in the card's colour.
TEST_F(TermFlashcardScreenTest, PictureCornersAreRounded) {
    firstLessonGuideSettingsPod.overrideWith(std::make_shared<NoGuide>());  // nothing over the card
    auto folders = std::make_shared<PictureFolders>();
    // The folder lies in the test's temporary directory, and the term's image address below is the
    // plain path of a file inside it, so nothing is downloaded.
    folders->list = {path("docs/word_pictures")};
    wordPictureFoldersPod.overrideWith(folders);
    QDir().mkpath(folders->list.front());
    const QString file = folders->list.front() + QStringLiteral("/red.png");
    // One solid colour makes each sampled pixel a yes or no question: red is picture, anything
    // else is card.
    QImage red(400, 200, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(file));
    WordRef w = house();
    TermInformation info = *w->information;
    info.publicImageFullUrl = file;
    std::const_pointer_cast<WordIsar>(w)->information = info;
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h, w, true)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("termFacePicture")) != nullptr; }));
    h.waitForAnimations();
    auto* picture = h.find(QStringLiteral("termFacePicture"));
    const QRectF box = picture->mapRectToScene(QRectF(0, 0, picture->width(), picture->height()));
    // The box has to be larger than two 24 radii each way, 48, or the curves would meet and the
    // edge samples would no longer lie on straight edges.
    ASSERT_GT(box.width(), 100);
    ASSERT_GT(box.height(), 60);
    const QImage shot = h.grab();
    const qreal dpr = shot.devicePixelRatio();
    // The grabbed image is in device pixels while the item's box is in scene units, so points are
    // multiplied by the ratio: at 2, a point at 30 is read from pixel 60.
    const auto at = [&](qreal x, qreal y) { return shot.pixelColor(QPointF(x * dpr, y * dpr).toPoint()); };
    struct Spot {
        const char* name;
        QPointF point;
        bool red;
    };
    // With a radius of 24 the curve's centre is 24 in from both sides. A point 3 in is 21 away on
    // each axis, about 29.7 in all, so it is outside the curve and shows the card; one 12 in is
    // about 17 away and must be red. The far sides use 4, not 3, because a pixel is addressed by
    // its top left corner.
    const Spot spots[] = {
        {"top left corner", box.topLeft() + QPointF(3, 3), false},
        {"top right corner", box.topRight() + QPointF(-4, 3), false},
        {"bottom left corner", box.bottomLeft() + QPointF(3, -4), false},
        {"bottom right corner", box.bottomRight() + QPointF(-4, -4), false},
        {"top edge", QPointF(box.center().x(), box.top() + 3), true},
        {"bottom edge", QPointF(box.center().x(), box.bottom() - 4), true},
        {"left edge", QPointF(box.left() + 3, box.center().y()), true},
        {"inside the top left corner's curve", box.topLeft() + QPointF(12, 12), true},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.name);
        const QColor c = at(s.point.x(), s.point.y());
        // Compares both ways, so a corner that is red fails just as an edge that is not. The
        // limits leave room for slight blending.
        EXPECT_EQ(c.red() > 200 && c.green() < 60 && c.blue() < 60, s.red) << c.name().toStdString();
    }
    h.savePng(QStringLiteral("lesson_card_picture"));
}

// A prefix stands in parentheses before the title, in the smaller body style.
TEST_F(TermFlashcardScreenTest, TitlePrefixIsInTheBodyStyle) {
    struct Case {
        const char* name;
        QString prefix;
        bool onBack;
    };
    const Case cases[] = {
        {"front", QStringLiteral("die"), false},
        {"back", QStringLiteral("die"), true},
        {"a prefix with markup characters", QStringLiteral("<b>&"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordRef w = house();
        TermInformation info = *w->information;
        info.prefix = c.prefix;
        std::const_pointer_cast<WordIsar>(w)->information = info;
        test::ScreenHarness h;
        ASSERT_TRUE(openLesson(h, w, c.onBack)) << h.lastErrors().toStdString();
        auto* title = h.find(QStringLiteral("termFaceTitle"));
        ASSERT_NE(title, nullptr);
        // Measured with the title's own font, so the bounds below follow the font in use instead
        // of fixed pixel counts.
        const QFontMetricsF titleFont(title->property("font").value<QFont>());
        const QString whole = QStringLiteral("(") + c.prefix + QStringLiteral(") House");
        // The implicit width is what the text asks for by itself, whatever width the layout gives
        // the item.
        const double width = title->property("implicitWidth").toDouble();
        // Wider than the title alone, clearly narrower than the whole line in the title's style.
        EXPECT_GT(width, titleFont.horizontalAdvance(QStringLiteral("House")) + 4);
        EXPECT_LT(width, titleFont.horizontalAdvance(whole) * 0.85);
        // The prefix's characters are shown as they are, not read as markup.
        QTextDocument shown;
        // Reading the text back as rich text shows whether the prefix was escaped: an unescaped
        // "<b>" would be taken as a tag and be missing from the plain text, which must be "(<b>&)
        // House".
        shown.setHtml(title->property("text").toString());
        EXPECT_EQ(shown.toPlainText(), whole);
        EXPECT_LE(title->height(), title->property("implicitHeight").toDouble());
    }
}

// ---- the example translation ----

class ScriptedTranslator final : public TermContentTranslator {
public:
    std::optional<QString> answer;
    bool fail = false;
    int asked = 0;
    std::vector<TermInformation> saved;
    // Does what the lookup's caller has to cope with: the raw answer is written into the shared
    // record as well as returned, untrimmed. As this is a coroutine, the error is kept in the task
    // and comes out where the task is awaited, not at the call.
    QCoro::Task<std::optional<QString>> translate(std::shared_ptr<TermInformation> record, TermContentKind) override {
        ++asked;
        if (fail) throw AppError("the dictionary cannot be reached", QStringLiteral("common.errors.no_internet"));
        if (answer) record->exampleTranslation = *answer;
        co_return std::optional<QString>(answer);  // a copy: the member stays
    }
    // Keeps each saved record, so a test can check both how often saving happened and what was
    // stored.
    QCoro::Task<void> save(TermInformation record) override {
        saved.push_back(std::move(record));
        co_return;
    }
};

class LessonExampleTranslationTest : public test::TempDirTest {};

TEST_F(LessonExampleTranslationTest, StoredElseFetchedAndSavedOnceElseNothing) {
    struct Case {
        const char* name;
        std::int64_t id;
        QString example, stored;
        std::optional<QString> answer;
        bool fail;
        std::optional<QString> shown;
        int asked;
        bool saved;
    };
    // Each row has an id of its own, since results are kept and one row's answer must not serve
    // another. The "stored" and "blank example" rows have an answer ready that must not appear, as
    // the translator is not to be asked. An unsaved record still shows its fetched translation,
    // but there is no stored record to update.
    const Case cases[] = {
        {"stored", 7, "The house is big.", " Das Haus ist groß. ", QStringLiteral("other"), false, "Das Haus ist groß.", 0, false},
        {"fetched and saved", 8, "The house is big.", "", QStringLiteral(" Das Haus ist groß. "), false, "Das Haus ist groß.", 1, true},
        {"fetched, not stored yet", kUnsavedRecordId, "The cat sleeps.", "", QStringLiteral("Die Katze schläft."), false,
         "Die Katze schläft.", 1, false},
        {"blank example", 9, "  ", "", QStringLiteral("never"), false, std::nullopt, 0, false},
        {"blank answer", 10, "The dog runs.", "", QStringLiteral("  "), false, std::nullopt, 1, false},
        {"failure", 11, "The sun shines.", "", std::nullopt, true, std::nullopt, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto translator = std::make_shared<ScriptedTranslator>();
        translator->answer = c.answer;
        translator->fail = c.fail;
        termContentTranslatorPod.overrideWith(translator);
        TermInformation info = houseInformation();
        info.id = c.id;
        info.example = c.example;
        // The shared record comes with a translation, so it has to be removed for the rows that
        // should fetch one.
        if (!c.stored.isEmpty()) info.exampleTranslation = c.stored;
        else info.exampleTranslation.reset();
        const LessonExampleTranslationKey key{std::make_shared<const TermInformation>(info)};
        ASSERT_TRUE(test::waitUntil([&] { return !lessonExampleTranslationPod(key).loading; }, 20000));
        // The fallback "unset" matches no row's expected result, so a load that ends without a
        // value fails here. A failed lookup must end as an ordinary value holding nothing.
        EXPECT_EQ(lessonExampleTranslationPod(key).valueOr(QStringLiteral("unset")), c.shown);
        // Kept for the run: a second reader does not ask again.
        LessonExampleTranslationModel model;
        // The model gets the same record as the key and its text is read at once, without a wait,
        // so it can only come from the result already kept. The count is checked after this, when
        // a second request would have made it 2.
        model.setSource(QVariant::fromValue(key.record));
        model.setActive(true);
        EXPECT_EQ(model.text(), c.shown.value_or(QString()));
        EXPECT_EQ(translator->asked, c.asked);
        ASSERT_EQ(translator->saved.size(), c.saved ? 1u : 0u);
        // The scripted answer has spaces around it and was written that way into the record, so
        // this shows that the trimmed text is what gets saved.
        if (c.saved) EXPECT_EQ(translator->saved.front().exampleTranslation.value_or(QString()), QStringLiteral("Das Haus ist groß."));
        if (c.fail) EXPECT_TRUE(test::logText().contains(QStringLiteral("Lesson card example translation failed: ")));
    }
}

}  // namespace
}  // namespace tavirol
