#pragma once
// The main of a benchmark that drives windows: Qt on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

inline int runWindowBenchmarks(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
