/*
 * Runs chooserDrives on a hand-written mount table to see which drives it offers, then uses
 * driveOfPath to find the drive a path belongs to. These tests work on bytes and strings alone, so
 * the mounts of the machine do not matter. The probe tests use real time and real folders: they
 * check that a slow or failing check comes back as false instead of holding up the caller.
 */
#include "platform/files/mount_table.h"

#include <gtest/gtest.h>

#include <latch>

#include "platform/files/mount_probe.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace sonelka::platform {
namespace {

using namespace std::chrono_literals;

// Fields are device, mount point, type and options; \040 stands for a space. The stick is listed
// twice, /mediathek only shares its first letters with /media, and the last line has too few
// fields.
const QByteArray kMounts =
    "/dev/sda2 / ext4 rw,relatime 0 0\n"
    "proc /proc proc rw,nosuid 0 0\n"
    "/dev/sda3 /home ext4 rw 0 0\n"
    "/dev/sdb1 /media/u/MY\\040STICK vfat rw 0 0\n"
    "nas:/share /mnt/nas nfs4 rw,hard 0 0\n"
    "/dev/sdc1 /run/media/u/CARD exfat rw 0 0\n"
    "/dev/sdb1 /media/u/MY\\040STICK vfat rw 0 0\n"
    "/dev/sdd1 /mediathek ext4 rw 0 0\n"
    "tmpfs /run tmpfs rw 0 0\n"
    "garbage\n";

TEST(MountTable, OffersRootHomeAndTheRemovableMediaMountsOnce) {
  EXPECT_EQ(chooserDrives(kMounts, QStringLiteral("/home/u")),
            (QStringList{QStringLiteral("/"), QStringLiteral("/home/u"), QStringLiteral("/media/u/MY STICK"),
                         QStringLiteral("/mnt/nas"), QStringLiteral("/run/media/u/CARD")}));
  // A home that is the root is not offered twice; an unreadable table still gives "/".
  EXPECT_EQ(chooserDrives(kMounts, QStringLiteral("/")).first(2),
            (QStringList{QStringLiteral("/"), QStringLiteral("/media/u/MY STICK")}));
  EXPECT_EQ(chooserDrives(QByteArray(), QStringLiteral("/home/u")),
            (QStringList{QStringLiteral("/"), QStringLiteral("/home/u")}));
}

TEST(MountTable, ThePathOfAMountPointIsUnescaped) {
  const QByteArray table =
      "/dev/x /media/a\\011tab\\134back\\012line ext4 rw 0 0\n/dev/y /mnt/bad\\9 ext4 rw 0 0\n";
  // \011, \134 and \012 are octal for tab, backslash and newline; \9 is no octal number and stays
  // as written.
  EXPECT_EQ(chooserDrives(table, QStringLiteral("/")),
            (QStringList{QStringLiteral("/"), QStringLiteral("/media/a\ttab\\back\nline"),
                         QStringLiteral("/mnt/bad\\9")}));
}

TEST(MountTable, APathBelongsToTheDeepestDriveAboveIt) {
  const QStringList drives{QStringLiteral("/"), QStringLiteral("/home/u"), QStringLiteral("/media/u/STICK")};
  struct Case {
    const char16_t* path;
    const char16_t* drive;
  };
  // /home/user2 begins with the letters of /home/u but is not below it, so a match has to end at a
  // slash or at the end of the path.
  for (const Case& row :
       {Case{u"/home/u/Music/a", u"/home/u"}, Case{u"/home/u", u"/home/u"}, Case{u"/home/user2", u"/"},
        Case{u"/media/u/STICK/x", u"/media/u/STICK"}, Case{u"/", u"/"}, Case{u"/tmp", u"/"}}) {
    SCOPED_TRACE(QString::fromUtf16(row.path).toStdString());
    EXPECT_EQ(driveOfPath(drives, QString::fromUtf16(row.path)), QString::fromUtf16(row.drive));
  }
  EXPECT_EQ(driveOfPath({QStringLiteral("/home/u")}, QStringLiteral("/tmp")), QString());
}

TEST(MountProbe, AProbeThatDoesNotAnswerInTimeCountsAsFailed) {
  // Both latches are shared with the probe, which is still running when the call has given up on
  // it.
  auto release = std::make_shared<std::latch>(1);
  auto finished = std::make_shared<std::latch>(1);
  // Stands in for stat() on a dead network share.
  EXPECT_FALSE(succeedsWithin(
      [release, finished] {
        release->wait();
        finished->count_down();
        return true;
      },
      50ms));
  // Release comes first, or the wait for the probe to finish would never end.
  release->count_down();
  finished->wait();
  EXPECT_TRUE(succeedsWithin([] { return true; }, 5s));
  EXPECT_FALSE(succeedsWithin([] { return false; }, 5s));
}

TEST(MountProbe, OnlyAFolderThatCanBeListedIsReadable) {
  const testing::TempFolder root;
  EXPECT_TRUE(folderReadableWithin(root.makeFolder(QStringLiteral("stick"))));
  EXPECT_FALSE(folderReadableWithin(root.file(QStringLiteral("unplugged"))));
  EXPECT_FALSE(folderReadableWithin(root.write(QStringLiteral("file"), "x")));
  EXPECT_FALSE(folderReadableWithin(QString()));
}

}  // namespace
}  // namespace sonelka::platform
