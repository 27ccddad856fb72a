#pragma once
// A drive selector: a drop-down list of drives (mount points shown by their paths). A
// change of the selected drive, by the user or by the program, raises Change; the list
// is read again from its source each time it drops down, so a stick plugged in meanwhile
// shows up.

#include <QComboBox>
#include <QStringList>
#include <functional>

namespace sonelka::platform {

class DriveList : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveList(std::function<QStringList()> source, QWidget* parent = nullptr);

  QString drive() const { return currentText(); }
  QStringList drives() const;
  // Selects drive (added to the list when missing) and raises Change when the selection
  // moved.
  void setDrive(const QString& drive);
  // Shows the drive that holds path, without raising Change.
  void showDriveOf(const QString& path);

  void showPopup() override;

 signals:
  void Change();

 private:
  void refill(const QStringList& drives);

  std::function<QStringList()> source_;
  bool quiet_ = false;
};

}  // namespace sonelka::platform
