/*
 * Judges by file name alone whether a file is a track, and derives scan patterns and companion
 * paths from the same suffix list.
 */
#include "program/track_formats.h"

#include <algorithm>
#include <array>

namespace sonelka {

namespace {

// Each suffix includes its dot, so a file named just "mp3" does not match. A new entry reaches the
// name test, the scan patterns and trackBasePath at once.
constexpr std::array<QStringView, 5> kOtherSuffixes = {u".flac", u".ogg", u".oga", u".opus", u".mp3"};

// Characters the classic loader cut from every track's path.
constexpr qsizetype kWaveExtensionLength = 4;

bool endsWith(const QString& name, QStringView suffix) {
  return QStringView(name).endsWith(suffix, Qt::CaseInsensitive);
}

}  // namespace

bool isWaveFileName(const QString& name) { return endsWith(name, u".wav"); }

bool isOtherFormatFileName(const QString& name) {
  return std::any_of(kOtherSuffixes.begin(), kOtherSuffixes.end(),
                     [&name](QStringView suffix) { return endsWith(name, suffix); });
}

bool isTrackFileName(const QString& name, bool otherFormats) {
  return isWaveFileName(name) || (otherFormats && isOtherFormatFileName(name));
}

QStringList trackPatterns(bool otherFormats) {
  QStringList patterns{QStringLiteral("*.WAV")};
  if (otherFormats) {
    for (QStringView suffix : kOtherSuffixes) patterns << u'*' + suffix.toString();
  }
  return patterns;
}

QString trackBasePath(const QString& path) {
  for (QStringView suffix : kOtherSuffixes) {
    // Removes the suffix's own length: five characters from "Song.flac", four from "Song.mp3".
    if (endsWith(path, suffix)) return path.chopped(suffix.size());
  }
  // Any other path loses four characters whatever they are; the minimum keeps a shorter path from
  // being cut by more than its length.
  return path.chopped(std::min(kWaveExtensionLength, path.size()));
}

QString otherFormatsOffMessage(const QString& shownPath) {
  return QStringLiteral("WAVE 以外の音声ファイルです: ") + shownPath +
         QStringLiteral("\r\nオプションの「WAVE 以外の音声ファイルも再生する」をオンにすると再生できます。");
}

}  // namespace sonelka
