#include "platform/text_codec.h"

#include <iconv.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/encoding_guess.h"

namespace sonelka::platform {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
constexpr char kUnheldReplacement = '?';
// A byte no decoding could read is held as the lone low surrogate U+DC00 + byte, which
// no decoded character can be (Python's "surrogateescape" does the same).
constexpr char16_t kKeptByteBase = 0xDC00;

// The Japanese encodings other than UTF-8, in the order that wins a tie: the Windows
// code page first, as most old texts come from there.
constexpr std::array kJapaneseEncodings = {TextEncoding::Cp932, TextEncoding::EucJp,
                                           TextEncoding::ShiftJis2004, TextEncoding::EucJis2004};

const char* iconvName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Cp932:
      return "CP932";
    case TextEncoding::EucJp:
      return "EUC-JP";
    case TextEncoding::EucJis2004:
      return "EUC-JISX0213";
    case TextEncoding::ShiftJis2004:
      return "SHIFT_JISX0213";
    case TextEncoding::Iso2022Jp:
      return "ISO-2022-JP";
    case TextEncoding::Gb18030:
      return "GB18030";
    case TextEncoding::Big5:
      return "CP950";  // Big5 as Windows writes it
    case TextEncoding::EucKr:
      return "CP949";  // EUC-KR and the Windows additions to it
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16LeWithBom:
      return "UTF-16LE";
    case TextEncoding::Utf16BeWithBom:
      return "UTF-16BE";
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
      break;
  }
  return "UTF-8";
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

// One iconv conversion descriptor, closed on scope exit.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }
  // Back to the initial shift state, as after a sequence that could not be converted.
  void reset() const { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

// Converts from src on, appending to out, until the input ends or a sequence cannot be
// converted. Returns 0, or EILSEQ / EINVAL (cut off at the end) with src at the sequence.
int convertSome(const IconvHandle& cd, const char*& src, size_t& left, QByteArray& out) {
  char* in = const_cast<char*>(src);
  int error = 0;
  while (left > 0) {
    const qsizetype used = out.size();
    out.resize(used + static_cast<qsizetype>(left) * 4 + 16);
    char* dst = out.data() + used;
    size_t room = static_cast<size_t>(out.size() - used);
    const size_t result = iconv(cd.get(), &in, &left, &dst, &room);
    out.truncate(dst - out.data());
    if (result != static_cast<size_t>(-1)) break;
    if (errno != E2BIG) {
      error = errno;
      break;
    }
  }
  src = in;
  return error;
}

// Writes what a stateful conversion still holds: the shift back to ASCII, a character
// kept back in case a combining mark follows.
void finishConversion(const IconvHandle& cd, QByteArray& out) {
  constexpr qsizetype kRoom = 16;
  const qsizetype used = out.size();
  out.resize(used + kRoom);
  char* dst = out.data() + used;
  size_t room = kRoom;
  iconv(cd.get(), nullptr, nullptr, &dst, &room);
  out.truncate(dst - out.data());
}

QChar keptByte(char byte) {
  return QChar(static_cast<char16_t>(kKeptByteBase + static_cast<unsigned char>(byte)));
}

bool isKeptByte(QStringView text, qsizetype at) {
  const char16_t c = text.at(at).unicode();
  return c >= kKeptByteBase && c <= kKeptByteBase + 0xFF && (at == 0 || !text.at(at - 1).isHighSurrogate());
}

struct Decoding {
  QString text;
  qsizetype keptBytes = 0;  // bytes that could not be decoded
};

// bytes in encoding, each byte that cannot be decoded kept; cutShort leaves out a
// character cut off at the end.
Decoding decodeWith(TextEncoding encoding, QByteArrayView bytes, bool cutShort) {
  Decoding result;
  const IconvHandle cd("UTF-8", iconvName(encoding));
  if (!cd.valid()) {
    for (const char byte : bytes) result.text += keptByte(byte);
    result.keptBytes = bytes.size();
    return result;
  }
  const char* src = bytes.data();
  size_t left = static_cast<size_t>(bytes.size());
  QByteArray utf8;
  while (const int error = convertSome(cd, src, left, utf8)) {
    if (error == EINVAL && cutShort) break;
    result.text += QString::fromUtf8(utf8);
    utf8.clear();
    result.text += keptByte(*src);
    ++result.keptBytes;
    ++src;
    --left;
    cd.reset();
  }
  finishConversion(cd, utf8);
  result.text += QString::fromUtf8(utf8);
  return result;
}

size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Appends run (no kept bytes in it) in encoding; clears *held when a character of it
// cannot be written or would read back as another.
void encodeRun(QStringView run, TextEncoding encoding, QByteArray& out, bool* held) {
  if (run.isEmpty()) return;
  if (isUtf8(encoding)) {
    QStringEncoder utf8(QStringConverter::Utf8);
    out += utf8.encode(run);
    if (utf8.hasError()) *held = false;  // lone surrogates
    return;
  }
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

std::optional<QString> validUtf8(QByteArrayView bytes, bool cutShort) {
  // Stateless: a sequence cut off at the end is an error, not something to wait for.
  QStringDecoder utf8(QStringConverter::Utf8, cutShort ? QStringConverter::Flag::ConvertInitialBom
                                                       : QStringConverter::Flag::Stateless |
                                                             QStringConverter::Flag::ConvertInitialBom);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return std::nullopt;
  return text;
}

// A 7-bit text that switches to a set of ISO-2022-JP and reads as ISO-2022-JP throughout.
std::optional<QString> iso2022Jp(QByteArrayView bytes, bool cutShort) {
  if (!bytes.contains("\x1B$@") && !bytes.contains("\x1B$B") && !bytes.contains("\x1B(J"))
    return std::nullopt;
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) return std::nullopt;
  }
  Decoding decoded = decodeWith(TextEncoding::Iso2022Jp, bytes, cutShort);
  if (decoded.keptBytes > 0) return std::nullopt;
  return std::move(decoded.text);
}

// Turns CR LF, lone CR and lone LF into '\n'; returns the first kind met.
LineEnd normaliseLineEnds(QString& text) {
  std::optional<LineEnd> first;
  const qsizetype n = text.size();
  QChar* data = text.data();
  qsizetype out = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = data[i];
    if (c == u'\r') {
      const bool crlf = i + 1 < n && data[i + 1] == u'\n';
      if (!first) first = crlf ? LineEnd::CrLf : LineEnd::Cr;
      if (crlf) ++i;
      data[out++] = u'\n';
    } else {
      if (c == u'\n' && !first) first = LineEnd::Lf;
      data[out++] = c;
    }
  }
  text.truncate(out);
  return first.value_or(LineEnd::CrLf);
}

DecodedText normalised(QString text, TextEncoding encoding) {
  DecodedText decoded;
  decoded.text = std::move(text);
  decoded.encoding = encoding;
  decoded.lineEnd = normaliseLineEnds(decoded.text);
  return decoded;
}

// Reading drops one leading BOM; a text that itself begins with U+FEFF is written
// after a BOM so that it reads back whole.
bool startsWithBomCharacter(QStringView text) { return text.startsWith(QChar(0xFEFF)); }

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
  // Broken UTF-8 may still be UTF-8 with a few bad bytes.
  if (fewest > 0) consider(TextEncoding::Utf8);
  Reading& chosen = readings[static_cast<size_t>(chooseReading(bytes, readings))];
  return normalised(std::move(chosen.text), chosen.encoding);
}

QString decodeTextAs(const QByteArray& bytes, TextEncoding encoding) {
  QByteArrayView body = bytes;
  const QByteArray bom = bomOf(encoding);
  if (!bom.isEmpty() && body.startsWith(bom)) body = body.sliced(bom.size());
  if (isUtf8(encoding)) {
    if (std::optional<QString> utf8 = validUtf8(body, false))
      return normalised(std::move(*utf8), encoding).text;
  }
  return normalised(decodeWith(encoding, body, false).text, encoding).text;
}

DecodedText decodeUserTextAs(const QByteArray& bytes, TextEncoding asked, bool cutShort) {
  TextEncoding encoding = asked;
  if (isUtf8(asked)) {
    encoding = bytes.startsWith(kUtf8Bom) ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
  } else if (asked == TextEncoding::Utf16Le || asked == TextEncoding::Utf16LeWithBom ||
             asked == TextEncoding::Utf16BeWithBom) {
    encoding = bytes.startsWith(kUtf16LeBom)   ? TextEncoding::Utf16LeWithBom
               : bytes.startsWith(kUtf16BeBom) ? TextEncoding::Utf16BeWithBom
                                               : TextEncoding::Utf16Le;
  }
  const QByteArray bom = bomOf(encoding);
  const QByteArrayView body = QByteArrayView(bytes).sliced(bom.size());
  if (isUtf8(encoding)) {
    if (std::optional<QString> utf8 = validUtf8(body, cutShort))
      return normalised(std::move(*utf8), encoding);
  }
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
  QString withLineEnds = text;
  if (lineEnd != LineEnd::Lf) withLineEnds.replace(u'\n', lineEndText(lineEnd));
  bool held = true;
  QByteArray bytes;
  bytes = bomOf(encoding);
  if (isUtf8(encoding) && bytes.isEmpty() && startsWithBomCharacter(text)) bytes = kUtf8Bom;
  qsizetype runStart = 0;
  for (qsizetype i = 0; i <= withLineEnds.size(); ++i) {
    const bool end = i == withLineEnds.size();
    if (!end && !isKeptByte(withLineEnds, i)) continue;
    encodeRun(QStringView(withLineEnds).sliced(runStart, i - runStart), encoding, bytes, &held);
    if (!end) bytes += static_cast<char>(withLineEnds.at(i).unicode() - kKeptByteBase);
    runStart = i + 1;
  }
  if (lossless != nullptr) *lossless = held;
  return bytes;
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
  if (!lines.isEmpty() && startsWithBomCharacter(lines.first())) bytes = kUtf8Bom;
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
