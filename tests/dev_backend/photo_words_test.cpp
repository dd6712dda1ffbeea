// The development backend's photo reader, reached through the application's own client:
// a picture of printed words drawn at test time is read into those words, with the
// dictionary fixture's translations and senses.
#include "api/photo_words/photo_words_api.h"
#include "api/public_api/public_api_service.h"
#include "support/fake_client_environment.h"
#include "support/fake_package_info.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace tavirol::test {
namespace {

class DevBackendPhotoWordsTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        deviceIdSourcePod.overrideWith(std::make_shared<FakeDeviceIdSource>());
        deviceContextSourcePod.overrideWith(std::make_shared<FakeDeviceContextSource>());
        uiTranslatorPod.overrideWith(std::make_shared<FakeUiTranslator>());
        packageInfoSourcePod.overrideWith(std::make_shared<FakePackageInfoSource>());
        backend = std::make_unique<QProcess>();
        backend->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        backend->start(QStringLiteral(TAVIROL_DEV_BACKEND_EXE),
                       {"--port", "0", "--data", path("backend"), "--key", path("support/identity_token.key")});
        ASSERT_TRUE(backend->waitForStarted(5000));
        QByteArray line;
        while (!line.contains('\n')) {
            ASSERT_TRUE(backend->waitForReadyRead(10000)) << backend->readAllStandardError().constData();
            line += backend->readAllStandardOutput();
        }
        ASSERT_TRUE(line.startsWith("listening on 127.0.0.1:")) << line.constData();
        const QString base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(23).trimmed());
        publicApiServicePod.overrideWith(std::make_shared<PublicApiService>(base, HttpTimeouts{5000, 5000, 30000}));
    }
    void TearDown() override {
        if (backend) {
            backend->terminate();
            if (!backend->waitForFinished(5000)) backend->kill();
        }
        TempDirTest::TearDown();
    }

    // The lines drawn black on white in a plain sans-serif face, as an encoded picture.
    static QByteArray printed(const QStringList& lines, const char* format) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(TAVIROL_HOST_ASSETS_DIR "/fonts/NotoSans/NotoSans_400Regular.ttf"));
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

    std::unique_ptr<QProcess> backend;
};

TEST_F(DevBackendPhotoWordsTest, ReadsPrintedWordsWithTheirTranslationsAndSenses) {
    const auto answer =
        runTask(photoWordsApiPod().read(printed({"apple", "dog", "house"}, "PNG"), "en-US", "es-ES", QStringLiteral("en-US")));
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
    const auto blank = runTask(photoWordsApiPod().read(printed({}, "JPEG"), "en-US", "es-ES"));
    EXPECT_EQ(blank, PhotoWordsAnswer{});
}

}  // namespace
}  // namespace tavirol::test
