/*
 * Carries a signal from the asynchronous handler to the Qt event loop: the handler writes its
 * number as one byte into a socket pair, the notifier sees the other end readable, and readSignal
 * emits it outside signal context.
 */
#include "platform/desktop/termination_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace sonelka::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int signalPipe[2] = {-1, -1};

// Async-signal-safe: one byte into the pipe, errno kept.
void onSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  // Non-blocking, so that a full pipe makes the handler's write fail instead of hanging the
  // program.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  // The handlers go first, so that none writes to a closed end; the notifier goes before the
  // descriptor it watches.
  for (int number : kSignals) std::signal(number, SIG_DFL);
  notifier_.reset();
  for (int& end : signalPipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void TerminationSignals::readSignal() {
  unsigned char bytes[16];
  const ssize_t got = ::read(signalPipe[0], bytes, sizeof bytes);
  if (got > 0) emit terminationRequested(bytes[0]);
}

}  // namespace sonelka::platform
