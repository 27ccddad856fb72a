/*
 * Keeps a combo box of drives in step with a source function, asked at construction and again
 * before each popup. The shown drive is carried over when the entries are replaced. quiet_ holds
 * back Change while refill or showDriveOf moves the index.
 */
#include "platform/toolkit/drive_list.h"

#include <utility>

#include "platform/files/mount_table.h"

namespace sonelka::platform {

DriveList::DriveList(std::function<QStringList()> source, QWidget* parent)
    : QComboBox(parent), source_(std::move(source)) {
  refill(source_());
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    if (!quiet_) emit Change();
  });
}

QStringList DriveList::drives() const {
  QStringList all;
  for (int i = 0; i < count(); ++i) all << itemText(i);
  return all;
}

void DriveList::setDrive(const QString& drive) {
  if (findText(drive) < 0) addItem(drive);
  // quiet_ stays unset here, so moving to another drive emits Change, unlike showDriveOf.
  setCurrentIndex(findText(drive));
}

void DriveList::showDriveOf(const QString& path) {
  const QString drive = driveOfPath(drives(), path);
  if (drive.isEmpty()) return;
  quiet_ = true;
  setCurrentIndex(findText(drive));
  quiet_ = false;
}

void DriveList::showPopup() {
  QStringList fresh = source_();
  // The drive shown stays listed even when it is gone from the table meanwhile.
  if (!drive().isEmpty() && !fresh.contains(drive())) fresh << drive();
  refill(fresh);
  QComboBox::showPopup();
}

void DriveList::refill(const QStringList& fresh) {
  const QString shown = drive();
  quiet_ = true;
  clear();
  addItems(fresh);
  // clear has dropped the selection; a drive missing from fresh gives -1, which selects nothing.
  setCurrentIndex(shown.isEmpty() ? -1 : findText(shown));
  quiet_ = false;
}

}  // namespace sonelka::platform
