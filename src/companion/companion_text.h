#pragma once
// A companion text's file form, as its document keeps it: the text, how its file was
// written, what a save writes, and the caption marker of unsaved changes.

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/files/text_codec.h"

namespace sonelka {

// Files longer than this many bytes are shown cut and never saved; the text box holds
// at most this many characters of a file.
constexpr qint64 kCompanionTextLimit = 64512;
// Enough of a file's head to hold kCompanionTextLimit characters in any of its encodings.
constexpr qint64 kCompanionTextHeadBytes = 3 * kCompanionTextLimit + 4;

struct CompanionText {
  QString text;  // lines joined by '\n'
  platform::TextEncoding encoding = platform::TextEncoding::Utf8;
  platform::LineEnd lineEnd = platform::LineEnd::CrLf;
  bool tooLarge = false;
  // What a save of the text as loaded writes: the file's own bytes, so the final line
  // end, mixed line ends, characters with two codes and undecodable bytes all stay as
  // they were.
  QByteArray unchangedBytes;
};

// The text of a file whose first bytes are head and whose whole size is fileSize: the
// line end after the last line dropped, cut to kCompanionTextLimit characters, trailing
// spaces removed. The text may be in any Japanese encoding, or in the one asked for.
CompanionText companionTextFromFile(const QByteArray& head, qint64 fileSize,
                                    std::optional<platform::TextEncoding> asked = std::nullopt);

// What a save of text writes, in encoding, over the file saved holds: its own bytes when
// nothing changed; else, in the file's own encoding, those bytes with only the changed
// characters written afresh, the final line end the file had kept and the trailing
// spaces the load dropped left out; in another encoding, the text written afresh with
// that final line end. *lossless as for platform::encodeText.
QByteArray bytesToSave(const CompanionText& saved, const QString& text, platform::TextEncoding encoding,
                       bool* lossless = nullptr);

inline const QString kModifiedMarker = QStringLiteral(" :#Modify#:");

// The caption with the marker of unsaved changes; one already there stays the only one.
QString withModifiedMarker(const QString& caption);
// The caption without its marker.
QString withoutModifiedMarker(const QString& caption);

}  // namespace sonelka
