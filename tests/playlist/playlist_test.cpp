/*
 * Checks the playlist's own state, first on a bare Playlist object and then inside a started
 * program. The object holds names paired with paths, a current entry, a flag per entry and the
 * folder to save, and signals when the selection changes. The later tests read a folder again or
 * restart the program, and check that selection and repeat mode survive and that the list box
 * shows the same as the playlist.
 */
#include "playlist/playlist.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <functional>

#include "platform/toolkit/list_box.h"
#include "playlist/folder_engine.h"
#include "playlist/playlist_window.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

using namespace Qt::StringLiterals;
using testing::ProgramFixture;

// Head and tail together form the text: an empty head gives plain names, a folder as head gives
// the paths. Names and paths must be built from the same tails to stay paired by index.
QList<platform::ListText> texts(const QString& head, const QStringList& tails) {
  QList<platform::ListText> list;
  for (const QString& tail : tails) list << platform::ListText{head, tail};
  return list;
}

// Each step of the selection, from the step before; a change is told once, a step
// that changes nothing (or names no entry) is not told at all.
struct SelectionStep {
  const char* name;
  std::function<void(Playlist&)> step;
  int current;
  QList<bool> selected;
  // Signals sent by this step alone, not the sum so far.
  int told;
};

TEST(Playlist, TellsEachChangeOfTheSelectionOnce) {
  Playlist playlist;
  playlist.setEntries(texts({}, {u"a.wav"_s, u"b.wav"_s, u"c.wav"_s}),
                      texts(u"/music/"_s, {u"a.wav"_s, u"b.wav"_s, u"c.wav"_s}));
  // Attached after the entries are set, so that filling the list is not counted.
  QSignalSpy told(&playlist, &Playlist::selectionChanged);
  // The rows run on one playlist and their order matters: an expected state is the result of all
  // steps up to that row. A list of flags shorter than the entries is refused whole, so {false}
  // for three entries leaves {true, true, false}.
  const SelectionStep steps[] = {
      {"current", [](Playlist& p) { p.setCurrent(1); }, 1, {false, false, false}, 1},
      {"same current", [](Playlist& p) { p.setCurrent(1); }, 1, {false, false, false}, 0},
      {"current past the end", [](Playlist& p) { p.setCurrent(3); }, 1, {false, false, false}, 0},
      {"a flag", [](Playlist& p) { p.setSelected(2, true); }, 1, {false, false, true}, 1},
      {"the same flag", [](Playlist& p) { p.setSelected(2, true); }, 1, {false, false, true}, 0},
      {"a flag past the end", [](Playlist& p) { p.setSelected(3, true); }, 1, {false, false, true}, 0},
      {"all flags",
       [](Playlist& p) {
         // Replaces all the flags in one go with one signal, although each of the three changes;
         // the current entry stays at 1.
         p.setSelectedFlags({true, true, false});
       },
       1,
       {true, true, false},
       1},
      {"too few flags", [](Playlist& p) { p.setSelectedFlags({false}); }, 1, {true, true, false}, 0},
      {"both at once",
       [](Playlist& p) {
         // Moves the current entry and changes the flags, yet listeners hear of it once and do not
         // see a half-made change.
         p.setSelection(0, {false, false, true});
       },
       0,
       {false, false, true},
       1},
      {"none current", [](Playlist& p) { p.setCurrent(-1); }, -1, {false, false, true}, 1},
  };
  for (const SelectionStep& row : steps) {
    SCOPED_TRACE(row.name);
    // Without this the count would include the signals of the rows before.
    told.clear();
    row.step(playlist);
    EXPECT_EQ(told.count(), row.told);
    EXPECT_EQ(playlist.current(), row.current);
    EXPECT_EQ(playlist.selectedFlags(), row.selected);
    // The count must agree with the flags after each step, the refused ones included.
    EXPECT_EQ(playlist.selectedCount(), static_cast<int>(row.selected.count(true)));
  }
}

TEST(Playlist, NewEntriesStartWithNoneCurrentAndNoneSelected) {
  Playlist playlist;
  playlist.setEntries(texts({}, {u"a.wav"_s, u"b.wav"_s}), texts(u"/m/"_s, {u"a.wav"_s, u"b.wav"_s}));
  // Gives the old list a full selection, so that anything carried over to the new one would show.
  playlist.setSelection(1, {true, true});
  playlist.setEntries(texts({}, {u"x.wav"_s, u"y.wav"_s, u"z.wav"_s}),
                      texts(u"/n/"_s, {u"x.wav"_s, u"y.wav"_s, u"z.wav"_s}));
  EXPECT_EQ(playlist.current(), -1);
  EXPECT_EQ(playlist.selectedFlags(), (QList<bool>{false, false, false}));
  EXPECT_EQ(playlist.selectedCount(), 0);
  // Counts from zero again: with a stale count of two from the old list this would give 3.
  playlist.setSelected(2, true);
  EXPECT_EQ(playlist.selectedCount(), 1);
  EXPECT_EQ(playlist.name(2), u"z.wav");
  EXPECT_EQ(playlist.path(2), u"/n/z.wav");
  // The index is one past the end and gives an empty text.
  EXPECT_EQ(playlist.path(3), QString());
}

TEST(Playlist, AMissingStartFolderIsSavedUntilAnotherFolderIsShown) {
  Playlist playlist;
  playlist.setMissingStartFolder(u"/media/usb/music"_s);
  playlist.setFolder(u"/opt/program"_s);  // the fallback of the start
  EXPECT_EQ(playlist.folderToSave(), u"/media/usb/music");
  playlist.setFolder(u"/opt/program"_s);  // read again
  EXPECT_EQ(playlist.folderToSave(), u"/media/usb/music");
  // A folder other than the fallback is a real choice, so from here it is the one saved and the
  // missing one is forgotten.
  playlist.setFolder(u"/home/u/music"_s);
  EXPECT_EQ(playlist.folderToSave(), u"/home/u/music");
  EXPECT_EQ(playlist.missingStartFolder(), QString());
}

// A playlist folder of a few tracks; the playlist is driven without touching its window.
struct Library {
  // The folder and the settings have to exist before start(), which opens the playlist on them.
  explicit Library(const QStringList& names, const QStringList& extraSettings = {}) {
    folder = fixture.makeMusicFolder(u"music"_s, names);
    fixture.writeSettings(QStringList{u"Directry="_s + folder} + extraSettings);
    fixture.start();
  }
  Playlist& playlist() { return Playlist::of(fixture.program()); }
  platform::ListBox& shown() { return *fixture.program().form<PlaylistWindow>().LST_DspFileName; }
  // Names are compared instead of indexes because a reread can move the rows.
  QStringList selectedNames() {
    QStringList names;
    for (int i = 0; i < playlist().count(); ++i)
      if (playlist().selectedFlags()[i]) names << playlist().name(i);
    return names;
  }

  ProgramFixture fixture;
  QString folder;
};

struct RereadCase {
  const char* name;
  QStringList select;
  QStringList removed, added;
  QStringList selectedAfter;
  // Name of the entry expected to be current, which is the first of selectedAfter.
  const char16_t* currentAfter;
};

// A folder read again (the other formats option changed, a drop of the same folder)
// keeps the selection by name, wherever the names moved, and its first selected entry
// becomes current; the window shows what the playlist holds.
TEST(Playlist, KeepsTheSelectionByNameAcrossAReread) {
  // 0.wav sorts first and moves b.wav and d.wav from rows 1 and 3 to rows 2 and 4. With a.wav
  // removed, c.wav and d.wav move up to rows 1 and 2, and c.wav becomes current in place of the
  // lost one.
  const RereadCase cases[] = {
      {"unchanged", {u"b.wav"_s, u"d.wav"_s}, {}, {}, {u"b.wav"_s, u"d.wav"_s}, u"b.wav"},
      {"a file before them added",
       {u"b.wav"_s, u"d.wav"_s},
       {},
       {u"0.wav"_s},
       {u"b.wav"_s, u"d.wav"_s},
       u"b.wav"},
      {"the first selected removed",
       {u"a.wav"_s, u"c.wav"_s, u"d.wav"_s},
       {u"a.wav"_s},
       {},
       {u"c.wav"_s, u"d.wav"_s},
       u"c.wav"},
  };
  for (const RereadCase& row : cases) {
    SCOPED_TRACE(row.name);
    Library library({u"a.wav"_s, u"b.wav"_s, u"c.wav"_s, u"d.wav"_s});
    Playlist& playlist = library.playlist();
    QList<bool> flags(playlist.count(), false);
    for (int i = 0; i < playlist.count(); ++i) flags[i] = row.select.contains(playlist.name(i));
    // Set on the playlist and not through the list box; the window has to follow by itself.
    playlist.setSelectedFlags(flags);
    // The files change on disk after the selection is made and before the folder is read, so the
    // playlist still holds the old rows when the reread begins.
    for (const QString& name : row.removed) ASSERT_TRUE(QFile::remove(library.folder + u'/' + name));
    for (const QString& name : row.added) library.fixture.files.write(u"music/"_s + name, QByteArray());
    ChangeFolder(library.fixture.program(), library.folder);
    EXPECT_EQ(library.selectedNames(), row.selectedAfter);
    EXPECT_EQ(playlist.name(playlist.current()), QString::fromUtf16(row.currentAfter));
    // The window keeps flags and a current row of its own, which must match the playlist after the
    // rows have moved.
    EXPECT_EQ(library.shown().selectedFlags(), playlist.selectedFlags());
    EXPECT_EQ(library.shown().listIndex(), playlist.current());
  }
}

// What the Repeat menu was left at comes back at the next start.
TEST(Playlist, TheRepeatModeComesBackAtTheNextStart) {
  for (const RepeatMode mode : {RepeatMode::None, RepeatMode::One, RepeatMode::Selected, RepeatMode::All}) {
    SCOPED_TRACE(repeatSetting(mode).toStdString());
    // Stored as another mode first, so a mode that is not written is seen.
    const RepeatMode other = mode == RepeatMode::All ? RepeatMode::None : RepeatMode::All;
    Library library({u"a.wav"_s}, {u"Repeat="_s + repeatSetting(other)});
    // Makes sure that the stored mode was really read; otherwise the check at the end could pass
    // on a default.
    ASSERT_EQ(library.playlist().repeatMode(), other);
    library.playlist().setRepeatMode(mode);
    // Closing the window writes the settings; the next start() has nothing else to learn the mode
    // from.
    library.fixture.program().form<PlaylistWindow>().close();
    library.fixture.start();
    EXPECT_EQ(library.playlist().repeatMode(), mode);
  }
}

}  // namespace
}  // namespace sonelka
