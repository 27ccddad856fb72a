/*
 * Shows the playlist in a list box and menus and passes the user's actions back to it. User input
 * goes to the playlist first, and its signals then redraw the window, so both stay alike whoever
 * made the change. While redrawing, showing_ is true and the widgets' own change signals are
 * ignored. Loading measures the list's margins, scans the start folder and then reads the repeat
 * mode and history; unloading writes these settings back.
 */
#include "playlist/playlist_window.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "options/version_window.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/numeric_text.h"
#include "platform/files/text_trim.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/folder_list.h"
#include "platform/toolkit/list_box.h"
#include "platform/toolkit/screen_metrics.h"
#include "playback/command_key.h"
#include "playback/entry_match.h"
#include "playback/player.h"
#include "playback/player_window.h"
#include "playlist/folder_chooser.h"
#include "playlist/folder_engine.h"
#include "playlist/folder_history.h"
#include "playlist/playlist.h"
#include "program/drop_route.h"
#include "program/history_slots.h"
#include "program/placement_keys.h"
#include "program/program.h"
#include "program/setting_keys.h"
#include "volume/volume_device.h"
#include "volume/volume_memory.h"
#include "volume/volume_window.h"

namespace sonelka {

PlaylistWindow::PlaylistWindow(Program& program)
    : Form(program.forms(), kFormName()), program_(program), playlist_(Playlist::of(program)) {
  setStyleSheet(QStringLiteral("#dirlist { background-color: #C0C0C0; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  menuBar = new QMenuBar(this);
  menuBar->setAccessibleName(QStringLiteral("メニューバー"));
  layout->setMenuBar(menuBar);
  // The list is placed by hand inside this area, so the window's size decides the
  // list's and never the other way round.
  auto* listArea = new QWidget(this);
  listArea->setMinimumSize(0, 0);
  layout->addWidget(listArea, 1);
  LST_DspFileName = new platform::ListBox(platform::ListBox::Order::Sorted, listArea);
  LST_DspFileName->setObjectName(QStringLiteral("LST_DspFileName"));
  LST_DspFileName->setAccessibleName(QStringLiteral("ファイル一覧"));
  LST_DspFileName->setFont(platform::designFont(QStringLiteral("ＭＳ Ｐ明朝"), 11.25));
  buildMenus();

  // These sizes are in twips: at 96 dpi, with 15 twips to the pixel, the window is 408 by 283
  // pixels. No layout holds the list, so its first geometry is set here by hand, less the menu
  // bar's height; Form_Load takes its margins from it.
  setWidth(6120);
  setHeight(4245);
  LST_DspFileName->setGeometry(0, 0, width(), height() - menuBar->sizeHint().height());

  for (QWidget* target : std::initializer_list<QWidget*>{this, LST_DspFileName})
    RouteDropsToIntake(program, *target);
  connect(LST_DspFileName, &platform::ListBox::Click, this, &PlaylistWindow::takeListSelection);
  connect(LST_DspFileName, &platform::ListBox::DblClick, this, &PlaylistWindow::LST_DspFileName_DblClick);
  connect(LST_DspFileName, &platform::ListBox::KeyDown, this, &PlaylistWindow::LST_DspFileName_KeyDown);

  connect(&playlist_, &Playlist::entriesChanged, this, &PlaylistWindow::showEntries);
  connect(&playlist_, &Playlist::selectionChanged, this, &PlaylistWindow::showSelection);
  connect(&playlist_, &Playlist::topRequested, LST_DspFileName, &platform::ListBox::setTopIndex);
  connect(&playlist_, &Playlist::folderChanged, this,
          [this] { setWindowTitle(platform::displayPath(playlist_.folder())); });
  connect(&playlist_, &Playlist::repeatModeChanged, this, &PlaylistWindow::showRepeatMode);
  connect(&playlist_, &Playlist::historyChanged, this, &PlaylistWindow::showHistory);
  // The signals tell only of later changes, so what the playlist already holds is drawn once here.
  showEntries();
  showRepeatMode();
  showHistory();
}

void PlaylistWindow::buildMenus() {
  MN_FILE = menuBar->addMenu(QStringLiteral("File(&F)"));
  MN_FILE->setAccessibleName(QStringLiteral("ファイルメニュー"));
  MN_OPEN = MN_FILE->addAction(QStringLiteral("Directory Open(&O)"));
  MN_CLOSE = MN_FILE->addAction(QStringLiteral("Close(&C)"));
  MN_END = MN_FILE->addAction(QStringLiteral("End(&X)"));
  MN_FILE_LINE01 = MN_FILE->addSeparator();
  // All slots are created once and stay hidden until showHistory fills them. Each handler captures
  // its own index, so the slot number stays fixed while the folder behind it changes.
  for (int i = 0; i < kHistorySlots; ++i) {
    QAction* item = MN_FILE->addAction(QString());
    item->setVisible(false);
    connect(item, &QAction::triggered, this, [this, i] { MN_DIR_HISTORY_Click(i); });
    MN_DIR_HISTORY.append(item);
  }
  MN_Repeat = menuBar->addMenu(QStringLiteral("Repeat"));
  MN_Repeat->setAccessibleName(QStringLiteral("リピートメニュー"));
  MN_Repeat_ALL = MN_Repeat->addAction(QStringLiteral("All file"));
  MN_Repeat_ONE = MN_Repeat->addAction(QStringLiteral("This one file"));
  MN_Repeat_SEL = MN_Repeat->addAction(QStringLiteral("Selected files"));
  const std::pair<QAction*, RepeatMode> repeatItems[] = {{MN_Repeat_ALL, RepeatMode::All},
                                                         {MN_Repeat_ONE, RepeatMode::One},
                                                         {MN_Repeat_SEL, RepeatMode::Selected}};
  for (const auto& [item, mode] : repeatItems) {
    item->setCheckable(true);
    // toggled also fires when showRepeatMode calls setChecked, not only on a user's click;
    // repeatItemToggled tells the two apart by showing_.
    connect(item, &QAction::toggled, this, [this, mode](bool checked) { repeatItemToggled(mode, checked); });
  }
  MN_VOL = menuBar->addAction(QStringLiteral("VolumeControl"));
  MN_OPT = menuBar->addAction(QStringLiteral("Option"));
  MN_VER = menuBar->addAction(QStringLiteral("Version"));

  connect(MN_OPEN, &QAction::triggered, this, &PlaylistWindow::MN_OPEN_Click);
  connect(MN_CLOSE, &QAction::triggered, this, &PlaylistWindow::MN_CLOSE_Click);
  connect(MN_END, &QAction::triggered, this, &PlaylistWindow::MN_END_Click);
  connect(MN_VOL, &QAction::triggered, this, &PlaylistWindow::MN_VOL_Click);
  connect(MN_OPT, &QAction::triggered, this, &PlaylistWindow::MN_OPT_Click);
  connect(MN_VER, &QAction::triggered, this, &PlaylistWindow::MN_VER_Click);
}

QString PlaylistWindow::Caption() const { return playlist_.folder(); }

void PlaylistWindow::showOrHide(Program& program, bool shown) {
  PlaylistWindow& window = program.form<PlaylistWindow>();
  if (shown) {
    window.show();
  } else if (program.IsFormVisible(kFormName())) {
    window.hide();
  }
}

// showSelection sets the guard again inside this one. Its rollback restores the value it found,
// true, so the guard ends only when the outer scope does.
void PlaylistWindow::showEntries() {
  const QScopedValueRollback<bool> showing(showing_, true);
  LST_DspFileName->clear();
  LST_DspFileName->addItems(playlist_.shownNames());
  showSelection();
}

// The flags and the index go to the list in two steps. Without the guard, a Click raised between
// them would hand the list's old index back to the playlist as if the user had chosen it.
void PlaylistWindow::showSelection() {
  const QScopedValueRollback<bool> showing(showing_, true);
  LST_DspFileName->setSelectedFlags(playlist_.selectedFlags());
  LST_DspFileName->setListIndex(playlist_.current());
}

// The list's whole state is handed over, not just the entry clicked, so a click that moves the
// current entry and changes flags is told as one change.
void PlaylistWindow::takeListSelection() {
  if (showing_) return;
  playlist_.setSelection(LST_DspFileName->listIndex(), LST_DspFileName->selectedFlags());
}

// RepeatMode::None leaves all three items unchecked.
void PlaylistWindow::showRepeatMode() {
  const QScopedValueRollback<bool> showing(showing_, true);
  const RepeatMode mode = playlist_.repeatMode();
  MN_Repeat_ALL->setChecked(mode == RepeatMode::All);
  MN_Repeat_ONE->setChecked(mode == RepeatMode::One);
  MN_Repeat_SEL->setChecked(mode == RepeatMode::Selected);
}

// The action has already flipped its own check: an unchecked item checked takes its
// mode, a checked one unchecked leaves none.
void PlaylistWindow::repeatItemToggled(RepeatMode mode, bool checked) {
  // When the user checks One while All is in force, setRepeatMode(One) leads back to
  // showRepeatMode, which unchecks All. That echo stops here, so it cannot be taken for a wish to
  // repeat nothing.
  if (showing_) return;
  if (checked) {
    playlist_.setRepeatMode(mode);
  } else if (playlist_.repeatMode() == mode) {
    playlist_.setRepeatMode(RepeatMode::None);
  }
}

// Slots past the end get an empty folder from value(i) and are hidden, so no folder of a longer,
// earlier history stays behind in them.
void PlaylistWindow::showHistory() {
  const QStringList& folders = playlist_.history();
  for (int i = 0; i < MN_DIR_HISTORY.size(); ++i) {
    setHistoryFolder(MN_DIR_HISTORY[i], folders.value(i));
    MN_DIR_HISTORY[i]->setVisible(i < folders.size());
  }
}

// The order matters: the margins are measured before a resize needs them, and the folder is
// scanned before selectOpenTrack, which can find the open track only among listed entries.
void PlaylistWindow::Form_Load() {
  // The margin is what the window takes beyond the list, in twips; Form_Resize subtracts it again
  // to get the list's size.
  widthMargin_ = static_cast<int>(Width()) - platform::pixelsToTwipsX(LST_DspFileName->width());
  heightMargin_ = static_cast<int>(Height()) - platform::pixelsToTwipsY(LST_DspFileName->height());
  connect(&program_.optionSignals(), &OptionSignals::otherFormatsChanged, this,
          &PlaylistWindow::frmOpt_OtherFormatsChanged);
  ScanFolder(program_, startFolder());
  if (!playlist_.missingStartFolder().isEmpty())
    program_.dialogs().messageBox(platform::displayPath(playlist_.missingStartFolder()) +
                                  QStringLiteral("\r\nこのフォルダが見つかりません。"));
  selectOpenTrack();

  // The stored repeat mode is read only when this call returns true. Otherwise the key is written
  // as ALL, which is also the mode a new playlist starts with.
  if (placeLoadingWindow(program_, *this, keys::kDirListPrefix, kDefaultWindowPlacement)) {
    readRepeatMode();
  } else {
    program_.writeOption(keys::kRepeat, QStringLiteral("ALL"));
  }
  LoadFolderHistory(program_);
  recordPlacement();
}

// Which files are tracks changed: the folder is read again, its selection kept.
void PlaylistWindow::frmOpt_OtherFormatsChanged() {
  // Before the first scan the folder is empty and there is nothing to read again.
  if (!platform::trimSpaces(Caption()).isEmpty()) ChangeFolder(program_, Caption());
}

// Picks the folder for the first scan. Without a settings file it is the program folder, which is
// also stored. A saved empty name is passed on as it is, and ScanFolder takes the working
// directory for it.
QString PlaylistWindow::startFolder() {
  if (!program_.settingsFileExists()) {
    program_.writeOption(keys::kDirectry, program_.ProgramFolder);
    return program_.ProgramFolder;
  }
  const QString saved = program_.readOption(keys::kDirectry);
  if (saved.isEmpty()) return saved;
  // A malformed name is not remembered, unlike a well-formed one whose folder is absent: that one
  // is noted below, so folderToSave can give it back at exit.
  if (platform::pathNameError(saved) != 0) return program_.ProgramFolder;
  if (!platform::isFolder(saved)) {
    playlist_.setMissingStartFolder(saved);
    return program_.ProgramFolder;
  }
  return saved;
}

// Makes the track already open in the player the current entry and scrolls to it. With nothing
// open, or a track from another folder, the playlist stays as it is. The selected flags are not
// touched.
void PlaylistWindow::selectOpenTrack() {
  const platform::Transport& mci = program_.form<PlayerWindow>().mci();
  if (mci.mode() == platform::TransportMode::NotOpen) return;
  const int entry = findTrackEntry(playlist_, mci.fileName(), SearchFrom::Top);
  if (entry < 0) return;
  playlist_.setCurrent(entry);
  playlist_.showAtTop(entry);
}

void PlaylistWindow::readRepeatMode() {
  playlist_.setRepeatMode(repeatModeOfSetting(program_.readOption(keys::kRepeat)));
}

void PlaylistWindow::SavePlaylistSettings() {
  // Without a settings file nothing is saved here.
  if (!program_.settingsFileExists()) return;
  writePlacementKeys(program_, keys::kDirListPrefix, recordedPlacement());
  program_.writeOption(keys::kDirectry, playlist_.folderToSave());
}

// Width and height are handled apart, each resize keeping the other dimension. A window too small
// in one direction leaves the list's last size there: no width of zero or less is applied, and no
// height of 300 twips or less, which is 20 pixels at 96 dpi.
void PlaylistWindow::Form_Resize() {
  if (!platform::placementRecordable(Width(), Height())) return;
  const double listWidth = Width() - widthMargin_;
  const double listHeight = Height() - heightMargin_;
  if (listWidth > 0) LST_DspFileName->resize(platform::twipsToPixelsX(listWidth), LST_DspFileName->height());
  if (listHeight > 300)
    LST_DspFileName->resize(LST_DspFileName->width(), platform::twipsToPixelsY(listHeight));
}

void PlaylistWindow::Form_Activate() {
  PlayerWindow::setBold(program_.form<PlayerWindow>().CMD_DIRLIST, true);
}

// Setting cancel keeps the window loaded, so everything is saved on each close and must be fit to
// be saved repeatedly.
void PlaylistWindow::Form_Unload(bool& cancel) {
  SaveFolderSelection(program_);
  SavePlaylistSettings();
  program_.writeOption(keys::kRepeat, repeatSetting(playlist_.repeatMode()));
  SaveFolderHistory(program_);
  // loadedForm can give null, so the button is changed only while the player is loaded.
  if (auto* player = program_.loadedForm<PlayerWindow>()) PlayerWindow::setBold(player->CMD_DIRLIST, false);
  cancel = true;
}

// Keys that reach the window itself get the same command handling as those pressed in the list,
// and then the form's own.
void PlaylistWindow::keyPressEvent(QKeyEvent* event) {
  LST_DspFileName_KeyDown(event->key(), event->modifiers());
  Form::keyPressEvent(event);
}

void PlaylistWindow::LST_DspFileName_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (isCommandKey(key, modifiers)) HandleCommandKey(program_);
}

void PlaylistWindow::LST_DspFileName_DblClick() { program_.player().PlayCurrentEntry(); }

void PlaylistWindow::MN_OPEN_Click() {
  FolderChooser& chooser = program_.form<FolderChooser>();
  chooser.FolderBeforeChooser = playlist_.folder();
  // Its drive selector follows the folder list; the chooser lists the folder only when
  // it was showing another one.
  chooser.Dir1->setPath(playlist_.folder());
  chooser.show();
  chooser.activateWindow();
}

// Saves only the placement and the folder; the folder's selection, the repeat mode and the history
// are written in Form_Unload.
void PlaylistWindow::MN_CLOSE_Click() {
  SavePlaylistSettings();
  PlayerWindow::setBold(program_.form<PlayerWindow>().CMD_DIRLIST, false);
  hide();
}

// Ending goes through the player window's unload rather than closing this window.
void PlaylistWindow::MN_END_Click() { program_.form<PlayerWindow>().unload(); }

// A window not yet loaded is just shown, a loaded but hidden one is shown and its pinning brought
// up to date, and a visible one is left alone. In all three cases the track's volume is restored
// afterwards.
void PlaylistWindow::MN_VOL_Click() {
  if (!VolumeControlUsable(program_)) return;
  const QString volumeWindow = VolumeWindow::kFormName();
  if (!program_.IsFormLoaded(volumeWindow)) {
    program_.form<VolumeWindow>().show();
  } else if (!program_.IsFormVisible(volumeWindow)) {
    program_.form<VolumeWindow>().show();
    PinOrUnpinVolumeWindow(program_);
  }
  RestoreTrackVolume(program_);
}

void PlaylistWindow::MN_OPT_Click() { emit program_.optionSignals().dialogAsked(); }

// Modal: returns once the user has closed the version window, which then unloads.
void PlaylistWindow::MN_VER_Click() { program_.form<VersionWindow>().showModal(); }

// The folder is copied out first, because adding it to the history redraws the slots. With A, B,
// C, D listed, choosing slot 3 makes the history D, A, B, C, and slot 3 then stands for C.
void PlaylistWindow::MN_DIR_HISTORY_Click(int index) {
  const QString folder = historyFolder(MN_DIR_HISTORY[index]);
  ChangeFolder(program_, folder);
  AddFolderHistory(program_, folder);
}

}  // namespace sonelka
