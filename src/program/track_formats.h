#pragma once
// Which files are tracks: WAVE always, FLAC, Ogg Vorbis, Opus and MP3 when the option
// OtherFormats is on. Names are judged by their extension, letter case ignored.

#include <QString>
#include <QStringList>

namespace sonelka {

bool isWaveFileName(const QString& name);
// .flac, .ogg, .oga, .opus or .mp3.
bool isOtherFormatFileName(const QString& name);
bool isTrackFileName(const QString& name, bool otherFormats);

// The folder scan's patterns for the tracks (shortcuts not included).
QStringList trackPatterns(bool otherFormats);

// The track's path less its extension and dot, where its companions are looked up:
// Song.flac and Song.wav both give Song.
QString trackBasePath(const QString& path);

// Why a file of another format was not taken while the option is off.
QString otherFormatsOffMessage(const QString& shownPath);

}  // namespace sonelka
