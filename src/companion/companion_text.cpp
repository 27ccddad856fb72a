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

// The bytes less a final line end and then trailing spaces, when they read as exactly
// text; else text written afresh.
QByteArray unchangedBytesOf(const QByteArray& bytes, const CompanionText& loaded) {
  QByteArray kept = bytes;
  if (kept.endsWith("\r\n")) {
    kept.chop(2);
  } else if (kept.endsWith('\n') || kept.endsWith('\r')) {
    kept.chop(1);
  }
  while (kept.endsWith(' ')) kept.chop(1);
  if (platform::decodeTextAs(kept, loaded.encoding) == loaded.text) return kept;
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
  result.tooLarge = fileSize > kCompanionTextLimit;
  QString text = std::move(decoded.text);
  if (text.endsWith(u'\n')) text.chop(1);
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

QString withModifiedMarker(const QString& caption) {
  if (!caption.endsWith(u':')) return caption + kModifiedMarker;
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
