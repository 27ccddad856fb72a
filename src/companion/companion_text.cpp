#include "companion/companion_text.h"

namespace sonelka {

namespace {

// A head cut inside a UTF-8 character would read as CP932; it ends before that character.
QByteArray headForDecoding(const QByteArray& head, bool cut) {
  if (!cut) return head;
  for (int back = 1; back <= 3 && back <= head.size(); ++back) {
    const auto byte = static_cast<unsigned char>(head[head.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? head.left(head.size() - back) : head;
  }
  return head;
}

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

}  // namespace

CompanionText companionTextFromFile(const QByteArray& head, qint64 fileSize) {
  const bool cut = fileSize > head.size();
  platform::DecodedText decoded = platform::decodeText(headForDecoding(head, cut));
  if (cut && decoded.encoding == platform::TextEncoding::Cp932) decoded = platform::decodeText(head);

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
