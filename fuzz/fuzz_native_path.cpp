// Any bytes as a file name: the text form must give back exactly those bytes, and a
// text made for display must not fail.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/files/native_path.h"

using namespace sonelka::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = decodePath(bytes);
  if (encodePath(path) != bytes) std::abort();
  if (decodePath(encodePath(path)) != path) std::abort();
  displayPath(path);
  return 0;
}
