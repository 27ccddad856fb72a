#pragma once
// Paths are the file system's bytes. Most names are UTF-8 and read as such; a name that
// is not (a CP932 name from an old archive) keeps each stray byte as a private-use
// character U+EF80..U+EFFF, so the text goes back to exactly the bytes it came from.
// Every open, list and stat of the platform layer goes through these two.

#include <QByteArray>
#include <QString>
#include <optional>

namespace sonelka::platform {

QString decodePath(QByteArrayView bytes);
QByteArray encodePath(QStringView path);

// The bytes the kernel gets for path, or nullopt when path cannot name a file (empty,
// an embedded NUL, PATH_MAX or longer).
std::optional<QByteArray> kernelPath(const QString& path);

// Length of the valid UTF-8 sequence at bytes[i], with its code point in code; 0 when
// the bytes there are no UTF-8.
int utf8SequenceAt(QByteArrayView bytes, qsizetype i, char32_t& code);

// path as the user should read it: each part that is no UTF-8 shown decoded as CP932.
QString displayPath(const QString& path);

}  // namespace sonelka::platform
