// Any bytes as a text file: decoding must not fail, and what is decoded must survive
// being written back in UTF-8 and read again. As a user's text, it is written back in
// its own encoding with every byte that could not be read, and never with U+FFFD for one.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/files/text_codec.h"

using namespace sonelka::platform;

namespace {

// The user's text written back in its own encoding keeps every byte that could not be
// read and never gains a U+FFFD; an edit keeps the other characters: a character or a
// line end typed in the middle reads back where it was typed (beside a byte that could
// not be read it may join that byte).
void checkUserText(const QByteArray& bytes, const DecodedText& user) {
  bool lossless = false;
  const QByteArray back = encodeText(user.text, user.encoding, user.lineEnd, &lossless);
  if (holdsKeptBytes(user.text) && back.isEmpty()) std::abort();
  if (!bytes.contains("\xEF\xBF\xBD") && back.contains("\xEF\xBF\xBD")) std::abort();
  const qsizetype at = user.text.size() / 2;
  const bool besideKept = holdsKeptBytes(
      QStringView(user.text).sliced(at > 0 ? at - 1 : at, qMin<qsizetype>(2, user.text.size())));
  for (const QChar typed : {QChar(u'\u6B4C'), QChar(u'\n')}) {
    QString edited = user.text;
    edited.insert(at, typed);
    const QByteArray editedFile = editedBytes(bytes, user.encoding, user.lineEnd, edited, &lossless);
    if (lossless && !besideKept && decodeTextAs(editedFile, user.encoding) != edited) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const DecodedText decoded = decodeText(bytes);
  if (decoded.text.contains(u'\r')) std::abort();

  bool lossless = false;
  const QByteArray utf8 = encodeText(decoded.text, TextEncoding::Utf8, decoded.lineEnd, &lossless);
  const DecodedText again = decodeText(utf8);
  if (!lossless || again.text != decoded.text || again.encoding == TextEncoding::Cp932) std::abort();

  const QStringList lines = decodeLines(bytes);
  if (decodeLines(encodeLines(lines)) != lines) std::abort();

  encodeText(decoded.text, TextEncoding::Cp932, LineEnd::CrLf, &lossless);

  // Read as guessed and in each encoding a user may ask for.
  checkUserText(bytes, decodeUserText(bytes));
  decodeUserText(bytes, true);
  for (const TextEncoding asked : kAskableEncodings) {
    checkUserText(bytes, decodeUserTextAs(bytes, asked));
    decodeUserTextAs(bytes, asked, true);
  }
  for (const int maxBytes : {0, 1, 2, 3, 254, static_cast<int>(size / 2)}) {
    const QByteArray cut = truncateUtf8(utf8, maxBytes);
    if (cut.size() > maxBytes || !utf8.startsWith(cut)) std::abort();
  }
  return 0;
}
