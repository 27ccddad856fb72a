#include "platform/files/platform_version.h"

namespace sonelka::platform {

PlatformVersion currentPlatformVersion() { return PlatformVersion{2, 10}; }

}  // namespace sonelka::platform
