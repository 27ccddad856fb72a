#pragma once
// A text as it is being decoded from bytes: the text, the bytes no reading could take
// (each kept as a lone low surrogate U+DC00 + byte, which no decoded character can be;
// Python's "surrogateescape" does the same), and, when asked for, where each UTF-16 unit
// came from, so that a save can give unchanged characters back their own bytes.

#include <QByteArrayView>
#include <QString>
#include <vector>

namespace sonelka::platform {

inline constexpr char16_t kKeptByteBase = 0xDC00;

// The bytes of one code and the character set it was read in (ISO-2022-JP's shift
// state; 0 elsewhere). The units of one code (a surrogate pair, a kana and its combining
// mark) share one span.
struct ByteSpan {
  qsizetype start = 0;
  qsizetype end = 0;
  quint8 set = 0;
};

struct Decoding {
  explicit Decoding(bool recordSpans = false) : withSpans(recordSpans) {}

  void put(QStringView units, qsizetype start, qsizetype end, quint8 set = 0) {
    text += units;
    if (withSpans) spans.insert(spans.end(), static_cast<size_t>(units.size()), ByteSpan{start, end, set});
  }
  void put(char32_t character, qsizetype start, qsizetype end, quint8 set = 0) {
    if (QChar::requiresSurrogates(character)) {
      const QChar pair[] = {QChar(QChar::highSurrogate(character)), QChar(QChar::lowSurrogate(character))};
      put(QStringView(pair, 2), start, end, set);
    } else {
      const QChar unit(static_cast<char16_t>(character));
      put(QStringView(&unit, 1), start, end, set);
    }
  }
  void keep(char byte, qsizetype at, quint8 set = 0) {
    put(char32_t{kKeptByteBase} + static_cast<unsigned char>(byte), at, at + 1, set);
    ++keptBytes;
  }

  bool withSpans;
  QString text;
  qsizetype keptBytes = 0;  // bytes that could not be decoded
  std::vector<ByteSpan> spans;
  quint8 finalSet = 0;  // the set in effect after the last byte
};

}  // namespace sonelka::platform
