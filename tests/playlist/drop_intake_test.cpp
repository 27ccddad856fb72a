/*
 * Sends drag and drop events to the program's real windows and checks which of the dropped paths
 * the playlist takes up. fileList makes the dragged data, dragOver sends the enter event, and drop
 * adds the release; the tests then read the playlist's folder and current entry, the loaded wave
 * and the transport's log. A DropLibrary starts with folder a listed and a1.wav loaded but not
 * playing, so a drop shows by moving the list away from there.
 */
#include "playlist/drop_intake.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QWindow>

#include "companion/picture_window.h"
#include "companion/text_window.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_transport.h"
#include "platform/files/native_path.h"
#include "platform/toolkit/drive_list.h"
#include "playback/player_window.h"
#include "playlist/library_fixture.h"

namespace sonelka {
namespace {

using platform::TransportMode;
using testing::Library;

// A uri-list ends its lines with CRLF, and toEncoded percent-encodes the characters that a URI
// cannot hold as they are.
std::unique_ptr<QMimeData> fileList(const QStringList& paths) {
  QByteArray uris;
  for (const QString& path : paths) uris += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("text/uri-list"), uris);
  return data;
}

// A drag that enters target's window over target, as the window system delivers it.
// Returns whether the window took it, with the effect it showed.
struct DragAnswer {
  bool accepted;
  Qt::DropAction effect;
};
DragAnswer dragOver(QWidget* target, const QMimeData& data,
                    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
  QWidget* window = target->window();
  // windowHandle is null until the native window exists, and show creates it. Sending to that
  // handle rather than to target lets Qt itself find the widget under the point.
  window->show();
  const QPoint place = target->mapTo(window, target->rect().center());
  QDragEnterEvent enter(place, offered, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->windowHandle(), &enter);
  return {enter.isAccepted(), enter.dropAction()};
}

// The enter goes first because Qt hands a drop to the widget that took the drag before it. A
// failed ASSERT leaves only this function: the test goes on, with no drop made.
void drop(QWidget* target, const QMimeData& data) {
  ASSERT_TRUE(dragOver(target, data).accepted);
  const QPoint place = target->mapTo(target->window(), target->rect().center());
  QDropEvent dropped(place, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target->window()->windowHandle(), &dropped);
  EXPECT_TRUE(dropped.isAccepted());
}

struct DropLibrary : Library {
  PlayerWindow& player() { return fixture.program().form<PlayerWindow>(); }
  TextWindow& text() { return fixture.program().form<TextWindow>(); }
  PictureWindow& picture() { return fixture.program().form<PictureWindow>(); }
  // Each window is paired with a widget inside it, since a child under the pointer can treat a
  // drag differently from its window. The chooser has to be open before its widgets can be
  // targets.
  QList<QWidget*> targets() {
    openChooser();
    return {&player(),  player().lblWaveSec, &playlist(), playlist().LST_DspFileName,
            &chooser(), chooser().Dir1,      &text(),     text().text1,
            &picture(), picture().Picture1};
  }
  void dropOnPlayer(const QStringList& paths) { drop(&player(), *fileList(paths)); }
};

TEST(DropIntake, EveryWindowShowsTheCopyEffectForFilesThatMayBeCopiedOnly) {
  DropLibrary library;
  const auto files = fileList({library.a});
  QMimeData text;
  // This looks like a file address but travels as plain text, not as a uri-list, so it must be
  // refused.
  text.setText(QStringLiteral("file:///etc"));
  const auto web = std::make_unique<QMimeData>();
  web->setData(QStringLiteral("text/uri-list"), "https://example.org/a.wav\r\n");
  for (QWidget* target : library.targets()) {
    SCOPED_TRACE(target->objectName().toStdString());
    const DragAnswer copy = dragOver(target, *files);
    EXPECT_TRUE(copy.accepted);
    EXPECT_EQ(copy.effect, Qt::CopyAction);
    // The same file is refused when the source offers no copy, because the drop must not end as a
    // move or a link.
    EXPECT_FALSE(dragOver(target, *files, Qt::MoveAction | Qt::LinkAction).accepted);
    EXPECT_FALSE(dragOver(target, text).accepted);
    EXPECT_FALSE(dragOver(target, *web).accepted);
  }
}

// With the player stopped, the dropped wave is loaded as well as selected, as CurrentWavePath
// shows, but nothing starts it. The drop leaves the folder history empty.
TEST(DropIntake, ATextFileIsSkippedAndTheWaveAfterItSelectedWithoutPlaying) {
  DropLibrary library;
  const QString notes = library.fixture.files.write(QStringLiteral("lib/B/notes.txt"), "x");
  library.dropOnPlayer({notes, library.b + QStringLiteral("/b1.wav")});
  EXPECT_EQ(library.caption(), library.b);
  EXPECT_EQ(library.currentName(), u"b1.wav");
  EXPECT_EQ(library.fixture.program().CurrentWavePath, library.b + QStringLiteral("/b1.wav"));
  EXPECT_FALSE(library.fixture.transport().log.contains(QStringLiteral("Play")));
  EXPECT_EQ(library.historyTop(), QString());
}

TEST(DropIntake, OnlyTheFirstQualifyingPathCounts) {
  struct Case {
    const char* name;
    QStringList dropped;
    QString folder, current;
  };
  // One library serves all rows, so they start from a, then c, then b. Each row expects a folder
  // other than its start, and a drop without effect would fail. A dropped folder makes its first
  // entry current, and the missing gone.wav is passed over.
  DropLibrary library;
  const Case cases[] = {
      {"TwoWavesOfTwoFolders",
       {library.c + QStringLiteral("/c1.wav"), library.a + QStringLiteral("/a2.wav")},
       library.c,
       QStringLiteral("c1.wav")},
      {"AFolderBeforeWaves",
       {library.b, library.a + QStringLiteral("/a2.wav")},
       library.b,
       QStringLiteral("b1.wav")},
      {"NothingThereThenAWave",
       {library.lib + QStringLiteral("/gone.wav"), library.a + QStringLiteral("/a2.wav")},
       library.a,
       QStringLiteral("a2.wav")},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    library.dropOnPlayer(row.dropped);
    EXPECT_EQ(library.caption(), row.folder);
    EXPECT_EQ(library.currentName(), row.current);
  }
}

// Here the current entry and the loaded track part: the list stands on c1.wav while
// CurrentWavePath still names a1.wav, and the empty log shows that the transport was left alone.
TEST(DropIntake, AWaveDroppedWhileATrackPlaysChangesOnlyTheList) {
  DropLibrary library;
  const QString playing = library.fixture.program().CurrentWavePath;
  ASSERT_EQ(playing, library.a + QStringLiteral("/a1.wav"));
  library.fixture.transport().setMode(TransportMode::Playing);
  library.fixture.transport().log.clear();
  drop(library.playlist().LST_DspFileName, *fileList({library.c + QStringLiteral("/c1.wav")}));
  EXPECT_EQ(library.caption(), library.c);
  EXPECT_EQ(library.currentName(), u"c1.wav");
  EXPECT_EQ(library.fixture.program().CurrentWavePath, playing);
  EXPECT_EQ(library.fixture.transport().mode(), TransportMode::Playing);
  EXPECT_EQ(library.fixture.transport().log, QStringList());
}

TEST(DropIntake, WhileTheChooserIsVisibleItShowsTheDroppedFolder) {
  DropLibrary library;
  library.openChooser();
  FolderChooser& chooser = library.chooser();
  drop(chooser.Dir1, *fileList({library.c + QStringLiteral("/c1.wav")}));
  EXPECT_EQ(chooser.Dir1->path(), library.c);
  EXPECT_EQ(chooser.Drive1->drive(), library.fixture.files.path());
  EXPECT_EQ(library.caption(), library.c);
  EXPECT_EQ(library.currentName(), u"c1.wav");
  // Dropped on the player, a folder goes through the chooser too; still no history.
  library.dropOnPlayer({library.b + u'/'});
  EXPECT_EQ(chooser.Dir1->path(), library.b);
  EXPECT_EQ(library.caption(), library.b);
  // The history menu moves the playlist, not the chooser; a drop of the chooser's own
  // folder still lists it.
  AddFolderHistory(library.fixture.program(), library.a);
  library.playlist().MN_DIR_HISTORY[0]->trigger();
  ASSERT_EQ(library.caption(), library.a);
  // The chooser already stands on b, so setting it there changes nothing. The playlist must be
  // filled even without such a change to react to.
  library.dropOnPlayer({library.b + QStringLiteral("/b1.wav")});
  EXPECT_EQ(library.caption(), library.b);
  EXPECT_EQ(library.currentName(), u"b1.wav");
  // Cancelling puts folder a back in place of the dropped b.
  chooser.CMD_CAN->click();
  EXPECT_EQ(library.caption(), library.a);
}

// The path with loud.wav matches no file exactly on a case-sensitive file system, yet it counts
// through Loud.WAV. For a.wav both A.wav and a.wav would match without regard to case, so the
// exact spelling has to be tried first.
TEST(DropIntake, AWaveNamedInAnotherCaseSelectsItsEntryAndTheExactNameComesFirst) {
  DropLibrary library;
  const QString folder = library.fixture.makeMusicFolder(
      QStringLiteral("lib/D"),
      {QStringLiteral("A.wav"), QStringLiteral("a.wav"), QStringLiteral("Loud.WAV")});
  library.dropOnPlayer({folder + QStringLiteral("/loud.wav")});
  EXPECT_EQ(library.caption(), folder);
  EXPECT_EQ(library.currentName(), u"Loud.WAV");
  library.dropOnPlayer({folder + QStringLiteral("/a.wav")});
  EXPECT_EQ(library.currentName(), u"a.wav");
}

TEST(DropIntake, AWaveWhoseNameIsNoUtf8IsSelectedAndLoaded) {
  DropLibrary library;
  // The other wave gives the list a second entry, so the current name shows that the dropped file
  // was picked.
  const QString folder =
      library.fixture.makeMusicFolder(QStringLiteral("lib/J"), {QStringLiteral("0first.wav")});
  const QByteArray file = platform::encodePath(folder) + "/\x82\xA0.wav";  // CP932 from an old archive
  const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // Qt's own clean-up cannot name it.
  const std::unique_ptr<const char, void (*)(const char*)> removeAtEnd(
      file.constData(), [](const char* path) { ::unlink(path); });
  // Built by hand because fileList passes through QString and QUrl, which would write the name as
  // UTF-8. Here the raw bytes go in as %82%A0, and the loaded path must encode back to exactly
  // those bytes.
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("text/uri-list"), "file://" + file.toPercentEncoding("/") + "\r\n");
  drop(&library.player(), *data);
  EXPECT_EQ(library.caption(), folder);
  EXPECT_EQ(library.currentName(), u"あ.wav");
  EXPECT_EQ(platform::encodePath(library.fixture.program().CurrentWavePath), file);
}

TEST(DropIntake, TheTextAndPictureWindowsTakeDropsAsThePlaylistDoes) {
  DropLibrary library;
  drop(library.text().text1, *fileList({library.b + QStringLiteral("/b1.wav")}));
  EXPECT_EQ(library.caption(), library.b);
  EXPECT_EQ(library.currentName(), u"b1.wav");
  // A QPlainTextEdit accepts dropped text by itself and would insert the address, so the drop has
  // to be taken before the editor sees it.
  EXPECT_EQ(library.text().text1->toPlainText(), QString());  // no URI pasted
  drop(library.picture().Picture1, *fileList({library.c}));
  EXPECT_EQ(library.caption(), library.c);
}

// The fifo and the link to the device both end in .wav, so only their file type rules them out.
// The linked folder is listed under the link's own path, not the path of its target.
TEST(DropIntake, ALinkedFolderIsAFolderAndFifosAndDevicesAreSkipped) {
  DropLibrary library;
  const QString fifo = library.lib + QStringLiteral("/pipe.wav");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString device = library.lib + QStringLiteral("/null.wav");
  ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(device).constData()), 0);
  const QString linked = library.lib + QStringLiteral("/linked");
  ASSERT_EQ(::symlink(QFile::encodeName(library.c).constData(), QFile::encodeName(linked).constData()), 0);
  library.dropOnPlayer({fifo, device, linked});
  EXPECT_EQ(library.caption(), linked);
  EXPECT_EQ(library.shownNames(), QStringList{QStringLiteral("c1.wav")});
}

// Both dropped paths would qualify, but neither window is loaded. The empty list of forms shows
// that the drop does not load one to have somewhere to go.
TEST(DropIntake, WithoutTheChooserAndThePlaylistADropDoesNothing) {
  const testing::TempFolder files;
  const QString wave = files.write(QStringLiteral("x.wav"), "");
  ProgramServices services;
  services.dialogs = std::make_unique<testing::ScriptedDialogs>();
  services.transport = std::make_unique<testing::ScriptedTransport>();
  Program program(std::move(services));
  AcceptDrop(program, *fileList({files.path(), wave}));
  EXPECT_TRUE(program.forms().loaded().isEmpty());
}

}  // namespace
}  // namespace sonelka
