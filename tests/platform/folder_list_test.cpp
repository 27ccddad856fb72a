/*
 * Tests the folder tree, which shows the way from the root down to the open folder and then that
 * folder's subfolders. Browser sets up a small folder tree on disk and a visible list; the tests
 * change the path by setPath, double-click or Enter and compare the entries shown and the number
 * of Change signals. The path changes at once even while the list is hidden, but the entries must
 * be current when it shows.
 */
#include "platform/toolkit/folder_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace sonelka::platform {
namespace {

using sonelka::testing::TempFolder;

// The names mix capitals and small letters to test sorting, and .cache and song.wav are there to
// be left out. "Linked" points to a folder outside music, so its own name and its target's differ.
struct Browser {
  Browser() {
    music = root.makeFolder(QStringLiteral("music"));
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u".cache", u"alpha2"})
      root.makeFolder(QStringLiteral("music/") + QString::fromUtf16(name));
    root.write(QStringLiteral("music/song.wav"), "");
    EXPECT_EQ(::symlink(QFile::encodeName(root.makeFolder(QStringLiteral("elsewhere"))).constData(),
                        QFile::encodeName(music + QStringLiteral("/Linked")).constData()),
              0);
    // Clicks are aimed at an entry's rectangle, so the list needs a real size and has to be
    // visible.
    list.resize(300, 400);
    list.show();
  }
  // Every entry's text, from the top.
  QStringList shown() const {
    QStringList texts;
    // The iterator accepts only a non-const widget, though nothing is changed here. It visits
    // parents before their children, so the way from the root comes first.
    for (QTreeWidgetItemIterator it(const_cast<FolderList*>(&list)); *it; ++it) texts << (*it)->text(0);
    return texts;
  }
  // Gives the first entry from the top with this text, or nullptr when there is none.
  QTreeWidgetItem* entry(const QString& text) {
    for (QTreeWidgetItemIterator it(&list); *it; ++it) {
      if ((*it)->text(0) == text) return *it;
    }
    return nullptr;
  }

  // Declared before the list, so the folder is destroyed after the widget that shows it.
  TempFolder root;
  QString music;
  FolderList list;
};

TEST(FolderList, ShowsThePathFromTheRootAndTheSortedSubfoldersWithoutDotFolders) {
  Browser browser;
  // The slash at the end must not become part of the path, as the next check shows.
  ASSERT_TRUE(browser.list.setPath(browser.music + u'/'));
  EXPECT_EQ(browser.list.path(), browser.music);
  // One entry per path component follows the root, then the subfolders sorted without regard to
  // case: "Linked" comes after "gamma", although by character code its capital would put it ahead
  // of "alpha2".
  QStringList expected{QStringLiteral("/")};
  expected << browser.music.split(u'/', Qt::SkipEmptyParts);
  expected << QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha2"), QStringLiteral("beta"),
                          QStringLiteral("gamma"), QStringLiteral("Linked")};
  EXPECT_EQ(browser.shown(), expected);
  EXPECT_EQ(browser.list.currentItem()->data(0, FolderList::kPathRole).toString(), browser.music);
}

TEST(FolderList, EveryChangeOfThePathRaisesChangeOnce) {
  Browser browser;
  QSignalSpy changes(&browser.list, &FolderList::Change);
  ASSERT_TRUE(browser.list.setPath(browser.music));
  // Setting the open folder again succeeds but is no change, so the count stays at 1.
  EXPECT_TRUE(browser.list.setPath(browser.music));
  EXPECT_EQ(changes.count(), 1);
  // A name that is no folder changes nothing.
  EXPECT_FALSE(browser.list.setPath(browser.music + QStringLiteral("/song.wav")));
  EXPECT_FALSE(browser.list.setPath(browser.music + QStringLiteral("/missing")));
  EXPECT_EQ(browser.list.path(), browser.music);
  EXPECT_EQ(changes.count(), 1);
}

TEST(FolderList, ADoubleClickOrEnterOpensAFolderAndEnterOnTheOpenOneIsTheWindows) {
  Browser browser;
  ASSERT_TRUE(browser.list.setPath(browser.music));
  QSignalSpy changes(&browser.list, &FolderList::Change);
  QTreeWidgetItem* beta = browser.entry(QStringLiteral("beta"));
  ASSERT_NE(beta, nullptr);
  // What a user's double-click delivers: press, release, double-click.
  const QPoint place = browser.list.visualItemRect(beta).center();
  // A single click selects the entry without opening it, so the path has to stay.
  QTest::mouseClick(browser.list.viewport(), Qt::LeftButton, {}, place);
  EXPECT_EQ(browser.list.path(), browser.music);
  QTest::mouseDClick(browser.list.viewport(), Qt::LeftButton, {}, place);
  EXPECT_EQ(browser.list.path(), browser.music + QStringLiteral("/beta"));

  // Up to the parent with the keyboard.
  browser.list.setCurrentItem(browser.entry(QStringLiteral("music")));
  // Sent as an event of its own so that the test can ask afterwards whether the list accepted it.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&browser.list, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(browser.list.path(), browser.music);
  // One change for opening beta and one for going back to music.
  EXPECT_EQ(changes.count(), 2);

  QKeyEvent onOpenFolder(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
  QCoreApplication::sendEvent(&browser.list, &onOpenFolder);
  // Qt passes a key event that a widget leaves unaccepted on to its parent, so Enter on the open
  // folder can still act on the surrounding window.
  EXPECT_FALSE(onOpenFolder.isAccepted());
  EXPECT_EQ(changes.count(), 2);
}

TEST(FolderList, ALinkedFolderOpensUnderItsOwnName) {
  Browser browser;
  ASSERT_TRUE(browser.list.setPath(browser.music + QStringLiteral("/Linked")));
  EXPECT_EQ(browser.list.path(), browser.music + QStringLiteral("/Linked"));
  // The linked folder has no subfolders, so it is the last entry, under the link's name and not as
  // "elsewhere".
  EXPECT_EQ(browser.shown().last(), QStringLiteral("Linked"));
}

// Hidden, as in the chooser before it is first opened, the list shows the folder as it
// is when the list shows, and the path's changes are still told at once.
TEST(FolderList, AHiddenListListsItsFolderWhenItShows) {
  Browser browser;
  browser.list.hide();
  QSignalSpy changes(&browser.list, &FolderList::Change);
  ASSERT_TRUE(browser.list.setPath(browser.music + QStringLiteral("/beta")));
  ASSERT_TRUE(browser.list.setPath(browser.music));
  EXPECT_EQ(changes.count(), 2);
  // Made after the last setPath, so delta appears below only if the folder is read again when the
  // list shows.
  browser.root.makeFolder(QStringLiteral("music/delta"));

  browser.list.show();
  // Skips the entries from the root down to music, leaving just its subfolders.
  EXPECT_EQ(browser.shown().mid(browser.shown().indexOf(QStringLiteral("music")) + 1),
            (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha2"), QStringLiteral("beta"),
                         QStringLiteral("delta"), QStringLiteral("gamma"), QStringLiteral("Linked")}));
  EXPECT_EQ(browser.list.currentItem()->data(0, FolderList::kPathRole).toString(), browser.music);
}

}  // namespace
}  // namespace sonelka::platform
