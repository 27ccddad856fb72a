#pragma once
// A list box with the classic rules the program relies on: optionally kept sorted
// without regard to case (ties by the exact text), extended multi-selection, a current
// index (-1 for none), a top index and selected flags. A program change of the current
// index or of a selected flag raises Click exactly as a user's click does.

#include <QListWidget>
#include <QStringList>

namespace sonelka::platform {

class ListBox : public QListWidget {
  Q_OBJECT
 public:
  enum class Order { Sorted, AsAdded };
  explicit ListBox(Order order, QWidget* parent = nullptr);

  int count() const { return QListWidget::count(); }
  QString text(int index) const;
  // Adds one entry at its sorted place (or at the end); returns its index.
  int addItem(const QString& text);
  // Adds many at once in O(n log n).
  void addItems(const QStringList& texts);
  void removeItem(int index);
  void clear();

  int listIndex() const;
  void setListIndex(int index);
  bool selected(int index) const;
  void setSelected(int index, bool on);
  int selectedCount() const;
  int topIndex() const;
  void setTopIndex(int index);

  // Case-insensitive order with ties broken by the exact text.
  static bool sortsBefore(const QString& a, const QString& b);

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

  Order order_;
  bool changedByUser_ = false;
};

}  // namespace sonelka::platform
