#pragma once
// The list cache below the data folder: one mirror folder for each music folder, where
// the playlist keeps a folder's selection and the volume memory a track's volume.

#include <QString>

#include "platform/files/owned_tree.h"

namespace sonelka {

class Program;

// The mirror folder of a music folder below ListCacheFolder (text only, no file access).
QString CacheMirrorPath(const Program& program, const QString& folder);

// Creates the missing folders of path, a folder inside ListCacheFolder. False when it
// is no folder of ours afterwards: a link on the way is left alone, and nothing may
// then be written below it.
bool EnsureFolderPath(const Program& program, const QString& path);

// The mirror folders are the program's own: a link found among them is left alone.
platform::OwnedTree mirrorTree(const Program& program);

}  // namespace sonelka
