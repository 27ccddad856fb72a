#pragma once
// A list box with the classic rules the program relies on: optionally kept sorted
// without regard to case (ties by the exact text), extended multi-selection, a current
// index (-1 for none), a top index and selected flags. A program change of the current
// index or of a selected flag raises Click exactly as a user's click does.
//
// Built for folders of a hundred thousand files: a view over a light model of texts,
// selected flags kept beside it so reading one is O(1), and bulk changes that cost O(n)
// with one Click instead of one for each flag.

#include <QList>
#include <QListView>
#include <QStringList>
#include <vector>

#include "platform/toolkit/list_box_model.h"

namespace sonelka::platform {

class ListBox : public QListView {
  Q_OBJECT
 public:
  enum class Order { Sorted, AsAdded };
  explicit ListBox(Order order, QWidget* parent = nullptr);

  int count() const { return entries_.count(); }
  QString text(int index) const { return entries_.text(index); }
  // Adds one entry at its sorted place (or at the end); returns its index.
  int addItem(const QString& text);
  // Adds many at once in O(n log n).
  void addItems(const QStringList& texts);
  // The same for texts held as two parts shared with their giver (see ListText).
  void addItems(QList<ListText> texts);
  void removeItem(int index);
  void clear();

  int listIndex() const;
  void setListIndex(int index);
  bool selected(int index) const;
  void setSelected(int index, bool on);
  // Every entry's selected flag, in list order.
  const QList<bool>& selectedFlags() const { return selected_; }
  // Sets every entry's flag at once (flags holds one for each entry): one Click when
  // any flag changed, as the Click handling does not depend on which flag changed.
  void setSelectedFlags(const QList<bool>& flags);
  int selectedCount() const { return selectedCount_; }
  int topIndex() const;
  void setTopIndex(int index);
  // Where the entry is drawn, in the viewport's coordinates.
  QRect entryRect(int index) const;

  // Case-insensitive order with ties broken by the exact text.
  static bool sortsBefore(const QString& a, const QString& b);
  // The indexes of texts in that order, several times faster than sorting with
  // sortsBefore.
  static std::vector<qsizetype> sortedOrder(const QStringList& texts);

 signals:
  void Click();
  void DblClick();
  void KeyDown(int key, Qt::KeyboardModifiers modifiers);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Runs a user's input; raises Click when it changed the current entry or selection.
  template <typename Input>
  void asUserInput(Input input);
  // Takes a change of the view's selection (the user's) into the flags.
  void takeSelectionChange(const QItemSelection& selected, const QItemSelection& deselected);
  void setFlag(int index, bool on);

  ListBoxModel entries_;
  Order order_;
  QList<bool> selected_;
  int selectedCount_ = 0;
  bool changedByUser_ = false;
  // The program is changing the view itself: its echoes are not the user's.
  bool applying_ = false;
};

}  // namespace sonelka::platform
