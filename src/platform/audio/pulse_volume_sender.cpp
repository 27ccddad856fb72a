/*
 * Passes volume calls to libpulse while keeping few of them in flight. send() starts a call at
 * once when no earlier operation is running, else parks it in the single waiting slot, which the
 * answer callback empties. The list holds one reference per started operation, dropped once
 * libpulse no longer reports it running.
 */
#include "platform/audio/pulse_volume_sender.h"

#include <algorithm>
#include <utility>

#include "platform/audio/pulse_connection.h"

namespace sonelka::platform {

PulseVolumeSender::PulseVolumeSender(PulseConnection& connection) : connection_(connection) {
  connection_.addVolumeSender(this);
}

PulseVolumeSender::~PulseVolumeSender() {
  connection_.removeVolumeSender(this);
  for (pa_operation* operation : unanswered_) {
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_operation_cancel(operation);
    pa_operation_unref(operation);
  }
}

bool PulseVolumeSender::send(Call call) {
  if (!connection_.isReady()) return false;
  forgetAnswered();
  if (unanswered_.empty()) {
    start(call);
  } else {
    waiting_ = std::move(call);
  }
  return true;
}

void PulseVolumeSender::sendWaiting() {
  if (!waiting_) return;
  // Emptied before starting; when the connection is not ready the call is dropped, not kept.
  const Call call = std::exchange(waiting_, nullptr);
  if (connection_.isReady()) start(call);
}

void PulseVolumeSender::start(const Call& call) {
  pa_operation* operation = call(connection_.context(), &PulseVolumeSender::onAnswered, this);
  if (operation == nullptr) return;
  ++callsStarted_;
  unanswered_.push_back(operation);
}

// Operations a lost connection cancelled count as answered too.
void PulseVolumeSender::forgetAnswered() {
  std::erase_if(unanswered_, [](pa_operation* operation) {
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) return false;
    pa_operation_unref(operation);
    return true;
  });
}

void PulseVolumeSender::onAnswered(pa_context*, int, void* data) {
  auto* self = static_cast<PulseVolumeSender*>(data);
  // The call being answered still counts as running until this callback returns.
  self->forgetAnswered();
  // The operation being answered may still be listed, so one entry means nothing else is in
  // flight. With two, the waiting call stays for the later answer.
  if (self->unanswered_.size() <= 1) self->sendWaiting();
}

}  // namespace sonelka::platform
