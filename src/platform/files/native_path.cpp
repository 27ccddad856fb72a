/*
 * Carries paths between the file system's bytes and QString without loss. decodePath turns each
 * byte that is no valid UTF-8 into an escape character, and encodePath turns it back; kernelPath
 * adds the limits a system call sets. displayPath goes one way only: its result is for showing and
 * may no longer name the file.
 */
#include "platform/files/native_path.h"

#include <QStringList>
#include <climits>

#include "platform/files/text_codec.h"

namespace sonelka::platform {

namespace {

// A stray byte b stands as U+EF00 + b; b is never below 0x80, as ASCII is always valid.
constexpr char16_t kEscapeBase = 0xEF00;
constexpr char16_t kFirstEscape = 0xEF80;
constexpr char16_t kLastEscape = 0xEFFF;

bool isEscape(char32_t code) { return code >= kFirstEscape && code <= kLastEscape; }

bool hasEscape(QStringView text) {
  for (const QChar c : text) {
    if (isEscape(c.unicode())) return true;
  }
  return false;
}

}  // namespace

// i must lie within bytes. After a return of 0, code may hold a half-built value and must not be
// used.
int utf8SequenceAt(QByteArrayView bytes, qsizetype i, char32_t& code) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  int length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past Unicode's end. C0 AF would give 0x2F, a
  // second spelling of "/", but falls below the smallest value for two bytes.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

QString decodePath(QByteArrayView bytes) {
  QString text;
  text.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size();) {
    char32_t code = 0;
    const int length = utf8SequenceAt(bytes, i, code);
    // A real U+EF80..U+EFFF is kept as its bytes too, or it would read back as them.
    if (length == 0 || isEscape(code)) {
      // A stray 0x83 becomes U+EF83. A real U+EF80 is the bytes EE BE 80 and becomes three
      // escapes, U+EFEE, U+EFBE and U+EF80, which encodePath turns back into those bytes.
      const int stray = length == 0 ? 1 : length;
      for (int k = 0; k < stray; ++k) {
        text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i + k])));
      }
      i += stray;
      continue;
    }
    // Appended by hand: fromUcs4 would drop a leading U+FEFF as a byte order mark.
    if (QChar::requiresSurrogates(code)) {
      text += QChar(QChar::highSurrogate(code));
      text += QChar(QChar::lowSurrogate(code));
    } else {
      text += QChar(char16_t(code));
    }
    i += length;
  }
  return text;
}

QByteArray encodePath(QStringView path) {
  if (!hasEscape(path)) return path.toUtf8();
  QByteArray bytes;
  bytes.reserve(path.size() * 3);
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t c = path[i].unicode();
    if (!isEscape(c)) continue;
    // The text between two escapes is converted as one run, so a surrogate pair is never split.
    bytes += path.sliced(runStart, i - runStart).toUtf8();
    bytes += static_cast<char>(c - kEscapeBase);
    runStart = i + 1;
  }
  bytes += path.sliced(runStart).toUtf8();
  return bytes;
}

std::optional<QByteArray> kernelPath(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  // The limit applies to the encoded bytes, not to the characters: one kana takes three bytes.
  QByteArray native = encodePath(path);
  // PATH_MAX counts the terminating NUL.
  if (native.contains('\0') || native.size() >= PATH_MAX) return std::nullopt;
  return native;
}

QString displayPath(const QString& path) {
  if (!hasEscape(path)) return path;
  // Each part is decoded by itself, since one path may hold UTF-8 and CP932 names side by side.
  // Parts without an escape stay as they are.
  QStringList parts = path.split(u'/');
  for (QString& part : parts) {
    if (hasEscape(part)) part = decodeText(encodePath(part)).text;
  }
  return parts.join(u'/');
}

}  // namespace sonelka::platform
