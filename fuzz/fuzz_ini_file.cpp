// Any bytes as an INI file. The first line names a section and the second a key (both
// read as UTF-8); the rest is the file. A write that is accepted must read back, and
// must leave another key's value as it was. All in memory: no disk, no fsync.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/files/ini_file.h"

using namespace sonelka::platform;

namespace {

QByteArray takeLine(QByteArray& bytes) {
  const qsizetype end = bytes.indexOf('\n');
  const QByteArray line = end < 0 ? bytes : bytes.left(end);
  bytes = end < 0 ? QByteArray() : bytes.mid(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString section = QString::fromUtf8(takeLine(file));
  const QString key = QString::fromUtf8(takeLine(file));

  const QString other = QStringLiteral("OtherKey");
  const QString otherBefore = iniValue(file, section, other);
  iniValue(file, QStringLiteral("OPTIONS"), QStringLiteral("WaveFile"));

  const QString value = QStringLiteral(" 値 = [x] ");
  if (const std::optional<QByteArray> written = iniWithValue(file, section, key, value)) {
    if (iniValue(*written, section, key) != value.trimmed()) std::abort();
    if (key.trimmed().compare(other, Qt::CaseInsensitive) != 0 &&
        iniValue(*written, section, other) != otherBefore) {
      std::abort();
    }
  }
  return 0;
}
