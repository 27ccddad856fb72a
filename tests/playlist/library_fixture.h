#pragma once
// A whole program over a small music library in the home folder, for the chooser and
// drop tests: lib/A (a1.wav, a2.wav), lib/B (b1.wav) and lib/B/C (c1.wav), with the
// playlist started on lib/A.

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <memory>

#include "platform/toolkit/folder_list.h"
#include "platform/toolkit/list_box.h"
#include "playlist/folder_chooser.h"
#include "playlist/folder_history.h"
#include "playlist/playlist_window.h"
#include "support/program_fixture.h"

namespace sonelka::testing {

struct Library {
  explicit Library(const QStringList& extraSettings = {}, const QByteArray& mounts = {}) {
    lib = fixture.files.makeFolder(QStringLiteral("lib"));
    a = fixture.makeMusicFolder(QStringLiteral("lib/A"),
                                {QStringLiteral("a1.wav"), QStringLiteral("a2.wav")});
    b = fixture.makeMusicFolder(QStringLiteral("lib/B"), {QStringLiteral("b1.wav")});
    c = fixture.makeMusicFolder(QStringLiteral("lib/B/C"), {QStringLiteral("c1.wav")});
    fixture.writeSettings(QStringList{QStringLiteral("Directry=") + a} + extraSettings);
    fixture.mountTable = mounts;
    fixture.start();
    scans = std::make_unique<QSignalSpy>(names().model(), &QAbstractItemModel::modelReset);
  }

  PlaylistWindow& playlist() { return fixture.program().form<PlaylistWindow>(); }
  platform::ListBox& names() { return *playlist().LST_DspFileName; }
  FolderChooser& chooser() { return fixture.program().form<FolderChooser>(); }
  QString caption() { return playlist().Caption(); }
  QStringList shownNames() {
    QStringList texts;
    for (int i = 0; i < names().count(); ++i) texts << names().text(i);
    return texts;
  }
  QString currentName() { return names().text(names().listIndex()); }
  QString historyTop() { return historyFolder(playlist().MN_DIR_HISTORY[0]); }
  int scanCount() const { return static_cast<int>(scans->count()); }

  void openChooser() { playlist().MN_OPEN->trigger(); }
  // A user's double-click on the folder list's entry for folder.
  void doubleClickFolder(const QString& folder) {
    platform::FolderList& list = *chooser().Dir1;
    QTreeWidgetItem* entry = nullptr;
    for (QTreeWidgetItemIterator it(&list); *it && entry == nullptr; ++it) {
      if ((*it)->data(0, platform::FolderList::kPathRole).toString() == folder) entry = *it;
    }
    ASSERT_NE(entry, nullptr) << folder.toStdString();
    list.scrollToItem(entry);
    const QPoint place = list.visualItemRect(entry).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, place);
  }

  ProgramFixture fixture;
  // The library lies in the home folder, which the chooser offers as a drive.
  TempEnvVar home{"HOME", QFile::encodeName(fixture.files.path())};
  QString lib, a, b, c;
  std::unique_ptr<QSignalSpy> scans;  // one model reset per listing of the playlist
};

}  // namespace sonelka::testing
