#pragma once
// Finding the current track's companion text and picture beside it.

#include <QString>

namespace sonelka {

class Program;

// The companion base + first, else base + second, as the file is named on disk (letter
// case ignored, an exact match first); "" when neither is a file.
QString findCompanionFile(const QString& base, const QString& first, const QString& second);

// base: the track's full path without its extension.
void FindCompanionText(Program& program, const QString& base);
void FindCompanionImage(Program& program, const QString& base);

// Offers to save an edited companion text before the track changes.
void ConfirmSaveText(Program& program);
// Loads CurrentTextPath / CurrentImagePath into their windows.
void LoadCompanionText(Program& program);
void LoadCompanionImage(Program& program);

// Pops the open track's name up in front of all windows.
void ShowNowPlayingPopup(Program& program);

}  // namespace sonelka
