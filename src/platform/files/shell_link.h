#pragma once
// Targets of Shell Link (.lnk) files, read by our own bounds-checked parser.

#include <QByteArray>
#include <QString>

namespace sonelka::platform {

// The full path the link in bytes points at: the LinkInfo local base path joined with
// the common path suffix, else the relative path resolved against linkFolder. When the
// local path names nothing here but the relative path names something, the relative.
// Backslashes become "/". A broken, truncated or foreign file gives "".
QString parseShellLinkTarget(const QByteArray& bytes, const QString& linkFolder);

// parseShellLinkTarget of the file at linkPath ("" when it cannot be read).
QString shellLinkTarget(const QString& linkPath);

}  // namespace sonelka::platform
