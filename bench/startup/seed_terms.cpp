// Stores a course of N terms (default 50,000), each with its information record, in the
// object database of a home folder, as the desktop host finds it there:
//   HOME=<folder> startup_seed_terms [N] [--signed-in]
// With --signed-in the course belongs to an anonymous user of a home's own identity files who
// stays signed in, so that the host opens on home with the course's deck (the host moves that
// user to the development backend at its first request there, and stays signed in without one).
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "platform/desktop_cloud_auth.h"
#include "services/file_system/file_system_service.h"
#include "services/isar/isar_service.h"
#include "support/bench_database.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <cstring>

using namespace tavirol;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The host's names, so that the folders are the host's.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavirol"));
    QCoreApplication::setApplicationName(QStringLiteral("tavirol"));
    int count = 50'000;
    bool signedIn = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--signed-in") == 0) {
            signedIn = true;
        } else {
            count = std::atoi(argv[i]);
        }
    }
    clockPod.bind([] { return std::make_shared<SystemClock>(); });
    const QString folder = fileSystemServicePod().appDocumentsDirectory();
    auto service = bench::openBenchDatabase(folder);
    QString uid = QStringLiteral("startup-user");
    if (signedIn) {
        DesktopCloudAuth auth;
        uid = QCoro::waitFor(auth.signInAnonymously()).uid;
    }
    auto& db = *service->published();
    LearningCourse course = LearningCourse::create(QStringLiteral("en-US"), QStringLiteral("en-US_es-ES"),
                                                   QStringLiteral("es-ES"), uid);
    db.writeTxn([&] { db.collection<LearningCourse>().put(course); });
    std::vector<TermInformation> infos(static_cast<std::size_t>(count));
    std::vector<WordIsar> terms;
    terms.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TermInformation& info = infos[static_cast<std::size_t>(i)];
        info.language = QStringLiteral("en-US");
        info.text = QStringLiteral("word %1").arg(i);
        info.translation = QStringLiteral("palabra %1").arg(i);
        info.translationLanguage = QStringLiteral("es-ES");
        info.example = QStringLiteral("An example with word %1.").arg(i);
        info.translationAlternatives = {QStringLiteral("vocablo %1").arg(i), QStringLiteral("término %1").arg(i)};
        info.synonyms = {QStringLiteral("term %1").arg(i)};
        WordIsar w = WordIsar::create(uid, {.languagePair = course.languagePair()});
        w.languagePairString = QStringLiteral("en-US_es-ES");
        w.repetitions = QStringLiteral("1101");
        terms.push_back(std::move(w));
    }
    db.writeTxn([&] {
        db.collection<TermInformation>().putAll(infos);
        auto collection = db.collection<WordIsar>();
        collection.putAll(terms);
        for (int i = 0; i < count; ++i) {
            collection.setLink(terms[static_cast<std::size_t>(i)].id, "information", infos[static_cast<std::size_t>(i)].id);
            collection.setLink(terms[static_cast<std::size_t>(i)].id, "course", course.id);
        }
    });
    std::printf("stored %d terms in %s\n", count, qPrintable(folder));
    return 0;
}
