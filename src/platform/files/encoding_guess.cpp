#include "platform/files/encoding_guess.h"

#include <uchardet.h>

namespace sonelka::platform {

namespace {

// The detector's name for the bytes' charset in upper case, "" when it has none.
QByteArray detectedCharset(const QByteArray& bytes) {
  const uchardet_t detector = uchardet_new();
  if (detector == nullptr) return {};
  QByteArray charset;
  if (uchardet_handle_data(detector, bytes.constData(), static_cast<size_t>(bytes.size())) == 0) {
    uchardet_data_end(detector);
    charset = QByteArray(uchardet_get_charset(detector)).toUpper();
  }
  uchardet_delete(detector);
  return charset;
}

// The detector knows the families, not their 2004 and Windows variants.
bool namesFamilyOf(const QByteArray& charset, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Cp932:
    case TextEncoding::ShiftJis2004:
      return charset == "SHIFT_JIS" || charset == "WINDOWS-31J" || charset == "CP932";
    case TextEncoding::EucJp:
    case TextEncoding::EucJis2004:
      return charset == "EUC-JP";
    case TextEncoding::Iso2022Jp:
      return charset == "ISO-2022-JP";
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
      return charset == "UTF-8";
    default:
      break;  // never guessed, only asked for
  }
  return false;
}

// How much a text looks like Japanese: kana, kanji and full-width forms count for it,
// half-width katakana a little (old Windows texts use them), half-width punctuation, the
// private use area, control characters and kept bytes against it. The misreadings of
// one Japanese encoding as another are made of exactly those.
int japaneseLikeness(const QString& text) {
  int score = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    const bool control = (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c <= 0x9F);
    const bool loneLow = QChar::isLowSurrogate(c) && (i == 0 || !text.at(i - 1).isHighSurrogate());
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF5E)) {
      score += 2;
    } else if (c >= 0xFF66 && c <= 0xFF9F) {
      score += 1;
    } else if ((c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFF61 && c <= 0xFF65) || control || loneLow) {
      score -= 2;
    }
  }
  return score;
}

}  // namespace

qsizetype chooseReading(const QByteArray& bytes, std::span<const Reading> readings) {
  if (readings.size() == 1) return 0;
  const QByteArray charset = detectedCharset(bytes);
  for (qsizetype i = 0; i < static_cast<qsizetype>(readings.size()); ++i) {
    if (namesFamilyOf(charset, readings[static_cast<size_t>(i)].encoding)) return i;
  }
  qsizetype best = 0;
  int bestScore = japaneseLikeness(readings.front().text);
  for (qsizetype i = 1; i < static_cast<qsizetype>(readings.size()); ++i) {
    const int score = japaneseLikeness(readings[static_cast<size_t>(i)].text);
    if (score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace sonelka::platform
