#pragma once
// The most-recently-used folders at the bottom of the playlist's File menu, newest
// first, kept across runs in the history file.

#include <QString>

class QAction;

namespace sonelka {

class Program;

// The folder a history item stands for, and setting it (menus treat "&" specially, so
// the caption shown is escaped and the folder kept beside it).
QString historyFolder(const QAction* item);
void setHistoryFolder(QAction* item, const QString& folder);

void LoadFolderHistory(Program& program);
void SaveFolderHistory(Program& program);
// Puts folder at the top of the history.
void AddFolderHistory(Program& program, const QString& folder);

}  // namespace sonelka
