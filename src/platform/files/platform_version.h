#pragma once
// The platform version record the start-up reads: platform id and major version.
// 0 = Win32s, 1 = Windows 95 family, 2 = NT family. Linux reports the NT 4+ branch,
// which keeps the data in the per-user folder. Tests inject the others.

namespace sonelka::platform {

struct PlatformVersion {
  int platformId = 2;
  int majorVersion = 10;
};

PlatformVersion currentPlatformVersion();

}  // namespace sonelka::platform
