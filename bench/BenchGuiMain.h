#pragma once

// The main function of the benchmarks that draw, encode or decode images.
#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QGuiApplication>

namespace BenchGuiMain {

// Runs the benchmarks named on the command line inside an offscreen QGuiApplication: image
// codecs and fonts are plugins, found through the application.
inline int run(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace BenchGuiMain
