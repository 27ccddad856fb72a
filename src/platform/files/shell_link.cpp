#include "platform/files/shell_link.h"

#include <QDir>
#include <optional>

#include "platform/files/file_system.h"
#include "platform/files/text_codec.h"

namespace sonelka::platform {

namespace {

constexpr quint32 kHeaderSize = 0x4C;
// LinkCLSID 00021401-0000-0000-C000-000000000046 as stored (little-endian fields).
constexpr char kLinkClsid[] = "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
constexpr qint64 kMaxLinkBytes = 4 * 1024 * 1024;

enum LinkFlag : quint32 {
  HasLinkTargetIdList = 1u << 0,
  HasLinkInfo = 1u << 1,
  HasName = 1u << 2,
  HasRelativePath = 1u << 3,
  HasWorkingDir = 1u << 4,
  HasArguments = 1u << 5,
  HasIconLocation = 1u << 6,
  IsUnicode = 1u << 7,
  ForceNoLinkInfo = 1u << 8,
};

enum LinkInfoFlag : quint32 {
  VolumeIdAndLocalBasePath = 1u << 0,
  CommonNetworkRelativeLinkAndPathSuffix = 1u << 1,
};

constexpr quint32 kLinkInfoMinHeaderSize = 0x1C;
constexpr quint32 kLinkInfoUnicodeHeaderSize = 0x24;
constexpr quint32 kVolumeIdMinSize = 0x10;
constexpr quint32 kNetworkLinkMinSize = 0x14;
constexpr quint32 kExtraDataMinSize = 8;

// Little-endian reads that fail instead of leaving the bytes.
class Bytes {
 public:
  explicit Bytes(QByteArrayView bytes) : bytes_(bytes) {}

  qint64 size() const { return bytes_.size(); }
  bool holds(qint64 offset, qint64 length) const {
    return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
  }
  Bytes slice(qint64 offset, qint64 length) const {
    return Bytes(bytes_.sliced(static_cast<qsizetype>(offset), static_cast<qsizetype>(length)));
  }
  std::optional<quint32> u16(qint64 offset) const {
    if (!holds(offset, 2)) return std::nullopt;
    return byteAt(offset) | byteAt(offset + 1) << 8;
  }
  std::optional<quint32> u32(qint64 offset) const {
    if (!holds(offset, 4)) return std::nullopt;
    return byteAt(offset) | byteAt(offset + 1) << 8 | byteAt(offset + 2) << 16 | byteAt(offset + 3) << 24;
  }
  bool equals(qint64 offset, QByteArrayView expected) const {
    return holds(offset, expected.size()) &&
           bytes_.sliced(static_cast<qsizetype>(offset), expected.size()) == expected;
  }
  QByteArrayView view(qint64 offset, qint64 length) const {
    return bytes_.sliced(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
  }

 private:
  quint32 byteAt(qint64 offset) const {
    return static_cast<unsigned char>(bytes_[static_cast<qsizetype>(offset)]);
  }
  QByteArrayView bytes_;
};

QString decodeAnsi(QByteArrayView bytes) { return decodeText(bytes.toByteArray()).text; }

// UTF-16LE code units, read one by one since nothing promises their alignment.
QString decodeUtf16(const Bytes& bytes, qint64 offset, qint64 units) {
  QString text;
  text.reserve(static_cast<qsizetype>(units));
  for (qint64 i = 0; i < units; ++i) text.append(QChar(char16_t(*bytes.u16(offset + 2 * i))));
  return text;
}

// A NUL-terminated ANSI string at offset that ends inside bytes.
std::optional<QString> ansiStringAt(const Bytes& bytes, qint64 offset) {
  if (!bytes.holds(offset, 0)) return std::nullopt;
  const QByteArrayView rest = bytes.view(offset, bytes.size() - offset);
  const qsizetype end = rest.indexOf('\0');
  if (end < 0) return std::nullopt;
  return decodeAnsi(rest.first(end));
}

// A NUL-terminated UTF-16LE string at offset that ends inside bytes.
std::optional<QString> unicodeStringAt(const Bytes& bytes, qint64 offset) {
  for (qint64 end = offset; bytes.holds(end, 2); end += 2) {
    if (*bytes.u16(end) == 0) return decodeUtf16(bytes, offset, (end - offset) / 2);
  }
  return std::nullopt;
}

// A structure that starts with its own 32-bit size: it must be at least minSize and
// lie wholly inside bytes.
bool sizedStructureFits(const Bytes& bytes, qint64 offset, quint32 minSize) {
  const std::optional<quint32> size = bytes.u32(offset);
  return size && *size >= minSize && bytes.holds(offset, *size);
}

// The item IDs one after the other, each with its 16-bit size, closed by a zero size
// at the very end.
bool idListConsistent(const Bytes& list) {
  qint64 at = 0;
  while (const std::optional<quint32> itemSize = list.u16(at)) {
    if (*itemSize == 0) return at + 2 == list.size();
    if (*itemSize < 2 || !list.holds(at, *itemSize)) return false;
    at += *itemSize;
  }
  return false;
}

struct LinkInfoPaths {
  QString localBasePath;
  QString commonPathSuffix;
};

std::optional<LinkInfoPaths> parseLinkInfo(const Bytes& info) {
  const std::optional<quint32> headerSize = info.u32(4);
  const std::optional<quint32> flags = info.u32(8);
  const std::optional<quint32> volumeIdOffset = info.u32(12);
  const std::optional<quint32> localOffset = info.u32(16);
  const std::optional<quint32> networkOffset = info.u32(20);
  const std::optional<quint32> suffixOffset = info.u32(24);
  if (!headerSize || !flags || !volumeIdOffset || !localOffset || !networkOffset || !suffixOffset) {
    return std::nullopt;
  }
  const bool unicodeOffsets = *headerSize >= kLinkInfoUnicodeHeaderSize;
  if ((*headerSize != kLinkInfoMinHeaderSize && !unicodeOffsets) || !info.holds(0, *headerSize)) {
    return std::nullopt;
  }
  // Every part lies after the header.
  const auto partAt = [&](quint32 offset) { return offset >= *headerSize && info.holds(offset, 1); };

  LinkInfoPaths paths;
  if (*flags & VolumeIdAndLocalBasePath) {
    if (!partAt(*volumeIdOffset) || !sizedStructureFits(info, *volumeIdOffset, kVolumeIdMinSize) ||
        !partAt(*localOffset)) {
      return std::nullopt;
    }
    const std::optional<QString> local = ansiStringAt(info, *localOffset);
    if (!local) return std::nullopt;
    paths.localBasePath = *local;
  }
  if ((*flags & CommonNetworkRelativeLinkAndPathSuffix) &&
      (!partAt(*networkOffset) || !sizedStructureFits(info, *networkOffset, kNetworkLinkMinSize))) {
    return std::nullopt;
  }
  if (!partAt(*suffixOffset)) return std::nullopt;
  const std::optional<QString> suffix = ansiStringAt(info, *suffixOffset);
  if (!suffix) return std::nullopt;
  paths.commonPathSuffix = *suffix;

  if (unicodeOffsets) {
    // Inside the header, whose size was checked above.
    const quint32 localUnicodeOffset = info.u32(28).value_or(0);
    const quint32 suffixUnicodeOffset = info.u32(32).value_or(0);
    // The Unicode forms, when given, are the exact ones; the ANSI forms may have lost
    // characters to the code page.
    for (auto [offset, path] : {std::pair{localUnicodeOffset, &paths.localBasePath},
                                std::pair{suffixUnicodeOffset, &paths.commonPathSuffix}}) {
      if (offset == 0) continue;
      if (!partAt(offset)) return std::nullopt;
      const std::optional<QString> text = unicodeStringAt(info, offset);
      if (!text) return std::nullopt;
      *path = *text;
    }
  }
  return paths;
}

struct ParsedLink {
  std::optional<LinkInfoPaths> linkInfo;
  QString relativePath;
};

std::optional<ParsedLink> parseLink(const Bytes& bytes) {
  if (bytes.u32(0) != kHeaderSize || !bytes.equals(4, QByteArrayView(kLinkClsid, 16))) {
    return std::nullopt;
  }
  const std::optional<quint32> flags = bytes.u32(20);
  if (!flags || !bytes.holds(0, kHeaderSize)) return std::nullopt;
  qint64 at = kHeaderSize;
  ParsedLink link;

  if (*flags & HasLinkTargetIdList) {
    const std::optional<quint32> listSize = bytes.u16(at);
    if (!listSize || !bytes.holds(at + 2, *listSize) || !idListConsistent(bytes.slice(at + 2, *listSize))) {
      return std::nullopt;
    }
    at += 2 + *listSize;
  }

  if (*flags & HasLinkInfo) {
    const std::optional<quint32> infoSize = bytes.u32(at);
    if (!infoSize || *infoSize < kLinkInfoMinHeaderSize || !bytes.holds(at, *infoSize)) {
      return std::nullopt;
    }
    link.linkInfo = parseLinkInfo(bytes.slice(at, *infoSize));
    if (!link.linkInfo) return std::nullopt;
    if (*flags & ForceNoLinkInfo) link.linkInfo.reset();
    at += *infoSize;
  }

  // The count is of UTF-16 units, or of bytes in the ANSI form (a character of a
  // double-byte code page takes two).
  const qint64 unitBytes = (*flags & IsUnicode) ? 2 : 1;
  for (const LinkFlag stringFlag : {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation}) {
    if (!(*flags & stringFlag)) continue;
    const std::optional<quint32> count = bytes.u16(at);
    if (!count || !bytes.holds(at + 2, *count * unitBytes)) return std::nullopt;
    if (stringFlag == HasRelativePath) {
      link.relativePath =
          unitBytes == 2 ? decodeUtf16(bytes, at + 2, *count) : decodeAnsi(bytes.view(at + 2, *count));
    }
    at += 2 + *count * unitBytes;
  }

  // Extra data blocks up to the terminal block (a size below 4); a file may also end
  // right after its strings.
  while (at < bytes.size()) {
    const std::optional<quint32> blockSize = bytes.u32(at);
    if (!blockSize) return std::nullopt;
    if (*blockSize < 4) break;
    if (*blockSize < kExtraDataMinSize || !bytes.holds(at, *blockSize)) return std::nullopt;
    at += *blockSize;
  }
  return link;
}

QString nativeSeparators(QString path) { return path.replace(u'\\', u'/'); }

}  // namespace

QString parseShellLinkTarget(const QByteArray& bytes, const QString& linkFolder) {
  const std::optional<ParsedLink> link = parseLink(Bytes(bytes));
  if (!link) return {};
  QString relative;
  if (!link->relativePath.isEmpty()) {
    relative = nativeSeparators(link->relativePath);
    relative = QDir::cleanPath(
        relative.startsWith(u'/') || linkFolder.isEmpty() ? relative : linkFolder + u'/' + relative);
  }
  if (link->linkInfo && !link->linkInfo->localBasePath.isEmpty()) {
    const QString local = nativeSeparators(link->linkInfo->localBasePath + link->linkInfo->commonPathSuffix);
    // A link made on another system names a drive that is not here; its relative path
    // still finds the file when the folders were copied together.
    if (!relative.isEmpty() && !pathExists(local) && pathExists(relative)) return relative;
    return local;
  }
  return relative;
}

QString shellLinkTarget(const QString& linkPath) {
  const std::optional<QByteArray> bytes = readFile(linkPath, kMaxLinkBytes);
  if (!bytes) return {};
  const qsizetype slash = linkPath.lastIndexOf(u'/');
  const QString folder = slash < 0 ? currentDirectory() : linkPath.left(qMax<qsizetype>(slash, 1));
  return parseShellLinkTarget(*bytes, folder);
}

}  // namespace sonelka::platform
