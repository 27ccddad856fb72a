// sonelka_qt_floor tick|idle SECONDS: the floor the whole program is measured against, a
// bare Qt Widgets window with a label and a slider. In "tick" it sets both once a second
// (as the player shows a playing track's time and place); in "idle" it stands still. The
// span starts a second after the window is shown (its start-up done) and lasts SECONDS;
// at its end it prints "process cpu_s=S", the whole process's CPU over the span from
// getrusage (microseconds), and ends.
#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3 || (std::strcmp(argv[1], "tick") != 0 && std::strcmp(argv[1], "idle") != 0)) {
    std::fprintf(stderr, "usage: %s tick|idle SECONDS\n", argv[0]);
    return 2;
  }
  const bool tick = std::strcmp(argv[1], "tick") == 0;
  const int seconds = std::atoi(argv[2]);

  QWidget window;
  window.setWindowTitle(QStringLiteral("floor"));
  auto* layout = new QVBoxLayout(&window);
  auto* label = new QLabel(QStringLiteral("0:00/0:%1").arg(seconds, 2, 10, QLatin1Char('0')));
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, seconds);
  layout->addWidget(label);
  layout->addWidget(slider);
  window.show();

  int elapsed = 0;
  QTimer clock;
  QObject::connect(&clock, &QTimer::timeout, &app, [&] {
    ++elapsed;
    label->setText(QStringLiteral("0:%1/0:%2")
                       .arg(elapsed, 2, 10, QLatin1Char('0'))
                       .arg(seconds, 2, 10, QLatin1Char('0')));
    slider->setValue(elapsed);
  });
  double cpuBefore = 0;
  QTimer::singleShot(1000, &app, [&] {
    cpuBefore = processCpuSeconds();
    if (tick) clock.start(1000);
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, [&] {
      std::printf("process cpu_s=%.6f\n", processCpuSeconds() - cpuBefore);
      QApplication::quit();
    });
  });
  return QApplication::exec();
}
