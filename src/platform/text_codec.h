#pragma once
// Text files as the program meets them: UTF-8 (with or without BOM) when the bytes are
// valid UTF-8, otherwise CP932. CR LF, lone CR and lone LF each end a line.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sonelka::platform {

enum class TextEncoding { Utf8, Utf8WithBom, Cp932 };
enum class LineEnd { CrLf, Lf, Cr };

struct DecodedText {
  QString text;  // line ends turned into '\n'
  TextEncoding encoding = TextEncoding::Utf8;
  LineEnd lineEnd = LineEnd::CrLf;  // the first line end met; CR LF when there is none
};

DecodedText decodeText(const QByteArray& bytes);

// The lines of the bytes; a final line end does not start another (empty) line.
QStringList decodeLines(const QByteArray& bytes);

// text with '\n' line ends, written in encoding with lineEnd. When the encoding cannot
// hold a character, *lossless (if given) becomes false and the character is replaced.
QByteArray encodeText(const QString& text, TextEncoding encoding, LineEnd lineEnd,
                      bool* lossless = nullptr);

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
