/*
 * Runs a private PulseAudio server as a child process, with its socket, home, log and client
 * settings under one root directory, and points this process's clients at it through environment
 * variables. Construction saves those variables and destruction puts them back. start() sets them
 * before it launches the server, then probes the socket until a client can really connect. The
 * queries run pactl against the same address and read its text output, so they need a server that
 * answers.
 */
#include "support/pulse_server.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <sys/prctl.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>

namespace sonelka::testing {
namespace {

constexpr int kStartTimeoutMs = 10000;
// The constructor saves these, the destructor restores them and start() strips them from the
// server's environment. pointClientsHere() sets the same three by name, so a variable added there
// belongs here too.
constexpr const char* kClientVariables[] = {"PULSE_SERVER", "PULSE_CLIENTCONFIG", "PULSE_COOKIE"};

// One blocking connection attempt with a private mainloop.
bool canConnect(const QByteArray& address) {
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "sonelka-test-probe");
  bool ready = false;
  // Without NOAUTOSPAWN the probe could start another server by itself.
  if (pa_context_connect(context, address.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
      // Non-blocking, so the 2 s limit holds even when the server sends nothing.
      pa_mainloop_iterate(loop, 0, nullptr);
      const pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) ready = true;
      if (ready || !PA_CONTEXT_IS_GOOD(state)) break;
      QThread::msleep(1);
    }
  }
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_mainloop_free(loop);
  return ready;
}

}  // namespace

PulseServer::PulseServer() {
  for (const char* name : kClientVariables) {
    // qgetenv gives an empty value both for an unset variable and for one set to nothing; the flag
    // tells them apart on restore.
    saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
  }
}

PulseServer::~PulseServer() {
  stop();
  for (const SavedVariable& variable : saved_) {
    if (variable.wasSet) {
      qputenv(variable.name, variable.value);
    } else {
      qunsetenv(variable.name);
    }
  }
}

QString PulseServer::address() const {
  // Must stay the same path as the socket= argument in start().
  return QStringLiteral("unix:") + root_.path() + QStringLiteral("/native");
}

QString PulseServer::log() const {
  QFile file(root_.path() + QStringLiteral("/pulseaudio.log"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

void PulseServer::pointClientsHere() {
  const QString clientConfig = root_.path() + QStringLiteral("/client.conf");
  QFile config(clientConfig);
  if (config.open(QIODevice::WriteOnly | QIODevice::Truncate)) config.write("autospawn = no\n");
  // libpulse reads these from the environment, so they have to be set before a client creates its
  // context.
  qputenv("PULSE_SERVER", QFile::encodeName(address()));
  qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(clientConfig));
  qputenv("PULSE_COOKIE", QFile::encodeName(root_.path() + QStringLiteral("/client-cookie")));
}

bool PulseServer::start() {
  if (!root_.isValid()) return false;
  // A running server keeps the sink and idle settings it was launched with; changed ones count
  // from the next launch.
  if (isRunning()) return true;
  const QString home = root_.path() + QStringLiteral("/home");
  const QString runtime = root_.path() + QStringLiteral("/run");
  QDir().mkpath(home);
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  pointClientsHere();

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  // The copied environment already holds the values pointClientsHere() has just set for clients.
  for (const char* name : kClientVariables) environment.remove(QString::fromLatin1(name));
  process_.setProcessEnvironment(environment);
  process_.setStandardOutputFile(QProcess::nullDevice());
  // Append keeps the output of earlier runs, so log() covers restarts too.
  process_.setStandardErrorFile(root_.path() + QStringLiteral("/pulseaudio.log"), QIODevice::Append);

  const QString socket = root_.path() + QStringLiteral("/native");
  // With -n no default script is loaded, so the only modules are those named here. Staying in the
  // foreground keeps the server the direct child that stop() and kill() act on.
  QStringList arguments = {
      QStringLiteral("-n"),
      QStringLiteral("--daemonize=no"),
      QStringLiteral("--system=no"),
      QStringLiteral("--exit-idle-time=-1"),
      QStringLiteral("--disable-shm=yes"),
      QStringLiteral("--use-pid-file=no"),
      QStringLiteral("--realtime=no"),
      QStringLiteral("--high-priority=no"),
      QStringLiteral("--no-cpu-limit=yes"),
      QStringLiteral("--log-target=stderr"),
      QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
  };
  // norewinds: the monitor must show exactly what was played. A null sink that rewinds
  // to mix a starting stream in drops the rewound span from its monitor when it is read in
  // short blocks, and after idling it starts a new stream up to its 2 s block late.
  for (const char* sink : {kSinkA, kSinkB}) {
    // With rewinds off and a rate of 48000 the sink name is followed by " norewinds=1 rate=48000";
    // a rate of 0 leaves the server's default.
    arguments << QStringLiteral(
                     "--load=module-null-sink sink_name=%1%2%3 "
                     "sink_properties=device.description=%1")
                     .arg(QString::fromLatin1(sink),
                          sinksRewind_ ? QString() : QStringLiteral(" norewinds=1"),
                          sinkRate_ > 0 ? QStringLiteral(" rate=%1").arg(sinkRate_) : QString());
  }
  if (idleSuspendSeconds_ > 0) {
    arguments << QStringLiteral("--load=module-suspend-on-idle timeout=%1").arg(idleSuspendSeconds_);
  }
  // A test process that crashes must not leave its server running for ever.
  process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  // The death signal follows the thread that makes this call, not the whole process, so that
  // thread has to outlive the server.
  process_.start(QStringLiteral("pulseaudio"), arguments);
  if (!process_.waitForStarted(kStartTimeoutMs)) return false;

  const QByteArray server = QFile::encodeName(address());
  QElapsedTimer timer;
  timer.start();
  // This limit is separate from the launch wait, and a probe begun at 9.9 s can still run to 11.9
  // s.
  while (timer.elapsed() < kStartTimeoutMs) {
    if (!isRunning()) return false;
    if (canConnect(server)) return true;
    QThread::msleep(20);
  }
  return false;
}

void PulseServer::stop() {
  if (!isRunning()) return;
  // The client variables stay as they are, so a later start() serves the same address.
  process_.terminate();
  if (!process_.waitForFinished(5000)) kill();
}

void PulseServer::kill() {
  if (!isRunning()) return;
  process_.kill();
  process_.waitForFinished(5000);
}

bool PulseServer::isRunning() const { return process_.state() != QProcess::NotRunning; }

QString PulseServer::pactl(const QStringList& arguments) const {
  QProcess tool;
  tool.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + address()} + arguments);
  if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
    // A failure looks the same as an empty listing, so sinkInputCount() gives 0 for both.
    return {};
  }
  return QString::fromUtf8(tool.readAllStandardOutput());
}

int PulseServer::sinkInputCount() const {
  const QString listing =
      pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
  return static_cast<int>(listing.split(u'\n', Qt::SkipEmptyParts).size());
}

QString PulseServer::sinkState(const char* sink) const {
  const QString listing = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
  for (const QString& line : listing.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList columns = line.split(u'\t');
    // Tab-separated columns are index, name, module, sample format and state: "0, x,
    // module-null-sink.c, s16le 2ch 44100Hz, RUNNING" gives RUNNING for x. An unknown sink gives
    // an empty string.
    if (columns.size() >= 5 && columns[1] == QLatin1String(sink)) return columns[4].trimmed();
  }
  return {};
}

}  // namespace sonelka::testing
