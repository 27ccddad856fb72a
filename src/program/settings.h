#pragma once
// The program's only way into INI files: one key at a time, through a cache of the file
// when the caller keeps one.

#include <QString>

namespace sonelka::platform {
class Dialogs;
class IniCache;
}  // namespace sonelka::platform

namespace sonelka {

// The value trimmed of spaces, at most 254 bytes of it; "" for anything missing.
QString ReadSetting(const QString& section, const QString& key, const QString& filePath,
                    platform::IniCache* cache = nullptr);

// Writes the value. Returns false on success and true on failure, after telling the
// user with the failure message.
bool WriteSetting(platform::Dialogs& dialogs, const QString& section, const QString& key,
                  const QString& value, const QString& filePath, platform::IniCache* cache = nullptr);

}  // namespace sonelka
