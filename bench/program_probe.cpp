// sonelka_program_probe MODE SECONDS: the whole program (its start-up, windows and real
// transport, the playlist folder and settings from XDG_CONFIG_HOME as for sonelka) with
// no repeat mode, measured from inside by /proc/self/task:
//   idle   - after start-up, nothing played: SECONDS of standing still;
//   ended  - the first entry played to its end, then SECONDS of standing still;
//   play   - the first entry played to its end (SECONDS unused).
// Every span starts a second after start-up, its windows painted.
// Prints one line per thread and a total: context switches (voluntary + involuntary, the
// wake-ups), CPU time (user + system, in clock ticks) and time on a CPU (schedstat,
// nanoseconds) over the measured span, then
// "process cpu_s=S": the whole process's CPU over the span from getrusage, the clock wait4
// reads, in microseconds, and whether the accessibility bridge was sending events.
#include <sys/resource.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "app/startup.h"
#include "platform/audio/pulse_mixer.h"
#include "platform/audio/pulse_transport.h"
#include "platform/toolkit/qt_dialogs.h"
#include "playback/player.h"
#include "playlist/playlist_window.h"
#include "program/program.h"

namespace {

struct ThreadCounters {
  std::string name;
  long long switches = 0;
  long long cpuTicks = 0;
  long long cpuNs = 0;  // schedstat: time on a CPU, nanoseconds
};

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

long long statusField(const QByteArray& status, const char* key) {
  const qsizetype at = status.indexOf(key);
  if (at < 0) return 0;
  return status.mid(at + static_cast<qsizetype>(std::strlen(key))).trimmed().split('\n').front().toLongLong();
}

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::map<int, ThreadCounters> sample() {
  std::map<int, ThreadCounters> threads;
  for (const QString& tid :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString base = QStringLiteral("/proc/self/task/") + tid;
    const QByteArray status = readAll(base + QStringLiteral("/status"));
    const QByteArray stat = readAll(base + QStringLiteral("/stat"));
    ThreadCounters counters;
    counters.name = readAll(base + QStringLiteral("/comm")).trimmed().toStdString();
    counters.switches =
        statusField(status, "voluntary_ctxt_switches:") + statusField(status, "nonvoluntary_ctxt_switches:");
    // Fields after the command's closing bracket: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12) counters.cpuTicks = fields[11].toLongLong() + fields[12].toLongLong();
    counters.cpuNs = readAll(base + QStringLiteral("/schedstat")).split(' ').front().toLongLong();
    threads[tid.toInt()] = counters;
  }
  return threads;
}

void report(const std::map<int, ThreadCounters>& before, const std::map<int, ThreadCounters>& after,
            double seconds, double cpuBefore) {
  const double cpu = processCpuSeconds() - cpuBefore;
  const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  long long switches = 0;
  long long ticks = 0;
  for (const auto& [tid, now] : after) {
    const auto then = before.find(tid);
    const long long s = now.switches - (then == before.end() ? 0 : then->second.switches);
    const long long t = now.cpuTicks - (then == before.end() ? 0 : then->second.cpuTicks);
    const long long ns = now.cpuNs - (then == before.end() ? 0 : then->second.cpuNs);
    std::printf("thread %-16s wakeups %6lld  cpu %.2f s  on cpu %.4f s\n", now.name.c_str(), s, t * tick,
                ns / 1e9);
    switches += s;
    ticks += t;
  }
  std::printf("total  %.1f s: wakeups %lld (%.2f/s)  cpu %.2f s  process cpu %.6f s\n", seconds, switches,
              switches / seconds, ticks * tick, cpu);
  std::printf("process cpu_s=%.6f\n", cpu);
  std::printf("accessibility active=%d\n", QAccessible::isActive() ? 1 : 0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s idle|ended|play SECONDS\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const int seconds = std::atoi(argv[2]);

  sonelka::ProgramServices services;
  services.dialogs = std::make_unique<sonelka::platform::QtDialogs>();
  auto transport = std::make_unique<sonelka::platform::PulseTransport>();
  services.mixer = std::make_unique<sonelka::platform::PulseMixer>(*transport);
  services.transport = std::move(transport);
  sonelka::Program program(std::move(services));
  sonelka::StartUp(program);
  if (program.ended()) return 1;
  sonelka::PlaylistWindow& playlist = program.form<sonelka::PlaylistWindow>();
  for (QAction* item : {playlist.MN_Repeat_ALL, playlist.MN_Repeat_ONE, playlist.MN_Repeat_SEL})
    item->setChecked(false);

  std::map<int, ThreadCounters> before;
  double cpuBefore = 0;
  QElapsedTimer span;
  const auto measureStill = [&] {
    before = sample();
    cpuBefore = processCpuSeconds();
    span.start();
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, [&] {
      report(before, sample(), span.elapsed() / 1000.0, cpuBefore);
      QApplication::exit(0);  // quit() would ask the windows, and the playlist refuses
    });
  };
  if (mode == "idle") {
    QTimer::singleShot(1000, &app, measureStill);  // start-up's own work is done
  } else {
    QObject::connect(&program.transport(), &sonelka::platform::Transport::completion, &app, [&](int code) {
      if (code != sonelka::platform::completion_code::kSuccessful) return;
      if (mode == "play") {
        report(before, sample(), span.elapsed() / 1000.0, cpuBefore);
        QTimer::singleShot(500, &app, [] { QApplication::exit(0); });
      } else {
        QTimer::singleShot(1000, &app, measureStill);  // the tail plays out first
      }
    });
    // Played once start-up's work is done (the windows' first paint among it), as a user
    // presses Play and as the floor's span starts.
    QTimer::singleShot(1000, &app, [&] {
      before = sample();
      cpuBefore = processCpuSeconds();
      span.start();
      program.player().PlayTrack();
    });
  }
  return QApplication::exec();
}
