#pragma once
// INI files in the private-profile format: "[Section]" headers, "key=value" lines.
// Section and key names are matched without regard to case; the first matching
// section and the first matching key in it win. Files are read with the text codec
// (UTF-8, else CP932) and rewritten in UTF-8 with CR LF line ends.

#include <QByteArray>
#include <QString>
#include <optional>

namespace sonelka::platform {

// The value of key in section, trimmed of blanks; "" when the file, the section or
// the key is missing or unreadable. Never creates the file.
QString iniRead(const QString& filePath, const QString& section, const QString& key);

// Sets key=value in section, creating the file and the section when missing and
// keeping every other line and comment. The file is replaced through a temporary file
// and rename, so a failed write leaves the old file whole. A section, key or value
// holding CR or LF (or a key holding "=" or a section holding "]") is refused.
// Returns true on success.
bool iniWrite(const QString& filePath, const QString& section, const QString& key,
              const QString& value);

// The same two on a file's bytes, without touching the disk: the value iniRead would
// give, and the file's new bytes for iniWrite (nullopt when it refuses the write).
QString iniValue(const QByteArray& file, const QString& section, const QString& key);
std::optional<QByteArray> iniWithValue(const QByteArray& file, const QString& section, const QString& key,
                                       const QString& value);

}  // namespace sonelka::platform
