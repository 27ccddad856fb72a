// Any bytes given as a .lnk file: the parser must stay inside them and give either ""
// or a path with no backslash left in it.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/files/shell_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString target = sonelka::platform::parseShellLinkTarget(bytes, QStringLiteral("/music/links"));
  if (target.contains(u'\\')) std::abort();
  return 0;
}
