#pragma once
// The program's only way into INI files: one key at a time, no cache.

#include <QString>

namespace sonelka::platform {
class Dialogs;
}

namespace sonelka {

// The value trimmed of spaces, at most 254 bytes of it; "" for anything missing.
QString ReadSetting(const QString& section, const QString& key, const QString& filePath);

// Writes the value. Returns false on success and true on failure, after telling the
// user with the failure message.
bool WriteSetting(platform::Dialogs& dialogs, const QString& section, const QString& key,
                  const QString& value, const QString& filePath);

}  // namespace sonelka
