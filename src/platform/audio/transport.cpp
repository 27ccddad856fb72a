/*
 * Maps command names and button presses onto the backend's virtual methods and raises the signals
 * around them. Both entry points call the backend first and emit stateChanged() afterwards, so a
 * view that then asks for the mode sees the result.
 */
#include "platform/audio/transport.h"

#include <QMetaObject>

namespace sonelka::platform {

Transport::Transport(QObject* parent) : QObject(parent) {
  connect(&statusTimer_, &QTimer::timeout, this, &Transport::status);
  // Signal to signal, so completions a backend emits by itself refresh the views too.
  connect(this, &Transport::completion, this, &Transport::stateChanged);
}

Transport::~Transport() = default;

int Transport::command(const QString& name) {
  const QString upper = name.trimmed().toUpper();
  if (upper == QStringLiteral("OPEN")) {
    const int error = open();
    emit stateChanged();
    return error;
  }
  if (upper == QStringLiteral("CLOSE"))
    close();
  else if (upper == QStringLiteral("PLAY"))
    play();
  else if (upper == QStringLiteral("STOP"))
    stop();
  else if (upper == QStringLiteral("PREV")) {
    rewind();
    if (mode() != TransportMode::NotOpen) {
      // Queued, so it is raised from the event loop and not inside rewind(); Qt discards it if
      // this object is destroyed first.
      QMetaObject::invokeMethod(
          this, [this] { emit completion(completion_code::kSuccessful); }, Qt::QueuedConnection);
    }
  }
  emit stateChanged();
  return transport_error::kNone;
}

void Transport::setUpdateInterval(int ms) {
  // A negative interval counts as 0, which must stop the timer: a QTimer started with 0 fires on
  // every pass of the event loop.
  updateInterval_ = ms < 0 ? 0 : ms;
  if (updateInterval_ == 0) {
    statusTimer_.stop();
  } else {
    statusTimer_.start(updateInterval_);
  }
}

void Transport::pressButton(TransportButton button) {
  emit buttonPressed(button);
  switch (button) {
    case TransportButton::Prev:
      rewind();
      break;
    case TransportButton::Next:
      toEnd();
      break;
    case TransportButton::Play:
      play();
      break;
    case TransportButton::Pause:
      pause();
      break;
    case TransportButton::Stop:
      stopAtStart();
      break;
  }
  emit buttonActed(button);
  emit stateChanged();
}

}  // namespace sonelka::platform
