// The development backend's photo reader, reached through the application's own client:
// a picture of printed words drawn at test time is read into those words, with the
// dictionary fixture's translations and senses.
#include "api/photo_words/photo_words_api.h"
#include "api/public_api/public_api_service.h"
#include "support/build_paths.h"
#include "support/run_task.h"
#include "dev_backend_process.h"
#include "dictionary_fixture.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Reading a picture takes seconds, and many more on a loaded machine: the deadline for one.
constexpr int kReadMs = 90000;

class DevBackendPhotoWordsTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeDictionary(path("dictionary.sqlite"),
                        wordsFixture("en", "es", {{"apple", "manzana"}, {"dog", "perro"}, {"house", "casa"}}));
        extraArguments << "--dictionary" << path("dictionary.sqlite");
        startBackend(kReadMs);
    }

    // The lines drawn black on white in a plain sans-serif face, as an encoded picture.
    static QByteArray printed(const QStringList& lines, const char* format) {
        const int id = QFontDatabase::addApplicationFont(test::hostAssetsDir() + QStringLiteral("/fonts/NotoSans/NotoSans_400Regular.ttf"));
        QFont font(id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("sans-serif"));
        font.setPixelSize(56);
        QImage image(900, 120 + 90 * lines.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i) painter.drawText(60, 110 + 90 * i, lines[i]);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

};

TEST_F(DevBackendPhotoWordsTest, ReadsPrintedWordsWithTheirTranslationsAndSenses) {
    const auto answer =
        runTask(photoWordsApiPod().read(printed({"apple", "dog", "house"}, "PNG"), "en-US", "es-ES", QStringLiteral("en-US")), kReadMs);
    EXPECT_FALSE(answer.refusal);
    EXPECT_EQ(answer.kind, PhotoWordsKind::text);
    QStringList texts;
    for (const auto& w : answer.words) texts << w.text.toLower();
    EXPECT_EQ(texts, QStringList({"apple", "dog", "house"}));
    ASSERT_EQ(answer.words.size(), 3u);
    EXPECT_EQ(answer.words[1].translation, "perro");
    for (const auto& w : answer.words) {
        EXPECT_FALSE(w.senseIds.empty()) << w.text.toStdString();
        EXPECT_FALSE(w.translation.isEmpty()) << w.text.toStdString();
    }
}

TEST_F(DevBackendPhotoWordsTest, APictureItCannotDecodeIsUnreadableAndABlankOneHoldsNothing) {
    EXPECT_EQ(runTask(photoWordsApiPod().read("not a picture", "en-US", "es-ES")),
              PhotoWordsAnswer::refused(PhotoWordsRefusal::unreadable));
    const auto blank = runTask(photoWordsApiPod().read(printed({}, "JPEG"), "en-US", "es-ES"), kReadMs);
    EXPECT_EQ(blank, PhotoWordsAnswer{});
}

}  // namespace
}  // namespace tavirol::test
