/*
 * Turns a music folder's path into its mirror path by rewriting text, and leaves folder creation
 * to an OwnedTree rooted at the data folder. The mapping creates nothing, so EnsureFolderPath has
 * to run before a first write below a mirror.
 */
#include "program/list_cache.h"

#include <QStringList>

#include "program/program.h"

namespace sonelka {

namespace {

// Drops "." and ".." parts so a mirror path can never leave the list cache.
QString withoutDotParts(const QString& relative) {
  QStringList parts = relative.split(u'/');
  parts.removeIf(
      [](const QString& part) { return part == QStringLiteral(".") || part == QStringLiteral(".."); });
  return parts.join(u'/');
}

}  // namespace

QString CacheMirrorPath(const Program& program, const QString& folder) {
  const QString& cache = program.ListCacheFolder;
  // C:/Music becomes C_DRIVE/Music below the cache, and c:/Music gives the same mirror.
  if (folder.size() >= 2 && folder[1] == u':') {
    return cache + folder.left(1).toUpper() + QStringLiteral("_DRIVE") + withoutDotParts(folder.mid(2));
  }
  // Tested before the single slash, because //host/share has to lose both slashes.
  if (folder.startsWith(u"//")) return cache + withoutDotParts(folder.mid(2));
  if (folder.startsWith(u'/')) return cache + withoutDotParts(folder.mid(1));
  return cache + withoutDotParts(folder);
}

bool EnsureFolderPath(const Program& program, const QString& path) {
  return mirrorTree(program).makeFolders(path);
}

platform::OwnedTree mirrorTree(const Program& program) { return platform::OwnedTree(program.DataFolder); }

}  // namespace sonelka
