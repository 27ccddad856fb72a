#pragma once
// The connection to the sound server: a pa_threaded_mainloop (the audio thread) and one
// pa_context on it, made at the first ensureReady() and made again there after the
// server went away. A server is never spawned as a side effect.
//
// Threads: the owner calls every method from one thread (the UI thread). Callbacks run
// on the mainloop thread with the mainloop lock held. Every pa_* call outside a callback
// must hold the lock (PulseConnection::Lock); waitUntil() releases it while it waits.

#include <pulse/def.h>
#include <pulse/mainloop-api.h>
#include <pulse/sample.h>

#include <functional>
#include <vector>

struct pa_context;
struct pa_threaded_mainloop;

namespace sonelka::platform {

class PulseVolumeSender;

class PulseConnection {
 public:
  PulseConnection();   // starts the mainloop thread; does not connect
  ~PulseConnection();  // disconnects and joins the thread: no callback runs afterwards
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  class Lock {
   public:
    explicit Lock(PulseConnection& connection);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    PulseConnection& connection_;
  };

  // Lock held. True when the context is ready; otherwise drops a dead one and connects,
  // waiting at most a few seconds. False when no server answers.
  bool ensureReady();
  // Lock held. True while the context is connected and ready.
  bool isReady() const;
  // The ready context; only valid after ensureReady() returned true.
  pa_context* context() const { return context_; }

  // Lock held, never on the mainloop thread: waits until done() holds or timeoutMs
  // passes, releasing the lock meanwhile; callbacks that change what done() reads must
  // call signal(). Returns done().
  bool waitUntil(const std::function<bool()>& done, int timeoutMs);
  // From a callback: wakes waitUntil().
  void signal();

  // Lock held. A one-shot event on the audio thread delayUs from now; its callback gets
  // data. Stop it with stopTimer (from its own callback too), which clears the pointer.
  pa_time_event* startTimer(pa_usec_t delayUs, pa_time_event_cb_t callback, void* data);
  void stopTimer(pa_time_event*& timer);

  // Runs on the mainloop thread, lock held, when a ready context fails (the server went
  // away or dropped us). Set before the first ensureReady().
  void setOnLost(std::function<void()> onLost) { onLost_ = std::move(onLost); }

  // Lock held. Runs on the mainloop thread, lock held, for every change the server
  // reports of a sink or a playback stream (any client's), on this context and on each
  // one made after it. nullptr stops it.
  using ChangeEvent = std::function<void(pa_subscription_event_type_t event)>;
  void setOnChange(ChangeEvent onChange);

  // Lock held. Volume changes that wait behind an unanswered one (PulseVolumeSender);
  // the transport sends them before it writes a track's first samples, so those
  // samples are heard at the volume set before them.
  void addVolumeSender(PulseVolumeSender* sender);
  void removeVolumeSender(PulseVolumeSender* sender);
  void sendWaitingVolumes();

 private:
  static void onContextState(pa_context* context, void* self);
  static void onServerEvent(pa_context* context, pa_subscription_event_type_t event, uint32_t index,
                            void* self);
  void subscribe();
  void dropContext();

  pa_threaded_mainloop* mainloop_ = nullptr;
  bool running_ = false;
  pa_context* context_ = nullptr;
  bool wasReady_ = false;
  std::function<void()> onLost_;
  ChangeEvent onChange_;
  std::vector<PulseVolumeSender*> volumeSenders_;
};

}  // namespace sonelka::platform
