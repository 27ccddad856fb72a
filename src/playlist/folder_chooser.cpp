/*
 * Lets the user browse to a folder while the playlist follows. Picking a drive sets the folder
 * list, whose change handler sets the drive list to match, remembers the folder for that drive and
 * has ChangeFolder save the old selection and scan the new folder. With no playlist loaded,
 * browsing lists nothing until CMD_GO loads one. Both buttons hide the window rather than unload
 * it.
 */
#include "playlist/folder_chooser.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include "platform/files/file_system.h"
#include "platform/files/mount_probe.h"
#include "platform/files/mount_table.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/drive_list.h"
#include "platform/toolkit/folder_list.h"
#include "platform/toolkit/screen_metrics.h"
#include "playlist/folder_engine.h"
#include "playlist/folder_history.h"
#include "playlist/playlist_window.h"
#include "program/drop_route.h"
#include "program/placement_keys.h"
#include "program/program.h"
#include "program/setting_keys.h"

namespace sonelka {

namespace {

const platform::Placement kDefaultPlacement{1500, 500, 6400, 4800};

QFont designFont(double points) { return platform::designFont(QStringLiteral("ＭＳ Ｐゴシック"), points); }

}  // namespace

FolderChooser::FolderChooser(Program& program) : Form(program.forms(), kFormName()), program_(program) {
  setWindowTitle(QStringLiteral("Directory Open"));
  CMD_GO = new QPushButton(QStringLiteral("Dir Change Close"), this);
  CMD_GO->setObjectName(QStringLiteral("CMD_GO"));
  CMD_GO->setDefault(true);
  CMD_CAN = new QPushButton(QStringLiteral("Cancel Close"), this);
  CMD_CAN->setObjectName(QStringLiteral("CMD_CAN"));
  CMD_CAN->setAutoDefault(true);  // Enter on it is its own click

  Drive1 = new platform::DriveList(
      [&program] {
        // A mount table supplied by the program's services takes precedence over the system's.
        const QByteArray table = program.services().mountTable ? program.services().mountTable()
                                                               : platform::readSystemMountTable();
        return platform::chooserDrives(table, platform::homeFolder());
      },
      this);
  Drive1->setObjectName(QStringLiteral("Drive1"));
  Drive1->setAccessibleName(QStringLiteral("ドライブ"));
  Drive1->view()->setAccessibleName(QStringLiteral("ドライブの一覧"));
  Drive1->setFont(designFont(9.75));
  Dir1 = new platform::FolderList(this);
  Dir1->setObjectName(QStringLiteral("Dir1"));
  Dir1->setAccessibleName(QStringLiteral("フォルダー"));
  Dir1->setFont(designFont(11.25));

  setWidth(6105);
  setHeight(4245);
  platform::placeTwips(CMD_GO, 120, 60, 1635, 315);
  platform::placeTwips(CMD_CAN, 1740, 60, 1215, 315);
  platform::placeTwips(Drive1, 3000, 60, 3075, 315);
  platform::placeTwips(Dir1, 60, 420, 6015, 3660);

  RouteDropsToIntake(program, *this);
  RouteDropsToIntake(program, *Dir1);
  // Connected before Form_Load runs, so setting the start folder there can already reach
  // Dir1_Change, which lists nothing when the playlist shows that folder.
  connect(Drive1, &platform::DriveList::Change, this, &FolderChooser::Drive1_Change);
  connect(Dir1, &platform::FolderList::Change, this, &FolderChooser::Dir1_Change);
  connect(CMD_GO, &QPushButton::clicked, this, &FolderChooser::CMD_GO_Click);
  connect(CMD_CAN, &QPushButton::clicked, this, &FolderChooser::CMD_CAN_Click);
}

void FolderChooser::Form_Load() {
  // The margins are the twips the lists leave free at the design size, so they must be measured
  // before the window is placed. Form_Resize subtracts them: 6105 - 6015 leaves 90 for Dir1, so a
  // width of 6400 makes it 6310 wide.
  dirWidthMargin_ = static_cast<int>(Width()) - platform::pixelsToTwipsX(Dir1->width());
  dirHeightMargin_ = static_cast<int>(Height()) - platform::pixelsToTwipsY(Dir1->height());
  driveWidthMargin_ = static_cast<int>(Width()) - platform::pixelsToTwipsX(Drive1->width());

  const PlaylistWindow* playlist = program_.loadedForm<PlaylistWindow>();
  FolderBeforeChooser = playlist != nullptr ? playlist->Caption() : startFolderWithoutPlaylist();
  // An unlisted playlist folder ("") stands for the working directory, as in the scan.
  if (!Dir1->setPath(FolderBeforeChooser)) Dir1->setPath(platform::currentDirectory());

  placeLoadingWindow(program_, *this, keys::kDirInputPrefix, kDefaultPlacement);
  recordPlacement();
  // Fits the lists to the placed size, now that the margins are known.
  Form_Resize();
}

// Without a settings file the program folder is written as the saved folder and used at once.
// Otherwise the saved folder counts only if its name is valid and it still exists; the program
// folder stands in for it.
QString FolderChooser::startFolderWithoutPlaylist() {
  if (!program_.settingsFileExists()) {
    program_.writeOption(keys::kDirectry, program_.ProgramFolder);
    return program_.ProgramFolder;
  }
  const QString saved = program_.readOption(keys::kDirectry);
  if (platform::pathNameError(saved) == 0 && platform::isFolder(saved)) return saved;
  return program_.ProgramFolder;
}

void FolderChooser::Form_Resize() {
  if (!platform::placementRecordable(Width(), Height())) return;
  const double dirWidth = Width() - dirWidthMargin_;
  const double dirHeight = Height() - dirHeightMargin_;
  const double driveWidth = Width() - driveWidthMargin_;
  // Each dimension is guarded separately, so a window too small in one direction keeps the list's
  // last size there and still follows in the other. At 300 twips or less Dir1 keeps its height.
  if (dirWidth > 0) Dir1->resize(platform::twipsToPixelsX(dirWidth), Dir1->height());
  if (dirHeight > 300) Dir1->resize(Dir1->width(), platform::twipsToPixelsY(dirHeight));
  if (driveWidth > 0) Drive1->resize(platform::twipsToPixelsX(driveWidth), Drive1->height());
}

void FolderChooser::Form_Unload(bool& cancel) {
  (void)cancel;
  // Saves the recorded placement, not the window's size and position at this moment.
  writePlacementKeys(program_, keys::kDirInputPrefix, recordedPlacement());
}

void FolderChooser::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // click() does nothing on a disabled button, so Enter cannot confirm while Dir1_Change has the
    // window disabled.
    CMD_GO->click();
    return;
  }
  Form::keyPressEvent(event);
}

void FolderChooser::Drive1_Change() {
  const QString drive = Drive1->drive();
  QString folder = drive;
  // Probed first, so the remembered folder is not looked up on a drive that cannot be read.
  const bool readable = platform::folderReadableWithin(drive);
  if (readable) {
    const QString last = program_.LastFolderOfDrive.value(drive);
    if (!last.isEmpty() && platform::isFolder(last)) folder = last;
  }
  // An unreadable drive never reaches setPath. On either failure Drive1 goes back to the drive of
  // the folder Dir1 shows.
  if (!readable || !Dir1->setPath(folder)) {
    program_.dialogs().messageBox(platform::deviceUnavailableMessage());
    Drive1->showDriveOf(Dir1->path());
  }
}

void FolderChooser::Dir1_Change() {
  const QString folder = Dir1->path();
  Drive1->showDriveOf(folder);
  // The key is read from Drive1 after showDriveOf, so the folder is stored under its own drive,
  // not the one shown before.
  program_.LastFolderOfDrive.insert(Drive1->drive(), folder);
  const PlaylistWindow* playlist = program_.loadedForm<PlaylistWindow>();
  // Opening the chooser on the folder the playlist shows lists nothing again, also
  // when the playlist's text of it ends in a slash the folder list does not show.
  if (playlist == nullptr || Dir1->shows(playlist->Caption())) return;

  // Counts nested runs, since processEvents below can bring in another change. If folder B arrives
  // while A waits, the count goes to 2; B lists and leaves 1, so the window stays disabled until
  // A, finding Dir1 moved on, skips its listing and reaches 0.
  ++changesRunning_;
  setCursor(Qt::WaitCursor);
  setEnabled(false);
  const QPointer<FolderChooser> self(this);
  // Draws the cursor; the user's input waits until the listing is done, so a step
  // clicked meanwhile is taken afterwards, once.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The events may have destroyed this window, so no member may be touched before this test.
  if (self.isNull() || program_.ended()) return;
  // A newer step taken meanwhile (a drop elsewhere) has listed its own folder.
  if (Dir1->path() == folder) ChangeFolder(program_, folder);
  if (--changesRunning_ == 0) {
    setEnabled(true);
    unsetCursor();
  }
}

void FolderChooser::CMD_GO_Click() {
  PlaylistWindow* playlist = program_.loadedForm<PlaylistWindow>();
  const bool wasLoaded = playlist != nullptr;
  if (!wasLoaded) playlist = &program_.form<PlaylistWindow>();
  // A playlist loaded just now has missed the browsing, so the folder is listed here, before the
  // window is shown. One already showing the folder is not scanned again.
  if (!Dir1->shows(playlist->Caption())) Dir1_Change();
  if (!wasLoaded) playlist->show();
  AddFolderHistory(program_, Dir1->path());
  hide();
}

void FolderChooser::CMD_CAN_Click() {
  const PlaylistWindow& playlist = program_.form<PlaylistWindow>();
  // Goes straight to ChangeFolder, so the playlist returns to its earlier folder while Dir1 stays
  // where the user left it.
  if (FolderBeforeChooser != playlist.Caption()) ChangeFolder(program_, FolderBeforeChooser);
  hide();
}

}  // namespace sonelka
