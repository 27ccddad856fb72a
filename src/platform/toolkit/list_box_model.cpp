/*
 * Holds the list's texts in entries_ and serves them to a view by row. Each change is made between
 * the begin and end calls of the Qt model, so attached views learn of it. insert and remove do not
 * check their row, so callers must pass one in range.
 */
#include "platform/toolkit/list_box_model.h"

namespace sonelka::platform {

int ListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return text(index.row());
  return {};
}

QString ListBoxModel::text(int row) const {
  if (row < 0 || row >= count()) return {};
  const ListText& entry = entries_[row];
  return entry.head.isEmpty() ? entry.tail : entry.head + entry.tail;
}

void ListBoxModel::insert(int row, ListText entry) {
  beginInsertRows({}, row, row);
  entries_.insert(row, std::move(entry));
  endInsertRows();
}

void ListBoxModel::remove(int row) {
  beginRemoveRows({}, row, row);
  entries_.removeAt(row);
  endRemoveRows();
}

void ListBoxModel::append(QList<ListText> entries) {
  if (entries.isEmpty()) return;
  // The last row is inclusive: 3 rows plus 2 new ones announce 3 to 4. An empty batch would
  // announce a last row before the first, hence the return above.
  beginInsertRows({}, count(), count() + static_cast<int>(entries.size()) - 1);
  if (entries_.isEmpty()) {
    entries_ = std::move(entries);
  } else {
    entries_.append(std::move(entries));
  }
  endInsertRows();
}

void ListBoxModel::removeAll() {
  beginResetModel();
  entries_ = {};
  endResetModel();
}

}  // namespace sonelka::platform
