/*
 * Turns a file's bytes into the text to show, and edited text back into bytes that keep as much of
 * the file as they can. Loading drops the final line end and trailing spaces, so the file's bytes
 * travel along in unchangedBytes, and saving decodes them again to learn what was dropped. The
 * caption functions find the marker by its text alone.
 */
#include "companion/companion_text.h"

namespace sonelka {

namespace {

QString withoutTrailingSpaces(QString text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  text.truncate(end);
  return text;
}

QString withoutLeadingSpaces(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && text.at(start) == u' ') ++start;
  return text.mid(start);
}

QString withoutFinalLineEnd(QString text) {
  if (text.endsWith(u'\n')) text.chop(1);
  return text;
}

// The bytes themselves when they read as exactly text once the load has dropped what it
// drops; else text written afresh.
QByteArray unchangedBytesOf(const QByteArray& bytes, const CompanionText& loaded) {
  // Must drop things in the order companionTextFromFile does: "abc  \n" loses its line end, then
  // its spaces, and matches "abc". The other way round the line end would shield the spaces.
  if (withoutTrailingSpaces(withoutFinalLineEnd(platform::decodeTextAs(bytes, loaded.encoding))) ==
      loaded.text)
    return bytes;
  return platform::encodeText(loaded.text, loaded.encoding, loaded.lineEnd);
}

}  // namespace

CompanionText companionTextFromFile(const QByteArray& head, qint64 fileSize,
                                    std::optional<platform::TextEncoding> asked) {
  const bool cut = fileSize > head.size();
  platform::DecodedText decoded =
      asked ? platform::decodeUserTextAs(head, *asked, cut) : platform::decodeUserText(head, cut);

  CompanionText result;
  result.encoding = decoded.encoding;
  result.lineEnd = decoded.lineEnd;
  // Bytes decide this, characters the cut below: 100000 bytes holding 50000 two-byte characters
  // are kept whole, yet count as too large to save.
  result.tooLarge = fileSize > kCompanionTextLimit;
  QString text = withoutFinalLineEnd(std::move(decoded.text));
  if (text.size() > kCompanionTextLimit) {
    qsizetype keep = kCompanionTextLimit;
    if (text.at(keep - 1).isHighSurrogate()) --keep;  // never half a character
    text.truncate(keep);
  }
  result.text = withoutTrailingSpaces(std::move(text));
  // A file too large is never saved.
  if (!result.tooLarge) result.unchangedBytes = unchangedBytesOf(head, result);
  return result;
}

QByteArray bytesToSave(const CompanionText& saved, const QString& text, platform::TextEncoding encoding,
                       bool* lossless) {
  if (lossless != nullptr) *lossless = true;
  if (encoding == saved.encoding && text == saved.text && !saved.unchangedBytes.isEmpty())
    return saved.unchangedBytes;
  // The file's text is saved.text and what the load dropped after it.
  const QString fileText = platform::decodeTextAs(saved.unchangedBytes, saved.encoding);
  // For a file "abc  \n" saved.text is "abc", and the line end is found again. The size test
  // matters once "abc\n" has itself been saved as the text: without it, the next edit would gain a
  // second line end.
  const QString finalLineEnd =
      fileText.size() > saved.text.size() && fileText.startsWith(saved.text) && fileText.endsWith(u'\n')
          ? QStringLiteral("\n")
          : QString();
  if (encoding != saved.encoding)
    return platform::encodeText(text + finalLineEnd, encoding, saved.lineEnd, lossless);
  // The dropped spaces go first and the edit next, each changing only its own bytes.
  const QByteArray withoutSpaces =
      platform::editedBytes(saved.unchangedBytes, encoding, saved.lineEnd, saved.text + finalLineEnd);
  // With "abc  \n" edited to "abcd", the first step gives "abc\n" and this one "abcd\n". Only this
  // step can bring in new characters, so it alone reports lossless.
  return platform::editedBytes(withoutSpaces, encoding, saved.lineEnd, text + finalLineEnd, lossless);
}

QString withModifiedMarker(const QString& caption) {
  if (!caption.endsWith(u':')) return caption + kModifiedMarker;
  // In "a.TXT :#Modify#:" the search gives 5, so the first 6 characters plus the marker without
  // its space rebuild the same caption.
  const qsizetype at = caption.lastIndexOf(QStringLiteral(" :"));
  if (at < 0) return caption;
  return caption.left(at + 1) + QStringLiteral(":#Modify#:");
}

QString withoutModifiedMarker(const QString& caption) {
  if (!caption.endsWith(u':')) return caption;
  const qsizetype at = caption.lastIndexOf(QStringLiteral(" :"));
  if (at < 0) return caption;
  return withoutLeadingSpaces(withoutTrailingSpaces(caption.left(at)));
}

}  // namespace sonelka
