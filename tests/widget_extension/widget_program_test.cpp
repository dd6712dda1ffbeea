/*
 * Runs the built widget program as a child process and judges it by its exit code, its output and
 * the files it leaves in a temporary group folder. A test usually writes defaults.json, passes the
 * folder as `--group` through `in()`, and reads JSON output or the stored offset back. A fixed
 * `--now` keeps the shown word and the timeline's dates the same on every run.
 */
#include "widget_fixtures.h"
#include "widget_program_path.h"

#include "store/word_store.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace tavirol::widget {
namespace {

using test::TempGroup;

// The limit for one run, so a program that hangs becomes a test failure and does not block the
// suite.
constexpr int kProgramDeadlineMs = 60000;

struct ProgramRun {
    // Stays -1 unless the program ended normally, so a crash or a timeout cannot match an expected
    // 0 or 2.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QProcessEnvironment programEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The language is pinned because the preview test expects the English sample word "Hola",
    // whatever the machine's locale is.
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // A folder set in the caller's environment must not reach the program; the tests name theirs
    // with `--group`.
    env.remove(QStringLiteral("TAVIROL_APP_GROUP_DIR"));
    return env;
}

ProgramRun runProgram(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(programEnvironment());
    process.start(test::widgetProgramPath(), arguments);
    ProgramRun run;
    // Also false when the program could not be started at all, which is then reported with the
    // same message.
    if (!process.waitForFinished(kProgramDeadlineMs)) {
        process.kill();
        // Waits for the killed process to end before `process` is destroyed.
        process.waitForFinished();
        ADD_FAILURE() << "the program did not end: " << arguments.join(QLatin1Char(' ')).toStdString();
        return run;
    }
    // After a crash exitCode() has no meaning, hence the check of the exit status first.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

class WidgetProgramTest : public ::testing::Test {
protected:
    QStringList in(QStringList arguments) const { return QStringList{QStringLiteral("--group"), group_.path()} + arguments; }
    QJsonObject json(const QStringList& arguments) const {
        const ProgramRun run = runProgram(in(arguments));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Output that is not a JSON object gives an empty object here, so a test then sees
        // undefined values.
        return QJsonDocument::fromJson(run.out).object();
    }
    // -999 stands for a missing or non-integer offset, so it cannot be taken for a real 0 or -1.
    qint64 storedOffset() const { return group_.readDefaults().value(WordStore::kOffsetKey).toInteger(-999); }

    TempGroup group_;
};

TEST_F(WidgetProgramTest, PreviousOnAMissingOffsetStoresMinusOneAndKeepsThePayload) {
    const QString payload = QString::fromUtf8(test::feedPayload(group_.path()));
    group_.writeDefaults({{WordStore::kPayloadKey, payload}});
    // No offset is stored yet and it counts as 0, so one step back gives -1.
    EXPECT_EQ(runProgram(in({QStringLiteral("--intent"), QStringLiteral("previous")})).exitCode, 0);
    EXPECT_EQ(storedOffset(), -1);
    EXPECT_EQ(group_.readDefaults().value(WordStore::kPayloadKey).toString(), payload);
    // Next then previous comes back to where it was, and so does the shown word.
    const QStringList at = {QStringLiteral("--now"), QStringLiteral("2026-12-18T10:07:30Z")};
    // All three snapshots use the same `--now`, so the offset alone can change the word: -1 here,
    // 0 after next, -1 again after previous.
    const QJsonValue before = json(at + QStringList{QStringLiteral("--snapshot")}).value(QStringLiteral("text"));
    EXPECT_EQ(runProgram(in({QStringLiteral("--intent"), QStringLiteral("next")})).exitCode, 0);
    EXPECT_EQ(storedOffset(), 0);
    EXPECT_NE(json(at + QStringList{QStringLiteral("--snapshot")}).value(QStringLiteral("text")), before);
    EXPECT_EQ(runProgram(in({QStringLiteral("--intent"), QStringLiteral("previous")})).exitCode, 0);
    EXPECT_EQ(storedOffset(), -1);
    EXPECT_EQ(json(at + QStringList{QStringLiteral("--snapshot")}).value(QStringLiteral("text")), before);
}

TEST_F(WidgetProgramTest, TwoProgramsSteppingAtOnceLoseNoStep) {
    group_.writeDefaults({{WordStore::kPayloadKey, QString::fromUtf8(test::feedPayload(group_.path()))}});
    constexpr int kSteps = 30;
    // `sh -c` hands the arguments after the script over as $0 and $1, here the program and the
    // group folder, so neither path needs quoting inside the script. The first failing step ends
    // the loop with 1.
    const QString loop = QStringLiteral("for i in $(seq %1); do \"$0\" --group \"$1\" --intent next || exit 1; done").arg(kSteps);
    QProcess first;
    QProcess second;
    // Both loops are started before either is waited for, so their steps overlap on the same
    // defaults.
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(programEnvironment());
        p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), loop, test::widgetProgramPath(), group_.path()});
    }
    for (QProcess* p : {&first, &second}) {
        // One shell runs 30 programs in a row, so it gets four times the limit of a single run.
        ASSERT_TRUE(p->waitForFinished(4 * kProgramDeadlineMs));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    // Two loops of 30 steps must end at 60; if two programs read the same offset and both wrote it
    // plus one, the sum would fall short.
    EXPECT_EQ(storedOffset(), 2 * kSteps);
}

TEST_F(WidgetProgramTest, TheTimelineAndTheSnapshotAsJson) {
    const QStringList at = {QStringLiteral("--now"), QStringLiteral("2026-12-18T10:07:30Z")};
    // Without stored words there is a single entry with a null text and the policy "never". Parsed
    // objects are compared, so key order and spacing do not matter.
    EXPECT_EQ(json(at + QStringList{QStringLiteral("--timeline")}),
              QJsonDocument::fromJson(R"({"entries":[{"date":"2026-12-18T10:07:30Z","text":null}],"policy":"never"})").object());
    EXPECT_EQ(json(at + QStringList{QStringLiteral("--snapshot"), QStringLiteral("--preview")}).value(QStringLiteral("text")),
              QStringLiteral("Hola"));
    // isNull() is false for an absent key, so the snapshot has to contain "text" with an explicit
    // null.
    EXPECT_TRUE(json(at + QStringList{QStringLiteral("--snapshot")}).value(QStringLiteral("text")).isNull());

    group_.writeDefaults({{WordStore::kPayloadKey, QString::fromUtf8(test::feedPayload(group_.path(), 900))}});
    const QJsonObject timeline = json(at + QStringList{QStringLiteral("--timeline")});
    EXPECT_EQ(timeline.value(QStringLiteral("policy")), QStringLiteral("atEnd"));
    const QJsonArray entries = timeline.value(QStringLiteral("entries")).toArray();
    ASSERT_EQ(entries.size(), 12);
    // With 900 seconds the boundaries fall on quarter hours: the entry after 10:07:30 is at 10:15,
    // and ten more steps of 15 minutes bring entry 11 to 12:45.
    EXPECT_EQ(entries.at(1).toObject().value(QStringLiteral("date")), QStringLiteral("2026-12-18T10:15:00Z"));
    EXPECT_EQ(entries.at(11).toObject().value(QStringLiteral("date")), QStringLiteral("2026-12-18T12:45:00Z"));
    QStringList texts;
    for (const QJsonValue& e : entries) texts << e.toObject().value(QStringLiteral("text")).toString();
    // The feed holds Hund, Katze and Pferd in this order; the timeline begins at Katze and wraps
    // to Hund after Pferd.
    EXPECT_EQ(texts.mid(0, 4), (QStringList{QStringLiteral("Katze"), QStringLiteral("Pferd"), QStringLiteral("Hund"),
                                            QStringLiteral("Katze")}));
}

TEST_F(WidgetProgramTest, RenderWritesEveryFamilyInBothStyles) {
    group_.addWordFiles();
    group_.writeDefaults({{WordStore::kPayloadKey, QString::fromUtf8(test::feedPayload(group_.path(), 3600))}});
    const QString out = group_.file(QStringLiteral("out"));
    const ProgramRun run = runProgram(in({QStringLiteral("--now"), QStringLiteral("2026-12-18T10:07:30Z"), QStringLiteral("--render"), out}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile timelineFile(out + QStringLiteral("/timeline.json"));
    ASSERT_TRUE(timelineFile.open(QIODevice::ReadOnly));
    // The count comes from the timeline.json that the render wrote, and the picture checks below
    // build on it.
    const int entries = QJsonDocument::fromJson(timelineFile.readAll()).object().value(QStringLiteral("entries")).toArray().size();
    EXPECT_EQ(entries, 12);
    const std::vector<std::pair<QString, QSize>> families = {{QStringLiteral("small"), {340, 340}},
                                                             {QStringLiteral("medium"), {720, 340}},
                                                             {QStringLiteral("rectangular"), {340, 152}},
                                                             {QStringLiteral("inline"), {520, 48}}};
    for (const auto& [family, size] : families)
        for (const char* style : {"light", "dark"})
            for (int i = 0; i < entries; ++i) {
                // The first call fills %1 to %3 and the second the remaining %4, as in
                // "small_light_0.png". A missing file loads as a null image, whose size matches
                // none of the families.
                const QString file = QStringLiteral("%1/%2_%3_%4.png").arg(out, family, QLatin1String(style)).arg(i);
                EXPECT_EQ(QImage(file).size(), size) << file.toStdString();
            }
    // One timeline.json plus 4 families x 2 styles x 12 entries makes 97 files, so a stray extra
    // file fails too.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1 + 4 * 2 * entries);
    // Version 15 offers only the two home-screen families.
    const QString older = group_.file(QStringLiteral("older"));
    ASSERT_EQ(runProgram(in({QStringLiteral("--os-version"), QStringLiteral("15"), QStringLiteral("--render"), older})).exitCode, 0);
    EXPECT_EQ(QDir(older).entryList({QStringLiteral("rectangular_*"), QStringLiteral("inline_*")}, QDir::Files).size(), 0);
    // 2 styles x 12 entries, 24 pictures; this shows that the older run did render and did not
    // just leave the folder empty.
    EXPECT_EQ(QDir(older).entryList({QStringLiteral("small_*")}, QDir::Files).size(), 2 * entries);
}

TEST_F(WidgetProgramTest, SpeakingARefusedOrMissingSoundEndsAtOnce) {
    // ".." is no file name inside the sounds folder, and the second name has no file behind it.
    // Neither counts as an error for the caller, so the program ends with 0.
    for (const QString& sound : {QStringLiteral(".."), QStringLiteral("s_missing.mp3")}) {
        const ProgramRun run = runProgram(in({QStringLiteral("--intent"), QStringLiteral("speak"), QStringLiteral("--sound"), sound}));
        EXPECT_EQ(run.exitCode, 0) << sound.toStdString() << run.err.toStdString();
    }
}

TEST_F(WidgetProgramTest, BadCommandLinesGetTheUsageAndExitTwo) {
    // The cases cover no mode, an unknown option, two modes at once, unknown or missing values,
    // and options that do not fit the chosen mode. Version 15 is accepted by the render test, but
    // not together with the inline family.
    const std::vector<QStringList> cases = {
        {},
        {QStringLiteral("--bogus")},
        {QStringLiteral("--timeline"), QStringLiteral("--snapshot")},
        {QStringLiteral("--intent"), QStringLiteral("up")},
        {QStringLiteral("--intent"), QStringLiteral("next"), QStringLiteral("--sound"), QStringLiteral("s.mp3")},
        {QStringLiteral("--timeline"), QStringLiteral("--preview")},
        {QStringLiteral("--timeline"), QStringLiteral("--now"), QStringLiteral("yesterday")},
        {QStringLiteral("--timeline"), QStringLiteral("--os-version"), QStringLiteral("13")},
        {QStringLiteral("--show"), QStringLiteral("inline"), QStringLiteral("--os-version"), QStringLiteral("15")},
        {QStringLiteral("--show"), QStringLiteral("large")},
        {QStringLiteral("--render")},
    };
    for (const QStringList& arguments : cases) {
        const ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains("Usage: TavirolWidgetExtension")) << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace
}  // namespace tavirol::widget
