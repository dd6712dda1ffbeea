// The main of benchmark programs that draw screens as the screen tests do: a GUI
// application on the offscreen platform (unless one is given) with the software scene
// graph, and the test services bound.
#include "support/test_services.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("TavirolBench");
    QCoreApplication::setApplicationName("tavirol-bench");
    tavirol::test::bindTestServices();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
