#pragma once
// A folder tree that only the program makes (the list cache below the data folder), or
// the program's own files in a shared folder (the migration script in TEMP).
// Every path below the root is walked one part at a time without following links: a
// link met there is someone else's (an old tree copied with its links, say), so it is
// neither followed, replaced nor deleted, and the operation fails. The root itself may
// be reached through links. Paths are full paths below the root.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <optional>

namespace sonelka::platform {

class OwnedTree {
 public:
  explicit OwnedTree(const QString& root);

  bool isFolder(const QString& path) const;
  bool isFile(const QString& path) const;  // a regular file, not a link to one
  // Creates the missing folders down to path; true when it is a folder of ours then.
  bool makeFolders(const QString& path) const;
  bool deleteFile(const QString& path) const;         // regular files only
  bool removeEmptyFolder(const QString& path) const;  // never the root
  // Entries other than "." and "..", dot files and folders included; -1 when the
  // folder cannot be listed.
  int countEntries(const QString& path) const;
  // Replaces the file as writeFileAtomic does, but a link is never followed.
  bool writeFile(const QString& path, const QByteArray& data) const;

 private:
  // The parts of path below the root; nullopt when it is not below it or climbs out.
  std::optional<QByteArrayList> partsBelow(const QString& path) const;
  // The folder made of the first count parts, opened; -1 when it cannot be reached.
  int openFolder(const QByteArrayList& parts, qsizetype count, bool create) const;

  QString root_;
};

}  // namespace sonelka::platform
