/*
 * Reads and writes ISO-2022-JP, in which an escape sequence decides how the bytes after it are
 * read. decode walks the bytes with the current set in hand and passes Decoding either a character
 * or a byte to keep, together with its position and set. encode sends text through Encoder, which
 * writes an escape only when the next character needs another set and updates the caller's set as
 * it goes. Both directions reach JIS X 0208 through iconv's EUC-JP, so without those converters
 * kanji are kept as bytes or written as '?'.
 */
#include "platform/files/iso_2022_jp.h"

#include <array>

#include "platform/files/iconv_handle.h"

namespace sonelka::platform::iso2022jp {

namespace {

constexpr char kEscape = '\x1B';
// Indexed by Set, so the order must follow the enum. Each entry is kDesignationLength bytes long,
// the distance decode skips after a match.
constexpr std::array<const char*, 5> kDesignations = {"\x1B(B", "\x1B(J", "\x1B(I", "\x1B$@", "\x1B$B"};

constexpr char32_t kYen = 0xA5;
constexpr char32_t kOverline = 0x203E;
constexpr char32_t kFirstHalfWidthKana = 0xFF61;
constexpr char32_t kLastHalfWidthKana = 0xFF9F;
// The bytes of the JIS X 0201 katakana set.
constexpr unsigned char kFirstKanaByte = 0x21;
// The bytes 0x21 to 0x5F and the characters U+FF61 to U+FF9F are both runs of 63, so a fixed
// offset converts either way: 0x31 is U+FF71.
constexpr unsigned char kLastKanaByte = 0x5F;
constexpr unsigned char kFirstGraphic = 0x21;
constexpr unsigned char kLastGraphic = 0x7E;
// JIS X 0208 is EUC-JP with the high bit of each byte cleared.
constexpr unsigned char kEucHighBit = 0x80;

bool isJis0208(quint8 set) { return set == kJis1978 || set == kJis1983; }

// The set an escape at the start of bytes designates; -1 when it is none of ours.
int designatedSet(QByteArrayView bytes) {
  for (size_t set = 0; set < kDesignations.size(); ++set) {
    if (bytes.startsWith(QByteArrayView(kDesignations[set]))) return static_cast<int>(set);
  }
  return -1;
}

// Whether bytes could still grow into one of the escapes.
bool startsAnEscape(QByteArrayView bytes) {
  // The test runs the other way from designatedSet: a lone ESC or "ESC $" matches as a prefix of
  // an escape, while anything longer than an escape cannot.
  for (const char* escape : kDesignations) {
    if (QByteArrayView(escape).startsWith(bytes)) return true;
  }
  return false;
}

// Writes into the caller's set and buffer by reference, so both must outlive it. The set must be
// the one in force where the output will stand, or the first character may lack its escape.
class Encoder {
 public:
  Encoder(quint8& set, QByteArray& out, bool* held) : set_(set), out_(out), held_(held) {}

  // c and units are the same character, as a code point and as UTF-16. The fixed ranges are tested
  // first, so iconv is asked only about what they leave over.
  void put(char32_t c, QStringView units) {
    // In Roman, "A" needs no escape, but a backslash or tilde does, since 0x5C and 0x7E would read
    // back as yen and overline. A line end after kanji returns to ASCII first.
    if (c < 0x80) {
      // Roman differs from ASCII only in its yen sign and overline.
      if (!(set_ == kRoman && c != 0x5C && c != 0x7E)) to(kAscii);
      out_ += static_cast<char>(c);
    } else if (c == kYen || c == kOverline) {
      to(kRoman);
      out_ += c == kYen ? '\x5C' : '\x7E';
    } else if (c >= kFirstHalfWidthKana && c <= kLastHalfWidthKana) {
      to(kKatakana);
      out_ += static_cast<char>(c - kFirstHalfWidthKana + kFirstKanaByte);
    } else if (const QByteArray pair = jis0208(units); !pair.isEmpty()) {
      // Text already in the 1978 set stays there, so a character added among old ones brings no
      // escape with it.
      if (!isJis0208(set_)) to(kJis1983);
      out_ += pair;
    } else {
      to(kAscii);
      out_ += '?';
      // The flag is only ever cleared here, so a caller that wants an answer sets it to true
      // beforehand.
      if (held_ != nullptr) *held_ = false;
    }
  }
  // No escape is written and set_ stays as it is, so a kept byte comes out just as it was read.
  void putRaw(char byte) { out_ += byte; }

 private:
  void to(quint8 set) {
    if (set_ == set) return;
    out_ += designation(set);
    set_ = set;
  }
  // The character's JIS X 0208 code, when it has one that reads back as itself.
  QByteArray jis0208(QStringView units) {
    // An empty result makes put fall through to '?'.
    if (!toEuc_.valid() || !fromEuc_.valid()) return {};
    const QByteArray utf8 = units.toUtf8();
    QByteArray euc = convertAll(toEuc_, utf8);
    // Two bytes from 0xA1 up are JIS X 0208 in EUC-JP. ASCII takes one byte there, half-width
    // katakana starts with 0x8E and JIS X 0212 takes three bytes.
    if (euc.size() != 2 || static_cast<unsigned char>(euc[0]) < 0xA1 ||
        static_cast<unsigned char>(euc[1]) < 0xA1)
      return {};
    // iconv maps a few characters to a look-alike; those are not held.
    if (convertAll(fromEuc_, euc) != utf8) return {};
    // The hiragana U+3042 is A4 A2 in EUC-JP and goes out as 24 22.
    euc[0] = static_cast<char>(euc[0] & ~kEucHighBit);
    euc[1] = static_cast<char>(euc[1] & ~kEucHighBit);
    return euc;
  }

  quint8& set_;
  QByteArray& out_;
  bool* held_;
  IconvHandle toEuc_{"EUC-JP", "UTF-8"};
  IconvHandle fromEuc_{"UTF-8", "EUC-JP"};
};

}  // namespace

// at() throws std::out_of_range for a number that is no Set.
QByteArray designation(quint8 set) { return kDesignations.at(set); }

bool isDesignation(QByteArrayView bytes) { return designatedSet(bytes) >= 0; }

bool looksLike(QByteArrayView bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  for (qsizetype at = bytes.indexOf(kEscape); at >= 0; at = bytes.indexOf(kEscape, at + 1)) {
    // Comparing with kAscii leaves out both the ASCII escape, which proves nothing, and the -1 of
    // an unknown one.
    if (designatedSet(bytes.sliced(at)) > kAscii) return true;
  }
  return false;
}

// Each byte ends up in a put or a keep, except for the designations themselves and, with cutShort,
// an unfinished tail. Reading starts in ASCII.
void decode(QByteArrayView bytes, bool cutShort, Decoding& decoding) {
  const IconvHandle fromEuc("UTF-8", "EUC-JP");
  quint8 set = kAscii;
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == static_cast<unsigned char>(kEscape)) {
      if (const int designated = designatedSet(bytes.sliced(i)); designated >= 0) {
        set = static_cast<quint8>(designated);
        i += kDesignationLength;
        continue;
      }
      // With more bytes to come, "ESC $" at the end may still become a designation and is left
      // unread. Otherwise only the ESC is kept, and the bytes after it are read in the current
      // set.
      if (cutShort && startsAnEscape(bytes.sliced(i))) break;
      decoding.keep(bytes[i], i, set);
      ++i;
      continue;
    }
    if (c >= 0x80) {
      decoding.keep(bytes[i], i, set);
      ++i;
      continue;
    }
    // Controls and the space are themselves in every set.
    if (c < kFirstGraphic || c > kLastGraphic || set == kAscii) {
      decoding.put(c, i, i + 1, set);
      ++i;
      continue;
    }
    if (set == kRoman) {
      decoding.put(c == 0x5C ? kYen : c == 0x7E ? kOverline : char32_t{c}, i, i + 1, set);
      ++i;
      continue;
    }
    if (set == kKatakana) {
      if (c <= kLastKanaByte) {
        decoding.put(kFirstHalfWidthKana + (c - kFirstKanaByte), i, i + 1, set);
      } else {
        decoding.keep(bytes[i], i, set);
      }
      ++i;
      continue;
    }
    // A JIS X 0208 pair.
    if (i + 1 == n && cutShort) break;
    // A missing second byte counts as 0 and fails the range test. Only the first byte is then
    // kept, so a line end or escape that follows half a character is still read as itself.
    const unsigned char second = i + 1 < n ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (second < kFirstGraphic || second > kLastGraphic) {
      decoding.keep(bytes[i], i, set);
      ++i;
      continue;
    }
    const char euc[] = {static_cast<char>(c | kEucHighBit), static_cast<char>(second | kEucHighBit)};
    const QByteArray utf8 = fromEuc.valid() ? convertAll(fromEuc, QByteArrayView(euc, 2)) : QByteArray();
    // Both bytes are in range but name no character. Keeping them together leaves the next pair
    // aligned.
    if (utf8.isEmpty()) {
      decoding.keep(bytes[i], i, set);
      decoding.keep(bytes[i + 1], i + 1, set);
    } else {
      decoding.put(QString::fromUtf8(utf8), i, i + 2, set);
    }
    i += 2;
  }
  decoding.finalSet = set;
}

void encode(QStringView text, quint8& set, QByteArray& out, bool* held) {
  Encoder encoder(set, out, held);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text[i];
    // A surrogate pair is taken as one character; a lone half goes on as a single unit.
    const bool pair = unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    // A unit in this range stands for a byte that could not be read, and subtracting the base
    // gives that byte back.
    if (!pair && unit.unicode() >= kKeptByteBase && unit.unicode() <= kKeptByteBase + 0xFF) {
      encoder.putRaw(static_cast<char>(unit.unicode() - kKeptByteBase));
      continue;
    }
    const char32_t c = pair ? QChar::surrogateToUcs4(unit, text[i + 1]) : unit.unicode();
    encoder.put(c, text.sliced(i, pair ? 2 : 1));
    if (pair) ++i;
  }
}

}  // namespace sonelka::platform::iso2022jp
