#include "platform/toolkit/list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace sonelka::platform {

ListBox::ListBox(Order order, QWidget* parent) : QListWidget(parent), order_(order) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);  // keeps layout linear for long folders
  connect(this, &QListWidget::currentRowChanged, this, [this] { changedByUser_ = true; });
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { changedByUser_ = true; });
}

bool ListBox::sortsBefore(const QString& a, const QString& b) {
  const int folded = QString::compare(a, b, Qt::CaseInsensitive);
  if (folded != 0) return folded < 0;
  return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

QString ListBox::text(int index) const {
  const QListWidgetItem* entry = item(index);
  return entry ? entry->text() : QString();
}

int ListBox::addItem(const QString& entryText) {
  int index = count();
  if (order_ == Order::Sorted) {
    int low = 0, high = count();
    while (low < high) {
      const int middle = (low + high) / 2;
      if (sortsBefore(entryText, text(middle))) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    index = low;
  }
  const QSignalBlocker block(this);
  insertItem(index, entryText);
  return index;
}

void ListBox::addItems(const QStringList& texts) {
  if (order_ == Order::AsAdded || count() == 0) {
    const QSignalBlocker block(this);
    // Callers that had to sort already (the folder scan pairs names in order) pay only
    // for the check.
    if (order_ == Order::AsAdded || std::is_sorted(texts.begin(), texts.end(), sortsBefore)) {
      QListWidget::addItems(texts);
      return;
    }
    QStringList all = texts;
    std::sort(all.begin(), all.end(), sortsBefore);
    QListWidget::addItems(all);
    return;
  }
  for (const QString& entryText : texts) addItem(entryText);
}

void ListBox::removeItem(int index) {
  if (index < 0 || index >= count()) return;
  const QSignalBlocker block(this);
  delete takeItem(index);
}

void ListBox::clear() {
  const QSignalBlocker block(this);
  QListWidget::clear();
}

int ListBox::listIndex() const {
  const QListWidgetItem* entry = currentItem();
  return entry ? row(entry) : -1;
}

void ListBox::setListIndex(int index) {
  if (index < -1 || index >= count() || index == listIndex()) return;
  {
    const QSignalBlocker block(this);
    // Making an entry current changes no selected flag.
    setCurrentRow(index, QItemSelectionModel::NoUpdate);
  }
  emit Click();
}

bool ListBox::selected(int index) const {
  const QListWidgetItem* entry = item(index);
  return entry && entry->isSelected();
}

void ListBox::setSelected(int index, bool on) {
  QListWidgetItem* entry = item(index);
  if (!entry || entry->isSelected() == on) return;
  {
    const QSignalBlocker block(this);
    entry->setSelected(on);
  }
  viewport()->update();
  emit Click();
}

int ListBox::selectedCount() const { return static_cast<int>(selectedItems().size()); }

int ListBox::topIndex() const {
  const QListWidgetItem* entry = itemAt(0, 0);
  return entry ? row(entry) : (count() > 0 ? 0 : -1);
}

void ListBox::setTopIndex(int index) {
  if (index < 0 || index >= count()) return;
  scrollToItem(item(index), QAbstractItemView::PositionAtTop);
}

template <typename Input>
void ListBox::asUserInput(Input input) {
  changedByUser_ = false;
  input();
  if (changedByUser_) {
    changedByUser_ = false;
    emit Click();
  }
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  asUserInput([&] { QListWidget::mousePressEvent(event); });
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  asUserInput([&] { QListWidget::mouseReleaseEvent(event); });
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  asUserInput([&] { QListWidget::mouseDoubleClickEvent(event); });
  if (itemAt(event->position().toPoint()) != nullptr) emit DblClick();
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
  asUserInput([&] { QListWidget::mouseMoveEvent(event); });
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  emit KeyDown(event->key(), event->modifiers());
  // Selecting everything is the program's own command, not the list's.
  if (event->matches(QKeySequence::SelectAll)) return;
  asUserInput([&] { QListWidget::keyPressEvent(event); });
}

}  // namespace sonelka::platform
