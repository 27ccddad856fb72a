#pragma once
// Facts about the program itself: its title, file name and version.
#include <QString>

namespace sonelka::platform {

inline QString programTitle() { return QStringLiteral("SONELKA"); }
inline QString programFileName() { return QStringLiteral("sonelka"); }
struct ProgramVersion {
  int major, minor, revision;
};
inline constexpr ProgramVersion programVersion() {
  return {SONELKA_VERSION_MAJOR, SONELKA_VERSION_MINOR, SONELKA_VERSION_PATCH};
}

}  // namespace sonelka::platform
