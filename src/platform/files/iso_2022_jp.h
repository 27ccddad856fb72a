#pragma once
// ISO-2022-JP as Japanese mail and old texts have it: ASCII, JIS X 0201 Roman and
// half-width katakana (ESC ( I, as Windows writes them), JIS X 0208 of 1978 and 1983.
// A byte that does not fit, an unknown escape among them, is kept as it was and the rest
// of the text still read; writing goes from the set it is told it starts in and says in
// which it ends, so that new characters can stand between bytes kept from the file.

#include <QByteArray>
#include <QStringView>

#include "platform/files/decoding.h"

namespace sonelka::platform::iso2022jp {

enum Set : quint8 { kAscii, kRoman, kKatakana, kJis1978, kJis1983 };

// The escape sequence that designates set, and whether bytes start with one.
inline constexpr qsizetype kDesignationLength = 3;
QByteArray designation(quint8 set);
bool isDesignation(QByteArrayView bytes);

// Whether bytes read as ISO-2022-JP: 7-bit, and designating one of its sets beyond ASCII.
bool looksLike(QByteArrayView bytes);

// bytes decoded into decoding; cutShort leaves out a character or escape cut off at the end.
void decode(QByteArrayView bytes, bool cutShort, Decoding& decoding);

// Appends text (kept bytes as they were, line ends already in place) from set on, which
// ends as the set the last character needed. A character none of the sets holds is
// written as '?' and clears *held.
void encode(QStringView text, quint8& set, QByteArray& out, bool* held);

}  // namespace sonelka::platform::iso2022jp
