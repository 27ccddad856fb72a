/*
 * Shows one open folder as a fully expanded tree: its ancestors from "/" down, then its
 * subfolders. A double-click, Enter on another folder and calls from the program all go through
 * setPath(), which stores the absolute path in path_, rebuilds the entries if the list is visible,
 * then emits Change. listed_ holds the path the entries were last built for, so showEvent() can
 * tell whether a change made while hidden still needs a fill().
 */
#include "platform/toolkit/folder_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>

#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/toolkit/list_box.h"
#include "platform/toolkit/style_icon.h"

namespace sonelka::platform {

namespace {

QString absoluteFolder(const QString& folder) {
  // Works on the text alone: with /home/a as the working directory, "../b/" becomes "/home/b".
  // Symbolic links are not resolved, so two names of one folder count as different paths.
  return QDir::cleanPath(QDir(currentDirectory()).absoluteFilePath(folder));
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  // A screen reader reads the hidden header too; "1" is Qt's own.
  setHeaderLabel(QStringLiteral("フォルダー"));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setUniformRowHeights(true);
  setIndentation(fontMetrics().averageCharWidth() * 2);
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* entry) { openEntry(entry); });
}

bool FolderList::setPath(const QString& folder) {
  if (folder.isEmpty() || !isFolder(folder)) return false;
  const QString absolute = absoluteFolder(folder);
  // Success without Change, so a handler of Change that sets the same path again does not loop.
  if (absolute == path_) return true;
  path_ = absolute;
  // The chooser stands hidden from the start-up on: its listing waits until it shows.
  if (isVisible()) fill();
  emit Change();
  return true;
}

bool FolderList::shows(const QString& folder) const {
  return !folder.isEmpty() && absoluteFolder(folder) == path_;
}

void FolderList::openEntry(const QTreeWidgetItem* entry) {
  if (entry != nullptr) setPath(entry->data(0, kPathRole).toString());
}

void FolderList::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
  // Every level stays open, so the classic look has no expand arrows.
  (void)painter, (void)rect, (void)index;
}

void FolderList::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter) {
    QTreeWidget::keyPressEvent(event);
    return;
  }
  // Enter on another folder opens it; on the open folder it is the window's (its
  // default button's).
  const QTreeWidgetItem* entry = currentItem();
  if (entry != nullptr && entry->data(0, kPathRole).toString() != path_) {
    // Opening refills a visible list, which deletes entry: nothing may read entry after this call.
    openEntry(entry);
    event->accept();
  } else {
    event->ignore();
  }
}

void FolderList::showEvent(QShowEvent* event) {
  if (listed_ != path_) fill();
  QTreeWidget::showEvent(event);
}

void FolderList::fill() {
  listed_ = path_;
  clear();
  const QIcon openIcon = styleIconWhenDrawn(*this, QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = styleIconWhenDrawn(*this, QStyle::SP_DirClosedIcon);

  auto* level = new QTreeWidgetItem(this, QStringList{QStringLiteral("/")});
  level->setData(0, kPathRole, QStringLiteral("/"));
  level->setIcon(0, openIcon);
  QString reached;
  // For "/home/ann", reached becomes "/home", then "/home/ann", and level ends on the open
  // folder's entry, the parent of the subfolders added below. For "/" there are no parts and level
  // stays the root entry.
  for (const QString& part : path_.split(u'/', Qt::SkipEmptyParts)) {
    reached += u'/' + part;
    level = new QTreeWidgetItem(level, QStringList{displayPath(part)});
    level->setData(0, kPathRole, reached);
    level->setIcon(0, openIcon);
  }

  QStringList subfolders = listFolders(path_).value_or(QStringList());
  subfolders.removeIf([](const QString& name) { return name.startsWith(u'.'); });
  std::sort(subfolders.begin(), subfolders.end(), ListBox::sortsBefore);
  const QString prefix = withTrailingSlash(path_);
  for (const QString& name : subfolders) {
    auto* subfolder = new QTreeWidgetItem(level, QStringList{displayPath(name)});
    subfolder->setData(0, kPathRole, prefix + name);
    subfolder->setIcon(0, closedIcon);
  }
  expandAll();
  setCurrentItem(level);
  scrollToItem(level);
}

}  // namespace sonelka::platform
