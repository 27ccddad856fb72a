#include "platform/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace sonelka::platform {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
constexpr char kCp932Replacement = '?';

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

 private:
  iconv_t cd_;
};

// Converts in with iconv; at each sequence the target cannot take or the source does
// not hold, writes replacement and skips skipBytes(position) input bytes.
template <typename SkipFn>
QByteArray convert(const IconvHandle& cd, const QByteArray& in, const QByteArray& replacement,
                   SkipFn skipBytes, bool* clean) {
  QByteArray out;
  if (!cd.valid()) {
    *clean = false;
    return out;
  }
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.constData());
  size_t srcLeft = static_cast<size_t>(in.size());
  size_t used = 0;
  *clean = true;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = static_cast<size_t>(out.size()) - used;
    const size_t result = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
    used = static_cast<size_t>(dst - out.data());
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ (a sequence it cannot convert) or EINVAL (cut off at the end).
    *clean = false;
    out.resize(qMax<qsizetype>(out.size(), static_cast<qsizetype>(used) + replacement.size()));
    std::copy(replacement.begin(), replacement.end(), out.data() + used);
    used += static_cast<size_t>(replacement.size());
    const size_t skip = qMin(srcLeft, skipBytes(src, srcLeft));
    src += skip;
    srcLeft -= skip;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(static_cast<qsizetype>(used));
  return out;
}

QString decodeCp932(const QByteArray& bytes) {
  const IconvHandle cd("UTF-8", "CP932");
  bool clean = true;
  // A bad byte is replaced alone, so the byte after it gets its own chance.
  const QByteArray utf8 = convert(cd, bytes, QByteArray("\xEF\xBF\xBD"),
                                  [](const char*, size_t) { return size_t{1}; }, &clean);
  return QString::fromUtf8(utf8);
}

size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

QByteArray encodeCp932(const QString& text, bool* lossless) {
  const IconvHandle cd("CP932", "UTF-8");
  bool clean = true;
  QByteArray bytes = convert(
      cd, text.toUtf8(), QByteArray(1, kCp932Replacement),
      [](const char* at, size_t) { return utf8SequenceLength(static_cast<unsigned char>(*at)); },
      &clean);
  // iconv maps some characters to a look-alike (U+00A5 to 0x5C, U+301C to 0x8160);
  // only a text that comes back unchanged was held exactly.
  if (clean) clean = decodeCp932(bytes) == text;
  if (lossless != nullptr && !clean) *lossless = false;
  return bytes;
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

// Reading drops one leading BOM; a text that itself begins with U+FEFF is written
// after a BOM so that it reads back whole.
bool startsWithBomCharacter(const QString& text) { return text.startsWith(QChar(0xFEFF)); }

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
  DecodedText decoded;
  const bool hasBom = bytes.startsWith(kUtf8Bom);
  const QByteArrayView body = hasBom ? QByteArrayView(bytes).sliced(kUtf8Bom.size()) : bytes;
  // Stateless: a sequence cut off at the end is an error, not something to wait for.
  QStringDecoder utf8(QStringConverter::Utf8,
                      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  decoded.text = utf8.decode(body);
  if (!utf8.hasError()) {
    decoded.encoding = hasBom ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
  } else {
    decoded.text = decodeCp932(bytes);
    decoded.encoding = TextEncoding::Cp932;
  }
  decoded.lineEnd = normaliseLineEnds(decoded.text);
  return decoded;
}

QStringList decodeLines(const QByteArray& bytes) {
  const QString text = decodeText(bytes).text;
  if (text.isEmpty()) return {};
  QStringList lines = text.split(u'\n');
  if (text.endsWith(u'\n')) lines.removeLast();
  return lines;
}

QByteArray encodeText(const QString& text, TextEncoding encoding, LineEnd lineEnd,
                      bool* lossless) {
  if (lossless != nullptr) *lossless = true;
  QString withLineEnds = text;
  if (lineEnd != LineEnd::Lf) withLineEnds.replace(u'\n', lineEndText(lineEnd));
  if (encoding == TextEncoding::Cp932) return encodeCp932(withLineEnds, lossless);

  QStringEncoder utf8(QStringConverter::Utf8);
  QByteArray bytes = utf8.encode(withLineEnds);
  if (utf8.hasError() && lossless != nullptr) *lossless = false;  // lone surrogates
  if (encoding == TextEncoding::Utf8WithBom || startsWithBomCharacter(text)) {
    bytes.prepend(kUtf8Bom);
  }
  return bytes;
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
