#pragma once
// A folder list in the classic chooser look: the folders of the path from the root
// down, the current one open, its subfolders (dot folders hidden, sorted without regard
// to case) below it. A double-click or Enter on a folder opens it. Every change of the
// path, by the user or by the program, raises Change; while hidden, the entries follow
// the path when the list shows.

#include <QString>
#include <QTreeWidget>

namespace sonelka::platform {

class FolderList : public QTreeWidget {
  Q_OBJECT
 public:
  static constexpr int kPathRole = Qt::UserRole;  // each entry's full path
  explicit FolderList(QWidget* parent = nullptr);

  QString path() const { return path_; }
  // Opens folder (relative to the working directory unless absolute) and raises Change
  // when the path changed. False, and nothing changes, when folder names no folder.
  // A folder that cannot be listed opens with no subfolders.
  bool setPath(const QString& folder);
  // Whether folder names the folder shown, however it is written ("/music/", "/music").
  bool shows(const QString& folder) const;

 signals:
  void Change();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
  void showEvent(QShowEvent* event) override;

 private:
  void openEntry(const QTreeWidgetItem* entry);
  void fill();

  QString path_;
  QString listed_;  // the path the entries show
};

}  // namespace sonelka::platform
