#include "platform/toolkit/list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

namespace sonelka::platform {

namespace {

// Raises the flag for the time of a scope.
class Applying {
 public:
  explicit Applying(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~Applying() { flag_ = before_; }
  Applying(const Applying&) = delete;
  Applying& operator=(const Applying&) = delete;

 private:
  bool& flag_;
  // The former value is put back rather than false, so a nested scope does not end the outer one.
  bool before_;
};

// The units QString::compare(..., Qt::CaseInsensitive) compares are a text's UTF-16
// units, each case folded. Made once a text and kept side by side in one buffer, they
// are compared with little work and little memory touched. Surrogate pairs fold as one
// code point there, so a text holding any gets no key and is compared the slow way.
class FoldedTexts {
 public:
  explicit FoldedTexts(const QStringList& texts) {
    qsizetype total = 0;
    for (const QString& text : texts) total += text.size();
    units_.reserve(total);
    keys_.reserve(texts.size());
    for (const QString& text : texts) keys_.push_back(fold(text));
  }

  // Whether text a (by index) sorts before text b, as ListBox::sortsBefore says.
  bool before(const QStringList& texts, qsizetype a, qsizetype b) const {
    const Key& first = keys_[a];
    const Key& second = keys_[b];
    if (first.size < 0 || second.size < 0) return ListBox::sortsBefore(texts[a], texts[b]);
    const char16_t* x = units_.data() + first.offset;
    const char16_t* y = units_.data() + second.offset;
    const qsizetype common = std::min(first.size, second.size);
    for (qsizetype i = 0; i < common; ++i) {
      if (x[i] != y[i]) return x[i] < y[i];
    }
    if (first.size != second.size) return first.size < second.size;
    // The folded texts are the same here, so the exact units decide: "A.jpg" goes before "a.jpg",
    // since A is 0x41 and a is 0x61.
    return QString::compare(texts[a], texts[b], Qt::CaseSensitive) < 0;
  }

 private:
  struct Key {
    qsizetype offset;
    qsizetype size;  // -1: no key
  };

  Key fold(const QString& text) {
    const Key key{static_cast<qsizetype>(units_.size()), text.size()};
    for (const QChar unit : text) {
      const char16_t code = unit.unicode();
      if (code < 0x80) {
        units_.push_back((code >= u'A' && code <= u'Z') ? code + (u'a' - u'A') : code);
        continue;
      }
      const char32_t folded = QChar::toCaseFolded(char32_t{code});
      if (unit.isSurrogate() || folded > 0xFFFF) {
        // Takes back the units already written for this text, so the next one starts at the same
        // offset.
        units_.resize(key.offset);
        return {key.offset, -1};
      }
      units_.push_back(static_cast<char16_t>(folded));
    }
    return key;
  }

  std::vector<char16_t> units_;
  std::vector<Key> keys_;
};

}  // namespace

std::vector<qsizetype> ListBox::sortedOrder(const QStringList& texts) {
  std::vector<qsizetype> order(texts.size());
  for (qsizetype i = 0; i < texts.size(); ++i) order[i] = i;
  const FoldedTexts folded(texts);
  // Sorting moves indexes only, not the strings. Identical texts may come out in either order, as
  // std::sort is not stable.
  std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return folded.before(texts, a, b); });
  return order;
}

ListBox::ListBox(Order order, QWidget* parent) : QListView(parent), entries_(this), order_(order) {
  setModel(&entries_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);  // keeps layout linear for long folders
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // setModel gives the view a new selection model, so both connections must come after it.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (!applying_) changedByUser_ = true;
  });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListBox::takeSelectionChange);
}

bool ListBox::sortsBefore(const QString& a, const QString& b) {
  const int folded = QString::compare(a, b, Qt::CaseInsensitive);
  if (folded != 0) return folded < 0;
  return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

int ListBox::addItem(const QString& entryText) {
  int index = count();
  if (order_ == Order::Sorted) {
    // Finds the first entry that entryText sorts before. Adding "B.jpg" to a.jpg, b.jpg, c.jpg
    // tries b.jpg (high becomes 1), then a.jpg (low becomes 1), and inserts at 1. A text equal to
    // one already there goes after it.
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
  const Applying applying(applying_);
  entries_.insert(index, ListText{{}, entryText});
  selected_.insert(index, false);
  return index;
}

void ListBox::addItems(const QStringList& texts) {
  QList<ListText> entries;
  entries.reserve(texts.size());
  for (const QString& entryText : texts) entries.append(ListText{{}, entryText});
  addItems(std::move(entries));
}

void ListBox::addItems(QList<ListText> texts) {
  if (order_ == Order::Sorted) {
    // A sorted list that already has entries takes new ones singly, each at its place, with one
    // insertion announced for each.
    if (count() > 0) {
      for (const ListText& entry : texts) addItem(entry.head + entry.tail);
      return;
    }
    const auto before = [](const ListText& a, const ListText& b) {
      return sortsBefore(a.head + a.tail, b.head + b.tail);
    };
    // Callers that had to sort already (the folder scan pairs names in order) pay only
    // for the check.
    if (!std::is_sorted(texts.begin(), texts.end(), before)) std::sort(texts.begin(), texts.end(), before);
  }
  const Applying applying(applying_);
  // Must precede the append: count() still gives the old size and texts is not yet moved from. The
  // new flags start false.
  selected_.resize(count() + texts.size());
  entries_.append(std::move(texts));
}

void ListBox::removeItem(int index) {
  if (index < 0 || index >= count()) return;
  const Applying applying(applying_);
  if (selected_[index]) --selectedCount_;
  selected_.removeAt(index);
  entries_.remove(index);
}

void ListBox::clear() {
  const Applying applying(applying_);
  entries_.removeAll();
  selected_.clear();
  selectedCount_ = 0;
}

int ListBox::listIndex() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ListBox::setListIndex(int index) {
  // An index out of range or already current is ignored without a Click. -1 passes the range check
  // and gives an invalid model index, which leaves no entry current.
  if (index < -1 || index >= count() || index == listIndex()) return;
  {
    const Applying applying(applying_);
    // Making an entry current changes no selected flag.
    selectionModel()->setCurrentIndex(entries_.index(index), QItemSelectionModel::NoUpdate);
  }
  emit Click();
}

bool ListBox::selected(int index) const { return index >= 0 && index < count() && selected_[index]; }

void ListBox::setFlag(int index, bool on) {
  // Only a real change may move selectedCount_, or repeated calls would make it drift.
  if (selected_[index] == on) return;
  selected_[index] = on;
  selectedCount_ += on ? 1 : -1;
}

void ListBox::setSelected(int index, bool on) {
  if (index < 0 || index >= count() || selected_[index] == on) return;
  setFlag(index, on);
  {
    // The flag is already set, so the view's echo is not needed. The scope closes before Click, so
    // handlers run with applying_ back at its former value.
    const Applying applying(applying_);
    selectionModel()->select(entries_.index(index),
                             on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
  }
  emit Click();
}

void ListBox::setSelectedFlags(const QList<bool>& flags) {
  // Qt compares two empty lists with memcmp on a null pointer, which is undefined.
  if (flags.size() != selected_.size() || flags.isEmpty() || flags == selected_) return;
  selected_ = flags;
  selectedCount_ = static_cast<int>(std::count(flags.begin(), flags.end(), true));
  // One range for each run of selected entries. The view's selection is cleared first and then
  // filled, so it never compares an old selection of many ranges with a new one.
  QItemSelection runs;
  for (int start = 0; start < count(); ++start) {
    if (!flags[start]) continue;
    int end = start;
    while (end + 1 < count() && flags[end + 1]) ++end;
    runs.append(QItemSelectionRange(entries_.index(start), entries_.index(end)));
    start = end;
  }
  {
    const Applying applying(applying_);
    selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
    selectionModel()->select(runs, QItemSelectionModel::Select);
  }
  emit Click();
}

void ListBox::takeSelectionChange(const QItemSelection& selectedNow, const QItemSelection& deselectedNow) {
  if (applying_) return;
  // Deselected rows come first, so a row named in both lists ends up selected.
  for (const QItemSelectionRange& range : deselectedNow) {
    for (int row = range.top(); row <= range.bottom(); ++row) setFlag(row, false);
  }
  for (const QItemSelectionRange& range : selectedNow) {
    for (int row = range.top(); row <= range.bottom(); ++row) setFlag(row, true);
  }
  changedByUser_ = true;
}

int ListBox::topIndex() const {
  // No entry is found when the list is empty or the corner lies off an entry; a list with entries
  // then answers 0.
  const QModelIndex top = indexAt(QPoint(0, 0));
  return top.isValid() ? top.row() : (count() > 0 ? 0 : -1);
}

void ListBox::setTopIndex(int index) {
  if (index < 0 || index >= count()) return;
  scrollTo(entries_.index(index), QAbstractItemView::PositionAtTop);
}

QRect ListBox::entryRect(int index) const { return visualRect(entries_.index(index)); }

template <typename Input>
void ListBox::asUserInput(Input input) {
  // Forgets changes noted outside an input, so they cannot raise Click here. A press that moves
  // both the current entry and the selection still gives one Click.
  changedByUser_ = false;
  input();
  if (changedByUser_) {
    changedByUser_ = false;
    emit Click();
  }
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  asUserInput([&] { QListView::mousePressEvent(event); });
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  asUserInput([&] { QListView::mouseReleaseEvent(event); });
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  asUserInput([&] { QListView::mouseDoubleClickEvent(event); });
  if (indexAt(event->position().toPoint()).isValid()) emit DblClick();
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
  asUserInput([&] { QListView::mouseMoveEvent(event); });
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  // Sent before the list acts on the key, so a handler still sees the old index and selection.
  emit KeyDown(event->key(), event->modifiers());
  // Selecting everything is the program's own command, not the list's.
  if (event->matches(QKeySequence::SelectAll)) return;
  asUserInput([&] { QListView::keyPressEvent(event); });
}

}  // namespace sonelka::platform
