/*
 * Feeds a DriveList from a table that the test changes midway, and counts Change signals to see
 * which steps raise one.
 */
#include "platform/toolkit/drive_list.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/qt_printers.h"

namespace sonelka::platform {
namespace {

TEST(DriveList, ReadsItsDrivesAgainWhenItDropsDownAndRaisesChangeOnlyForAChangedDrive) {
  QStringList table{QStringLiteral("/"), QStringLiteral("/home/u"), QStringLiteral("/media/u/STICK")};
  // The list reads the table by reference, so assigning to it later alters what the next reading
  // gives.
  DriveList list([&table] { return table; });
  QSignalSpy changes(&list, &DriveList::Change);
  // "/" also holds this folder; the longer match, the stick, has to win.
  list.showDriveOf(QStringLiteral("/media/u/STICK/music"));
  EXPECT_EQ(list.drive(), u"/media/u/STICK");
  EXPECT_EQ(changes.count(), 0);

  // The stick is pulled and a card put in while the chooser is open.
  table = {QStringLiteral("/"), QStringLiteral("/home/u"), QStringLiteral("/media/u/CARD")};
  list.showPopup();
  list.hidePopup();
  // The selected stick stays on offer although the table no longer has it, so reading again does
  // not move the selection.
  EXPECT_EQ(list.drives(), (QStringList{QStringLiteral("/"), QStringLiteral("/home/u"),
                                        QStringLiteral("/media/u/CARD"), QStringLiteral("/media/u/STICK")}));
  EXPECT_EQ(list.drive(), u"/media/u/STICK");
  EXPECT_EQ(changes.count(), 0);

  list.setDrive(QStringLiteral("/home/u"));
  list.setDrive(QStringLiteral("/home/u"));
  EXPECT_EQ(changes.count(), 1);
  list.setDrive(QStringLiteral("/Home/u"));  // another folder on Linux
  EXPECT_EQ(list.drive(), u"/Home/u");
  EXPECT_EQ(changes.count(), 2);
}

}  // namespace
}  // namespace sonelka::platform
