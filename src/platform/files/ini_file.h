#pragma once
// INI files in the private-profile format: "[Section]" headers, "key=value" lines.
// Section and key names are matched without regard to case; the first matching
// section and the first matching key in it win. Files are read with the text codec
// (UTF-8, else CP932) and rewritten in UTF-8 with CR LF line ends.

#include <QByteArray>
#include <QString>
#include <QStringList>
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
bool iniWrite(const QString& filePath, const QString& section, const QString& key, const QString& value);

// The same two on a file's bytes, without touching the disk: the value iniRead would
// give, and the file's new bytes for iniWrite (nullopt when it refuses the write).
QString iniValue(const QByteArray& file, const QString& section, const QString& key);
std::optional<QByteArray> iniWithValue(const QByteArray& file, const QString& section, const QString& key,
                                       const QString& value);

// iniRead and iniWrite for a file read again and again (the settings file): the decoded
// lines of the last file read or written are kept, and trusted only while a stat of the
// path finds the same file (device, inode), size, and modification and change times, so
// an edit by anyone else is read afresh; a file modified in the last moments is not kept
// (its times could not tell a second write from the first). Its own writes keep what
// they wrote.
class IniCache {
 public:
  QString read(const QString& filePath, const QString& section, const QString& key);
  bool write(const QString& filePath, const QString& section, const QString& key, const QString& value);

  struct Stamp {
    quint64 device = 0, inode = 0;
    qint64 size = 0, modifiedNs = 0, changedNs = 0;
    bool operator==(const Stamp&) const = default;
  };

 private:
  // The file's lines when path still names what was cached or can be read now; nullopt
  // when it exists but cannot be read in full. A missing file has no lines.
  std::optional<QStringList> lines(const QString& filePath);
  void keep(const QString& filePath, const std::optional<Stamp>& stamp, const QStringList& lines);

  QString path_;
  std::optional<Stamp> stamp_;
  QStringList lines_;
};

}  // namespace sonelka::platform
