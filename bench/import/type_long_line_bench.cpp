// A line of 200,000 characters pasted into the import wizard's text step: the sheet loaded
// offscreen as the screen tests load it (the software renderer, the test providers), the
// pasted text parsed after the field's pause, until the step names the line left out.
// "ui_longest_gap_ms" is the longest time the event loop did not turn from the paste to the
// outcome, "ui_gap_cpu_ms" the most processor time the interface thread spent between two
// turns meanwhile.
#include "base/session/current_user.h"
#include "features/words_import/words_import_view_model.h"
#include "platform/clipboard.h"
#include "services/i18n/i18n_service.h"
#include "support/bench_database.h"
#include "support/screen_harness.h"
#include "support/test_environment.h"
#include "support/ui_gap_meter.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace tavirol {
namespace {

constexpr qsizetype kLongLineChars = 200'000;

// The clipboard the paste reads.
class FixedClipboard final : public Clipboard {
public:
    explicit FixedClipboard(QString text) : text_(std::move(text)) {}
    void setText(const QString& text) override { text_ = text; }
    QString text() const override { return text_; }

private:
    QString text_;
};

QString longLine() {
    const QString start = QStringLiteral("house, ");
    return start + QString(kLongLineChars - start.size(), u'x');
}

void BM_TypeLongLine(benchmark::State& state) {
    QTemporaryDir dir;
    // Every address is a closed loopback port: the sheet reaches nothing.
    test::loadClosedLoopbackEnvironment();
    const auto database = bench::openBenchDatabase(dir.path());
    uiTranslatorPod.overrideWith(i18nServicePod.get());
    clipboardPod.overrideWith(std::make_shared<FixedClipboard>(QStringLiteral("dog, perro\n") + longLine()));
    SignedInUser user;
    user.uid = QStringLiteral("typist");
    currentUserPod().signIn(user);
    qint64 longestGapNs = 0;
    qint64 longestGapCpuNs = 0;
    for (auto _ : state) {
        test::ScreenHarness h;
        if (!h.loadModuleFile(QStringLiteral("features/words_import/WordsImportModal.qml"))) {
            state.SkipWithError(h.lastErrors().toStdString().c_str());
            return;
        }
        auto* wizard = h.find(QStringLiteral("wordsImportModal"))->property("viewModel").value<WordsImportViewModel*>();
        const bool atField = wizard && h.waitFor([&] { return h.find(QStringLiteral("importMethod_text")) != nullptr; }) &&
                             h.click(QStringLiteral("importMethod_text")) && h.waitFor([&] {
                                 return !wizard->availableLanguagePairs().isEmpty() &&
                                        h.find(QStringLiteral("importPair_") + wizard->availableLanguagePairs().first());
                             }) &&
                             h.click(QStringLiteral("importPair_") + wizard->availableLanguagePairs().first()) &&
                             h.click(QStringLiteral("importPairContinue")) &&
                             h.waitFor([&] { return h.find(QStringLiteral("importTextField")) != nullptr; }) &&
                             h.click(QStringLiteral("importTextField"));
        if (!atField) {
            state.SkipWithError("the text step did not open");
            return;
        }
        QElapsedTimer pasted;
        pasted.start();
        const bench::UiGapMeter gaps;
        QTest::keyClick(&h.view(), Qt::Key_V, Qt::ControlModifier);
        const bool shown = h.waitFor([&] {
            return wizard->draftCount() == 1 && !wizard->isLoading() && h.find(QStringLiteral("importLeftOut_0")) != nullptr;
        });
        state.SetIterationTime(double(pasted.nsecsElapsed()) / 1e9);
        longestGapNs = std::max(longestGapNs, gaps.longestNsUntilNow());
        longestGapCpuNs = std::max(longestGapCpuNs, gaps.longestCpuNsUntilNow());
        if (!shown) {
            state.SkipWithError("the step did not show the line left out");
            return;
        }
    }
    state.counters["ui_longest_gap_ms"] = double(longestGapNs) / 1e6;
    state.counters["ui_gap_cpu_ms"] = double(longestGapCpuNs) / 1e6;
}
// The time is the paste's to the outcome's; loading the sheet and walking to the step is left out.
BENCHMARK(BM_TypeLongLine)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace tavirol
