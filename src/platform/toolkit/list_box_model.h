#pragma once
// The entries of a ListBox: one text per row and nothing else, so a list of a hundred
// thousand files costs little more than the names themselves. A text may be held as
// two parts (a folder and a name) that other lists share, so a list of paths beside a
// list of names does not hold each name twice.

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace sonelka::platform {

struct ListText {
  QString head;
  QString tail;
};

class ListBoxModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  int count() const { return static_cast<int>(entries_.size()); }
  // head + tail; no copy of the characters when there is no head.
  QString text(int row) const;
  void insert(int row, ListText entry);
  void remove(int row);
  void append(QList<ListText> entries);
  void removeAll();

 private:
  QList<ListText> entries_;
};

}  // namespace sonelka::platform
