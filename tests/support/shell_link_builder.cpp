/*
 * Turns a LinkSpec into the bytes of a Shell Link. buildLink writes a fixed header, whose flags
 * tell a reader which sections follow, and then those sections in the order the format demands;
 * buildLinkInfo makes the one that holds offsets. All numbers go through putU16 and putU32, low
 * byte first.
 */
#include "support/shell_link_builder.h"

#include "platform/files/text_codec.h"

namespace sonelka::testing {

namespace {

using platform::encodeText;
using platform::LineEnd;
using platform::TextEncoding;

void putU16(QByteArray& bytes, quint32 value) {
  bytes += char(value & 0xFF);
  bytes += char((value >> 8) & 0xFF);
}

void putU32(QByteArray& bytes, quint32 value) {
  putU16(bytes, value & 0xFFFF);
  putU16(bytes, value >> 16);
}

// Ends in a 16-bit zero, as LinkInfo needs; buildLink chops those two bytes off for its counted
// strings.
QByteArray utf16z(const QString& text) {
  QByteArray bytes;
  for (const QChar c : text) putU16(bytes, c.unicode());
  putU16(bytes, 0);
  return bytes;
}

QByteArray cp932(const QString& text) { return encodeText(text, TextEncoding::Cp932, LineEnd::CrLf); }

QByteArray buildLinkInfo(const LinkSpec& spec) {
  const bool unicodeHeader = spec.localBasePathUnicode || spec.commonPathSuffixUnicode;
  // Seven 32-bit fields take 0x1C bytes, and the two Unicode offsets raise that to 0x24. The size
  // must be settled before any part is placed, since every offset counts from the start of the
  // header.
  const quint32 headerSize = unicodeHeader ? 0x24 : 0x1C;
  QByteArray body;
  // Appends a part and returns its offset. With the short header the volume lands at 0x1C and,
  // being 0x11 bytes long, puts the local path at 0x2D.
  const auto place = [&](const QByteArray& part) {
    const quint32 offset = headerSize + static_cast<quint32>(body.size());
    body += part;
    return offset;
  };
  quint32 flags = 0, volumeId = 0, local = 0, network = 0, localUnicode = 0, suffixUnicode = 0;
  if (spec.localPath) {
    flags |= 1;
    QByteArray volume;
    putU32(volume, 0x11);        // VolumeIDSize
    putU32(volume, 3);           // DriveType: fixed
    putU32(volume, 0x12345678);  // DriveSerialNumber
    putU32(volume, 0x10);        // VolumeLabelOffset
    volume += '\0';
    volumeId = place(volume);
    local = place(spec.localBasePath + '\0');
  }
  if (spec.network) {
    flags |= 2;
    QByteArray link;
    const QByteArray netName("\\\\server\\share");
    // Five 32-bit fields, the name and its closing zero: 20 + 14 + 1 = 35 bytes.
    putU32(link, 0x14 + static_cast<quint32>(netName.size()) + 1);
    putU32(link, 0);     // CommonNetworkRelativeLinkFlags
    putU32(link, 0x14);  // NetNameOffset
    putU32(link, 0);     // DeviceNameOffset
    putU32(link, 0);     // NetworkProviderType
    network = place(link + netName + '\0');
  }
  // Placed even when the suffix is empty, as a lone zero byte, so its offset always points at a
  // string.
  const quint32 suffix = place(spec.commonPathSuffix + '\0');
  if (spec.localBasePathUnicode) localUnicode = place(utf16z(*spec.localBasePathUnicode));
  if (spec.commonPathSuffixUnicode) suffixUnicode = place(utf16z(*spec.commonPathSuffixUnicode));

  QByteArray info;
  putU32(info, headerSize + static_cast<quint32>(body.size()));
  for (const quint32 field : {headerSize, flags, volumeId, local, network, suffix}) {
    putU32(info, field);
  }
  if (unicodeHeader) {
    putU32(info, localUnicode);
    putU32(info, suffixUnicode);
  }
  return info + body;
}

}  // namespace

QByteArray buildLink(const LinkSpec& spec) {
  // Each bit set here has its section written below under the same condition. Bits from moreFlags
  // go in as they are, with no section added for them.
  quint32 flags = spec.moreFlags;
  if (spec.idList) flags |= 1u << 0;
  if (spec.linkInfo) flags |= 1u << 1;
  if (spec.name) flags |= 1u << 2;
  if (spec.relativePath) flags |= 1u << 3;
  if (spec.workingDir) flags |= 1u << 4;
  if (spec.unicodeStrings) flags |= 1u << 7;

  QByteArray link;
  putU32(link, kLinkHeaderSize);
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  link += QByteArray("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  putU32(link, flags);
  putU32(link, 0x20);                    // FileAttributes: archive
  link += QByteArray(24, '\x01');        // three FILETIMEs
  putU32(link, 1234);                    // FileSize
  putU32(link, 0);                       // IconIndex
  putU32(link, 1);                       // ShowCommand: normal
  // Completes the header: 4 + 16 + 4 + 4 + 24 + 4 + 4 + 4 + 12 = 76 bytes, the size written first.
  link += QByteArray(2 + 2 + 4 + 4, 0);  // HotKey and reserved fields

  if (spec.idList) {
    QByteArray items;
    // The item's size includes its own two bytes, so 18 follow. With the terminator the list is 22
    // bytes, the count written ahead of it.
    putU16(items, 20);
    items += QByteArray(18, '\x1F');
    putU16(items, 0);  // TerminalID
    putU16(link, static_cast<quint32>(items.size()));
    link += items;
  }
  if (spec.linkInfo) link += buildLinkInfo(spec);
  // The strings carry no tag, so a reader tells them apart only by the flags and this order.
  for (const std::optional<QString>& text : {spec.name, spec.relativePath, spec.workingDir}) {
    if (!text) continue;
    // The count is of UTF-16 units, or of bytes in the ANSI form.
    const QByteArray bytes = spec.unicodeStrings ? utf16z(*text).chopped(2) : cp932(*text);
    putU16(link, static_cast<quint32>(spec.unicodeStrings ? text->size() : bytes.size()));
    link += bytes;
  }
  if (spec.extraData) {
    // The block size covers its four fields, 16 bytes, and not the terminator after them.
    putU32(link, 0x10);  // SpecialFolderDataBlock
    putU32(link, 0xA0000005);
    putU32(link, 0x25);
    putU32(link, 0x14);
    putU32(link, 0);  // TerminalBlock
  }
  return link;
}

LinkSpec localLink(const QByteArray& localBasePath) {
  LinkSpec spec;
  spec.linkInfo = true;
  spec.localBasePath = localBasePath;
  return spec;
}

LinkSpec relativeLink(const QString& relativePath) {
  LinkSpec spec;
  spec.relativePath = relativePath;
  return spec;
}

QByteArray shellLinkTo(const QString& targetPath) {
  LinkSpec spec = localLink(targetPath.toUtf8());
  // A Unicode path also switches LinkInfo to the long header.
  spec.localBasePathUnicode = targetPath;
  return buildLink(spec);
}

}  // namespace sonelka::testing
