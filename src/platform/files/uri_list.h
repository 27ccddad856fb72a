#pragma once
// The file list that file managers drag: the "text/uri-list" format (one URI a line,
// "#" lines are comments), of which only file: URIs of this machine name files.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

class QMimeData;

namespace sonelka::platform {

inline constexpr char kUriListFormat[] = "text/uri-list";

// The local paths of a uri list, in its order, as the file system's bytes: percent
// escapes decoded (a name need not be valid UTF-8), "?" and "#" ending the path. URIs of
// other schemes or hosts, and paths holding a NUL, are left out.
QList<QByteArray> localPathsOfUriList(QByteArrayView uriList);

// The dropped paths of data, in order; empty when it offers no file list.
QStringList droppedFilePaths(const QMimeData& data);

// The file: URI of a local path, made from its file system bytes, so that a name that is
// not UTF-8 reads back as the same name.
QString fileUri(const QString& path);
// A uri list of paths, as a file manager would drag them.
QByteArray uriListOf(const QStringList& paths);

}  // namespace sonelka::platform
