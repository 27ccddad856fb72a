#pragma once
// Turning a folder into the playlist, and the per-folder saved selection kept in the
// folder's mirror in the list cache.

#include <QString>

namespace sonelka {

class Program;

// Fills the playlist from folder (the working directory when empty), sets the playlist
// folder and gives back the folder's saved selection. A folder that cannot be listed
// changes nothing.
void ScanFolder(Program& program, const QString& folder);

// Remembers the playlist's selection of two or more entries for its folder; a smaller
// selection clears what was remembered.
void SaveFolderSelection(Program& program);

// Deletes the selection file of mirror folder and prunes the folders it leaves empty;
// nothing reached through a link is deleted.
void ClearFolderSelection(const Program& program, const QString& mirrorFolder);

// Entries of a mirror folder other than "." and "..", dot files and folders included;
// -1 when it cannot be listed or is reached through a link.
int CountFolderEntries(const Program& program, const QString& folder);

void ChangeFolder(Program& program, const QString& folder);

inline const QString kSelectionFileName = QStringLiteral("dirlist.txt");

}  // namespace sonelka
