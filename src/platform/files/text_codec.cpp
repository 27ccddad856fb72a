#include "platform/files/text_codec.h"

#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/files/decoding.h"
#include "platform/files/encoding_guess.h"
#include "platform/files/iconv_handle.h"
#include "platform/files/iso_2022_jp.h"

namespace sonelka::platform {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
constexpr char kUnheldReplacement = '?';
// The longest code of the iconv encodings read here (EUC-JP's JIS X 0212, 3 bytes).
constexpr size_t kLongestCode = 4;

// The Japanese encodings other than UTF-8, in the order that wins a tie: the Windows
// code page first, as most old texts come from there.
constexpr std::array kJapaneseEncodings = {TextEncoding::Cp932, TextEncoding::EucJp,
                                           TextEncoding::ShiftJis2004, TextEncoding::EucJis2004};

// The encodings iconv reads and writes for us; UTF-8, UTF-16 and ISO-2022-JP are our own.
const char* iconvName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::EucJp:
      return "EUC-JP";
    case TextEncoding::EucJis2004:
      return "EUC-JISX0213";
    case TextEncoding::ShiftJis2004:
      return "SHIFT_JISX0213";
    case TextEncoding::Cp932:
    case TextEncoding::Iso2022Jp:
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16LeWithBom:
    case TextEncoding::Utf16BeWithBom:
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
      break;
    case TextEncoding::Gb18030:
      return "GB18030";
    case TextEncoding::Big5:
      return "CP950";  // Big5 as Windows writes it
    case TextEncoding::EucKr:
      return "CP949";  // EUC-KR and the Windows additions to it
  }
  return "CP932";
}

const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

// The BOM a file in encoding starts with, "" for none.
QByteArray bomOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8WithBom:
      return kUtf8Bom;
    case TextEncoding::Utf16LeWithBom:
      return kUtf16LeBom;
    case TextEncoding::Utf16BeWithBom:
      return kUtf16BeBom;
    default:
      break;
  }
  return {};
}

bool isUtf8(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8WithBom;
}

bool isUtf16(TextEncoding encoding) {
  return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16LeWithBom ||
         encoding == TextEncoding::Utf16BeWithBom;
}

bool isBigEndian(TextEncoding encoding) { return encoding == TextEncoding::Utf16BeWithBom; }

// An ASCII character as encoding writes it (a CR, an LF).
QByteArray asciiIn(char c, TextEncoding encoding) {
  if (!isUtf16(encoding)) return QByteArray(1, c);
  const char big[] = {'\0', c};
  const char little[] = {c, '\0'};
  return QByteArray(isBigEndian(encoding) ? big : little, 2);
}

// Writes what a stateful conversion still holds: a character kept back in case a
// combining mark follows.
void finishConversion(const IconvHandle& cd, QByteArray& out) {
  constexpr qsizetype kRoom = 16;
  const qsizetype used = out.size();
  out.resize(used + kRoom);
  char* dst = out.data() + used;
  size_t room = kRoom;
  iconv(cd.get(), nullptr, nullptr, &dst, &room);
  out.truncate(dst - out.data());
}

bool isKeptByte(QStringView text, qsizetype at) {
  const char16_t c = text.at(at).unicode();
  return c >= kKeptByteBase && c <= kKeptByteBase + 0xFF && (at == 0 || !text.at(at - 1).isHighSurrogate());
}

// The length of the well-formed UTF-8 sequence at bytes[at] (the Unicode standard's
// table 3-7: no overlong forms, no surrogates, nothing past U+10FFFF), 0 when none
// starts there; *partial tells that the bytes end inside what could still become one.
qsizetype wellFormedLength(QByteArrayView bytes, qsizetype at, bool* partial) {
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  *partial = false;
  if (lead < 0x80) return 1;
  qsizetype length = 0;
  unsigned char low = 0x80, high = 0xBF;  // of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (qsizetype i = 1; i < length; ++i) {
    if (at + i == bytes.size()) {
      *partial = true;
      return 0;
    }
    const unsigned char c = byte(at + i);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

char32_t utf8CodePoint(QByteArrayView sequence) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(sequence[0]) & kLeadBits[sequence.size()];
  for (qsizetype i = 1; i < sequence.size(); ++i)
    c = (c << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  return c;
}

// UTF-8 read strictly: iconv's decoder takes sequences past U+10FFFF, which would then
// turn into U+FFFD, and QStringDecoder does not say where its errors are.
void decodeUtf8(QByteArrayView bytes, bool cutShort, Decoding& decoding) {
  qsizetype at = 0;
  while (at < bytes.size()) {
    bool partial = false;
    const qsizetype length = wellFormedLength(bytes, at, &partial);
    if (length > 0) {
      decoding.put(utf8CodePoint(bytes.sliced(at, length)), at, at + length);
      at += length;
    } else if (partial && cutShort) {
      break;
    } else {
      decoding.keep(bytes[at], at);
      ++at;
    }
  }
}

// UTF-16 read a unit at a time: a lone surrogate keeps both its bytes, so that the units
// after it stay in step, and an odd last byte is kept.
void decodeUtf16(QByteArrayView bytes, bool bigEndian, bool cutShort, Decoding& decoding) {
  const auto unit = [&](qsizetype at) {
    const auto byte = [&](qsizetype i) {
      return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    };
    return static_cast<char16_t>(bigEndian ? byte(at) << 8 | byte(at + 1) : byte(at + 1) << 8 | byte(at));
  };
  qsizetype at = 0;
  while (at + 1 < bytes.size()) {
    const char16_t c = unit(at);
    if (QChar::isHighSurrogate(c)) {
      if (at + 4 > bytes.size() && cutShort) return;
      if (at + 4 <= bytes.size() && QChar::isLowSurrogate(unit(at + 2))) {
        decoding.put(QChar::surrogateToUcs4(c, unit(at + 2)), at, at + 4);
        at += 4;
        continue;
      }
    }
    if (QChar::isSurrogate(c)) {
      decoding.keep(bytes[at], at);
      decoding.keep(bytes[at + 1], at + 1);
    } else {
      decoding.put(char32_t{c}, at, at + 2);
    }
    at += 2;
  }
  if (at < bytes.size() && !cutShort) decoding.keep(bytes[at], at);
}

// One code at a time, so that each character's bytes are known.
void decodeCodesWith(const IconvHandle& cd, QByteArrayView bytes, bool cutShort, Decoding& decoding) {
  QByteArray utf8(static_cast<qsizetype>(kLongestCode) * 8, Qt::Uninitialized);
  qsizetype at = 0;
  while (at < bytes.size()) {
    const size_t left = static_cast<size_t>(bytes.size() - at);
    size_t take = 1;
    int error = 0;
    size_t produced = 0;
    while (true) {
      char* in = const_cast<char*>(bytes.data() + at);
      size_t inLeft = take;
      char* out = utf8.data();
      size_t room = static_cast<size_t>(utf8.size());
      if (iconv(cd.get(), &in, &inLeft, &out, &room) != static_cast<size_t>(-1)) {
        produced = static_cast<size_t>(out - utf8.data());
        error = 0;
        break;
      }
      error = errno;
      if (error != EINVAL || take == left || take == kLongestCode) break;
      ++take;
    }
    if (error == 0) {
      decoding.put(QString::fromUtf8(utf8.constData(), static_cast<qsizetype>(produced)), at,
                   at + static_cast<qsizetype>(take));
      at += static_cast<qsizetype>(take);
      continue;
    }
    if (error == EINVAL && take == left && cutShort) break;
    decoding.keep(bytes[at], at);
    ++at;
    cd.reset();
  }
}

void decodeRunsWith(const IconvHandle& cd, QByteArrayView bytes, bool cutShort, Decoding& decoding) {
  const char* src = bytes.data();
  size_t left = static_cast<size_t>(bytes.size());
  QByteArray utf8;
  while (const int error = convertSome(cd, src, left, utf8)) {
    if (error == EINVAL && cutShort) break;
    decoding.text += QString::fromUtf8(utf8);
    utf8.clear();
    decoding.keep(*src, src - bytes.data());
    ++src;
    --left;
    cd.reset();
  }
  finishConversion(cd, utf8);
  decoding.text += QString::fromUtf8(utf8);
}

// bytes in encoding, each byte that cannot be decoded kept; cutShort leaves out a
// character cut off at the end; withSpans records where each character came from.
Decoding decodeWith(TextEncoding encoding, QByteArrayView bytes, bool cutShort, bool withSpans = false) {
  Decoding decoding(withSpans);
  if (isUtf8(encoding)) {
    decodeUtf8(bytes, cutShort, decoding);
  } else if (isUtf16(encoding)) {
    decodeUtf16(bytes, isBigEndian(encoding), cutShort, decoding);
  } else if (encoding == TextEncoding::Iso2022Jp) {
    iso2022jp::decode(bytes, cutShort, decoding);
  } else if (const IconvHandle cd("UTF-8", iconvName(encoding)); !cd.valid()) {
    for (qsizetype at = 0; at < bytes.size(); ++at) decoding.keep(bytes[at], at);
  } else if (withSpans) {
    decodeCodesWith(cd, bytes, cutShort, decoding);
  } else {
    decodeRunsWith(cd, bytes, cutShort, decoding);
  }
  return decoding;
}

size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Appends run (no kept bytes in it) in encoding, which iconv writes; clears *held when a
// character of it cannot be written or would read back as another.
void encodeRunWithIconv(QStringView run, TextEncoding encoding, QByteArray& out, bool* held) {
  if (run.isEmpty()) return;
  const IconvHandle cd(iconvName(encoding), "UTF-8");
  const QByteArray utf8 = run.toUtf8();
  QByteArray bytes;
  if (!cd.valid()) {
    *held = false;
    return;
  }
  const char* src = utf8.constData();
  size_t left = static_cast<size_t>(utf8.size());
  bool clean = true;
  while (convertSome(cd, src, left, bytes) != 0) {
    clean = false;
    bytes += kUnheldReplacement;
    const size_t skip = qMin(left, utf8SequenceLength(static_cast<unsigned char>(*src)));
    src += skip;
    left -= skip;
    cd.reset();
  }
  finishConversion(cd, bytes);
  // iconv maps some characters to a look-alike (U+00A5 to 0x5C in CP932, U+301C to
  // 0x8160); only a run that reads back unchanged was held exactly.
  if (!clean || decodeWith(encoding, bytes, false).text != run) *held = false;
  out += bytes;
}

QString lineEndText(LineEnd lineEnd) {
  switch (lineEnd) {
    case LineEnd::Lf:
      return QStringLiteral("\n");
    case LineEnd::Cr:
      return QStringLiteral("\r");
    case LineEnd::CrLf:
      break;
  }
  return QStringLiteral("\r\n");
}

// Appends run (no kept bytes in it) in UTF-16; clears *held for a lone surrogate, which
// would read back as two kept bytes.
void encodeRunInUtf16(QStringView run, bool bigEndian, QByteArray& out, bool* held) {
  if (!run.isValidUtf16()) *held = false;
  for (const QChar unit : run) {
    const char16_t c = unit.unicode();
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
}

// Appends text ('\n' line ends) in encoding with lineEnd, no BOM, kept bytes as they
// were; for ISO-2022-JP from set on, which becomes the set it ends in.
void encodeBody(QStringView text, TextEncoding encoding, LineEnd lineEnd, quint8& set, QByteArray& out,
                bool* held) {
  QString withLineEnds = text.toString();
  if (lineEnd != LineEnd::Lf) withLineEnds.replace(u'\n', lineEndText(lineEnd));
  if (encoding == TextEncoding::Iso2022Jp) {
    iso2022jp::encode(withLineEnds, set, out, held);
    return;
  }
  qsizetype runStart = 0;
  for (qsizetype i = 0; i <= withLineEnds.size(); ++i) {
    const bool end = i == withLineEnds.size();
    if (!end && !isKeptByte(withLineEnds, i)) continue;
    const QStringView run = QStringView(withLineEnds).sliced(runStart, i - runStart);
    if (isUtf8(encoding)) {
      QStringEncoder utf8(QStringConverter::Utf8);
      out += utf8.encode(run);
      if (utf8.hasError()) *held = false;  // lone surrogates
    } else if (isUtf16(encoding)) {
      encodeRunInUtf16(run, isBigEndian(encoding), out, held);
    } else {
      encodeRunWithIconv(run, encoding, out, held);
    }
    if (!end) out += static_cast<char>(withLineEnds.at(i).unicode() - kKeptByteBase);
    runStart = i + 1;
  }
}

// Where bytes written afresh meet kept ones at, a CR on one side and an LF on the other
// (escapes between them change no character) would read as one line end: the CR
// becomes a CR LF.
void keepLineEndsApart(QByteArray& bytes, qsizetype at, TextEncoding encoding) {
  const bool escapes = encoding == TextEncoding::Iso2022Jp;
  const auto isEscape = [&](qsizetype from) {
    return escapes && from >= 0 && iso2022jp::isDesignation(QByteArrayView(bytes).sliced(from));
  };
  qsizetype before = at;
  while (before >= iso2022jp::kDesignationLength && isEscape(before - iso2022jp::kDesignationLength))
    before -= iso2022jp::kDesignationLength;
  qsizetype after = at;
  while (after < bytes.size() && isEscape(after)) after += iso2022jp::kDesignationLength;
  const QByteArray lf = asciiIn('\n', encoding);
  if (QByteArrayView(bytes).first(before).endsWith(asciiIn('\r', encoding)) &&
      QByteArrayView(bytes).sliced(after).startsWith(lf))
    bytes.insert(before, lf);
}

std::optional<QString> validUtf8(QByteArrayView bytes, bool cutShort) {
  Decoding decoding;
  decodeUtf8(bytes, cutShort, decoding);
  if (decoding.keptBytes > 0) return std::nullopt;
  return std::move(decoding.text);
}

// A 7-bit text that switches to a set of ISO-2022-JP beyond ASCII.
std::optional<QString> iso2022Jp(QByteArrayView bytes, bool cutShort) {
  if (!iso2022jp::looksLike(bytes)) return std::nullopt;
  return decodeWith(TextEncoding::Iso2022Jp, bytes, cutShort).text;
}

// Turns CR LF, lone CR and lone LF into '\n', a CR LF's spans into one; returns the
// first kind met.
LineEnd normaliseLineEnds(QString& text, std::vector<ByteSpan>* spans = nullptr) {
  std::optional<LineEnd> first;
  const qsizetype n = text.size();
  QChar* data = text.data();
  qsizetype out = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = data[i];
    if (spans != nullptr) (*spans)[static_cast<size_t>(out)] = (*spans)[static_cast<size_t>(i)];
    if (c == u'\r') {
      const bool crlf = i + 1 < n && data[i + 1] == u'\n';
      if (!first) first = crlf ? LineEnd::CrLf : LineEnd::Cr;
      if (crlf) {
        ++i;
        if (spans != nullptr) (*spans)[static_cast<size_t>(out)].end = (*spans)[static_cast<size_t>(i)].end;
      }
      data[out++] = u'\n';
    } else {
      if (c == u'\n' && !first) first = LineEnd::Lf;
      data[out++] = c;
    }
  }
  text.truncate(out);
  if (spans != nullptr) spans->resize(static_cast<size_t>(out));
  return first.value_or(LineEnd::CrLf);
}

DecodedText normalised(QString text, TextEncoding encoding) {
  DecodedText decoded;
  decoded.text = std::move(text);
  decoded.encoding = encoding;
  decoded.lineEnd = normaliseLineEnds(decoded.text);
  return decoded;
}

// bytes read as encoding with '\n' line ends and the spans of its characters.
Decoding spannedText(const QByteArray& bytes, TextEncoding encoding) {
  const QByteArray ownBom = bomOf(encoding);
  const qsizetype bom = !ownBom.isEmpty() && bytes.startsWith(ownBom) ? ownBom.size() : 0;
  Decoding decoding = decodeWith(encoding, QByteArrayView(bytes).sliced(bom), false, true);
  for (ByteSpan& span : decoding.spans) {
    span.start += bom;
    span.end += bom;
  }
  normaliseLineEnds(decoding.text, &decoding.spans);
  return decoding;
}

// Reading drops one leading BOM; a text that itself begins with U+FEFF is written
// after a BOM so that it reads back whole. That BOM, "" when none is needed.
QByteArray bomForBomCharacter(QStringView text, TextEncoding encoding) {
  if (!text.startsWith(QChar(0xFEFF))) return {};
  if (isUtf8(encoding)) return kUtf8Bom;
  if (isUtf16(encoding)) return isBigEndian(encoding) ? kUtf16BeBom : kUtf16LeBom;
  return {};
}

}  // namespace

DecodedText decodeText(const QByteArray& bytes) {
  const bool hasBom = bytes.startsWith(kUtf8Bom);
  const QByteArrayView body = hasBom ? QByteArrayView(bytes).sliced(kUtf8Bom.size()) : bytes;
  if (std::optional<QString> utf8 = validUtf8(body, false)) {
    return normalised(std::move(*utf8), hasBom ? TextEncoding::Utf8WithBom : TextEncoding::Utf8);
  }
  QString text = decodeWith(TextEncoding::Cp932, bytes, false).text;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (isKeptByte(text, i)) text[i] = QChar::ReplacementCharacter;
  }
  return normalised(std::move(text), TextEncoding::Cp932);
}

DecodedText decodeUserText(const QByteArray& bytes, bool cutShort) {
  const bool hasBom = bytes.startsWith(kUtf8Bom);
  if (hasBom) {
    if (std::optional<QString> utf8 = validUtf8(QByteArrayView(bytes).sliced(kUtf8Bom.size()), cutShort)) {
      return normalised(std::move(*utf8), TextEncoding::Utf8WithBom);
    }
  }
  if (std::optional<QString> jis = iso2022Jp(bytes, cutShort))
    return normalised(std::move(*jis), TextEncoding::Iso2022Jp);
  if (std::optional<QString> utf8 = validUtf8(bytes, cutShort))
    return normalised(std::move(*utf8), TextEncoding::Utf8);

  // Broken UTF-8 is UTF-8 with a few bad bytes when the bytes of its characters beyond
  // ASCII are many more than those: another encoding read as UTF-8 leaves about a bad
  // byte for every byte of the characters it happens to form, while UTF-8 read as
  // EUC-JIS-2004 may leave none.
  Decoding utf8 = decodeWith(TextEncoding::Utf8, bytes, cutShort);
  const qsizetype beyondAscii = std::count_if(bytes.cbegin(), bytes.cend(),
                                              [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
                                utf8.keptBytes;
  if (beyondAscii > 2 * utf8.keptBytes) return normalised(std::move(utf8.text), TextEncoding::Utf8);

  // The readings with the fewest bytes left undecoded (none, for a text valid in them).
  std::vector<Reading> readings;
  qsizetype fewest = bytes.size() + 1;
  const auto consider = [&](TextEncoding encoding) {
    Decoding decoded = decodeWith(encoding, bytes, cutShort);
    if (decoded.keptBytes > fewest) return;
    if (decoded.keptBytes < fewest) readings.clear();
    fewest = decoded.keptBytes;
    readings.push_back({encoding, std::move(decoded.text)});
  };
  for (const TextEncoding encoding : kJapaneseEncodings) consider(encoding);
  if (fewest > 0) consider(TextEncoding::Utf8);
  Reading& chosen = readings[static_cast<size_t>(chooseReading(bytes, readings))];
  return normalised(std::move(chosen.text), chosen.encoding);
}

QString decodeTextAs(const QByteArray& bytes, TextEncoding encoding) {
  QByteArrayView body = bytes;
  const QByteArray bom = bomOf(encoding);
  if (!bom.isEmpty() && body.startsWith(bom)) body = body.sliced(bom.size());
  return normalised(decodeWith(encoding, body, false).text, encoding).text;
}

DecodedText decodeUserTextAs(const QByteArray& bytes, TextEncoding asked, bool cutShort) {
  TextEncoding encoding = asked;
  if (isUtf8(asked)) {
    encoding = bytes.startsWith(kUtf8Bom) ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
  } else if (isUtf16(asked)) {
    encoding = bytes.startsWith(kUtf16LeBom)   ? TextEncoding::Utf16LeWithBom
               : bytes.startsWith(kUtf16BeBom) ? TextEncoding::Utf16BeWithBom
                                               : TextEncoding::Utf16Le;
  }
  const QByteArrayView body = QByteArrayView(bytes).sliced(bomOf(encoding).size());
  return normalised(decodeWith(encoding, body, cutShort).text, encoding);
}

QString encodingFamilyName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16LeWithBom:
    case TextEncoding::Utf16BeWithBom:
      return QStringLiteral("UTF-16");
    default:
      break;
  }
  return encodingName(encoding);
}

std::optional<TextEncoding> askableEncodingNamed(const QString& name) {
  for (const TextEncoding encoding : kAskableEncodings) {
    if (encodingFamilyName(encoding) == name) return encoding;
  }
  return std::nullopt;
}

QStringList decodeLines(const QByteArray& bytes) {
  const QString text = decodeText(bytes).text;
  if (text.isEmpty()) return {};
  QStringList lines = text.split(u'\n');
  if (text.endsWith(u'\n')) lines.removeLast();
  return lines;
}

QByteArray encodeText(const QString& text, TextEncoding encoding, LineEnd lineEnd, bool* lossless) {
  bool held = true;
  QByteArray bytes = bomOf(encoding);
  if (bytes.isEmpty()) bytes = bomForBomCharacter(text, encoding);
  quint8 set = iso2022jp::kAscii;
  encodeBody(text, encoding, lineEnd, set, bytes, &held);
  if (set != iso2022jp::kAscii) bytes += iso2022jp::designation(iso2022jp::kAscii);
  if (lossless != nullptr) *lossless = held;
  return bytes;
}

QByteArray editedBytes(const QByteArray& bytes, TextEncoding encoding, LineEnd lineEnd, const QString& text,
                       bool* lossless) {
  if (bytes.isEmpty()) return encodeText(text, encoding, lineEnd, lossless);
  const Decoding old = spannedText(bytes, encoding);
  const QString& was = old.text;
  const qsizetype n = was.size();
  const qsizetype m = text.size();
  const auto span = [&](qsizetype i) { return old.spans[static_cast<size_t>(i)]; };
  // Never between the units of one code.
  const auto boundary = [&](qsizetype i) { return i == 0 || i == n || span(i).start != span(i - 1).start; };
  qsizetype same = 0;
  while (same < n && same < m && was[same] == text[same]) ++same;
  while (!boundary(same)) --same;
  qsizetype sameAtEnd = 0;
  while (sameAtEnd < n - same && sameAtEnd < m - same && was[n - 1 - sameAtEnd] == text[m - 1 - sameAtEnd])
    ++sameAtEnd;
  while (!boundary(n - sameAtEnd)) --sameAtEnd;

  // The bytes before the first character (a BOM, escapes) stay with the head.
  const qsizetype headEnd = same > 0 ? span(same - 1).end : n > 0 ? span(0).start : bytes.size();
  quint8 set = same > 0 ? span(same - 1).set : n > 0 ? span(0).set : old.finalSet;
  QByteArray out = bytes.first(headEnd);
  const QStringView middle = QStringView(text).sliced(same, m - sameAtEnd - same);
  if (headEnd == 0) out += bomForBomCharacter(middle, encoding);
  bool held = true;
  const qsizetype middleStart = out.size();
  encodeBody(middle, encoding, lineEnd, set, out, &held);
  // The tail: the unchanged characters at the end and the escapes after the last one.
  const qsizetype tailStart = sameAtEnd > 0 ? span(n - sameAtEnd).start
                              : n > 0       ? span(n - 1).end
                                            : bytes.size();
  if (sameAtEnd > 0 && set != span(n - sameAtEnd).set) {
    out += iso2022jp::designation(span(n - sameAtEnd).set);
  } else if (tailStart == bytes.size() && set != old.finalSet && set != iso2022jp::kAscii) {
    out += iso2022jp::designation(iso2022jp::kAscii);
  }
  const qsizetype middleEnd = out.size();
  out += QByteArrayView(bytes).sliced(tailStart);
  keepLineEndsApart(out, middleEnd, encoding);
  if (!middle.isEmpty()) keepLineEndsApart(out, middleStart, encoding);
  if (lossless != nullptr) *lossless = held;
  return out;
}

bool holdsKeptBytes(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (isKeptByte(text, i)) return true;
  }
  return false;
}

QString withoutKeptBytes(QStringView text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isKeptByte(text, i)) result += text.at(i);
  }
  return result;
}

QString encodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Cp932:
      return QStringLiteral("Shift_JIS");
    case TextEncoding::EucJp:
      return QStringLiteral("EUC-JP");
    case TextEncoding::EucJis2004:
      return QStringLiteral("EUC-JIS-2004");
    case TextEncoding::ShiftJis2004:
      return QStringLiteral("Shift_JIS-2004");
    case TextEncoding::Iso2022Jp:
      return QStringLiteral("ISO-2022-JP");
    case TextEncoding::Gb18030:
      return QStringLiteral("GB18030");
    case TextEncoding::Big5:
      return QStringLiteral("Big5");
    case TextEncoding::EucKr:
      return QStringLiteral("EUC-KR");
    case TextEncoding::Utf16Le:
      return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16LeWithBom:
      return QStringLiteral("UTF-16");
    case TextEncoding::Utf16BeWithBom:
      return QStringLiteral("UTF-16BE");
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
      break;
  }
  return QStringLiteral("UTF-8");
}
QByteArray encodeLines(const QStringList& lines) {
  QByteArray bytes;
  if (!lines.isEmpty()) bytes = bomForBomCharacter(lines.first(), TextEncoding::Utf8);
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

bool fitsOnOneLine(QStringView text) {
  return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(u'\0'));
}

QByteArray encodeEntryLines(const QStringList& entries) {
  QStringList lines;
  for (const QString& entry : entries) {
    if (fitsOnOneLine(entry)) lines << entry;
  }
  return encodeLines(lines);
}

QByteArray truncateUtf8(const QByteArray& utf8, int maxBytes) {
  if (maxBytes <= 0) return {};
  if (utf8.size() <= maxBytes) return utf8;
  const auto isContinuation = [&](qsizetype i) {
    return (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
  };
  if (!isContinuation(maxBytes)) return utf8.left(maxBytes);
  qsizetype start = maxBytes;
  while (start > 0 && maxBytes - start < 3 && isContinuation(start)) --start;
  const size_t length = utf8SequenceLength(static_cast<unsigned char>(utf8[start]));
  // Cut before the character only when it really is one that crosses the limit;
  // stray continuation bytes of broken text are cut like any other byte.
  if (!isContinuation(start) && start + static_cast<qsizetype>(length) > maxBytes) {
    return utf8.left(start);
  }
  return utf8.left(maxBytes);
}

}  // namespace sonelka::platform
