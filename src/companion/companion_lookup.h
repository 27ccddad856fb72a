#pragma once
// Finding the current track's companion text and picture beside it.

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace sonelka {

namespace platform {
class Form;
}
class Program;

// The extensions of a companion text and of a picture, the one looked for first first.
inline const QStringList kCompanionTextExtensions{QStringLiteral(".TXT"), QStringLiteral(".DOC"),
                                                  QStringLiteral(".LRC")};
inline const QStringList kCompanionImageExtensions{QStringLiteral(".JPG"), QStringLiteral(".BMP")};

// The companion base + the first of extensions that names a file, as the file is named
// on disk (letter case ignored, an exact match first); "" when none does.
QString findCompanionFile(const QString& base, const QStringList& extensions);

// base: the track's full path without its extension.
void FindCompanionText(Program& program, const QString& base);
void FindCompanionImage(Program& program, const QString& base);

// Offers to save an edited companion text before the track changes. While its question
// is up it asks nothing more.
void ConfirmSaveText(Program& program);
// Runs action now, or, while the save question is up, once it has been answered and
// the code that asked has gone on: whatever would ask again or change the track waits
// for the one answer. Dropped when context goes or the desktop ends the program first.
void AfterSaveQuestion(Program& program, const QObject* context, std::function<void()> action);
// Loads CurrentTextPath / CurrentImagePath into their windows.
void LoadCompanionText(Program& program);
void LoadCompanionImage(Program& program);

// Pops the open track's name up in front of all windows, clear of keptClear (the player).
void ShowNowPlayingPopup(Program& program, platform::Form& keptClear);

}  // namespace sonelka
