#pragma once
// A volume on its way to the sound server, one call at a time. A change made while an
// earlier call is unanswered waits, and a newer change replaces the waiting one, so a
// burst of changes costs at most two calls and the server ends at the latest value.
//
// Threads: every method with the mainloop lock held (PulseConnection::Lock); answers
// arrive on the mainloop thread. Lifecycle: made and destroyed on the UI thread while the
// connection lives; the destructor cancels unanswered calls, so no answer reaches it
// afterwards.

#include <pulse/context.h>
#include <pulse/operation.h>

#include <functional>
#include <vector>

namespace sonelka::platform {

class PulseConnection;

class PulseVolumeSender {
 public:
  // Starts the server call on context; returns its operation, nullptr when it failed.
  using Call =
      std::function<pa_operation*(pa_context* context, pa_context_success_cb_t answered, void* userdata)>;

  explicit PulseVolumeSender(PulseConnection& connection);
  ~PulseVolumeSender();
  PulseVolumeSender(const PulseVolumeSender&) = delete;
  PulseVolumeSender& operator=(const PulseVolumeSender&) = delete;

  // Sends the call now, or keeps it waiting while an earlier call is unanswered. False
  // when the server is not connected (nothing is kept then).
  bool send(Call call);
  // Sends the waiting call now, even with an earlier one unanswered.
  void sendWaiting();
  // Calls started since construction (the bench checks that bursts coalesce).
  int callsStarted() const { return callsStarted_; }

 private:
  static void onAnswered(pa_context* context, int success, void* self);
  void start(const Call& call);
  void forgetAnswered();

  PulseConnection& connection_;
  Call waiting_;
  std::vector<pa_operation*> unanswered_;
  int callsStarted_ = 0;
};

}  // namespace sonelka::platform
