#pragma once
// The folders the folder chooser offers as drives: "/", the home folder and the file
// systems mounted under /media, /mnt and /run/media, taken from the system's mount table.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sonelka::platform {

// The system's mount table (/proc/self/mounts); empty when it cannot be read.
QByteArray readSystemMountTable();

// The drives for a mount table in /proc/mounts form: "/" first, then home, then the
// mounts under the removable-media folders in the table's order, each once.
QStringList chooserDrives(const QByteArray& mountTable, const QString& home);

// The drive that holds path: the longest of drives that is path or a folder above it;
// "" when none is.
QString driveOfPath(const QStringList& drives, const QString& path);

}  // namespace sonelka::platform
