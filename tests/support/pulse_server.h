#pragma once
// A private pulseaudio server for the sound tests: two null sinks, sonelka_a (the default
// sink) and sonelka_b, a native socket in a temporary runtime folder, no user
// configuration (its HOME is temporary too) and no autospawn.
//
// start() points libpulse in this process, and the programs it starts (parec, pactl), at
// this server through PULSE_SERVER, PULSE_CLIENTCONFIG and PULSE_COOKIE. Those stay set
// after stop() or kill(), so a later connection finds no server; the destructor stops the
// server and puts the environment back. Runs as root too (pulseaudio only warns).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace sonelka::testing {

class PulseServer {
 public:
  static constexpr char kSinkA[] = "sonelka_a";
  static constexpr char kSinkB[] = "sonelka_b";

  PulseServer();
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // Before start(): load module-suspend-on-idle, so a sink nothing plays to is suspended
  // after this many seconds, as on a desktop.
  void suspendIdleSinksAfter(int seconds) { idleSuspendSeconds_ = seconds; }
  // Before start(): the sinks rewind, as a desktop's do, and take the latency the playing
  // streams ask for; their monitors are then recorded with MonitorRecorder::kServerLatency.
  void letSinksRewind() { sinksRewind_ = true; }
  // Before start(): the sinks run at this rate instead of 44.1 kHz, so tracks of that rate
  // reach them, and their monitors, unconverted.
  void setSinkRate(int rate) { sinkRate_ = rate; }
  // Starts the server and waits (10 s at most) until it accepts connections.
  bool start();
  // Orderly stop (SIGTERM), waited for.
  void stop();
  // SIGKILL: the server vanishes under its clients, as in a crash.
  void kill();
  bool isRunning() const;

  QString address() const;  // "unix:<socket>"
  // The server's own log, for a failure message.
  QString log() const;
  // "pactl <arguments>" against this server; its standard output, "" when it failed.
  QString pactl(const QStringList& arguments) const;
  // The playback streams on the server now (pactl list short sink-inputs).
  int sinkInputCount() const;
  // The sink's state as pactl shows it: "RUNNING", "IDLE", "SUSPENDED"; "" when unknown.
  QString sinkState(const char* sink) const;

 private:
  struct SavedVariable {
    const char* name;
    QByteArray value;
    bool wasSet;
  };
  void pointClientsHere();
  bool acceptsConnections() const;

  QTemporaryDir root_;
  QProcess process_;
  std::vector<SavedVariable> saved_;
  int idleSuspendSeconds_ = 0;
  bool sinksRewind_ = false;
  int sinkRate_ = 0;
};

}  // namespace sonelka::testing
