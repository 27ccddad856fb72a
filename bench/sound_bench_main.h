#pragma once
// The main of a benchmark that plays sound: a private pulseaudio server for the run, under
// the application object the benchmark needs (QApplication for windows).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>

#include "support/pulse_server.h"

template <typename Application = QCoreApplication>
int runSoundBenchmarks(int argc, char** argv) {
  Application app(argc, argv);
  sonelka::testing::PulseServer server;
  if (!server.start()) {
    std::fprintf(stderr, "pulseaudio did not start:\n%s\n", server.log().toLocal8Bit().constData());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
