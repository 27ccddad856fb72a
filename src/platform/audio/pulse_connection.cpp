/*
 * Runs one sound server context on a threaded mainloop and lets a caller wait synchronously for
 * its asynchronous callbacks. ensureReady() replaces a context that is not ready, then sleeps in
 * waitUntil() until onContextState() signals a final state or the deadline event fires. The
 * handlers for loss and for changes live here rather than on the context, so they outlast any one
 * context, and subscribe() attaches the change handler to each new one. The mainloop lock guards
 * the state shared by both threads.
 */
#include "platform/audio/pulse_connection.h"

#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include "platform/audio/pulse_volume_sender.h"

namespace sonelka::platform {
namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr char kApplicationName[] = "SONELKA";

struct WaitDeadline {
  pa_threaded_mainloop* mainloop;
  bool passed = false;
};

// Setting the flag alone would not wake the thread asleep in waitUntil(), hence the signal.
void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
  auto* deadline = static_cast<WaitDeadline*>(data);
  deadline->passed = true;
  pa_threaded_mainloop_signal(deadline->mainloop, 0);
}

}  // namespace

PulseConnection::PulseConnection() {
  mainloop_ = pa_threaded_mainloop_new();
  if (mainloop_ == nullptr) return;
  pa_threaded_mainloop_set_name(mainloop_, "sonelka-audio");
  running_ = pa_threaded_mainloop_start(mainloop_) == 0;
}

PulseConnection::~PulseConnection() {
  if (mainloop_ == nullptr) return;
  // The lock must be released before the stop, which joins the mainloop thread: that thread needs
  // the lock to finish.
  if (running_) {
    {
      Lock lock(*this);
      dropContext();
    }
    pa_threaded_mainloop_stop(mainloop_);
  } else {
    dropContext();
  }
  pa_threaded_mainloop_free(mainloop_);
}

// Without a running thread there is nobody to exclude, so the lock does nothing. running_ is set
// only in the constructor, so locking and unlocking agree.
PulseConnection::Lock::Lock(PulseConnection& connection) : connection_(connection) {
  if (connection_.running_) pa_threaded_mainloop_lock(connection_.mainloop_);
}

PulseConnection::Lock::~Lock() {
  if (connection_.running_) pa_threaded_mainloop_unlock(connection_.mainloop_);
}

bool PulseConnection::isReady() const {
  return context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseConnection::ensureReady() {
  if (!running_) return false;
  if (isReady()) return true;
  // A context that has failed cannot be connected again, so each attempt starts with a new one.
  dropContext();

  pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
  context_ = pa_context_new(api, kApplicationName);
  if (context_ == nullptr) return false;
  pa_context_set_state_callback(context_, &PulseConnection::onContextState, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    dropContext();
    return false;
  }
  // A failed state ends the wait too; otherwise a refused connection would hold the caller for the
  // whole timeout.
  waitUntil(
      [this] {
        const pa_context_state_t state = pa_context_get_state(context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
      },
      kConnectTimeoutMs);
  if (!isReady()) {
    dropContext();
    return false;
  }
  subscribe();
  return true;
}

void PulseConnection::setOnChange(ChangeEvent onChange) {
  onChange_ = std::move(onChange);
  // Before a connection exists the handler is only kept; ensureReady() subscribes once the context
  // is ready.
  if (isReady()) subscribe();
}

void PulseConnection::subscribe() {
  if (!onChange_) return;
  pa_context_set_subscribe_callback(context_, &PulseConnection::onServerEvent, this);
  const auto mask =
      static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SINK_INPUT);
  // The unref gives up only this reference; the request itself still runs.
  if (pa_operation* operation = pa_context_subscribe(context_, mask, nullptr, nullptr))
    pa_operation_unref(operation);
}

void PulseConnection::onServerEvent(pa_context*, pa_subscription_event_type_t event, uint32_t, void* data) {
  auto* self = static_cast<PulseConnection*>(data);
  if (self->onChange_) self->onChange_(event);
}

bool PulseConnection::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  if (!running_) return done();
  // This lives on the stack while the event points to it. The event is freed with the lock held,
  // so onDeadline() cannot run after the return.
  WaitDeadline deadline{mainloop_};
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
  struct timeval when {};
  pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(timeoutMs) * PA_USEC_PER_MSEC);
  pa_time_event* event = api->time_new(api, &when, &onDeadline, &deadline);
  while (!done() && !deadline.passed) pa_threaded_mainloop_wait(mainloop_);
  api->time_free(event);
  return done();
}

void PulseConnection::signal() { pa_threaded_mainloop_signal(mainloop_, 0); }

pa_time_event* PulseConnection::startTimer(pa_usec_t delayUs, pa_time_event_cb_t callback, void* data) {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
  struct timeval when {};
  pa_timeval_add(pa_gettimeofday(&when), delayUs);
  return api->time_new(api, &when, callback, data);
}

void PulseConnection::stopTimer(pa_time_event*& timer) {
  if (timer == nullptr) return;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
  api->time_free(timer);
  timer = nullptr;
}

void PulseConnection::onContextState(pa_context* context, void* data) {
  auto* self = static_cast<PulseConnection*>(data);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY) self->wasReady_ = true;
  // Only a context that had been ready counts as lost; a failed first connection shows as false
  // from ensureReady(). Clearing the flag keeps a later bad state of the same context from
  // reporting the loss twice.
  if (!PA_CONTEXT_IS_GOOD(state) && self->wasReady_) {
    self->wasReady_ = false;
    if (self->onLost_) self->onLost_();
  }
  self->signal();
}

void PulseConnection::addVolumeSender(PulseVolumeSender* sender) { volumeSenders_.push_back(sender); }

void PulseConnection::removeVolumeSender(PulseVolumeSender* sender) { std::erase(volumeSenders_, sender); }

void PulseConnection::sendWaitingVolumes() {
  for (PulseVolumeSender* sender : volumeSenders_) sender->sendWaiting();
}

void PulseConnection::dropContext() {
  if (context_ == nullptr) return;
  // The callback goes first, because disconnecting changes the state and would otherwise report a
  // deliberate drop as a loss.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
  wasReady_ = false;
}

}  // namespace sonelka::platform
