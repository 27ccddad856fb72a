#pragma once
// Text files as the program meets them. Its own files (settings, history, selections)
// are UTF-8 (with or without BOM) when the bytes are valid UTF-8, otherwise CP932. A text
// of the user's (a companion text) may be in any Japanese encoding and is written back
// in the one it was read in. CR LF, lone CR and lone LF each end a line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace sonelka::platform {

enum class TextEncoding {
  Utf8,
  Utf8WithBom,
  Cp932,
  EucJp,
  EucJis2004,
  ShiftJis2004,
  Iso2022Jp,
  // Read only when the user asks for them.
  Gb18030,
  Big5,
  EucKr,
  Utf16Le,
  Utf16LeWithBom,
  Utf16BeWithBom,
};
enum class LineEnd { CrLf, Lf, Cr };

struct DecodedText {
  QString text;  // line ends turned into '\n'
  TextEncoding encoding = TextEncoding::Utf8;
  LineEnd lineEnd = LineEnd::CrLf;  // the first line end met; CR LF when there is none
};

// A file of the program's own: UTF-8 when valid, else CP932 with U+FFFD for bad bytes.
DecodedText decodeText(const QByteArray& bytes);

// A text of the user's: UTF-8 when valid (a 7-bit text that designates a set of
// ISO-2022-JP beyond ASCII is ISO-2022-JP, bad escapes and all), or UTF-8 with a few bad
// bytes; else the Japanese encoding it is valid in, a detector and then the likelier
// Japanese reading deciding between several. A byte that could not be decoded stays in
// the text as a kept byte, written back as it was. cutShort: bytes are the head of a
// longer file, and a character cut off at their end is left out.
DecodedText decodeUserText(const QByteArray& bytes, bool cutShort = false);

// bytes read in a known encoding, kept bytes as in decodeUserText; a BOM is dropped.
QString decodeTextAs(const QByteArray& bytes, TextEncoding encoding);

// The encodings a user may ask a text to be read in, in the order offered.
inline constexpr TextEncoding kAskableEncodings[] = {
    TextEncoding::Utf8,    TextEncoding::Cp932, TextEncoding::EucJp, TextEncoding::Iso2022Jp,
    TextEncoding::Gb18030, TextEncoding::Big5,  TextEncoding::EucKr, TextEncoding::Utf16Le};

// A text of the user's read in the encoding the user asked for (one of kAskableEncodings)
// as decodeUserText reads it; a BOM the bytes start with decides between UTF-8 and UTF-8
// with BOM, and the byte order of UTF-16 (little-endian without one). A lone surrogate
// of UTF-16 stays as its two kept bytes, so the units after it are read in step.
DecodedText decodeUserTextAs(const QByteArray& bytes, TextEncoding asked, bool cutShort = false);

// The name of the encoding family, as the user picks it and as it is remembered
// ("UTF-16" for each UTF-16 form, "UTF-8" for both UTF-8 forms); the askable encoding
// of such a name, nullopt for another text.
QString encodingFamilyName(TextEncoding encoding);
std::optional<TextEncoding> askableEncodingNamed(const QString& name);

// The lines of the bytes; a final line end does not start another (empty) line.
QStringList decodeLines(const QByteArray& bytes);

// text with '\n' line ends, written in encoding with lineEnd; kept bytes are written as
// they were. When the encoding cannot hold a character, *lossless (if given) becomes
// false and the character is replaced.
QByteArray encodeText(const QString& text, TextEncoding encoding, LineEnd lineEnd, bool* lossless = nullptr);

// bytes, a file in encoding, rewritten to read as text ('\n' line ends): the characters
// text shares with the file's own text at its start and at its end keep their bytes, and
// only those between are written afresh (new line ends as lineEnd), so an edit changes
// only the edited characters' bytes. *lossless as for encodeText.
QByteArray editedBytes(const QByteArray& bytes, TextEncoding encoding, LineEnd lineEnd, const QString& text,
                       bool* lossless = nullptr);

// Whether text holds bytes that could not be decoded when it was read; text without them.
bool holdsKeptBytes(QStringView text);
QString withoutKeptBytes(QStringView text);

// The encoding's usual name, for the user.
QString encodingName(TextEncoding encoding);

// Each line followed by CR LF, in UTF-8: the form of the program's own text files.
QByteArray encodeLines(const QStringList& lines);

// Whether text can stand as one line of such a file: no CR, LF or NUL in it.
bool fitsOnOneLine(QStringView text);

// encodeLines for files of one entry a line (selections, history): an entry that
// would not fit on one line is left out rather than split into two.
QByteArray encodeEntryLines(const QStringList& entries);

// Cuts UTF-8 bytes to at most maxBytes without splitting a character.
QByteArray truncateUtf8(const QByteArray& utf8, int maxBytes);

}  // namespace sonelka::platform
