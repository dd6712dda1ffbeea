// CloudFunctionsService and StorageService over their fakes.
#include "cloud_test_base.h"
#include "services/firebase/cloud_functions_service.h"
#include "services/firebase/storage_service.h"

namespace tavirol::test {
namespace {

using CloudFunctionsServiceTest = CloudTest;

// The fake keeps every call as a name paired with its arguments, so the second half of the last
// entry is the payload that was sent. A call that comes back gives true and a failed one gives
// false; neither kind of failure tried here reaches the caller as an exception.
TEST_F(CloudFunctionsServiceTest, FeedbackGivesTrueOrFalseAndLogsProviderFailures) {
    CloudFunctionsService service;
    QMap<QString, QString> feedback{{QStringLiteral("topic"), QStringLiteral("Bug")}, {QStringLiteral("message"), QStringLiteral("hi")}};
    EXPECT_TRUE(run(service.receiveUserFeedback(feedback)));
    EXPECT_EQ(functions->calls.back().second, (Json{{"message", "hi"}, {"topic", "Bug"}}));
    EXPECT_TRUE(logText().contains(QStringLiteral("receiveUserFeedback completed successfully")));

    struct Case {
        const char* code;
        const char* line;
    };
    // A code the service knows gets its own line, as "not-found" gives "Function not found";
    // "internal" falls through to the general "Unknown error".
    for (const Case& c : {Case{"not-found", "Function not found"}, Case{"internal", "Unknown error"}}) {
        SCOPED_TRACE(c.code);
        QFile::remove(logFilePod().getFile());
        functions->failCodes[QStringLiteral("receiveUserFeedback")] = QString::fromUtf8(c.code);
        EXPECT_FALSE(run(service.receiveUserFeedback(feedback)));
        EXPECT_TRUE(logText().contains(QString::fromUtf8(c.line)));
    }
    // The coded failure has to go first, so that the failure below is the one without a provider
    // code. It still gives false, but the "Unknown error" line is not written for it.
    functions->failCodes.clear();
    functions->failPlain.append(QStringLiteral("receiveUserFeedback"));
    // The "internal" case left "Unknown error" in the log, so without this removal the absence
    // check below would fail on an old line.
    QFile::remove(logFilePod().getFile());
    EXPECT_FALSE(run(service.receiveUserFeedback(feedback)));
    EXPECT_FALSE(logText().contains(QStringLiteral("Unknown error")));
}

// The result has three outcomes. A boolean under "exists" is returned, a missing key or a coded
// failure gives nullopt, and an answer of the wrong shape throws JsonReadException, so a caller
// has to be ready for both of the last two.
TEST_F(CloudFunctionsServiceTest, CheckUserExistsReadsExists) {
    CloudFunctionsService service;
    const QString name = QStringLiteral("checkUserExists");
    functions->answers[name] = Json{{"exists", true}};
    EXPECT_EQ(run(service.checkUserExists(QStringLiteral("a@b.c"))), std::optional(true));
    EXPECT_EQ(functions->calls.back().second, (Json{{"email", "a@b.c"}}));
    functions->answers[name] = Json{{"other", 1}};
    EXPECT_EQ(run(service.checkUserExists(QStringLiteral("a@b.c"))), std::nullopt);
    // The raw answer is logged as compact JSON, which tells an answer without the key apart from a
    // failed call, since both return nullopt.
    EXPECT_TRUE(logText().contains(QStringLiteral(R"(checkUserExists result: {"other":1})")));
    // A value that is present is not converted: the text "yes" throws instead of counting as true,
    // and so does an array in place of the object.
    functions->answers[name] = Json{{"exists", "yes"}};
    EXPECT_THROW(run(service.checkUserExists(QStringLiteral("a@b.c"))), JsonReadException);
    functions->answers[name] = Json::array();
    EXPECT_THROW(run(service.checkUserExists(QStringLiteral("a@b.c"))), JsonReadException);
    // The array answer is still set under this name and would throw if it were read, so nullopt
    // here shows that the failure is met before the answer.
    functions->failCodes[name] = QStringLiteral("not-found");
    EXPECT_EQ(run(service.checkUserExists(QStringLiteral("a@b.c"))), std::nullopt);
    EXPECT_TRUE(logText().contains(QStringLiteral("Function not found")));
}

using StorageServiceTest = CloudTest;

TEST_F(StorageServiceTest, ObjectNamesAndDictionaryMetadata) {
    StorageService service;
    const Instant updated = Instant::fromMillis(1'750'000'000'000);
    // Only he.csv exists, while the request asks for "iw" with region IL. It is found only because
    // the older code iw is turned into he and the region is left out of the object name.
    storage->objects[QStringLiteral("dictionaries_v2/word_dictionaries/he.csv")] = {QByteArray("a,b"), updated};
    const auto [ref, metadata] = run(service.getWordsDictionary(LocaleParts{QStringLiteral("iw"), {}, QStringLiteral("IL")}));
    ASSERT_TRUE(ref && metadata);
    EXPECT_EQ(ref->fullPath(), QStringLiteral("dictionaries_v2/word_dictionaries/he.csv"));
    EXPECT_EQ(metadata->updated, updated);

    // Clearing the calls limits the emptiness check below to the image lookups. They build a
    // reference from the id alone, so an image that does not exist is noticed only at the
    // download.
    storage->calls.clear();
    const StorageRef image = service.getCollectionImage(QStringLiteral("17"));
    EXPECT_EQ(image.fullPath(), QStringLiteral("collection_images/17.webp"));
    EXPECT_EQ(service.getTermImage(QStringLiteral("t9")).fullPath(), QStringLiteral("term_images_v1_webp/t9.webp"));
    EXPECT_TRUE(storage->calls.isEmpty());

    // A dictionary that is not there does not throw: both halves of the pair are empty and one
    // line goes to the log.
    const auto missing = run(service.getWordsDictionary(LocaleParts{QStringLiteral("fr")}));
    EXPECT_FALSE(missing.first || missing.second);
    EXPECT_TRUE(logText().contains(QStringLiteral("failed to get words fr dictionary")));
}

// The language code becomes part of an object name, so separators and ".." must not get through.
// The caller sees the same empty pair as for a missing dictionary, and the log repeats the code as
// it was given.
TEST_F(StorageServiceTest, UnsafeLanguageCodesAreRefusedWithoutARequest) {
    StorageService service;
    for (const QString& code : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("..")}) {
        SCOPED_TRACE(code.toStdString());
        const auto out = run(service.getWordsDictionary(LocaleParts{code}));
        EXPECT_FALSE(out.first || out.second);
        EXPECT_TRUE(logText().contains(QStringLiteral("failed to get words ") + code + QStringLiteral(" dictionary")));
    }
    EXPECT_TRUE(storage->calls.isEmpty());
}

// Unlike the dictionary lookup, a failed download throws CloudError to the caller, whether or not
// it also writes to the log.
TEST_F(StorageServiceTest, DownloadLogsByFailureAndRaisesAgain) {
    StorageService service;
    storage->objects[QStringLiteral("term_images_v1_webp/a.webp")] = {QByteArray("img"), Instant{}};
    const QString target = path(QStringLiteral("a.webp"));
    run(service.downloadFile(service.getTermImage(QStringLiteral("a")), target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("img"));

    // Missing: a debug line only, which the log does not write.
    EXPECT_THROW(run(service.downloadFile(service.getTermImage(QStringLiteral("b")), target)), CloudError);
    EXPECT_FALSE(logText().contains(QStringLiteral("b.webp")));
    // The object a.webp does exist, so the failure comes from this code alone. The log line joins
    // the object path, the bucket and the code.
    storage->failCode = QStringLiteral("unauthorized");
    EXPECT_THROW(run(service.downloadFile(service.getTermImage(QStringLiteral("a")), target)), CloudError);
    EXPECT_TRUE(logText().contains(QStringLiteral("failed to download: term_images_v1_webp/a.webp, fake-bucket, unauthorized")));

    // An image id that is no single path segment is refused before any request.
    storage->failCode.reset();
    // The downloads above are recorded too, so they are cleared to let the final check speak for
    // the refused ids only.
    storage->calls.clear();
    for (const QString& id : {QStringLiteral("../a"), QStringLiteral("x/y"), QStringLiteral("x\\y")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_THROW(run(service.downloadFile(service.getCollectionImage(id), target)), CloudError);
        EXPECT_TRUE(logText().contains(QStringLiteral("failed to download: collection_images/") + id));
    }
    EXPECT_TRUE(storage->calls.isEmpty());
}

}  // namespace
}  // namespace tavirol::test
