/*
 * Asks a question that may block on a detached thread and waits for the answer through a future,
 * so the caller is held up no longer than the limit plus the thread's start.
 */
#include "platform/files/mount_probe.h"

#include <dirent.h>

#include <QByteArray>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/files/native_path.h"

namespace sonelka::platform {

bool succeedsWithin(std::function<bool()> probe, std::chrono::milliseconds limit) {
  // Shared by the caller and the thread, so a probe that answers late still has a promise to set
  // after the caller has returned.
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> result = answer->get_future();
  try {
    std::thread([probe = std::move(probe), answer] { answer->set_value(probe()); }).detach();
  } catch (const std::system_error&) {
    return false;  // no thread to be had: rather say unavailable than risk a hang
  }
  if (result.wait_for(limit) != std::future_status::ready) return false;
  return result.get();
}

bool folderReadableWithin(const QString& folder, std::chrono::milliseconds limit) {
  const std::optional<QByteArray> native = kernelPath(folder);
  if (!native) return false;
  // The path is copied into the probe, which may outlive this call.
  return succeedsWithin(
      [path = *native] {
        DIR* dir = ::opendir(path.constData());
        if (dir == nullptr) return false;
        ::closedir(dir);
        return true;
      },
      limit);
}

}  // namespace sonelka::platform
