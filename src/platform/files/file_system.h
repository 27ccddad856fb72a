#pragma once
// The file system as the program sees it. Dot files count as present everywhere.
// Paths are native ("/"-separated) texts in the form of native_path.h, so names that
// are no UTF-8 work too. Whole-file reads and writes are in safe_file.h.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/files/safe_file.h"

namespace sonelka::platform {

bool pathExists(const QString& path);  // file or folder
bool isFolder(const QString& path);
bool isFile(const QString& path);         // anything but a folder (follows links)
bool isRegularFile(const QString& path);  // a plain file, not a FIFO, socket or device (follows links)
bool isSameFile(const QString& one, const QString& other);  // both exist and are one (follows links)

// Names of the non-folder entries of folder whose name matches wildcard ("*" and "?",
// letter case ignored), as the file system spells them, in no particular order.
// A folder that cannot be listed gives nullopt.
std::optional<QStringList> listFiles(const QString& folder, const QString& wildcard);
// The same for names that match any of wildcards, in one pass over the folder.
std::optional<QStringList> listFiles(const QString& folder, const QStringList& wildcards);

// Names of the subfolders of folder (links to folders included), dot folders included,
// in no particular order; nullopt when folder cannot be listed.
std::optional<QStringList> listFolders(const QString& folder);

// Number of entries of folder other than "." and "..", folders and dot files included;
// 0 when it cannot be listed.
int countEntries(const QString& folder);

bool makeFolder(const QString& path);         // one level; true when it exists afterwards
bool makeFolderTree(const QString& path);     // with every missing parent
bool removeEmptyFolder(const QString& path);  // true when removed
bool deleteFile(const QString& path);         // true when removed
bool createEmptyFile(const QString& path);    // truncates an existing file

// The real on-disk path for path when its last component matches an entry of its
// folder without regard to case (an exact-case match first); "" when nothing matches.
QString resolveCaseInsensitive(const QString& path);

QString currentDirectory();
QString executableFolder();  // folder of the running program (/proc/self/exe)
QString tempFolder();        // $TEMP, else $TMPDIR, else /tmp
QString homeFolder();
QString appDataFolder();  // $XDG_CONFIG_HOME, else ~/.config

// folder with a "/" at its end, added only when missing.
QString withTrailingSlash(const QString& folder);

// The file name part of path (after the last "/"); path itself when it has none.
QString fileNamePart(const QString& path);

// 52 when path cannot name a file (embedded NUL, longer than PATH_MAX), else 0.
int pathNameError(const QString& path);

}  // namespace sonelka::platform
