#include "playlist/playlist_window.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "companion/companion_lookup.h"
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
#include "playback/player_window.h"
#include "playback/track_loader.h"
#include "playlist/drop_intake.h"
#include "playlist/folder_chooser.h"
#include "playlist/folder_engine.h"
#include "playlist/folder_history.h"
#include "program/history_slots.h"
#include "program/placement_keys.h"
#include "program/program.h"
#include "program/setting_keys.h"
#include "volume/volume_device.h"
#include "volume/volume_memory.h"
#include "volume/volume_window.h"

namespace sonelka {

PlaylistWindow::PlaylistWindow(Program& program) : Form(program.forms(), kFormName()), program_(program) {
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
  LST_FullPass = new platform::ListBox(platform::ListBox::Order::AsAdded, this);
  LST_FullPass->setObjectName(QStringLiteral("LST_FullPass"));
  LST_FullPass->setAccessibleName(QStringLiteral("ファイルのパス一覧"));
  LST_FullPass->hide();
  buildMenus();

  setWidth(6120);
  setHeight(4245);
  LST_DspFileName->setGeometry(0, 0, width(), height() - menuBar->sizeHint().height());

  for (QWidget* target : std::initializer_list<QWidget*>{this, LST_DspFileName, LST_FullPass})
    RouteDropsToIntake(program, *target);
  connect(LST_DspFileName, &platform::ListBox::Click, this, &PlaylistWindow::LST_DspFileName_Click);
  connect(LST_DspFileName, &platform::ListBox::DblClick, this, &PlaylistWindow::LST_DspFileName_DblClick);
  connect(LST_DspFileName, &platform::ListBox::KeyDown, this, &PlaylistWindow::LST_DspFileName_KeyDown);
}

void PlaylistWindow::buildMenus() {
  MN_FILE = menuBar->addMenu(QStringLiteral("File(&F)"));
  MN_FILE->setAccessibleName(QStringLiteral("ファイルメニュー"));
  MN_OPEN = MN_FILE->addAction(QStringLiteral("Directory Open(&O)"));
  MN_CLOSE = MN_FILE->addAction(QStringLiteral("Close(&C)"));
  MN_END = MN_FILE->addAction(QStringLiteral("End(&X)"));
  MN_FILE_LINE01 = MN_FILE->addSeparator();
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
  for (QAction* item : {MN_Repeat_ALL, MN_Repeat_ONE, MN_Repeat_SEL}) {
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] { repeatItemClicked(item); });
  }
  MN_Repeat_ALL->setChecked(true);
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

void PlaylistWindow::setCaption(const QString& folder) {
  if (folder != caption_ && !caption_.isEmpty()) missingStartFolder_.clear();
  caption_ = folder;
  setWindowTitle(platform::displayPath(folder));
}

RepeatMode PlaylistWindow::repeatMode() const {
  if (MN_Repeat_ALL->isChecked()) return RepeatMode::All;
  if (MN_Repeat_ONE->isChecked()) return RepeatMode::One;
  if (MN_Repeat_SEL->isChecked()) return RepeatMode::Selected;
  return RepeatMode::None;
}

void PlaylistWindow::repeatItemClicked(QAction* item) {
  // The action has already flipped its own check: a checked item was unchecked, an
  // unchecked one checked, which then clears the other two.
  if (!item->isChecked()) return;
  for (QAction* other : {MN_Repeat_ALL, MN_Repeat_ONE, MN_Repeat_SEL}) {
    if (other != item) other->setChecked(false);
  }
}

void PlaylistWindow::Form_Load() {
  widthMargin_ = static_cast<int>(Width()) - platform::pixelsToTwipsX(LST_DspFileName->width());
  heightMargin_ = static_cast<int>(Height()) - platform::pixelsToTwipsY(LST_DspFileName->height());
  connect(&program_.optionSignals(), &OptionSignals::otherFormatsChanged, this,
          &PlaylistWindow::frmOpt_OtherFormatsChanged);
  ScanFolder(program_, startFolder());
  if (!missingStartFolder_.isEmpty())
    program_.dialogs().messageBox(platform::displayPath(missingStartFolder_) +
                                  QStringLiteral("\r\nこのフォルダが見つかりません。"));
  selectOpenTrack();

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
  if (!platform::trimSpaces(Caption()).isEmpty()) ChangeFolder(program_, Caption());
}

QString PlaylistWindow::startFolder() {
  if (!program_.settingsFileExists()) {
    program_.writeOption(keys::kDirectry, program_.ProgramFolder);
    return program_.ProgramFolder;
  }
  const QString saved = program_.readOption(keys::kDirectry);
  if (saved.isEmpty()) return saved;
  if (platform::pathNameError(saved) != 0) return program_.ProgramFolder;
  if (!platform::isFolder(saved)) {
    missingStartFolder_ = saved;
    return program_.ProgramFolder;
  }
  return saved;
}

void PlaylistWindow::selectOpenTrack() {
  const platform::Transport& mci = program_.form<PlayerWindow>().mci();
  if (mci.mode() == platform::TransportMode::NotOpen) return;
  const int entry = findTrackEntry(*LST_FullPass, mci.fileName(), SearchFrom::Top);
  if (entry < 0) return;
  if (LST_DspFileName->listIndex() != entry) LST_DspFileName->setListIndex(entry);
  if (LST_DspFileName->topIndex() != entry) LST_DspFileName->setTopIndex(entry);
}

bool PlaylistWindow::isCurrentTrack(const QString& path) const {
  const int entry = findEntry(
      LST_FullPass->count(), [this](int i) { return LST_FullPass->text(i); }, program_.CurrentWavePath);
  return entry >= 0 && LST_FullPass->text(entry) == path;
}

void PlaylistWindow::readRepeatMode() {
  const QString stored = platform::trimSpaces(program_.readOption(keys::kRepeat)).toString();
  QAction* checked = MN_Repeat_ALL;
  if (stored == QStringLiteral("NO") || stored == QStringLiteral("0")) {
    checked = nullptr;
  } else if (stored == QStringLiteral("ONE") || stored == QStringLiteral("-1")) {
    checked = MN_Repeat_ONE;
  } else if (stored == QStringLiteral("SEL")) {
    checked = MN_Repeat_SEL;
  }
  for (QAction* item : {MN_Repeat_ALL, MN_Repeat_ONE, MN_Repeat_SEL}) item->setChecked(item == checked);
}

void PlaylistWindow::SavePlaylistSettings() {
  if (!program_.settingsFileExists()) return;
  writePlacementKeys(program_, keys::kDirListPrefix, recordedPlacement());
  program_.writeOption(keys::kDirectry, missingStartFolder_.isEmpty() ? caption_ : missingStartFolder_);
}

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

void PlaylistWindow::Form_Unload(bool& cancel) {
  SaveFolderSelection(program_);
  SavePlaylistSettings();
  QString repeat = QStringLiteral("NO");
  if (MN_Repeat_ALL->isChecked()) repeat = QStringLiteral("ALL");
  if (MN_Repeat_ONE->isChecked()) repeat = QStringLiteral("ONE");
  if (MN_Repeat_SEL->isChecked()) repeat = QStringLiteral("SEL");
  program_.writeOption(keys::kRepeat, repeat);
  SaveFolderHistory(program_);
  if (auto* player = program_.loadedForm<PlayerWindow>()) PlayerWindow::setBold(player->CMD_DIRLIST, false);
  cancel = true;
}

void PlaylistWindow::keyPressEvent(QKeyEvent* event) {
  LST_DspFileName_KeyDown(event->key(), event->modifiers());
  Form::keyPressEvent(event);
}

void PlaylistWindow::LST_DspFileName_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (isCommandKey(key, modifiers)) HandleCommandKey(program_);
}

void PlaylistWindow::LST_DspFileName_Click() {
  if (program_.ListBusy) return;
  if (program_.form<PlayerWindow>().mci().mode() == platform::TransportMode::Playing) return;
  const int current = LST_DspFileName->listIndex();
  if (current < 0) return;
  const QString path = LST_FullPass->text(current);
  if (isCurrentTrack(path)) return;
  ConfirmSaveText(program_);
  LoadTrack(program_, path);
}

void PlaylistWindow::LST_DspFileName_DblClick() { PlayCurrentEntry(); }

void PlaylistWindow::PlayCurrentEntry() {
  if (program_.ListBusy) return;
  const int current = LST_DspFileName->listIndex();
  if (current < 0) return;
  const QString path = LST_FullPass->text(current);
  // Also the loaded track is loaded again, its text with it: what was typed is offered first.
  ConfirmSaveText(program_);
  if (isCurrentTrack(path)) {
    PlayTrack(program_);  // the file already loaded, from its start
    return;
  }
  PlayTrack(program_, path);
}

void PlaylistWindow::MN_OPEN_Click() {
  FolderChooser& chooser = program_.form<FolderChooser>();
  chooser.FolderBeforeChooser = caption_;
  // Its drive selector follows the folder list; the chooser lists the folder only when
  // it was showing another one.
  chooser.Dir1->setPath(caption_);
  chooser.show();
  chooser.activateWindow();
}

void PlaylistWindow::MN_CLOSE_Click() {
  SavePlaylistSettings();
  PlayerWindow::setBold(program_.form<PlayerWindow>().CMD_DIRLIST, false);
  hide();
}

void PlaylistWindow::MN_END_Click() { program_.form<PlayerWindow>().unload(); }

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

void PlaylistWindow::MN_DIR_HISTORY_Click(int index) {
  const QString folder = historyFolder(MN_DIR_HISTORY[index]);
  ChangeFolder(program_, folder);
  AddFolderHistory(program_, folder);
}

}  // namespace sonelka
