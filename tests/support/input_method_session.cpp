/*
 * Runs a private session bus and an input method daemon as child processes and waits until mozc
 * can be used through them. start() writes the configuration, hands the home folder over, starts
 * the bus, then the daemon, and polls the daemon. Each step fills in an address that environment()
 * passes to whatever is started next, so the order matters. The children noted before the first
 * start let end() tell this session's processes from the tester's own.
 */
#include "support/input_method_session.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <csignal>

#include "support/helper_process.h"
#include "support/pump.h"

namespace sonelka::testing {

namespace {

// Applies to each wait in start() separately, so a slow start may take a multiple of it.
constexpr int kStartMs = 30000;

// mozc's own settings for ibus, as it writes them itself, but on from the start as a
// user who types Japanese sets it.
const char kIBusMozcConfiguration[] =
    "engines {\n"
    "  name : \"mozc-jp\"\n"
    "  longname : \"Mozc\"\n"
    "  layout : \"default\"\n"
    "  layout_variant : \"\"\n"
    "  layout_option : \"\"\n"
    "  rank : 80\n"
    "}\n"
    "active_on_launch: True\n";

// One group of the US keyboard and mozc, mozc taken whenever the input method is on, and
// on in every new window.
const char kFcitxProfile[] =
    "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n"
    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
    "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n"
    "[GroupOrder]\n0=Default\n";
const char kFcitxConfiguration[] = "[Behavior]\nActiveByDefault=True\n";

// A folder that cannot be made is not checked here, as opening the file in it then fails.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every process's parent, by process id.
QHash<qint64, qint64> parents() {
  QHash<qint64, qint64> found;
  // Entries that are not process ids turn into 0 and are skipped. A process may end between the
  // listing and the open, so a status that cannot be read is passed over.
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    const qint64 pid = entry.toLongLong();
    if (pid <= 0) continue;
    QFile status(QStringLiteral("/proc/") + entry + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("PPid:")) found.insert(pid, line.mid(5).trimmed().toLongLong());
    }
  }
  return found;
}

// Direct children only; treesOf adds what is below them.
QSet<qint64> children() {
  QSet<qint64> found;
  const QHash<qint64, qint64> all = parents();
  for (auto process = all.cbegin(); process != all.cend(); ++process) {
    if (process.value() == ::getpid()) found.insert(process.key());
  }
  return found;
}

// roots and every process below them.
QSet<qint64> treesOf(QSet<qint64> roots) {
  const QHash<qint64, qint64> all = parents();
  // The hash has no useful order, so one pass may meet a grandchild before its parent. With root
  // 10, 11 under 10 and 12 under 11, visiting 12 first misses it; the next pass takes it, and a
  // pass that adds nothing ends the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto process = all.cbegin(); process != all.cend(); ++process) {
      if (roots.contains(process.value()) && !roots.contains(process.key())) {
        roots.insert(process.key());
        grew = true;
      }
    }
  }
  return roots;
}

}  // namespace

// Only a reference to user is kept, so it must outlive the session.
InputMethodSession::InputMethodSession(InputMethod method, const DesktopUser& user, const QString& home)
    : method_(method), user_(user), home_(home) {}

InputMethodSession::~InputMethodSession() { end(); }

QString InputMethodSession::daemon() const {
  return QStandardPaths::findExecutable(method_ == InputMethod::IBus ? QStringLiteral("ibus-daemon")
                                                                     : QStringLiteral("fcitx5"));
}

// Called before the home folder is handed over, so that files written here change owner with it.
// The runtime folder is open to its owner alone, as XDG_RUNTIME_DIR has to be.
bool InputMethodSession::writeConfiguration() const {
  const QString config = home_ + QStringLiteral("/.config");
  if (!QDir().mkpath(home_ + QStringLiteral("/run")) ||
      !QFile::setPermissions(home_ + QStringLiteral("/run"),
                             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    return false;
  if (method_ == InputMethod::IBus)
    return writeFile(config + QStringLiteral("/mozc/ibus_config.textproto"), kIBusMozcConfiguration);
  return writeFile(config + QStringLiteral("/fcitx5/profile"), kFcitxProfile) &&
         writeFile(config + QStringLiteral("/fcitx5/config"), kFcitxConfiguration);
}

// Built afresh on each call from the addresses known so far: the bus address is empty until
// start() has read it, and IBUS_ADDRESS is left out until the daemon has written it. Programs
// should take theirs after start() has succeeded.
QProcessEnvironment InputMethodSession::environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Inherited values would lead out of this session: LC_ALL outranks the LANG set below, and
  // XDG_DATA_HOME would point away from the new home.
  for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "LC_ALL", "TEMP", "TMPDIR", "PULSE_SERVER",
                           "PULSE_CLIENTCONFIG", "PULSE_COOKIE", "IBUS_ADDRESS"})
    environment.remove(QString::fromLatin1(name));
  environment.insert(QStringLiteral("HOME"), home_);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_ + QStringLiteral("/.cache"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_ + QStringLiteral("/run"));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
  if (!ibusAddress_.isEmpty()) environment.insert(QStringLiteral("IBUS_ADDRESS"), ibusAddress_);
  const QString module = method_ == InputMethod::IBus ? QStringLiteral("ibus") : QStringLiteral("fcitx");
  environment.insert(QStringLiteral("QT_IM_MODULE"), module);
  environment.insert(QStringLiteral("XMODIFIERS"), QStringLiteral("@im=") + module);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return environment;
}

QString InputMethodSession::start() {
  // Taken before anything is started, since end() spares whatever is in this set.
  childrenBefore_ = children();
  // mozc's converter leaves its parent at once; it comes back here to be ended.
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
    return QStringLiteral("no way to keep mozc's converter in hand");
  if (!writeConfiguration() || !user_.owns(home_)) return QStringLiteral("its home folder could not be made");

  bus_.setProcessEnvironment(environment());
  user_.runs(bus_);
  // Without forking, the bus stays the process that QProcess holds and stopHelper can end. It
  // prints its address on standard output, where firstOutputLine reads it.
  bus_.start(QStringLiteral("dbus-daemon"),
             {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
              QStringLiteral("--print-address=1")});
  busAddress_ = firstOutputLine(bus_, kStartMs);
  if (busAddress_.isEmpty()) return QStringLiteral("its session bus");

  // The environment is made again because it now holds the bus address.
  daemon_.setProcessEnvironment(environment());
  daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  daemon_.setStandardOutputFile(QProcess::nullDevice());
  user_.runs(daemon_);
  if (method_ == InputMethod::IBus) {
    daemon_.start(daemon(), {QStringLiteral("--panel=disable"), QStringLiteral("--emoji-extension=disable"),
                             QStringLiteral("--config=disable"), QStringLiteral("--cache=refresh")});
  } else {
    daemon_.start(daemon(), {QStringLiteral("--disable=wayland,waylandim,ibusfrontend,fcitx4frontend,xim,"
                                            "kimpanel,notificationitem,notifications")});
  }
  if (!daemon_.waitForStarted(kStartMs)) return daemon() + QStringLiteral(" did not start");
  // The wait also stops when the daemon dies, so its state is looked at once more to tell that
  // from success.
  if (!pumpUntil([this] { return daemon_.state() != QProcess::Running || mozcIsTheEngine(); }, kStartMs) ||
      daemon_.state() != QProcess::Running)
    return daemon() + QStringLiteral(" did not take mozc as its engine");
  return {};
}

QString InputMethodSession::addressIBusWrote() const {
  const QDir written(home_ + QStringLiteral("/.config/ibus/bus"));
  for (const QString& name : written.entryList(QDir::Files)) {
    QFile file(written.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      // Cut by the length of the prefix, 13, not at an equals sign, because the address holds more
      // of them, as in unix:path=/x.
      if (line.startsWith("IBUS_ADDRESS=")) return QString::fromUtf8(line.mid(13).trimmed());
    }
  }
  return {};
}

// Polled by start(), so a no only means not yet. Each question blocks for up to 10 s, and one that
// fails or runs over counts as an empty answer.
bool InputMethodSession::mozcIsTheEngine() {
  const auto answer = [this](const QString& program, const QStringList& arguments) {
    QProcess asked;
    asked.setProcessEnvironment(environment());
    user_.runs(asked);
    asked.start(program, arguments);
    if (!asked.waitForFinished(10000) || asked.exitStatus() != QProcess::NormalExit || asked.exitCode() != 0)
      return QString();
    return QString::fromUtf8(asked.readAllStandardOutput());
  };
  if (method_ == InputMethod::IBus) {
    // Named outright, so that no machine id is needed to find the daemon.
    if (ibusAddress_.isEmpty()) ibusAddress_ = addressIBusWrote();
    if (ibusAddress_.isEmpty()) return false;
    // The reply to this request is ignored; asking for the engine afterwards decides.
    answer(QStringLiteral("ibus"), {QStringLiteral("engine"), QStringLiteral("mozc-jp")});
    return answer(QStringLiteral("ibus"), {QStringLiteral("engine")}).trimmed() == u"mozc-jp";
  }
  // Here it is enough that mozc is listed as available, as the profile already makes it the
  // default.
  return answer(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                 QStringLiteral("--dest=org.fcitx.Fcitx5"), QStringLiteral("/controller"),
                 QStringLiteral("org.fcitx.Fcitx.Controller1.AvailableInputMethods")})
      .contains(QStringLiteral("\"mozc\""));
}

void InputMethodSession::end() {
  // Collected before the daemon is stopped, while the parent links still lead to its helpers.
  // Anything else this process started since start() would be counted too.
  QSet<qint64> helpers = treesOf(children() - childrenBefore_) - childrenBefore_;
  // QProcess waits for these two itself; reaping them below would take their exit status from it.
  helpers.remove(daemon_.processId());
  helpers.remove(bus_.processId());
  for (const qint64 pid : helpers) ::kill(static_cast<pid_t>(pid), SIGTERM);
  stopHelper(daemon_);
  stopHelper(bus_);
  // What came back here is reaped; what is still below another process ends there.
  const auto running = [&helpers] {
    QSet<qint64> left;
    for (const qint64 pid : helpers) {
      // waitpid reaps a child that has ended. For a process that is not a child here it fails, and
      // signal 0 then tells whether the id still exists.
      if (::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) != pid &&
          ::kill(static_cast<pid_t>(pid), 0) == 0)
        left.insert(pid);
    }
    return left;
  };
  if (!pumpUntil([&] { return running().isEmpty(); }, 3000)) {
    for (const qint64 pid : running()) ::kill(static_cast<pid_t>(pid), SIGKILL);
    // Killed children still have to be reaped, which running() does as it looks, before the
    // subreaper role is given up.
    pumpUntil([&] { return running().isEmpty(); }, 3000);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace sonelka::testing
